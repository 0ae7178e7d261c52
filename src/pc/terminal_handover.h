// The terminal across a program replacement: qdx71r and qdxprn replace each other while the terminal stays
// as it is, in the alternate screen and raw mode with the last frame shown, so the user never sees the
// change of program (and never the shell's screen in between).
//
// The program that leaves hands the terminal on as it is; only what the next program asks for again goes
// (kitty keyboard flags, focus reports). The modes the terminal must be given back in at the end travel
// with it in the environment, and the program that comes sets them before it takes the terminal, so that
// it gives the terminal back as the first program found it when it ends, exits on a signal or crashes.
// The terminal's answers to the start-up questions travel with them: the program that comes does not ask
// again, so a terminal that answers nothing makes only the first program wait.
#pragma once

#include <string>

namespace pc {

// Takes the controlling terminal (/dev/tty) as the stand-in PC's back end, taking over a terminal handed on
// by the program before, and makes every program replacement (exec_program) hand it on. Returns false with
// the reason in `why` when there is no usable terminal.
bool start_program_terminal(std::string* why);
// Gives the terminal back (also run at exit).
void stop_program_terminal();
// Whether this program was started by a program that handed the terminal on to it (its start-up messages,
// such as those on the machine configuration, were said by that program already).
bool terminal_handed_on();

}  // namespace pc

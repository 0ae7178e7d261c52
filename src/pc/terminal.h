// The terminal back end of the stand-in PC: the real programs' screen and keyboard.
//
// It takes the terminal (raw mode, alternate screen, cursor hidden, the kitty keyboard protocol when the
// terminal speaks it, else the Linux console's shift state when it is one, else xterm-style keys), shows the
// video memory through the renderer, decodes key input into the PC's keyboard events, and gives the terminal
// back as it found it on every way out: close, exit, program replacement, the DOS shell, SIGTERM, SIGHUP,
// and crashes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

#include "pc/key_decoder.h"
#include "pc/pc.h"
#include "pc/render.h"

namespace pc {

// What the terminal answered to the start-up questions: whether it speaks the kitty keyboard protocol, and its
// device attributes (the answer that ends the wait; none came when the terminal answers nothing).
struct TerminalAnswers {
  bool asked = false;        // the questions were asked (by this program or the one that handed it on)
  bool kitty = false;
  bool attributes = false;
  bool margins = false;      // left and right margins can be set (DECLRMM, as xterm answers DECRQM)
  bool no_sync = false;      // the terminal does not know synchronized output (its answer to DECRQM 2026)
};

struct TerminalOptions {
  int query_timeout_ms = 500;   // how long open() waits for the terminal to answer its questions
  bool take_signals = true;     // give the terminal back on SIGTERM, SIGHUP, SIGINT, SIGQUIT and crashes
  TerminalAnswers known;        // answers already had (known.asked): the questions are not asked again
};

// The colours a terminal gets from its TERM and COLORTERM (either may be null): mono when `mono`; the CGA
// palette itself with COLORTERM truecolor or 24bit; the 256-colour palette when TERM names 256color or an
// xterm, rxvt or mlterm; else the 16 ANSI colours.
Colours colours_of_terminal(const char* term, const char* colorterm, bool mono);

// The text shown while the terminal is smaller than the PC's screen.
std::string too_small_message(int cols, int rows);

// What a terminal of `rows` rows, given back for the DOS shell, is sent so that the screen of `frame`
// stays on it: what it showed before scrolls up into its history, the frame's characters (in the
// terminal's own colours, as DOS shows its text; the blank rows at the end left out) from the top-left
// corner, and the cursor at the frame's cursor, where the shell starts.
std::string shell_screen(const Frame& frame, int rows);

// On the host's clocks (HostBackend); its waits also read the terminal.
class TerminalBackend : public HostBackend {
 public:
  TerminalBackend() = default;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;
  ~TerminalBackend() override;

  // Takes the terminal on `fd` (open for reading and writing; it stays the caller's). Returns false with
  // the reason in `why` when `fd` is no terminal.
  bool open(int fd, const TerminalOptions& options, std::string* why);
  // Gives the terminal back (kitty flags popped, cursor shown, main screen, termios as before open).
  void close();
  bool is_open() const { return fd_ >= 0; }
  // Before the terminal is handed on as it is to the next program: what that program must not inherit goes
  // (kitty's flags, xterm's Meta mode), and what the terminal still sends is read and dropped.
  void hand_on();

  KeyProtocol protocol() const { return decoder_.protocol; }
  const TerminalAnswers& answers() const { return answers_; }
  bool too_small() const { return too_small_; }

  // pc::Backend
  void wait(uint64_t deadline_us, bool for_keys) override;
  void present() override;
  void bell() override;
  int direct_shift_flags() override;
  int exec_program(const char* path) override;
  int run_shell() override;
  void suspend() override;
  void resume() override;
  std::string alt_stand_in() override;

 private:
  void take();                       // raw mode and the enter sequence
  // The leave sequence and the saved termios; `drain` drops what the terminal still sends (for whoever
  // has the terminal next).
  void give_back(bool drain = true);
  void check_size();
  void show_too_small();
  bool read_input();                 // false when the terminal is gone
  bool push_decoded();               // true when something reached the PC's keyboard
  int poll_console_modifiers();      // Linux console: BIOS modifier bits, -1 when the ioctl fails
  void follow_console_locks();
  void handle_wakeups();
  void hang_up();
  void write_all(const std::string& bytes);

  int fd_ = -1;
  bool suspended_ = false;
  bool gone_ = false;                // the terminal went away while a stop's way out runs
  bool signals_taken_ = false;
  termios saved_{};
  RenderOptions render_;
  Shown shown_;
  KeyDecoder decoder_;
  KeyEvents decoded_;
  std::string out_;
  int bells_ = 0;
  int cols_ = 80, rows_ = 25;
  bool too_small_ = false;
  bool message_shown_ = false;
  uint8_t alt_pulse_ = 0;            // Linux console: modifier presses of the Alt stand-in, seen at the next read
  int last_direct_ = -1;             // Linux console: the modifier state last reported
  std::string alt_key_;              // the Alt stand-in's name
  TerminalAnswers answers_;
};

}  // namespace pc

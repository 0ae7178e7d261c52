// The stand-in PC: the services of the PC's BIOS and DOS that the system is written against, carried out on
// Linux. Everything above src/pc/ talks to the operating system only through these services.
//
// This header holds the core: video memory and cursor, the keyboard (shift flags, key waiting, read key),
// timer ticks, the bell, the clock, the equipment word, and the back end that the core runs on (a real
// terminal, or a scripted PC in the tests). DOS file services are in pc/dos.h, serial ports in pc/serial.h,
// the printer in pc/printer.h, the machine configuration in pc/config.h.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

namespace pc {

// ---- Video memory -----------------------------------------------------------------------------------------
// 80 x 25 cells of (character, attribute) in row order: cell (col, row) at byte row * 160 + col * 2.
// One page of 4096 bytes, as on the PC; the last 96 bytes are not shown.
constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
constexpr int video_page_bytes = 4096;
extern uint8_t video_memory[video_page_bytes];

// Cursor position (BIOS INT 10h AH=02h) and shape (AH=01h). A start line above the end line (such as
// 15, 0) hides the cursor; 0..7 is the block cursor; anything else is drawn as an underline cursor.
void set_cursor_position(int col, int row);
void get_cursor_position(int* col, int* row);
void set_cursor_shape(uint8_t start_line, uint8_t end_line);
void get_cursor_shape(uint8_t* start_line, uint8_t* end_line);

// Blink or intensity for attribute bit 7 (INT 10h AX=1003h). true: bit 7 blinks.
void set_blink(bool blink);
bool blink_enabled();

// Teletype bell (INT 10h AH=0Eh, AL=7).
void bell();

// Writes text at the cursor the way DOS standard output does on the bare screen (used for the toolkit's
// programming-error messages): characters go into video memory at the cursor with attribute 7.
void write_stdout_text(const char* text);

// ---- Keyboard --------------------------------------------------------------------------------------------
// BIOS shift-state byte (0040:0017).
enum ShiftBits : uint8_t {
  shift_right = 0x01,
  shift_left = 0x02,
  shift_ctrl = 0x04,
  shift_alt = 0x08,
  shift_scroll_lock = 0x10,
  shift_num_lock = 0x20,
  shift_caps_lock = 0x40,
  shift_insert = 0x80,
};

// Input events arrive in order. A modifier event changes the shift flags; the flags advance by at most one
// queued modifier event per shift_flags() call, so a quick Alt tap is seen down and then up, and Alt held
// with F5 gives the key and then the release.
struct KeyEvent {
  enum Kind : uint8_t { modifier_down, modifier_up, key, toggle } kind;
  uint8_t bits;   // modifier_down/up/toggle: the ShiftBits concerned
  uint8_t scan;   // key: PC scan code
  uint8_t ch;     // key: character (0 for keys without one)
};

void push_event(const KeyEvent& event);
void push_key(uint8_t scan, uint8_t ch);
void clear_events();
size_t queued_events();

uint8_t shift_flags();     // INT 16h AH=02h
bool key_waiting();        // INT 16h AH=01h: true when a key (not a modifier event) is next in the queue
uint16_t read_key();       // INT 16h AH=00h: (scan << 8) | character; waits (sleeping) for a key
void flush_keyboard();     // drops typed-ahead keys (DOS flush of the type-ahead buffer)

// ---- Time ------------------------------------------------------------------------------------------------
constexpr double ticks_per_second = 18.2065;

// The timer-tick interrupt (INT 1Ch): once hooked, the handler is called once for every tick that has
// passed, whenever the program next calls into the stand-in PC. Only one handler; nullptr unhooks.
using TickHandler = void (*)();
void set_tick_handler(TickHandler handler);
TickHandler tick_handler();
void service_timer();

struct LocalTime {
  int year, month, day;          // 1980.., 1..12, 1..31
  int hour, minute, second;      // 0..23, 0..59, 0..59
  int hundredths;
};
LocalTime local_time();          // DOS get date (AH=2Ah) and get time (AH=2Ch)

// Sleeps until input may have arrived or `max_ms` milliseconds have passed, whichever comes first; shows the
// current video memory on the terminal before it sleeps. Every polling loop of the system calls this when
// there is nothing to do, so nothing spins. `for_keys` says the program waits for the keyboard (the scripted
// PC delivers its next scripted key there) rather than for a serial byte or a tick.
void idle(int max_ms, bool for_keys = true);
// Sleeps until the next timer tick (never for the keyboard).
void idle_until_next_tick();
// Shows the current video memory on the terminal now. The services that may block (DOS files, the
// printer, program replacement, the serial ports) call it first, so that what the program drew before them
// (a wait box) is seen while they work, as video memory on the PC showed it at once.
void present_screen();

// ---- Equipment word (INT 11h) ----------------------------------------------------------------------------
// bit 0 floppy drives present, bits 4-5 initial video mode (3 = 80x25 monochrome), bits 6-7 floppy drives
// minus one, bits 9-11 number of serial ports.
uint16_t equipment_word();

// ---- Program replacement and the DOS shell ---------------------------------------------------------------
// Replaces the running program by `program` (a file name such as "qdxprn.exe"); on success it does not
// return. The terminal is given back first. Returns nonzero when the program could not be started.
int exec_program(const char* program);
// Runs the user's shell ($SHELL, else /bin/sh) on the normal terminal, in the current folder: the terminal
// in its own modes with the cursor shown, the text of video memory left on it and the shell starting at the
// cursor. Afterwards the screen is taken again (the next wait repaints it whole) and the current folder is
// the one of the call. Returns nonzero when the shell could not be started.
int run_dos_shell();
// Whether the program `program` (as named by the system, such as "qdxprn.exe") can be found.
bool program_exists(const char* program);
// The folder the other programs are looked for in, for the tests (so that the programs built beside them
// do not count); empty for the folder of the running executable.
extern std::string program_folder_override;
// The folder of the running executable; empty when it cannot be told.
std::string executable_folder();

// ---- Ending signals ---------------------------------------------------------------------------------------
// SIGTERM, SIGHUP, SIGINT and the terminal going away end the program: the terminal is given back, the
// program's own temporary files go (pc/dos.h), and it ends as the signal ends a program. A part of the
// program that must not be cut off (test mode with the radio's transmitter perhaps on, a transfer with the
// radio) takes the stop meanwhile with set_stop_action: the first such signal then only asks for the stop
// (`at_signal`, async-signal-safe, runs in the handler; waits wake up at once) and the action's `way_out` runs
// at the program's next keyboard call, that is between two exchanges with the radio, in the ordinary flow of
// the program; the program ends as the signal ends it after the way out, or where the part calls
// end_by_signal itself. A second ending signal, or a way out that has not ended within stop_grace_seconds,
// ends the program at once.
struct StopAction {
  void (*at_signal)(int sig);   // may be nullptr
  void (*way_out)(int sig);     // may be nullptr
};
constexpr int stop_grace_seconds = 10;
// `action` stays the caller's; nullptr: the signals end the program at once again.
void set_stop_action(const StopAction* action);
const StopAction* stop_action();
// The signal of a stop asked for and not carried out yet; 0 when none.
int stop_pending();
// Runs the way out of a pending stop and ends the program (nothing when no stop is pending). The keyboard
// calls (shift_flags, key_waiting, read_key, flush_keyboard) call it.
void check_stop();
// Ends the program as `sig` ends it: the terminal given back, the own temporary files removed.
[[noreturn]] void end_by_signal(int sig);
// Puts `sig` back to its default action, unblocks it and raises it: the program ends as the signal ends it
// (a core dump for a crash); returns only for a signal whose default is to be ignored. Async-signal-safe.
void die_by(int sig);
// For the signal handler and the terminal back end: asks for the stop of `sig` when an action is set and
// no stop is pending (true), else false (the caller ends the program at once). Async-signal-safe.
bool request_stop(int sig);

// ---- Back end ----------------------------------------------------------------------------------------------
// What the core runs on. The terminal back end (pc/terminal.h) serves the real programs; the scripted PC of
// the tests serves screen tests.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual uint64_t now_us() = 0;                           // monotonic microseconds
  virtual LocalTime local_time() = 0;
  // Sleep until input may be there or the deadline (monotonic microseconds) passes. Input found is pushed
  // into the event queue with push_event.
  virtual void wait(uint64_t deadline_us, bool for_keys) = 0;
  virtual void present() {}                                // show video memory
  virtual void bell() {}
  // A back end that polls the shift state itself (the Linux console) returns it here; -1 otherwise.
  virtual int direct_shift_flags() { return -1; }
  virtual int exec_program(const char* /*path*/) { return 1; }
  virtual int run_shell() { return 1; }                    // the user's shell; nonzero when it did not start
  virtual void suspend() {}                                // give the terminal back (before exec or shell)
  virtual void resume() {}                                 // take it again
  // The name of the key that stands for Alt pressed and released alone ("F12"), where the keyboard cannot
  // report a lone Alt; empty where it can (kitty, the Linux console, the scripted PC).
  virtual std::string alt_stand_in() { return ""; }
};

// The host's clocks for a back end: the monotonic clock and the local time. A program without a screen or a
// keyboard (qdxtool) runs on this alone; its waits sleep until the deadline, and a signal cuts them short.
class HostBackend : public Backend {
 public:
  uint64_t now_us() override;
  LocalTime local_time() override;
  void wait(uint64_t deadline_us, bool for_keys) override;
};

void set_backend(Backend* backend);
Backend* backend();

// The back end's Alt stand-in (see Backend::alt_stand_in); empty without a back end.
std::string alt_stand_in();

// Resets the core (video memory cleared, cursor, queue, shift flags, tick handler) for a fresh program run
// in the same process; used by the tests.
void reset_core();

}  // namespace pc

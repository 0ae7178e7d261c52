// The scripted stand-in PC for in-process screen tests: a script of keys and modifier events, a virtual clock
// that advances when the program waits, video memory to read text and attributes from, counted beeps and a
// temporary folder as the drives and as the folder the other programs are looked for in. When the program
// waits for a key and the script has run out, the harness throws ScriptEnded, which unwinds the program back
// to the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "support/host.h"

namespace testpc {

struct ScriptEnded {};

// PC scan codes used by scripts.
namespace scan {
constexpr uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C, space = 0x39;
constexpr uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41, f8 = 0x42,
                  f9 = 0x43, f10 = 0x44;
constexpr uint8_t home = 0x47, up = 0x48, page_up = 0x49, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50,
                  page_down = 0x51, ins = 0x52, del = 0x53;
// Shift-F1..F10 0x54.., Ctrl-F1..F10 0x5E.., Alt-F1..F10 0x68..
constexpr uint8_t shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68;
constexpr uint8_t shift_f2 = shift_f1 + 1, shift_f3 = shift_f1 + 2, shift_f6 = shift_f1 + 5, shift_f7 = shift_f1 + 6,
                  shift_f9 = shift_f1 + 8, ctrl_f10 = ctrl_f1 + 9;
constexpr uint8_t alt_f5 = alt_f1 + 4, alt_f7 = alt_f1 + 6, alt_f8 = alt_f1 + 7, alt_f9 = alt_f1 + 8,
                  alt_f10 = alt_f1 + 9;
}  // namespace scan

class ScriptedPc : public pc::Backend {
 public:
  // Sets itself as the back end, resets the core, makes a temporary folder with A: (and the given other
  // drive letters) inside it and points the machine configuration at them; the current directory becomes A:\.
  // The other programs ("qdxprn.exe") are looked for in the temporary folder itself.
  explicit ScriptedPc(const std::string& extra_drives = "C");
  ~ScriptedPc() override;

  // ---- the script ----
  ScriptedPc& key(uint8_t scan, uint8_t ch = 0);   // a key press as the BIOS delivers it
  ScriptedPc& text(const std::string& chars);      // ordinary characters (US layout scan codes)
  ScriptedPc& down(uint8_t shift_bits);            // modifier pressed
  ScriptedPc& up(uint8_t shift_bits);              // modifier released
  ScriptedPc& toggle(uint8_t shift_bits);          // NumLock, CapsLock ...
  ScriptedPc& alt_tap();                           // Alt pressed and released alone
  ScriptedPc& wait_ms(uint64_t ms);                // the user pauses: the clock advances at the next key wait
  ScriptedPc& esc() { return key(scan::esc, 27); }
  ScriptedPc& enter() { return key(scan::enter, 13); }
  ScriptedPc& fkey(int n) { return key(static_cast<uint8_t>(scan::f1 + n - 1), 0); }
  ScriptedPc& up_arrow() { return key(scan::up, 0); }
  ScriptedPc& down_arrow() { return key(scan::down, 0); }
  ScriptedPc& left_arrow() { return key(scan::left, 0); }
  ScriptedPc& right_arrow() { return key(scan::right, 0); }
  size_t script_left() const { return script_.size(); }
  // Runs `action` once, when the program waits for a key while `steps_left` steps of the script are still
  // to come (before the next one is delivered; 0: when the script has run out): the world changes between
  // two keys (a printer becomes usable, a program file appears), or the test looks at the screen there.
  ScriptedPc& when_left(size_t steps_left, std::function<void()> action);
  void clear_script() { script_.clear(); }      // drops what is left of the script (a new run begins)

  // ---- what the user sees ----
  // Text of `len` cells from (col, row); NUL cells read as blanks.
  static std::string text_at(int col, int row, int len);
  static std::string row_text(int row) { return text_at(0, row, 80); }
  static uint8_t char_at(int col, int row);
  static uint8_t attr_at(int col, int row);
  // The whole screen as 25 lines of 80 characters (for failure messages).
  static std::string screen_dump();
  int beeps() const { return beeps_; }
  void reset_beeps() { beeps_ = 0; }

  // ---- the machine ----
  const std::string& root() const { return root_; }            // the temporary folder
  std::string drive_folder(char letter) const;                 // host folder of a drive
  uint64_t now_ms() const { return now_us_ / 1000; }
  void advance_ms(uint64_t ms) { now_us_ += ms * 1000; }
  void set_local_time(const pc::LocalTime& t);                 // the clock at the current virtual moment
  int waits_for_keys() const { return key_waits_; }

  // pc::Backend
  uint64_t now_us() override { return now_us_; }
  pc::LocalTime local_time() override;
  void wait(uint64_t deadline_us, bool for_keys) override;
  void bell() override { ++beeps_; }
  // The key that stands for a lone Alt, as on a terminal that cannot report one ("F12"); empty (the
  // default) as on kitty, where Alt alone arrives.
  std::string alt_stand_in() override { return alt_stand_in_; }
  void set_alt_stand_in(const std::string& name) { alt_stand_in_ = name; }
  int exec_program(const char* path) override;
  int run_shell() override;

  std::vector<std::string> execs;   // programs the system tried to replace itself with
  int shell_runs = 0;
  int shell_result = 0;             // what run_shell answers (nonzero: the shell could not be started)
  std::string screen_at_shell;      // screen_dump() when the shell started
  int shell_cursor_col = -1, shell_cursor_row = -1;
  uint8_t shell_cursor_start = 0, shell_cursor_end = 0;
  std::function<void()> in_shell;   // what the user does in the shell (run by run_shell)
  int exec_result = 1;              // what exec_program answers (it never really replaces the test)

 private:
  struct Step {
    enum Kind { event, pause } kind;
    pc::KeyEvent ev;
    uint64_t ms;
  };
  std::deque<Step> script_;
  std::vector<std::pair<size_t, std::function<void()>>> actions_;
  uint64_t now_us_ = 1'000'000;
  int64_t time_base_s_;             // local time in seconds at now_us_ == 0
  int beeps_ = 0;
  std::string alt_stand_in_;
  int key_waits_ = 0;
  ScratchFolder scratch_{"qdxtest"};
  std::string root_;
  std::string old_cwd_;
};

// US layout scan code of an ordinary character.
uint8_t scan_of(char c);

}  // namespace testpc

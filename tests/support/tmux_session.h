// Runs a real program of the project in tmux at 80 x 25 for end-to-end tests: its own tmux server, its own
// temporary folder with a machine configuration whose drives live inside it, keys sent with send-keys, the
// screen read with capture-pane. Waits poll the screen with a deadline, never a fixed time.
#pragma once

#include <string>
#include <vector>

#include "support/host.h"

namespace testpc {

class TmuxSession {
 public:
  // `machine_ini_extra` is appended to the generated machine configuration (for [serial] or [printer]).
  explicit TmuxSession(const std::string& machine_ini_extra = "");
  ~TmuxSession();

  // Starts `program` (a path) with `args` in the session's folder (its current directory, drive A:).
  bool start(const std::string& program, const std::vector<std::string>& args = {});
  // Runs `program` with `args` in a second window of the session, in the same folder with the same machine
  // configuration, as a second user of the folder would; after it ends its window shows "exit status N".
  bool start_beside(const std::string& program, const std::vector<std::string>& args = {});
  std::string screen_beside() const;
  // tmux key names ("F12", "Enter", "Escape", "Down", "C-c") or literal text with literal = true.
  void send_keys(const std::string& keys, bool literal = false);
  std::string screen() const;                    // 25 lines of text
  // The same with the SGR sequence of each change of colour or style before the cells it applies to.
  std::string screen_with_colours() const;
  // Appends what the program writes to the terminal from now on to `file` (its raw bytes).
  void record_output(const std::string& file);
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
  bool wait_for(const std::string& text, int timeout_ms = 10000) const;
  bool wait_until_gone(const std::string& text, int timeout_ms = 10000) const;
  bool wait_for_exit(int timeout_ms = 10000) const;
  // The main program (qdx71r) with `args` from its start to the home screen: the title screen, Enter,
  // until `home_text` shows.
  bool start_main_program_at_home(const std::string& home_text = "HX-310[800MHz]",
                                  const std::vector<std::string>& args = {});
  // The same for a main program started otherwise, from its title screen on.
  bool pass_title_screen(const std::string& home_text = "HX-310[800MHz]");
  // The main program's exit through F3 and Ok, until the program has ended.
  bool exit_main_program();
  bool running() const;
  // The program behind the pane: "qdx71r" or "qdxprn" (one process, replaced in place at a hand-over).
  std::string running_program() const;
  // Resizes the session's window (the program sees SIGWINCH).
  void resize(int cols, int rows);
  // A tmux format of the pane, such as "#{pane_pid}" or "#{alternate_on}", without the line end.
  std::string pane_format(const std::string& format) const;
  std::string row(int r) const;
  // `len` screen columns of row `r` from column `col` (the screen holds UTF-8; one glyph a column).
  std::string text_at(int col, int r, int len) const;

  const std::string& folder() const { return folder_; }
  std::string drive_a() const { return folder_ + "/A"; }
  // Points LPT1 at a file in folder(); its path.
  std::string print_to_file();
  static bool tmux_available();

 private:
  std::string tmux(const std::string& args) const;
  ScratchFolder scratch_{"qdxe2e"};   // goes after the tmux server
  std::string folder_;
  std::string socket_;
  std::string session_ = "qdx";
  bool started_ = false;
};

// Path of a built program of the project ("qdx71r", "radiosim", ...).
std::string built_program(const std::string& name);

// A captured screen without row 23, the clock line (the time moves on).
std::string without_clock(const std::string& screen);

// A printer command that takes the job and then holds on until the test releases it: for the tests that
// look at the programs while a print job is still running in the companion.
class HeldPrinter {
 public:
  // The machine configuration's printer section that names the command.
  std::string config() const;
  // From the home screen: F5 and Enter on "Edit data print out."; true once the command has the job.
  bool start_print(TmuxSession& s) const;
  // Lets the command end, takes "Print Out Complete." with Enter, and waits for the main program back on
  // its home screen.
  bool finish_print(TmuxSession& s) const;

 private:
  ScratchFolder spool_{"qdxspool"};
  std::string job_ = spool_.path() + "/job";
  std::string release_ = spool_.path() + "/release";
};

}  // namespace testpc

#include "support/tmux_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/host.h"

namespace testpc {

namespace fs = std::filesystem;

std::string built_program(const std::string& name) { return std::string(QDX_BINARY_DIR) + "/" + name; }

bool TmuxSession::tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& machine_ini_extra)
    : folder_(scratch_.path().empty() ? "/tmp/qdxe2e" : scratch_.path()) {
  socket_ = folder_ + "/tmux.sock";
  fs::create_directories(folder_ + "/A");
  fs::create_directories(folder_ + "/C");
  std::ofstream ini(folder_ + "/machine.ini");
  ini << "[drives]\nA = " << folder_ << "/A\nC = " << folder_ << "/C\n";
  ini << "[display]\nadapter = colour\n";
  // The copies of the radio Reads stay in the session's folder.
  ini << "[backups]\nfolder = " << folder_ << "/backups\n";
  ini << machine_ini_extra;
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const {
  return run_command("tmux -S " + shell_quote(socket_) + " " + args + " 2>/dev/null").out;
}

bool TmuxSession::start(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "cd " + shell_quote(drive_a()) + " && exec env QDX71R_MACHINE=" +
                        shell_quote(folder_ + "/machine.ini") + " TERM=xterm-256color " + shell_quote(program);
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about " " + a string.
  for (const std::string& a : args) {
    command += ' ';
    command += shell_quote(a);
  }
  std::string cmd = "tmux -S " + shell_quote(socket_) + " -f /dev/null new-session -d -x 80 -y 25 -s " + session_ +
                    " " + shell_quote(command) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  tmux("set-option -t " + session_ + " remain-on-exit on");
  started_ = true;
  return true;
}

bool TmuxSession::start_beside(const std::string& program, const std::vector<std::string>& args) {
  if (!started_) return false;
  std::string command = "cd " + shell_quote(drive_a()) + " && env QDX71R_MACHINE=" +
                        shell_quote(folder_ + "/machine.ini") + " TERM=xterm-256color " + shell_quote(program);
  for (const std::string& a : args) {
    command += ' ';
    command += shell_quote(a);
  }
  command += "; echo \"exit status $?\"; sleep 600";
  // "SESSION:" is the session's next free window index.
  std::string cmd = "tmux -S " + shell_quote(socket_) + " new-window -d -t " + session_ + ": -n beside " +
                    shell_quote(command) + " 2>&1";
  CommandResult started = run_command(cmd);
  if (started.status != 0) std::fprintf(stderr, "tmux new-window: %s\n", started.out.c_str());
  return started.status == 0;
}

std::string TmuxSession::screen_beside() const { return tmux("capture-pane -p -t " + session_ + ":beside"); }

void TmuxSession::send_keys(const std::string& keys, bool literal) {
  tmux("send-keys -t " + session_ + (literal ? " -l " : " ") + (literal ? shell_quote(keys) : keys));
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t " + session_); }

std::string TmuxSession::screen_with_colours() const { return tmux("capture-pane -p -e -t " + session_); }

void TmuxSession::record_output(const std::string& file) {
  tmux("pipe-pane -t " + session_ + " " + shell_quote("cat >> " + shell_quote(file)));
}

std::string TmuxSession::row(int r) const {
  std::string s = screen();
  size_t start = 0;
  for (int i = 0; i < r; ++i) {
    start = s.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  size_t end = s.find('\n', start);
  return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string TmuxSession::text_at(int col, int r, int len) const {
  std::string line = row(r);
  std::string out;
  int column = 0;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    if (column >= col && column < col + len) out += line.substr(i, n);
    ++column;
    i += n;
  }
  // capture-pane drops trailing blanks
  while (column < col + len) {
    if (column >= col) out += ' ';
    ++column;
  }
  return out;
}

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) const {
  return eventually([&] { return shows(text); }, timeout_ms);
}

bool TmuxSession::wait_until_gone(const std::string& text, int timeout_ms) const {
  return eventually([&] { return !shows(text); }, timeout_ms);
}

bool TmuxSession::running() const { return pane_format("#{pane_dead}") == "0"; }

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -t " + session_ + " -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::pane_format(const std::string& format) const {
  std::string value = tmux("display-message -p -t " + session_ + " " + shell_quote(format));
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

std::string TmuxSession::running_program() const {
  std::error_code ec;
  return fs::read_symlink("/proc/" + pane_format("#{pane_pid}") + "/exe", ec).filename().string();
}

std::string TmuxSession::print_to_file() {
  std::string lpt1 = folder_ + "/lpt1.txt";
  std::ofstream(folder_ + "/machine.ini", std::ios::app) << "[printer]\nLPT1 = " << lpt1 << "\n";
  return lpt1;
}

bool TmuxSession::wait_for_exit(int timeout_ms) const {
  return eventually([&] { return !running(); }, timeout_ms);
}

bool TmuxSession::start_main_program_at_home(const std::string& home_text,
                                             const std::vector<std::string>& args) {
  return start(built_program("qdx71r"), args) && pass_title_screen(home_text);
}

bool TmuxSession::pass_title_screen(const std::string& home_text) {
  if (!wait_for("Press any key to start.")) return false;
  send_keys("Enter");
  return wait_for(home_text);
}

bool TmuxSession::exit_main_program() {
  send_keys("F3");
  if (!wait_for("Return to DOS !")) return false;
  send_keys("o", true);
  return wait_for_exit();
}

std::string without_clock(const std::string& screen) {
  std::istringstream in(screen);
  std::string out, line;
  for (int row = 0; std::getline(in, line); ++row)
    if (row != 23) out += line + "\n";
  return out;
}

std::string HeldPrinter::config() const {
  return "[printer]\nLPT1 = |cat >" + job_ + "; while [ ! -e " + release_ + " ]; do sleep 0.05; done\n";
}

bool HeldPrinter::start_print(TmuxSession& s) const {
  s.send_keys("F5");
  if (!s.wait_for("Edit data print out.")) return false;
  s.send_keys("Enter");
  return eventually([&] { return !content_of(job_).empty(); });
}

bool HeldPrinter::finish_print(TmuxSession& s) const {
  put_file(release_, "");
  if (!s.wait_for("Print Out Complete.")) return false;
  s.send_keys("Enter");
  // The companion shows the home screen as its backdrop: what comes next goes to the main program.
  return eventually([&] { return s.running_program() == "qdx71r"; }) && s.wait_for("HX-310[800MHz]");
}

}  // namespace testpc

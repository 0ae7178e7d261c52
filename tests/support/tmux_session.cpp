#include "support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testpc {

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Looks every 50 ms until `done` holds or `timeout_ms` have passed.
template <typename Done>
bool eventually(Done done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

std::string built_program(const std::string& name) { return std::string(QDX_BINARY_DIR) + "/" + name; }

bool TmuxSession::tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& machine_ini_extra) {
  char templ[] = "/tmp/qdxe2e-XXXXXX";
  char* made = mkdtemp(templ);
  folder_ = made ? made : "/tmp/qdxe2e";
  socket_ = folder_ + "/tmux.sock";
  fs::create_directories(folder_ + "/A");
  fs::create_directories(folder_ + "/C");
  std::ofstream ini(folder_ + "/machine.ini");
  ini << "[drives]\nA = " << folder_ << "/A\nC = " << folder_ << "/C\n";
  ini << "[display]\nadapter = colour\n";
  ini << machine_ini_extra;
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  std::error_code ec;
  if (folder_.rfind("/tmp/qdxe2e-", 0) == 0) fs::remove_all(folder_, ec);
}

std::string TmuxSession::tmux(const std::string& args) const {
  return run_capture("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

bool TmuxSession::start(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "cd " + quote(drive_a()) + " && exec env QDX71R_MACHINE=" +
                        quote(folder_ + "/machine.ini") + " TERM=xterm-256color " + quote(program);
  for (const std::string& a : args) command += " " + quote(a);
  std::string cmd = "tmux -S " + quote(socket_) + " -f /dev/null new-session -d -x 80 -y 25 -s " + session_ +
                    " " + quote(command) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  tmux("set-option -t " + session_ + " remain-on-exit on");
  started_ = true;
  return true;
}

void TmuxSession::send_keys(const std::string& keys, bool literal) {
  tmux("send-keys -t " + session_ + (literal ? " -l " : " ") + (literal ? quote(keys) : keys));
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t " + session_); }

std::string TmuxSession::screen_with_colours() const { return tmux("capture-pane -p -e -t " + session_); }

void TmuxSession::record_output(const std::string& file) {
  tmux("pipe-pane -t " + session_ + " " + quote("cat >> " + quote(file)));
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
  return eventually([&] { return screen().find(text) != std::string::npos; }, timeout_ms);
}

bool TmuxSession::running() const { return pane_format("#{pane_dead}") == "0"; }

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -t " + session_ + " -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::pane_format(const std::string& format) const {
  std::string value = tmux("display-message -p -t " + session_ + " " + quote(format));
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

bool TmuxSession::wait_for_exit(int timeout_ms) const {
  return eventually([&] { return !running(); }, timeout_ms);
}

bool TmuxSession::start_main_program_at_home(const std::string& home_text,
                                             const std::vector<std::string>& args) {
  if (!start(built_program("qdx71r"), args) || !wait_for("Press any key to start.")) return false;
  send_keys("Enter");
  return wait_for(home_text);
}

bool TmuxSession::exit_main_program() {
  send_keys("F3");
  if (!wait_for("Return to DOS !")) return false;
  send_keys("o", true);
  return wait_for_exit();
}

}  // namespace testpc

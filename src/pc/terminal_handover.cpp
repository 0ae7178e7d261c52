#include "pc/terminal_handover.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/terminal.h"

namespace pc {

namespace {

// The modes to give the terminal back in, as hexadecimal bytes of the termios structure.
constexpr char modes_variable[] = "QDX71R_TERMINAL_MODES";
// With them, what the terminal answered to the start-up questions, so that the next program does not ask
// again (and a terminal that answers nothing costs its wait once): "kitty", "xterm" (answered, no kitty
// protocol) or "silent" (no answer), with "+margins" where the terminal can set left and right margins and
// "+nosync" where it does not know synchronized output.
constexpr char answers_variable[] = "QDX71R_TERMINAL_ANSWERS";

std::string answers_text(const TerminalAnswers& a) {
  std::string text = a.kitty ? "kitty" : a.attributes ? "xterm" : "silent";
  if (a.margins) text += "+margins";
  if (a.no_sync) text += "+nosync";
  return text;
}

TerminalAnswers answers_of(const char* text) {
  TerminalAnswers a;
  if (!text) return a;
  std::string t = text;
  bool margins = false, no_sync = false;
  size_t plus = t.find('+');
  for (size_t at = plus; at != std::string::npos;) {
    size_t next = t.find('+', at + 1);
    std::string word = t.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (word == "margins")
      margins = true;
    else if (word == "nosync")
      no_sync = true;
    else
      return a;  // not from this program: asked again
    at = next;
  }
  if (plus != std::string::npos) t.erase(plus);
  if (t == "kitty") a = {true, true, true, margins, no_sync};
  if (t == "xterm") a = {true, false, true, margins, no_sync};
  if (t == "silent") a = {true, false, false, false, false};
  return a;
}

TerminalAnswers handed_on_answers;

bool handed_on = false;
bool handed_on_known = false;

std::string encode(const termios& modes) {
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const unsigned char*>(&modes);
  std::string text;
  for (size_t i = 0; i < sizeof modes; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 15]);
  }
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decode(const char* text, termios* modes) {
  if (std::strlen(text) != 2 * sizeof *modes) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(modes);
  for (size_t i = 0; i < sizeof *modes; ++i) {
    int high = hex_digit(text[2 * i]), low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

// A terminal handed on by the program before: its first modes are set again, so that the terminal back end
// takes them as the ones to give back.
void take_over_handed_on_modes(int fd) {
  const char* text = std::getenv(modes_variable);
  handed_on_known = true;
  TerminalAnswers answers = answers_of(std::getenv(answers_variable));
  unsetenv(answers_variable);
  if (!text) return;
  termios modes;
  bool usable = decode(text, &modes);
  unsetenv(modes_variable);
  if (!usable) return;
  tcsetattr(fd, TCSANOW, &modes);
  handed_on = true;
  handed_on_answers = answers;
}

class HandOnTerminal final : public TerminalBackend {
 public:
  void keep(int fd, const termios& modes) {
    fd_ = fd;
    modes_ = modes;
  }
  int fd() const { return fd_; }

  int exec_program(const char* path) override {
    // Whatever the frame last shown, it stays until the next program shows its own.
    hand_on();
    setenv(modes_variable, encode(modes_).c_str(), 1);
    if (answers().asked)
      setenv(answers_variable, answers_text(answers()).c_str(), 1);
    else
      unsetenv(answers_variable);
    char* argv[] = {const_cast<char*>(path), nullptr};
    execv(path, argv);
    int err = errno;
    unsetenv(modes_variable);
    unsetenv(answers_variable);
    // Still this program: the terminal is taken again from the start.
    suspend();
    resume();
    return err ? err : 1;
  }

 private:
  int fd_ = -1;
  termios modes_{};
};

HandOnTerminal* the_terminal = nullptr;

}  // namespace

bool terminal_handed_on() {
  if (!handed_on_known) return std::getenv(modes_variable) != nullptr;
  return handed_on;
}

bool start_program_terminal(std::string* why) {
  if (the_terminal && the_terminal->is_open()) return true;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::string("no terminal: /dev/tty: ") + std::strerror(errno);
    return false;
  }
  take_over_handed_on_modes(fd);
  termios modes{};
  tcgetattr(fd, &modes);
  if (!the_terminal) {
    the_terminal = new HandOnTerminal;
    std::atexit(stop_program_terminal);
  }
  TerminalOptions options;
  options.known = handed_on_answers;
  if (!the_terminal->open(fd, options, why)) {
    ::close(fd);
    return false;
  }
  the_terminal->keep(fd, modes);
  set_backend(the_terminal);
  return true;
}

void stop_program_terminal() {
  if (!the_terminal || !the_terminal->is_open()) return;
  int fd = the_terminal->fd();
  the_terminal->close();
  if (fd >= 0) ::close(fd);
  the_terminal->keep(-1, termios{});
}

}  // namespace pc

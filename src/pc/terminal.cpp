#include "pc/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/config.h"
#include "pc/cp437.h"
#include "pc/dos.h"

namespace pc {

namespace {

// How often the Linux console's shift state is looked at while the program sleeps: its modifier keys send
// nothing, so a release would otherwise be seen only at the next deadline.
constexpr int console_poll_ms = 25;
constexpr int max_bells = 4;

// ---- what the signal handlers need, prepared before the terminal is taken ----
// The handlers only write these bytes and put the termios back: both are async-signal-safe.
int sig_fd = -1;
termios sig_termios;
char sig_leave[160];
size_t sig_leave_len = 0;
volatile sig_atomic_t sig_taken = 0;
int wake_pipe[2] = {-1, -1};

// Ending signals (the terminal back, then the signal's own ending), crashes (the same, then the core
// dump), the bound of a stop's way out (SIGALRM), and the two that only wake the program up.
constexpr int exit_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM};
constexpr int handled_count = 12;
constexpr int handled[handled_count] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT,
                                        SIGBUS,  SIGFPE, SIGILL, SIGALRM, SIGWINCH, SIGCONT};
struct sigaction old_actions[handled_count];
alignas(16) char alt_stack[64 * 1024];

void give_back_from_signal() {
  if (!sig_taken) return;
  sig_taken = 0;
  size_t done = 0;
  while (done < sig_leave_len) {
    ssize_t n = write(sig_fd, sig_leave + done, sig_leave_len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(sig_fd, TCSANOW, &sig_termios);
}

// SIGTERM, SIGHUP ...: the terminal back, then the signal's own ending (the shell sees 128 + signal).
// Crashes: the same, and the default action (a core dump) follows.
// SIGTERM, SIGHUP and SIGINT while a part of the program takes the stop (pc::set_stop_action): only the stop
// is asked for, and the waits wake up; a second one, or the way out's time running out (SIGALRM), ends the
// program at once, as the first signal would have.
void on_fatal_signal(int sig) {
  int saved_errno = errno;
  bool ending = sig == SIGTERM || sig == SIGHUP || sig == SIGINT;
  if (ending && request_stop(sig)) {
    if (wake_pipe[1] >= 0) {
      char c = static_cast<char>(sig);
      (void)!write(wake_pipe[1], &c, 1);
    }
    errno = saved_errno;
    return;
  }
  if (int first = stop_pending()) sig = first;
  give_back_from_signal();
  remove_own_temporary_files();
  die_by(sig);
  errno = saved_errno;
}

void on_wake_signal(int sig) {
  int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    char c = static_cast<char>(sig);
    (void)!write(wake_pipe[1], &c, 1);
  }
  errno = saved_errno;
}

void install_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);  // a stack overflow can still give the terminal back
  for (int i = 0; i < handled_count; ++i) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    bool wake = handled[i] == SIGWINCH || handled[i] == SIGCONT;
    sa.sa_handler = wake ? on_wake_signal : on_fatal_signal;
    sa.sa_flags = wake ? SA_RESTART : SA_ONSTACK;
    for (int s : exit_signals) sigaddset(&sa.sa_mask, s);
    sigaction(handled[i], &sa, &old_actions[i]);
  }
}

void uninstall_signals() {
  for (int i = 0; i < handled_count; ++i) sigaction(handled[i], &old_actions[i], nullptr);
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// What the next program must not inherit: kitty's keyboard flags and focus reports; xterm's Meta as an
// Escape prefix put back as it was (restored where the terminal saved it, else off, xterm's default).
std::string let_go_sequence(KeyProtocol protocol) {
  if (protocol == KeyProtocol::kitty) return "\x1b[?1004l\x1b[<u";
  if (protocol == KeyProtocol::xterm) return "\x1b[?1036l\x1b[?1036r";
  return "";
}

std::string leave_sequence(KeyProtocol protocol, bool margins) {
  // CAN first: a signal may come in the middle of an escape sequence.
  // The whole screen as the scroll region again (and no left and right margins where the terminal has them):
  // a signal may come between a scroll and its end.
  std::string s = "\x18\x1b[?2026l\x1b[r\x1b[0m";
  if (margins) s += "\x1b[?69l";
  s += let_go_sequence(protocol);
  if (protocol == KeyProtocol::linux_console)
    s += "\x1b[?0c\x1b[2J\x1b[H";  // the console has no alternate screen: leave it clean
  else
    s += "\x1b[0 q";
  s += "\x1b[?7h\x1b[?25h\x1b[?1049l";
  return s;
}

void set_leave_for_signals(KeyProtocol protocol, bool margins) {
  std::string leave = leave_sequence(protocol, margins);
  sig_leave_len = leave.size() < sizeof sig_leave ? leave.size() : sizeof sig_leave;
  std::memcpy(sig_leave, leave.data(), sig_leave_len);
}

std::string enter_sequence(KeyProtocol protocol, bool margins) {
  std::string s = "\x1b[?1049h\x1b[?7l\x1b[?25l";
  // Left and right margins can be set (DECSLRM) while the program has the terminal: the renderer scrolls
  // a window's columns alone.
  if (margins) s += "\x1b[?69h";
  // Disambiguate, event types, alternate keys, all keys as escape codes, associated text; and focus
  // reports, so that keys held when the window loses the focus are let go.
  if (protocol == KeyProtocol::kitty) s += "\x1b[>31u\x1b[?1004h";
  // xterm and mlterm: Meta (Alt) as an Escape prefix rather than the eighth bit; the old state saved.
  if (protocol == KeyProtocol::xterm) s += "\x1b[?1036s\x1b[?1036h";
  return s;
}

void make_raw(termios* t) {
  t->c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  t->c_oflag &= static_cast<tcflag_t>(~OPOST);
  t->c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  t->c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  t->c_cflag |= CS8;
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
}

int ms_until(uint64_t deadline_us, uint64_t now) {
  if (deadline_us <= now) return 0;
  uint64_t ms = (deadline_us - now + 999) / 1000;
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

// Reads and drops what the terminal still sends (a key release kitty reports after the flags are popped,
// keys typed meanwhile) until it has been quiet for a moment, within a short bound, so that none of it
// reaches the program that has the terminal next.
constexpr int drain_quiet_ms = 30, drain_bound_ms = 300;

void drain_input(int fd) {
  uint64_t until = HostBackend().now_us() + drain_bound_ms * 1000u;
  for (;;) {
    int left = ms_until(until, HostBackend().now_us());
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, std::min(left, drain_quiet_ms));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    if (read(fd, buf, sizeof buf) <= 0) return;
    if (left == 0) return;
  }
}

// The answers to "CSI ? u" (kitty's flags), to "CSI ? 69 $ p" (whether left and right margins can be set:
// "CSI ? 69 ; 1 $ y" or "; 2", set or reset), to "CSI ? 2026 $ p" (synchronized output: "CSI ? 2026 ; 0 $ y"
// where the terminal does not know it) and the primary device attributes, taken out of what the terminal
// sent; anything else is typed input and stays in `input`.
struct Answers {
  bool kitty = false;
  bool attributes = false;
  bool margins = false;
  bool no_sync = false;
};

Answers take_answers(std::string* input) {
  Answers a;
  std::string rest;
  size_t i = 0;
  while (i < input->size()) {
    if (input->compare(i, 3, "\x1b[?") == 0) {
      size_t j = i + 3;
      while (j < input->size() && (*input)[j] >= 0x30 && (*input)[j] <= 0x3F) ++j;
      size_t params_end = j;
      while (j < input->size() && (*input)[j] >= 0x20 && (*input)[j] <= 0x2F) ++j;
      if (j >= input->size()) {
        rest.append(*input, i, std::string::npos);  // not whole yet
        break;
      }
      char final = (*input)[j];
      std::string params = input->substr(i + 3, params_end - i - 3);
      std::string between = input->substr(params_end, j - params_end);
      if (final == 'u' && between.empty()) a.kitty = true;
      if (final == 'c' && between.empty()) a.attributes = true;
      if (final == 'y' && between == "$" && (params == "69;1" || params == "69;2")) a.margins = true;
      if (final == 'y' && between == "$" && (params == "2026;0" || params == "2026;4")) a.no_sync = true;
      i = j + 1;
      continue;
    }
    rest.push_back((*input)[i++]);
  }
  *input = rest;
  return a;
}

// Keys typed while the screen cannot be seen are dropped, and with them a modifier press and release that
// only framed them (made up around an xterm-style key, or the Alt stand-in): otherwise Alt-F5 or F12 there
// would open the menu bar unseen. A modifier held across reads (kitty) and the lock toggles still count.
void drop_unseen_keys(KeyEvents* events) {
  KeyEvents kept;
  for (const KeyEvent& e : *events) {
    if (e.kind == KeyEvent::key) continue;
    if (e.kind == KeyEvent::modifier_up && !kept.empty() && kept.back().kind == KeyEvent::modifier_down &&
        kept.back().bits == e.bits) {
      kept.pop_back();
      continue;
    }
    kept.push_back(e);
  }
  events->swap(kept);
}

}  // namespace

Colours colours_of_terminal(const char* term, const char* colorterm, bool mono) {
  if (mono) return Colours::mono;
  std::string ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return Colours::truecolour;
  std::string t = term ? term : "";
  auto starts = [&](const char* lead) { return t.compare(0, std::strlen(lead), lead) == 0; };
  if (t.find("256color") != std::string::npos) return Colours::palette256;
  // A name that says fewer colours is taken at its word (xterm-16color, xterm-color, rxvt-88color ...).
  if (t.find("color") != std::string::npos) return Colours::ansi;
  // Every xterm, rxvt-unicode and mlterm has had the 256 colours for many years, whatever TERM it sets.
  if (starts("xterm") || starts("rxvt") || starts("mlterm")) return Colours::palette256;
  return Colours::ansi;
}

std::string too_small_message(int cols, int rows) {
  return "This program needs a terminal of at least 80 x 25 characters; this one is " + std::to_string(cols) +
         " x " + std::to_string(rows) + ". Please enlarge it.";
}

std::string shell_screen(const Frame& frame, int rows) {
  std::string out = "\x1b[" + std::to_string(rows > 0 ? rows : screen_rows) + ";1H";
  out.append(static_cast<size_t>(rows > 0 ? rows : screen_rows), '\n');
  out += "\x1b[H";
  auto blank = [&](int row, int col) {
    uint8_t c = frame.cells[(row * screen_cols + col) * 2];
    return c == 0 || c == ' ';
  };
  int last_row = -1;
  for (int row = 0; row < screen_rows; ++row)
    for (int col = 0; col < screen_cols; ++col)
      if (!blank(row, col)) last_row = row;
  for (int row = 0; row <= last_row; ++row) {
    if (row > 0) out += "\r\n";
    int end = screen_cols;
    while (end > 0 && blank(row, end - 1)) --end;
    for (int col = 0; col < end; ++col) {
      uint8_t c = frame.cells[(row * screen_cols + col) * 2];
      out += c == 0 ? " " : cp437_utf8(c);
    }
  }
  out += "\x1b[" + std::to_string(frame.cursor_row + 1) + ";" + std::to_string(frame.cursor_col + 1) + "H";
  return out;
}

TerminalBackend::~TerminalBackend() { close(); }

bool TerminalBackend::open(int fd, const TerminalOptions& options, std::string* why) {
  if (fd_ >= 0) return true;
  termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
    if (why) *why = std::string("not a terminal: ") + std::strerror(errno ? errno : ENOTTY);
    return false;
  }
  fd_ = fd;
  saved_ = t;
  suspended_ = false;

  KeyProtocol protocol = KeyProtocol::xterm;
  char subcode = TIOCL_GETSHIFTSTATE;
  if (env_is("TERM", "linux") && ioctl(fd, TIOCLINUX, &subcode) == 0) protocol = KeyProtocol::linux_console;

  render_.colours = colours_of_terminal(std::getenv("TERM"), std::getenv("COLORTERM"), display_is_mono());
  render_.cursor = protocol == KeyProtocol::linux_console ? CursorStyle::linux_console : CursorStyle::decscusr;
  render_.scroll = !env_is("TERM", "dumb");

  // Prepared before anything changes, so that a signal from here on finds the way back.
  set_leave_for_signals(protocol, false);
  sig_fd = fd;
  sig_termios = saved_;
  if (options.take_signals) {
    install_signals();
    signals_taken_ = true;
  }

  termios raw = saved_;
  make_raw(&raw);
  sig_taken = 1;
  tcsetattr(fd, TCSANOW, &raw);
  std::string early_input;
  answers_ = options.known;
  if (protocol != KeyProtocol::linux_console && options.known.asked) {
    if (options.known.kitty) protocol = KeyProtocol::kitty;
  } else if (protocol != KeyProtocol::linux_console) {
    // Does the terminal speak the kitty protocol? It answers "CSI ? flags u" before the device attributes;
    // a terminal that does not answers only the attributes.
    // And can it set left and right margins (xterm)? Does it know synchronized output? The device
    // attributes come last from every terminal.
    write_all("\x1b[?u\x1b[?69$p\x1b[?2026$p\x1b[c");
    uint64_t until = now_us() + static_cast<uint64_t>(options.query_timeout_ms) * 1000u;
    Answers answers;
    std::string got;
    while (!answers.attributes) {
      pollfd p{fd, POLLIN, 0};
      int timeout = ms_until(until, now_us());
      if (timeout == 0) break;
      int r = poll(&p, 1, timeout);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || !(p.revents & POLLIN)) break;
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      Answers now = take_answers(&got);
      answers.kitty |= now.kitty;
      answers.attributes |= now.attributes;
      answers.margins |= now.margins;
      answers.no_sync |= now.no_sync;
      // What is left is typed input, except the start of an answer that has not come whole.
      size_t keep = got.rfind("\x1b[?");
      if (keep == std::string::npos) keep = got.size();
      if (got.size() >= 1 && got.back() == '\x1b') keep = std::min(keep, got.size() - 1);
      if (got.size() >= 2 && got.compare(got.size() - 2, 2, "\x1b[") == 0) keep = std::min(keep, got.size() - 2);
      early_input.append(got, 0, keep);
      got.erase(0, keep);
    }
    early_input += got;
    if (answers.kitty) protocol = KeyProtocol::kitty;
    answers_ = TerminalAnswers{true, answers.kitty, answers.attributes, answers.margins, answers.no_sync};
  }
  render_.margins = protocol != KeyProtocol::linux_console && answers_.margins;

  const char* term = std::getenv("TERM");
  alt_key_ = alt_key_for_terminal(term);
  decoder_start(&decoder_, protocol, alt_key_, term && std::strncmp(term, "rxvt", 4) == 0, shift_num_lock);
  last_direct_ = -1;
  alt_pulse_ = 0;
  take();
  if (!early_input.empty()) {
    decode_bytes(&decoder_, reinterpret_cast<const uint8_t*>(early_input.data()), early_input.size(), now_us(),
                 0, &decoded_);
    push_decoded();
  }
  return true;
}

void TerminalBackend::take() {
  termios raw = saved_;
  make_raw(&raw);
  tcsetattr(fd_, TCSANOW, &raw);
  write_all(enter_sequence(decoder_.protocol, render_.margins));
  set_leave_for_signals(decoder_.protocol, render_.margins);
  sig_taken = 1;
  shown_ = Shown{};
  check_size();
}

void TerminalBackend::give_back(bool drain) {
  sig_taken = 0;
  write_all(leave_sequence(decoder_.protocol, render_.margins));
  if (drain) drain_input(fd_);
  tcsetattr(fd_, TCSADRAIN, &saved_);
}

void TerminalBackend::hand_on() {
  if (fd_ < 0) return;
  write_all("\x1b[0m" + let_go_sequence(decoder_.protocol) + (render_.margins ? "\x1b[?69l" : ""));
  drain_input(fd_);
}

void TerminalBackend::close() {
  if (fd_ < 0) return;
  if (!suspended_) give_back();
  if (signals_taken_) uninstall_signals();
  signals_taken_ = false;
  suspended_ = false;
  sig_fd = -1;
  fd_ = -1;
}

void TerminalBackend::suspend() {
  if (fd_ < 0 || suspended_) return;
  give_back();
  suspended_ = true;
}

void TerminalBackend::resume() {
  if (fd_ < 0 || !suspended_) return;
  suspended_ = false;
  // Keys held when the terminal was given away are let go there.
  decoder_release_all(&decoder_, &decoded_);
  push_decoded();
  take();
}

std::string TerminalBackend::alt_stand_in() {
  // kitty reports the Alt key itself; the Linux console's shift state shows it.
  return decoder_.protocol == KeyProtocol::xterm ? alt_key_ : std::string();
}

void TerminalBackend::write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; the next read notices
    done += static_cast<size_t>(n);
  }
}

void TerminalBackend::check_size() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
  too_small_ = cols_ < screen_cols || rows_ < screen_rows;
  message_shown_ = false;
  // After a resize the terminal may have moved or cleared what it showed.
  shown_.known = false;
}

void TerminalBackend::show_too_small() {
  std::string text = too_small_message(cols_, rows_);
  std::string out = "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
  // Word-wrapped by hand: line wrapping of the terminal is off.
  size_t width = static_cast<size_t>(cols_ > 0 ? cols_ : 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t len = text.size() - start;
    if (len > width) {
      len = width;
      size_t space = text.rfind(' ', start + width);
      if (space != std::string::npos && space > start) len = space - start;
    }
    out.append(text, start, len);
    start += len;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start < text.size()) out += "\r\n";
  }
  write_all(out);
  message_shown_ = true;
}

void TerminalBackend::present() {
  if (fd_ < 0 || suspended_ || gone_) return;
  if (too_small_) {
    if (!message_shown_) show_too_small();
    return;
  }
  out_.clear();
  bool linux_console = decoder_.protocol == KeyProtocol::linux_console;
  // Synchronized output: the terminal shows the frame whole, never half drawn. A change in one place (the
  // clock's colon) cannot be seen half drawn and goes without it, and so does every frame where the
  // terminal said it does not know the mode.
  bool sync = !linux_console && !answers_.no_sync;
  if (sync) out_ += "\x1b[?2026h";
  size_t body = out_.size();
  bool whole = render_update(&shown_, capture_frame(), render_, &out_);
  for (; bells_ > 0; --bells_) out_.push_back('\a');
  if (out_.size() == body) return;
  if (sync && !whole) out_.erase(0, body);
  if (sync && whole) out_ += "\x1b[?2026l";
  write_all(out_);
}

void TerminalBackend::bell() {
  if (bells_ < max_bells) ++bells_;
}

int TerminalBackend::poll_console_modifiers() {
  char state = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd_, TIOCLINUX, &state) != 0) return -1;
  // The console's shift-state bits: Shift 0, AltGr 1, Ctrl 2, Alt 3, left Shift 4, right Shift 5.
  int bits = 0;
  unsigned s = static_cast<unsigned char>(state);
  if (s & (1u << 4)) bits |= shift_left;
  if (s & (1u << 5)) bits |= shift_right;
  if ((s & 1u) && !(bits & (shift_left | shift_right))) bits |= shift_left;
  if (s & (1u << 2)) bits |= shift_ctrl;
  if (s & ((1u << 3) | (1u << 1))) bits |= shift_alt;  // AltGr is the right Alt of the PC
  return bits;
}

int TerminalBackend::direct_shift_flags() {
  if (fd_ < 0 || decoder_.protocol != KeyProtocol::linux_console) return -1;
  int bits = poll_console_modifiers();
  if (bits < 0) return -1;
  last_direct_ = bits;
  bits |= alt_pulse_;
  alt_pulse_ = 0;
  return bits;
}

void TerminalBackend::follow_console_locks() {
  char leds = 0;
  if (ioctl(fd_, KDGKBLED, &leds) != 0) return;
  uint8_t now = static_cast<uint8_t>(((leds & K_NUMLOCK) ? shift_num_lock : 0) |
                                     ((leds & K_CAPSLOCK) ? shift_caps_lock : 0) |
                                     ((leds & K_SCROLLLOCK) ? shift_scroll_lock : 0));
  uint8_t diff = static_cast<uint8_t>((decoder_.locks ^ now) & (shift_num_lock | shift_caps_lock | shift_scroll_lock));
  if (!diff) return;
  decoder_.locks ^= diff;
  push_event({KeyEvent::toggle, diff, 0, 0});
}

bool TerminalBackend::push_decoded() {
  bool linux_console = decoder_.protocol == KeyProtocol::linux_console;
  bool any = false;
  if (too_small_) drop_unseen_keys(&decoded_);
  for (const KeyEvent& e : decoded_) {
    // The console's own shift state rules the modifier bits; the Alt stand-in shows there for one read.
    if (linux_console && e.kind == KeyEvent::modifier_down) {
      alt_pulse_ |= e.bits;
      any = true;
      continue;
    }
    if (linux_console && e.kind == KeyEvent::modifier_up) continue;
    push_event(e);
    any = true;
  }
  decoded_.clear();
  return any;
}

bool TerminalBackend::read_input() {
  uint8_t buf[1024];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  int polled = decoder_.protocol == KeyProtocol::linux_console ? poll_console_modifiers() : 0;
  decode_bytes(&decoder_, buf, static_cast<size_t>(n), now_us(), static_cast<uint8_t>(polled < 0 ? 0 : polled),
               &decoded_);
  return true;
}

void TerminalBackend::handle_wakeups() {
  char sigs[32];
  ssize_t n;
  bool resized = false, continued = false;
  while ((n = read(wake_pipe[0], sigs, sizeof sigs)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      if (sigs[i] == SIGWINCH) resized = true;
      if (sigs[i] == SIGCONT) continued = true;
    }
  if (continued && !suspended_) {
    // Stopped from outside and continued: whoever had the terminal meanwhile may have changed it. The
    // terminal stays the program's, so what it sends meanwhile is kept: keys typed after the continue count.
    give_back(false);
    take();
  } else if (resized) {
    check_size();
  }
}

void TerminalBackend::hang_up() {
  // The terminal is gone: as on SIGHUP. A part that takes the stop runs its way out first, without it.
  gone_ = true;
  if (request_stop(SIGHUP)) return;
  close();
  remove_own_temporary_files();
  die_by(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

void TerminalBackend::wait(uint64_t deadline_us, bool for_keys) {
  // A stop asked for: the keyboard call after this wait goes the way out. Meanwhile (the way out's own
  // waits, never for keys) the keyboard does not count: the waits only sleep.
  if (stop_pending() && for_keys) return;
  if (fd_ < 0 || suspended_ || gone_ || stop_pending()) {
    int ms = ms_until(deadline_us, now_us());
    if (ms > 0) poll(nullptr, 0, ms);
    return;
  }
  bool linux_console = decoder_.protocol == KeyProtocol::linux_console;
  for (;;) {
    uint64_t now = now_us();
    int polled = linux_console ? poll_console_modifiers() : 0;
    if (linux_console) follow_console_locks();
    decoder_expire(&decoder_, now, static_cast<uint8_t>(polled < 0 ? 0 : polled), &decoded_);
    if (push_decoded()) return;
    // On the console a change of the shift state is input too (reported once).
    if (linux_console && polled >= 0 && polled != last_direct_) {
      bool first = last_direct_ < 0;
      last_direct_ = polled;
      if (!first) return;
    }

    int timeout = ms_until(deadline_us, now);
    if (uint64_t expiry = decoder_deadline(&decoder_)) {
      int t = ms_until(expiry, now);
      if (t < timeout) timeout = t;
    }
    if (linux_console && timeout > console_poll_ms) timeout = console_poll_ms;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int r = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout);
    if (r < 0 && errno != EINTR) return;
    if (stop_pending()) return;   // the keyboard call after this wait goes the way out
    if (r > 0 && (fds[1].revents & POLLIN)) {
      handle_wakeups();
      return;  // a new size or a new start: the caller shows the screen again
    }
    if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (!read_input()) {
        hang_up();
        return;
      }
      if (push_decoded()) return;
    }
    if (now_us() >= deadline_us) {
      decoder_expire(&decoder_, now_us(), static_cast<uint8_t>(polled < 0 ? 0 : polled), &decoded_);
      push_decoded();
      return;
    }
  }
}

int TerminalBackend::exec_program(const char* path) {
  suspend();
  char* argv[] = {const_cast<char*>(path), nullptr};
  execv(path, argv);
  int err = errno;
  resume();
  return err ? err : 1;
}

int TerminalBackend::run_shell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  Frame screen = capture_frame();
  suspend();
  if (fd_ >= 0) write_all(shell_screen(screen, rows_));
  // Ctrl-C and Ctrl-\ in the shell reach this process too (the same process group): they are the shell's.
  struct sigaction ignore {}, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  int failed = 1;
  int report[2];
  if (pipe2(report, O_CLOEXEC) == 0) {
    pid_t pid = fork();
    if (pid == 0) {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      sigemptyset(&dfl.sa_mask);
      for (int s : handled) sigaction(s, &dfl, nullptr);
      ::close(report[0]);
      execl(shell, shell, static_cast<char*>(nullptr));
      int err = errno;
      (void)!write(report[1], &err, sizeof err);
      _exit(127);
    }
    ::close(report[1]);
    if (pid > 0) {
      int err = 0;
      ssize_t n;
      do n = read(report[0], &err, sizeof err);
      while (n < 0 && errno == EINTR);
      failed = n > 0 ? 1 : 0;
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    ::close(report[0]);
  }
  // A shell with job control may leave the terminal to another process group.
  if (tcgetpgrp(fd_) != getpgrp()) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(fd_, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  resume();
  return failed;
}

}  // namespace pc

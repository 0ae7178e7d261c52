#include "tool/cable_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "radio/radio_exchange.h"

namespace tool {

CableReporter* cable_reporter = nullptr;

namespace {

volatile sig_atomic_t stop_signals = 0;

void on_stop(int) { stop_signals = stop_signals + 1; }

// One message kind per letter; the text never holds a line end.
enum Kind : char {
  kind_radio = 'R',
  kind_model = 'M',
  kind_phase = 'P',
  kind_blocks = 'B',
  kind_success = 'S',
  kind_failure = 'F',
  kind_note = 'N',
  kind_answer = 'A',
};
constexpr char message_mark = '\x01';   // a line of the cable's own; any other line is a note it printed

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;   // bytes of a line not yet ended
};

std::string one_line(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// The note as it stands on a line of its own: what the cable's program printed, without its name.
std::string note_text(const std::string& line) {
  static const char prefix[] = "qdxtool: ";
  return line.compare(0, sizeof prefix - 1, prefix) == 0 ? line.substr(sizeof prefix - 1) : line;
}

class Display {
 public:
  Display(std::vector<CableStatus>& cables, const CableDisplay& how)
      : cables_(cables), how_(how), shown_model_(cables.size()) {}

  // A message of cable `i` has changed its status.
  void changed(size_t i, char kind, const std::string& text) {
    if (how_.live) {
      dirty_ = true;
      return;
    }
    if (how_.quiet && kind != kind_failure) return;
    const CableStatus& c = cables_[i];
    std::string line;
    switch (kind) {
      case kind_radio:
        shown_model_[i].clear();
        line = "radio " + std::to_string(c.radio) + ": waiting for it to answer";
        break;
      case kind_model:
        // Told once a radio: the backup's read and the write both ask the model.
        if (text == shown_model_[i]) return;
        shown_model_[i] = text;
        line = "radio " + std::to_string(c.radio) + ": " + text;
        break;
      case kind_phase:
        if (text == "waiting") return;
        line = "radio " + std::to_string(c.radio) + ": " + text;
        break;
      case kind_blocks:
        // A plain line at every quarter.
        if (c.blocks == 0 || c.blocks % (radio_block_count / 4) != 0) return;
        line = "radio " + std::to_string(c.radio) + ": " + c.phase + ", " + std::to_string(c.blocks) + " of " +
               std::to_string(radio_block_count) + " blocks";
        break;
      case kind_success:
      case kind_failure: line = "radio " + std::to_string(c.radio) + ": " + text; break;
      case kind_note: line = text; break;
      default: return;
    }
    std::fprintf(stderr, "%s: %s\n", c.port.c_str(), line.c_str());
    std::fflush(stderr);
  }

  void touch() { dirty_ = true; }

  // Redraws the lines of the cables in place (live only), at most every tenth of a second unless `now`.
  void draw(bool now) {
    if (!how_.live || (!dirty_ && !now)) return;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    long long ms = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    if (!now && ms - last_ms_ < 100) return;
    last_ms_ = ms;
    dirty_ = false;
    winsize ws{};
    int width = (ioctl(2, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) ? ws.ws_col - 1 : 79;
    std::string out;
    if (drawn_) out += "\x1b[" + std::to_string(cables_.size()) + "A";
    int port_width = 4;
    for (const CableStatus& c : cables_) port_width = std::max(port_width, static_cast<int>(c.port.size()));
    for (const CableStatus& c : cables_) out += "\r\x1b[K" + cable_line(c, width, port_width) + "\n";
    drawn_ = true;
    (void)!write(2, out.data(), out.size());
  }

 private:
  std::vector<CableStatus>& cables_;
  CableDisplay how_;
  std::vector<std::string> shown_model_;
  bool dirty_ = true;
  bool drawn_ = false;
  long long last_ms_ = 0;
};

void take_message(CableStatus& c, const std::string& line, Display& display, size_t i) {
  if (line.empty()) return;
  if (line[0] != message_mark || line.size() < 2) {
    c.last = note_text(line);
    display.changed(i, kind_note, c.last);
    return;
  }
  char kind = line[1];
  std::string text = line.substr(2);
  switch (kind) {
    case kind_radio:
      c.radio = std::atoi(text.c_str());
      c.model.clear();
      c.phase = "waiting";
      c.blocks = 0;
      break;
    case kind_model: c.model = text; break;
    case kind_phase:
      c.phase = text;
      c.blocks = 0;
      break;
    case kind_blocks: c.blocks = std::atoi(text.c_str()); break;
    case kind_success:
      ++c.succeeded;
      c.last = text;
      c.phase = "done";
      break;
    case kind_failure:
      ++c.failed;
      c.failures.push_back("radio " + std::to_string(c.radio) + ": " + text);
      c.last = text;
      c.phase = "failed";
      break;
    case kind_note: c.last = text; break;
    case kind_answer: c.answer = text; break;
    default: return;
  }
  display.changed(i, kind, text);
}

[[noreturn]] void run_child(const std::string& port, int (*body)(const std::string&), int fd) {
  // Its own process group: a Ctrl-C on the terminal reaches the parent only, which passes it on once.
  setpgid(0, 0);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, 0);
  dup2(fd, 2);   // what the cable's program prints on its own comes as notes
  static CableReporter reporter(-1);
  reporter = CableReporter(fd);
  cable_reporter = &reporter;
  int status = body(port);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace

void CableReporter::send(char kind, const std::string& text) {
  if (fd_ < 0) return;
  std::string line;
  line += message_mark;
  line += kind;
  line += one_line(text);
  line += '\n';
  // One write: a line of the cable never mixes with another.
  (void)!write(fd_, line.data(), line.size());
}

void CableReporter::radio(int n) { send(kind_radio, std::to_string(n)); }
void CableReporter::model(const std::string& text) { send(kind_model, text); }
void CableReporter::phase(const std::string& text) { send(kind_phase, text); }
void CableReporter::blocks(int done) { send(kind_blocks, std::to_string(done)); }
void CableReporter::radio_result(bool succeeded, const std::string& text) {
  send(succeeded ? kind_success : kind_failure, text);
}
void CableReporter::note(const std::string& text) { send(kind_note, text); }
void CableReporter::answer(const std::string& text) { send(kind_answer, text); }

std::string cable_line(const CableStatus& c, int width, int port_width) {
  char head[200];
  std::string model = c.model.empty() ? "-" : c.model;
  std::snprintf(head, sizeof head, "%-*s radio %-2d %-17s %-9s ", port_width, c.port.c_str(), c.radio, model.c_str(),
                c.phase.c_str());
  std::string line = head;
  char bar[17];
  int full = c.blocks * 16 / radio_block_count;
  for (int i = 0; i < 16; ++i) bar[i] = i < full ? '#' : '.';
  bar[16] = 0;
  bool moving = c.phase == "writing" || c.phase == "verifying" || c.phase == "backup";
  if (moving) {
    char progress[40];
    std::snprintf(progress, sizeof progress, "[%s] %2d ", bar, c.blocks);
    line += progress;
  }
  char counts[48];
  std::snprintf(counts, sizeof counts, "%d ok %d failed", c.succeeded, c.failed);
  line += counts;
  if (!moving && !c.last.empty()) line += "  " + c.last;
  if (static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(width));
  return line;
}

CableRun run_cables(const std::vector<std::string>& ports, int (*body)(const std::string& port),
                    const CableDisplay& how) {
  CableRun run;
  run.cables.resize(ports.size());
  for (size_t i = 0; i < ports.size(); ++i) run.cables[i].port = ports[i];
  Display display(run.cables, how);

  stop_signals = 0;
  struct sigaction sa {}, saved[3];
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int k = 0; k < 3; ++k) sigaction(signals[k], &sa, &saved[k]);

  std::vector<Child> children(ports.size());
  std::fflush(stdout);
  std::fflush(stderr);
  for (size_t i = 0; i < ports.size(); ++i) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
      run.cables[i].ended = true;
      run.cables[i].failures.push_back(std::string("no pipe for the cable: ") + std::strerror(errno));
      ++run.cables[i].failed;
      continue;
    }
    pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      for (size_t j = 0; j < i; ++j)
        if (children[j].fd >= 0) close(children[j].fd);
      run_child(ports[i], body, p[1]);
    }
    close(p[1]);
    if (pid < 0) {
      close(p[0]);
      run.cables[i].ended = true;
      run.cables[i].failures.push_back(std::string("no process for the cable: ") + std::strerror(errno));
      ++run.cables[i].failed;
      continue;
    }
    children[i].pid = pid;
    children[i].fd = p[0];
  }

  int signals_passed = 0;
  display.draw(true);
  for (;;) {
    if (stop_signals > signals_passed) {
      signals_passed = stop_signals;
      run.interrupted = true;
      for (const Child& child : children)
        if (child.pid > 0) kill(child.pid, SIGINT);
    }
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i].fd < 0) continue;
      fds.push_back({children[i].fd, POLLIN, 0});
      which.push_back(i);
    }
    if (fds.empty()) break;
    int n = poll(fds.data(), fds.size(), 100);
    if (n < 0 && errno != EINTR) break;
    for (size_t k = 0; n > 0 && k < fds.size(); ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      size_t i = which[k];
      Child& child = children[i];
      char buffer[4096];
      ssize_t got = read(child.fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got > 0) {
        child.pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = child.pending.find('\n')) != std::string::npos) {
          take_message(run.cables[i], child.pending.substr(0, end), display, i);
          child.pending.erase(0, end + 1);
        }
        continue;
      }
      // The cable's process has closed its end: it has ended.
      if (!child.pending.empty()) take_message(run.cables[i], child.pending, display, i);
      close(child.fd);
      child.fd = -1;
      int status = 0;
      while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
      }
      child.pid = -1;
      CableStatus& c = run.cables[i];
      c.ended = true;
      c.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      if (c.phase != "failed" && c.phase != "done") c.phase = c.exit_status == 130 ? "stopped" : "ended";
      display.touch();
    }
    display.draw(false);
  }
  display.draw(true);
  for (int k = 0; k < 3; ++k) sigaction(signals[k], &saved[k], nullptr);
  if (stop_signals > 0) run.interrupted = true;
  return run;
}

}  // namespace tool

// The round trip of a hand-over with the real programs on a pseudo-terminal: F5 and Ok in qdx71r, the
// companion qdxprn with a small job (the edit-data report of a fresh image, to a printer that is /dev/null)
// up to "Print Out Complete.", then a key and qdx71r back at its home screen. The time is the
// two program changes: from Ok to the companion's screen, and from the key to the main program's home
// screen, each as the terminal receives it (counters "to_companion_ms" and "back_ms"). It must stay below 100 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "radio_bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// qdx71r on a pseudo-terminal of 80 x 25 that answers the terminal questions as an xterm does.
class MainProgramOnPty {
 public:
  MainProgramOnPty() {
    if (!scratch_.made()) return;
    const std::string& folder = scratch_.path();
    fs::create_directories(folder + "/A");
    fs::create_directories(folder + "/C");
    std::ofstream(folder + "/machine.ini") << "[drives]\nA = " << folder << "/A\nC = " << folder
                                            << "/C\n[display]\nadapter = colour\n[printer]\nLPT1 = /dev/null\n";
    std::string program = bench::beside_me("qdx71r");
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir((folder + "/A").c_str()) != 0) _exit(126);
      setenv("QDX71R_MACHINE", (folder + "/machine.ini").c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~MainProgramOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }

  void send(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  size_t mark() const { return output_.size(); }
  // Reads until `text` has been written after `from`; false after 5 s.
  bool wait_for(const std::string& text, size_t from) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      output_.append(buf, static_cast<size_t>(n));
      answer_questions();
    }
    return true;
  }

 private:
  // Each program asks for the device attributes at its start; a terminal answers at once.
  void answer_questions() {
    for (size_t at; (at = output_.find("\x1b[c", answered_)) != std::string::npos;) {
      send("\x1b[?62;22c");
      answered_ = at + 3;
    }
  }

  bench::TempFolder scratch_;   // removed after the program has ended
  std::string output_;
  size_t answered_ = 0;
  int master_ = -1;
  pid_t pid_ = -1;
};

void BM_HandOverRoundTrip(benchmark::State& state) {
  MainProgramOnPty p;
  if (!p.started() || !p.wait_for("Press any key to start.", 0)) {
    state.SkipWithError("qdx71r did not start");
    return;
  }
  p.send("\r");
  if (!p.wait_for("Arrows:Move  Space,F2:Select  Alt:Menu", 0)) {
    state.SkipWithError("no home screen");
    return;
  }
  double to_companion = 0, back = 0;
  for (auto _ : state) {
    size_t m = p.mark();
    p.send("\x1b[15~");   // F5
    if (!p.wait_for("Edit data print out.", m)) {
      state.SkipWithError("no print dialog");
      return;
    }
    m = p.mark();
    auto ok = Clock::now();
    p.send("\r");
    if (!p.wait_for("Print Out Complete.", m)) {
      state.SkipWithError("the companion did not print");
      return;
    }
    auto shown = Clock::now();
    m = p.mark();
    auto key = Clock::now();
    p.send("\r");
    // The companion shows nothing more before it is replaced: the next home screen is the main program's.
    if (!p.wait_for("Model Type : HX-310[800MHz]", m)) {
      state.SkipWithError("the main program did not come back");
      return;
    }
    auto home = Clock::now();
    double a = std::chrono::duration<double>(shown - ok).count();
    double b = std::chrono::duration<double>(home - key).count();
    to_companion += a;
    back += b;
    state.SetIterationTime(a + b);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["to_companion_ms"] = to_companion / n * 1000;
  state.counters["back_ms"] = back / n * 1000;
}

BENCHMARK(BM_HandOverRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

// A full Read and a full Write against `radiosim --wire` on a pseudo-terminal, in real time: the time
// taken beside the least time the protocol needs on that line (every byte at 11 bits at its baud rate,
// plus the tick waits the protocol itself makes), the ratio of the two, and the CPU used by the program
// and by the simulator during the transfer.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <deque>
#include <string>

#include "files/data_file.h"
#include "image/image.h"
#include "link/radio_transfer.h"
#include "pc/config.h"
#include "pc/pc.h"
#include "pc/serial.h"
#include "sim/sim_line.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct OutOfKeys {};

// The stand-in PC on the real clock, without a terminal; its user answers each window with the next key.
class BenchPc : public pc::Backend {
 public:
  std::deque<std::pair<uint8_t, uint8_t>> keys;   // (scan code, character)

  uint64_t now_us() override { return sim::monotonic_us(); }
  pc::LocalTime local_time() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(ts.tv_nsec / 10'000'000)};
  }
  void wait(uint64_t deadline_us, bool for_keys) override {
    uint64_t now = now_us();
    if (for_keys && deadline_us > now) {
      if (keys.empty()) throw OutOfKeys{};
      pc::push_key(keys.front().first, keys.front().second);
      keys.pop_front();
      return;
    }
    if (deadline_us <= now) return;
    timespec ts{static_cast<time_t>(deadline_us / 1'000'000), static_cast<long>((deadline_us % 1'000'000) * 1000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
  }
};

std::string beside_me(const char* program) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return program;
  self[n] = 0;
  std::string dir(self);
  return dir.substr(0, dir.rfind('/') + 1) + program;
}

// radiosim --wire on a new pseudo-terminal; returns its pid and the path of the pty.
pid_t start_radiosim(std::string* path) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::string program = beside_me("radiosim");
    execl(program.c_str(), "radiosim", "--wire", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') *path += c;
  close(out[0]);
  return pid;
}

double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The least time of a transfer on an ideal line: the bytes at 11 bits each, and every wait_tick of the
// protocol waiting for the next tick boundary; the least over the moments within a tick it may start at.
double least_time_s(int direction, double phase) {
  const double tick = 1.0 / pc::ticks_per_second;
  double t = phase * tick;
  auto bytes = [&](int count, double baud) { t += count * 11.0 / baud; };
  auto wait_tick = [&] { t = (std::floor(t / tick + 1e-9) + 1) * tick; };
  bytes(7 + 1, 1200);                 // "PROGRAM", ACK
  wait_tick();
  wait_tick();
  bytes(1 + model_reply_size, 9600);  // model query and reply
  wait_tick();
  bytes(2, 9600);                     // ACK and its answer
  wait_tick();
  for (int block = 0; block < radio_block_count; ++block) {
    bytes(direction == 0 ? 4 + 4 + radio_block_length + 2 : 4 + radio_block_length + 1, 9600);
    wait_tick();
  }
  bytes(2, 9600);                     // end command and ACK
  return t - phase * tick;
}

double least_time_s(int direction) {
  double least = least_time_s(direction, 0);
  for (int i = 1; i < 100; ++i) least = std::min(least, least_time_s(direction, i / 100.0));
  return least;
}

void transfer(benchmark::State& state, int direction) {
  BenchPc machine;
  pc::set_backend(&machine);
  pc::reset_core();
  pc::serial_reset();
  build_extension_table();
  set_colour_defaults();
  model_type = 1;
  com_port = 0;
  for (int i = 0; i < image_size; ++i) radio_image[i] = static_cast<uint8_t>(i * 13);
  std::memset(radio_image + radio_password_at, 0xFF, radio_password_size);

  std::string path;
  pid_t sim = start_radiosim(&path);
  if (sim <= 0 || path.empty()) {
    state.SkipWithError("radiosim did not start (build the radiosim target)");
    return;
  }
  pc::machine = pc::MachineConfig{};
  pc::machine.com[0] = path;

  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    machine.keys.clear();
    machine.keys.push_back({0x1C, 13});                        // Ok
    if (direction == 1) machine.keys.push_back({0x31, 'N'});  // no password
    machine.keys.push_back({0x1C, 13});                        // the closing message
    double cpu_before = cpu_seconds(RUSAGE_SELF);
    uint64_t start = sim::monotonic_us();
    try {
      radio_transfer(direction);
    } catch (const OutOfKeys&) {
      state.SkipWithError("the transfer asked for more keys than a clean transfer does");
      break;
    }
    seconds = static_cast<double>(sim::monotonic_us() - start) / 1e6;
    cpu = cpu_seconds(RUSAGE_SELF) - cpu_before;
    state.SetIterationTime(seconds);
  }
  double sim_cpu_before = cpu_seconds(RUSAGE_CHILDREN);
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  pc::serial_reset();
  pc::set_backend(nullptr);

  double least = least_time_s(direction);
  state.counters["least_s"] = least;
  state.counters["taken_s"] = seconds;
  state.counters["ratio"] = least > 0 ? seconds / least : 0;
  state.counters["cpu_s"] = cpu;
  state.counters["radiosim_cpu_s"] = cpu_seconds(RUSAGE_CHILDREN) - sim_cpu_before;
}

void BM_ReadRadio(benchmark::State& state) { transfer(state, 0); }
void BM_WriteRadio(benchmark::State& state) { transfer(state, 1); }

BENCHMARK(BM_ReadRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

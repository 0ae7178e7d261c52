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

#include "radio_bench_support.h"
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
class BenchPc : public pc::HostBackend {
 public:
  std::deque<std::pair<uint8_t, uint8_t>> keys;   // (scan code, character)

  void wait(uint64_t deadline_us, bool for_keys) override {
    if (for_keys && deadline_us > now_us()) {
      if (keys.empty()) throw OutOfKeys{};
      pc::push_key(keys.front().first, keys.front().second);
      keys.pop_front();
      return;
    }
    pc::HostBackend::wait(deadline_us, for_keys);
  }
};

void transfer(benchmark::State& state, int direction) {
  BenchPc machine;
  pc::set_backend(&machine);
  pc::reset_core();
  pc::serial_reset();
  build_extension_table();
  set_colour_defaults();
  model_type = model_800;
  com_port = 0;
  for (int i = 0; i < image_size; ++i) radio_image[i] = static_cast<uint8_t>(i * 13);
  std::memset(radio_image + radio_password_at, 0xFF, radio_password_size);

  std::string path;
  pid_t sim = bench::start_radiosim({"--wire"}, &path);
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
    double cpu_before = bench::cpu_seconds(RUSAGE_SELF);
    uint64_t start = sim::monotonic_us();
    try {
      radio_transfer(direction);
    } catch (const OutOfKeys&) {
      state.SkipWithError("the transfer asked for more keys than a clean transfer does");
      break;
    }
    seconds = static_cast<double>(sim::monotonic_us() - start) / 1e6;
    cpu = bench::cpu_seconds(RUSAGE_SELF) - cpu_before;
    state.SetIterationTime(seconds);
  }
  double sim_cpu_before = bench::cpu_seconds(RUSAGE_CHILDREN);
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  pc::serial_reset();
  pc::set_backend(nullptr);

  double least = bench::least_time_s(direction);
  state.counters["least_s"] = least;
  state.counters["taken_s"] = seconds;
  state.counters["ratio"] = least > 0 ? seconds / least : 0;
  state.counters["cpu_s"] = cpu;
  state.counters["radiosim_cpu_s"] = bench::cpu_seconds(RUSAGE_CHILDREN) - sim_cpu_before;
}

void BM_ReadRadio(benchmark::State& state) { transfer(state, 0); }
void BM_WriteRadio(benchmark::State& state) { transfer(state, 1); }

BENCHMARK(BM_ReadRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

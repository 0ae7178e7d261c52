// `qdxtool read` and `qdxtool write` against `radiosim --wire` on a pseudo-terminal, in real time: the whole
// run of the program as a dealer's script waits for it (start, machine configuration, the exchange, the
// file) beside the least time the exchange needs on that line, the ratio of the two, and the CPU used by
// qdxtool and by the simulator.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "radio_bench_support.h"
#include "image/image.h"
#include "sim/sim_line.h"

namespace {

void tool_transfer(benchmark::State& state, int direction) {
  bench::TempFolder scratch;
  if (!scratch.made()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string& folder = scratch.path();
  std::string machine = folder + "/machine.ini";
  std::string file = folder + "/RADIO.810";
  std::ofstream(machine).close();
  if (direction == 1) {
    std::ofstream out(file, std::ios::binary);
    out.write("QDX71-81", 8);
    // A file qdxtool check takes (write refuses any other): no system used, the free area erased, the
    // feature fields, test frequencies and messages filled, no password.
    for (int i = 0; i < image_size; ++i) {
      bool filled = i > group_count_at + system_slots - 1 && i < header_size &&
                    (i < radio_password_at || i >= radio_password_at + radio_password_size);
      out.put(static_cast<char>(filled ? i * 13 : 0xFF));
    }
  }

  std::string path;
  pid_t sim = bench::start_radiosim({"--wire"}, &path);
  if (sim <= 0 || path.empty()) {
    state.SkipWithError("radiosim did not start (build the radiosim target)");
    return;
  }

  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    double cpu_before = bench::cpu_seconds(RUSAGE_CHILDREN);
    uint64_t start = sim::monotonic_us();
    int status = bench::run_beside("qdxtool", {direction == 0 ? "read" : "write", "--port", path, file}, machine);
    seconds = static_cast<double>(sim::monotonic_us() - start) / 1e6;
    cpu = bench::cpu_seconds(RUSAGE_CHILDREN) - cpu_before;
    if (status != 0) {
      state.SkipWithError("qdxtool did not finish the transfer");
      break;
    }
    state.SetIterationTime(seconds);
  }
  double sim_cpu_before = bench::cpu_seconds(RUSAGE_CHILDREN);
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  std::remove(file.c_str());
  std::remove(machine.c_str());
  rmdir(folder.c_str());

  double least = bench::least_time_s(direction);
  state.counters["least_s"] = least;
  state.counters["taken_s"] = seconds;
  state.counters["ratio"] = least > 0 ? seconds / least : 0;
  state.counters["qdxtool_cpu_s"] = cpu;
  state.counters["radiosim_cpu_s"] = bench::cpu_seconds(RUSAGE_CHILDREN) - sim_cpu_before;
}

void BM_QdxtoolRead(benchmark::State& state) { tool_transfer(state, 0); }
void BM_QdxtoolWrite(benchmark::State& state) { tool_transfer(state, 1); }

BENCHMARK(BM_QdxtoolRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_QdxtoolWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

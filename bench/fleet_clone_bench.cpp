// `qdxtool clone` on four simulated cables at once (`radiosim --radios 4 --wire`, every byte paced as the
// line at its baud rate carries it) beside the same clone of one radio alone, both in this one run: the
// whole run of the program (start, the file, write and read-back of every radio, the summary), the ratio
// of the two (at most 1.10 when no cable waits for another) and the CPU used by qdxtool.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "radio_bench_support.h"
#include "sim/sim_line.h"

namespace {

// radiosim with four radios on the links FOLDER/radio-1 .. radio-4; its pid, -1 when they did not come up.
pid_t start_four_radios(const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    bench::exec_beside("radiosim", {"--radios", "4", "--wire", "--link", folder + "/radio"});
  }
  for (int tries = 0; tries < 500; ++tries) {
    if (access((folder + "/radio-4").c_str(), F_OK) == 0) return pid;
    usleep(10000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return -1;
}

double timed_run(const std::vector<std::string>& args, const std::string& machine, int* status) {
  uint64_t start = sim::monotonic_us();
  *status = bench::run_beside("qdxtool", args, machine);
  return static_cast<double>(sim::monotonic_us() - start) / 1e6;
}

void BM_CloneFourCablesBesideOneAlone(benchmark::State& state) {
  bench::TempFolder scratch;
  if (!scratch.made()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string& folder = scratch.path();
  std::string machine = folder + "/machine.ini";
  std::string file = folder + "/PLAN.810";
  std::ofstream(machine) << "[backups]\nfolder = none\n";
  // A fresh data file of the 800: one that qdxtool check accepts, as clone requires.
  if (bench::run_beside("qdxtool", {"new", "800", file}, machine) != 0) {
    state.SkipWithError("qdxtool new did not write the plan");
    return;
  }
  pid_t sim = start_four_radios(folder);
  if (sim <= 0) {
    state.SkipWithError("radiosim did not start (build the radiosim target)");
    return;
  }
  std::vector<std::string> four = {"clone", "--count", "1", file};
  for (int k = 1; k <= 4; ++k) {
    four.push_back("--port");
    four.push_back(folder + "/radio-" + std::to_string(k));
  }

  double alone = 0, all = 0, cpu = 0;
  for (auto _ : state) {
    int status = 0;
    alone = timed_run({"clone", "--count", "1", "--port", folder + "/radio-1", file}, machine, &status);
    if (status != 0) {
      state.SkipWithError("the clone of one radio did not finish");
      break;
    }
    double cpu_before = bench::cpu_seconds(RUSAGE_CHILDREN);
    all = timed_run(four, machine, &status);
    cpu = bench::cpu_seconds(RUSAGE_CHILDREN) - cpu_before;
    if (status != 0) {
      state.SkipWithError("the clone on four cables did not finish");
      break;
    }
    state.SetIterationTime(all);
  }
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  std::remove(file.c_str());
  std::remove(machine.c_str());
  rmdir(folder.c_str());

  state.counters["one_radio_s"] = alone;
  state.counters["four_cables_s"] = all;
  state.counters["ratio"] = alone > 0 ? all / alone : 0;
  state.counters["least_one_radio_s"] = bench::least_time_s(1) + bench::least_time_s(0);
  state.counters["qdxtool_cpu_s"] = cpu;
}

BENCHMARK(BM_CloneFourCablesBesideOneAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

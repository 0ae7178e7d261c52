// Plans as text: qdxtool export and import of a full image (32 systems, 250 groups, 20 repeaters), each
// as a whole process, as a dealer's script runs them; and the library's export and import alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "plan/plan.h"
#include "radio_bench_support.h"
#include "unit/plan_images.h"

namespace {

// Compared with the median of the whole-process runs only; a median of exactly 20 ms still passes.
constexpr double limit_ms = 20.0;

// The full image as FULL.810 and its plan as full.yaml in `folder`.
bool write_full_files(const std::string& folder) {
  // Must come first: the export below reads the global radio_image that this call fills.
  plantest::fleet_image(1);
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, 0);
  std::ofstream(folder + "/FULL.810", std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
  std::string yaml;
  std::vector<std::string> refusal;
  if (!export_plan(radio_image, 1, &yaml, &refusal)) return false;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a qdxtool process opens it.
  std::ofstream(folder + "/full.yaml", std::ios::binary) << yaml;
  return true;
}

// One command of qdxtool per iteration, timed from fork to exit.
void whole_process(benchmark::State& state, const std::vector<std::string>& (*args)(const std::string&)) {
  // Lives as long as the function, so every return, early or not, also removes what the qdxtool
  // runs wrote here.
  bench::TempFolder folder;
  if (!folder.made() || !write_full_files(folder.path())) {
    state.SkipWithError("no full image files");
    return;
  }
  double longest_ms = 0;
  std::vector<double> times;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = bench::run_beside("qdxtool", args(folder.path()));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("qdxtool failed (build the qdxtool target)");
      return;
    }
    longest_ms = std::max(longest_ms, ms);
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  // The median is what a run takes; the longest shows the machine's other work too.
  std::sort(times.begin(), times.end());
  // With an even count this takes the upper of the two middle values: 30 runs give index 15, the
  // 16th shortest. No runs give 0, which also passes the limit.
  double median_ms = times.empty() ? 0 : times[times.size() / 2];
  state.counters["median_ms"] = median_ms;
  state.counters["longest_ms"] = longest_ms;
  // Opening at the end makes tellg the file's size in bytes. Both directions report full.yaml,
  // which is the import's input and not the export's own output.
  state.counters["plan_bytes"] = static_cast<double>(std::ifstream(folder.path() + "/full.yaml", std::ios::ate).tellg());
  // Checked after the loop, so the counters are already set when a slow median turns the result
  // into an error.
  if (median_ms > limit_ms) state.SkipWithError("a whole qdxtool run takes more than 20 ms");
}

const std::vector<std::string>& export_args(const std::string& folder) {
  // Static because a reference is returned; each call overwrites the list, so a result holds only
  // until the next call. The output path stays the same in every iteration.
  static std::vector<std::string> args;
  args = {"export", folder + "/FULL.810", "-o", folder + "/out.yaml"};
  return args;
}
const std::vector<std::string>& import_args(const std::string& folder) {
  static std::vector<std::string> args;
  args = {"import", folder + "/full.yaml", folder + "/OUT.810"};
  return args;
}

void BM_QdxtoolExportOfAFullImage(benchmark::State& state) { whole_process(state, export_args); }
void BM_QdxtoolImportOfAFullPlan(benchmark::State& state) { whole_process(state, import_args); }

void BM_ExportPlanOfAFullImage(benchmark::State& state) {
  plantest::fleet_image(1);
  // A private copy, so the timed export reads this buffer and not the global image.
  std::vector<uint8_t> image(radio_image, radio_image + image_size);
  std::string yaml;
  for (auto _ : state) {
    std::vector<std::string> refusal;
    yaml.clear();
    if (!export_plan(image.data(), 1, &yaml, &refusal)) state.SkipWithError("the export failed");
  }
  state.counters["plan_bytes"] = static_cast<double>(yaml.size());
}

void BM_ImportPlanOfAFullImage(benchmark::State& state) {
  plantest::fleet_image(1);
  std::string yaml;
  std::vector<std::string> refusal;
  export_plan(radio_image, 1, &yaml, &refusal);
  uint8_t image[image_size];
  int model;
  // The text is exported once, before the loop, so only the import is timed; each iteration starts
  // with an empty problem list.
  for (auto _ : state) {
    std::vector<PlanProblem> problems;
    if (!import_plan(yaml, PlanTarget{}, image, &model, &problems)) state.SkipWithError("the import failed");
  }
}

// Manual time takes the figures given to SetIterationTime, since the work is done in a child
// process. The fixed 30 iterations are the sample for the median.
BENCHMARK(BM_QdxtoolExportOfAFullImage)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QdxtoolImportOfAFullPlan)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPlanOfAFullImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlanOfAFullImage)->Unit(benchmark::kMillisecond);

}  // namespace

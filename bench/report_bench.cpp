// The edit-data report of a full image (32 used systems, the free area used up to its last group):
// `qdxtool report` run whole as a script runs it (start, file, report, output), which must stay below 50 ms,
// and the report alone in this process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include "print/report.h"
#include "radio_bench_support.h"
#include "shell/home_screen.h"
#include "state/state.h"

namespace {

constexpr double limit_ms = 50;

// The host clock, a fixed date and time for the page headers; nothing waits.
class ClockPc : public pc::HostBackend {
 public:
  pc::LocalTime local_time() override { return {2026, 12, 22, 10, 15, 0, 0}; }
  void wait(uint64_t, bool) override {}
};

// 32 systems, trunking and conventional by turns, every trunking one with 20 repeaters, then groups by turns
// until no further group fits: every value of every record set, so that every column prints.
void full_image() {
  model_type = model_800;
  band_index = 0;
  set_image_defaults();
  set_model_test_frequencies();
  set_text(data_file_name, "FULL.810");
  set_option_flags(static_cast<uint16_t>(option_flags() & ~(option_scan_na_bit | option_scan_fixed_bit)));
  set_aux_switch(1);
  for (int s = 0; s < system_slots; ++s) {
    make_system_of_format(s, s % 2 == 0 ? format_trunking : format_conventional);
    char name[9];
    std::snprintf(name, sizeof name, "SYS %4d", s + 1);
    set_system_name(s, name);
    int at = readable_record(s);
    set_word(at, static_cast<uint16_t>(get_word(at) & ~system_scan_list_bit));
    if (s % 2 != 0) continue;
    for (int r = 0; r < max_repeater_count; ++r) {
      add_repeater(s, r);
      int entry = repeater_address(s, r) - image_address_base;
      set_word(entry + repeater_rx_at, static_cast<uint16_t>(1 + 2 * (s * 20 + r)));
    }
  }
  bool added = true;
  for (int k = 0; added && k < max_group_count; ++k) {
    added = false;
    for (int s = 0; s < system_slots; ++s) {
      int size = system_format(s) == format_trunking ? trunking_group_size : conventional_group_size;
      if (free_area_count < size || add_group(s, k) != 0) continue;
      added = true;
      int at = group_address(s, k) - image_address_base;
      std::memset(radio_image + at + 1, 0x00, static_cast<size_t>(size - 1));
      radio_image[at + 1] = static_cast<uint8_t>(k + 1);
      std::memcpy(radio_image + at + size - name_size, "GROUP NM", name_size);
    }
  }
}

void BM_QdxtoolReportOfAFullImage(benchmark::State& state) {
  ClockPc clock;
  pc::set_backend(&clock);
  full_image();
  bench::TempFolder scratch;
  if (!scratch.made()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string& folder = scratch.path();
  std::string file = folder + "/FULL.810";
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, name_in_data_dir);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);

  double longest_ms = 0;
  for (auto _ : state) {
    uint64_t start = clock.now_us();
    int status = bench::run_beside("qdxtool", {"report", file, "--date", "2026-12-22 10:15"});
    double ms = static_cast<double>(clock.now_us() - start) / 1000.0;
    if (status != 0) {
      state.SkipWithError("qdxtool report failed (build the qdxtool target)");
      break;
    }
    if (ms > longest_ms) longest_ms = ms;
    state.SetIterationTime(ms / 1000.0);
  }
  std::remove(file.c_str());
  rmdir(folder.c_str());
  state.counters["longest_ms"] = longest_ms;
  state.counters["free_bytes"] = free_area_bytes();
  if (longest_ms >= limit_ms) state.SkipWithError("qdxtool report of a full image took 50 ms or more");
  pc::set_backend(nullptr);
}

void BM_PrintEditDataOfAFullImage(benchmark::State& state) {
  ClockPc clock;
  pc::set_backend(&clock);
  full_image();
  std::string printed;
  int pages = 0;
  for (auto _ : state) {
    printed.clear();
    pc::printer_capture = &printed;
    print_edit_data();
    pc::printer_end_job(nullptr);
    pc::printer_capture = nullptr;
  }
  for (char c : printed) pages += c == '\f';
  state.counters["pages"] = pages;
  state.counters["bytes"] = static_cast<double>(printed.size());
  pc::printer_reset();
  pc::set_backend(nullptr);
}

BENCHMARK(BM_QdxtoolReportOfAFullImage)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintEditDataOfAFullImage)->Unit(benchmark::kMillisecond);

}  // namespace

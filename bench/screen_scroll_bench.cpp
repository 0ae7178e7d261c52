// What a one-line scroll costs on the terminal outside the group tables: the memory map (Up at its top row
// moves the page by one row of 16 bytes), the help topic window and the full-screen help viewer (Down moves
// the text by one line), each on the real help file built beside the benchmark; and what the idle clock of
// the home screen sends in a second. The counter "bytes" is the output of one key (of one second for the
// clock).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "editor_bench_support.h"
#include "help/help_indexes.h"
#include "help/help_viewer.h"
#include "image/image.h"
#include "image/model.h"
#include "link/memory_map.h"
#include "pc/config.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;

// A: is a scratch folder holding QDX71R\QDX71R.HLP, the help file built beside the benchmark.
class HelpDrive {
 public:
  HelpDrive() {
    if (!folder_.made()) return;
    fs::create_directories(folder_.path() + "/QDX71R");
    std::error_code ec;
    ok_ = fs::copy_file(bench::beside_me("QDX71R.HLP"), folder_.path() + "/QDX71R/QDX71R.HLP", ec);
    pc::machine.drives[0] = folder_.path();
  }
  bool ok() const { return ok_; }

 private:
  bench::TempFolder folder_;
  bool ok_ = false;
};

void prepare_help() {
  model_type = model_800;
  set_image_defaults();
  draw_home_frame();
  set_text(help_path, "A:\\QDX71R");
  set_text(help_file_name, "QDX71R.HLP");
  free_help_buffer();
  install_help_hot_key();
}

// The topic with the most text lines (not the two full-screen ones).
int longest_topic() {
  int best = 2;
  for (int t = 2; t < help_viewer.help_topics_loaded; ++t)
    if (help_viewer.help_topics[t].text_lines > help_viewer.help_topics[best].text_lines) best = t;
  return best;
}

void memory_map_scroll(benchmark::State& state, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state)
    bytes = bench::screen_bytes_per_key(
        terminal,
        [] {
          model_type = model_800;
          set_image_defaults();
          for (int k = 0; k < image_size; ++k) radio_image[k] = static_cast<uint8_t>(k * 37 + k / 256);
          draw_home_frame();
        },
        [] { edit_memory_map(); }, std::deque<uint8_t>(15, bench::scan_up), std::deque<uint8_t>(20, bench::scan_up));
  state.counters["bytes"] = bytes;
}

// Bytes per key of one help screen, opened by `open` after `setup`, scrolled by `keys`; skipped without a help file.
template <class Setup, class Open>
void help_scroll(benchmark::State& state, bench::Terminal terminal, Setup setup, Open open, std::deque<uint8_t> keys) {
  HelpDrive drive;
  if (!drive.ok()) {
    state.SkipWithError("no help file beside the benchmark");
    return;
  }
  double bytes = 0;
  for (auto _ : state) bytes = bench::screen_bytes_per_key(terminal, setup, open, {}, keys);
  state.counters["bytes"] = bytes;
}

void help_topic_scroll(benchmark::State& state, bench::Terminal terminal) {
  help_scroll(
      state, terminal,
      [] {
        prepare_help();
        load_help_file();
        help_screen = general_index;
        help_topic = static_cast<uint16_t>(longest_topic());
      },
      [] { open_help(); }, std::deque<uint8_t>(10, bench::scan_down));
}

void full_help_scroll(benchmark::State& state, bench::Terminal terminal) {
  help_scroll(
      state, terminal,
      [] {
        prepare_help();
        load_help_file();
      },
      [] { show_full_text(0); }, std::deque<uint8_t>(15, bench::scan_down));
}

void idle_clock(benchmark::State& state, pc::Colours colours) {
  double per_second = 0;
  for (auto _ : state) {
    bench::CountingPc machine(colours);
    pc::set_backend(&machine);
    pc::reset_core();
    reset_screen_state();
    reset_keyboard_state();
    set_colour_defaults();
    model_type = model_800;
    set_image_defaults();
    machine.clock_runs = true;
    machine.idle_until_us = 61'000'000;
    try {
      draw_home_frame();
      run_home_screen();
    } catch (const bench::OutOfKeys&) {
    }
    reset_screen_state();
    pc::set_backend(nullptr);
    per_second = static_cast<double>(machine.counted_bytes) * 1e6 /
                 static_cast<double>(machine.idle_until_us - machine.idle_from_us);
  }
  state.counters["bytes"] = per_second;
}

BENCHMARK_CAPTURE(memory_map_scroll, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(memory_map_scroll, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(memory_map_scroll, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(memory_map_scroll, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(memory_map_scroll, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(help_topic_scroll, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(help_topic_scroll, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(help_topic_scroll, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(help_topic_scroll, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(help_topic_scroll, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(full_help_scroll, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(full_help_scroll, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(full_help_scroll, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(full_help_scroll, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(full_help_scroll, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(idle_clock, ansi, pc::Colours::ansi);

}  // namespace

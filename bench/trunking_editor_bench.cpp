// What the trunking editor's group table costs on the terminal: the bytes the renderer sends for one cursor
// move (Down and Up within the page), for one page (PgDn and PgUp between groups 1-10 and 11-20) and for a
// one-line scroll (Down at the page's bottom row), on a system whose 250 groups all have IDs, names and
// options. The counter "bytes" is the output of one key.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editor_bench_support.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"

namespace {

// System 1 trunking with 250 groups, each with both IDs, a name and mixed options.
void fill_image() {
  model_type = model_800;
  set_image_defaults();
  set_test_frequency_defaults_800();
  set_system_format(0, format_trunking);
  add_to_scan_lists(0);
  init_trunking_system(0);
  for (int k = 0; k < max_group_count; ++k) {
    add_group(0, k);
    int at = group_address(0, k) - image_address_base;
    char name[16];
    std::snprintf(name, sizeof name, "UNIT%04d", k + 1);
    set_byte(at + 1, static_cast<uint8_t>(k % 250 + 1));
    set_byte(at + 2, static_cast<uint8_t>((k * 7) % 250 + 1));
    set_word(at + 3, static_cast<uint16_t>(0xFE00 | (k * 37 & 0xFF)));
    for (int i = 0; i < 8; ++i) set_byte(at + 5 + i, static_cast<uint8_t>(name[i]));
  }
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

double bytes_per_key(bench::Terminal terminal, uint8_t first, uint8_t second) {
  return bench::editor_bytes_per_key(terminal, fill_image, trunking_editor, first, second, 20);
}

void cursor_move(benchmark::State& state, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(terminal, bench::scan_down, bench::scan_up);
  state.counters["bytes"] = bytes;
}

void page(benchmark::State& state, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(terminal, bench::scan_page_down, bench::scan_page_up);
  state.counters["bytes"] = bytes;
}

// Down at the page's bottom row: the page moves by one group.
void scroll(benchmark::State& state, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state) bytes = bench::editor_scroll_bytes_per_key(terminal, fill_image, trunking_editor, 20);
  state.counters["bytes"] = bytes;
}

BENCHMARK_CAPTURE(cursor_move, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(cursor_move, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(cursor_move, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(cursor_move, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(cursor_move, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(page, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(page, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(page, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(page, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(page, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(scroll, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(scroll, palette256, pc::Colours::palette256);
BENCHMARK_CAPTURE(scroll, ansi_margins, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(scroll, palette256_margins, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(scroll, truecolour, pc::Colours::truecolour);

}  // namespace

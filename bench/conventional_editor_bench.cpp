// What the conventional editor's channel table costs on the terminal, in both layouts: the bytes the
// renderer sends for one cursor move (Down and Up within the page), for one page (PgDn and PgUp between
// groups 1-10 and 11-20) and for a one-line scroll (Down at the page's bottom row), on a system whose 250
// groups all have channels or frequencies, tones, names and options. The counter "bytes" is the output of one key.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editor_bench_support.h"
#include "editors/conventional_editor.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"

namespace {

// System 1 conventional with 250 groups, each with a channel (800 MHz) or both frequencies (400 MHz F1),
// both tones, a name and mixed options.
void fill_image(bool uhf) {
  model_type = uhf ? model_400_f1 : model_800;
  set_image_defaults();
  if (uhf)
    set_test_frequency_defaults_f1();
  else
    set_test_frequency_defaults_800();
  set_system_format(0, format_conventional);
  add_to_scan_lists(0);
  for (int k = 0; k < max_group_count; ++k) {
    add_group(0, k);
    int at = group_address(0, k) - image_address_base;
    char name[16];
    std::snprintf(name, sizeof name, "CHAN%04d", k + 1);
    uint16_t rx = static_cast<uint16_t>(uhf ? 12000 + 4 * k : 2 * (k + 1) - 1);
    set_word(at + 1, rx);
    set_word(at + 3, static_cast<uint16_t>(uhf ? rx + 400 : rx));
    set_word(at + 5, static_cast<uint16_t>(0xC29E + k));
    set_word(at + 7, static_cast<uint16_t>(k % 2 ? 0xEC81 : 0xC29E + 3 * k));
    set_word(at + 9, static_cast<uint16_t>(0xFEC0 | (k * 37 & 0x3F)));
    for (int i = 0; i < 8; ++i) set_byte(at + 11 + i, static_cast<uint8_t>(name[i]));
  }
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

double bytes_per_key(bool uhf, bench::Terminal terminal, uint8_t first, uint8_t second) {
  return bench::editor_bytes_per_key(terminal, [uhf] { fill_image(uhf); }, conventional_editor, first, second, 20);
}

void cursor_move(benchmark::State& state, bool uhf, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(uhf, terminal, bench::scan_down, bench::scan_up);
  state.counters["bytes"] = bytes;
}

void page(benchmark::State& state, bool uhf, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(uhf, terminal, bench::scan_page_down, bench::scan_page_up);
  state.counters["bytes"] = bytes;
}

// Down at the page's bottom row: the page moves by one group.
void scroll(benchmark::State& state, bool uhf, bench::Terminal terminal) {
  double bytes = 0;
  for (auto _ : state)
    bytes = bench::editor_scroll_bytes_per_key(terminal, [uhf] { fill_image(uhf); }, conventional_editor, 20);
  state.counters["bytes"] = bytes;
}

BENCHMARK_CAPTURE(cursor_move, fcc_ansi, false, pc::Colours::ansi);
BENCHMARK_CAPTURE(cursor_move, fcc_palette256, false, pc::Colours::palette256);
BENCHMARK_CAPTURE(cursor_move, fcc_ansi_margins, false, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(cursor_move, fcc_palette256_margins, false, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(cursor_move, fcc_truecolour, false, pc::Colours::truecolour);
BENCHMARK_CAPTURE(cursor_move, uhf_ansi, true, pc::Colours::ansi);
BENCHMARK_CAPTURE(cursor_move, uhf_palette256, true, pc::Colours::palette256);
BENCHMARK_CAPTURE(cursor_move, uhf_ansi_margins, true, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(cursor_move, uhf_palette256_margins, true, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(cursor_move, uhf_truecolour, true, pc::Colours::truecolour);
BENCHMARK_CAPTURE(page, fcc_ansi, false, pc::Colours::ansi);
BENCHMARK_CAPTURE(page, fcc_palette256, false, pc::Colours::palette256);
BENCHMARK_CAPTURE(page, fcc_ansi_margins, false, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(page, fcc_palette256_margins, false, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(page, fcc_truecolour, false, pc::Colours::truecolour);
BENCHMARK_CAPTURE(page, uhf_ansi, true, pc::Colours::ansi);
BENCHMARK_CAPTURE(page, uhf_palette256, true, pc::Colours::palette256);
BENCHMARK_CAPTURE(page, uhf_ansi_margins, true, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(page, uhf_palette256_margins, true, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(page, uhf_truecolour, true, pc::Colours::truecolour);
BENCHMARK_CAPTURE(scroll, fcc_ansi, false, pc::Colours::ansi);
BENCHMARK_CAPTURE(scroll, fcc_palette256, false, pc::Colours::palette256);
BENCHMARK_CAPTURE(scroll, fcc_ansi_margins, false, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(scroll, fcc_palette256_margins, false, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(scroll, fcc_truecolour, false, pc::Colours::truecolour);
BENCHMARK_CAPTURE(scroll, uhf_ansi, true, pc::Colours::ansi);
BENCHMARK_CAPTURE(scroll, uhf_palette256, true, pc::Colours::palette256);
BENCHMARK_CAPTURE(scroll, uhf_ansi_margins, true, bench::Terminal(pc::Colours::ansi, true));
BENCHMARK_CAPTURE(scroll, uhf_palette256_margins, true, bench::Terminal(pc::Colours::palette256, true));
BENCHMARK_CAPTURE(scroll, uhf_truecolour, true, pc::Colours::truecolour);

}  // namespace

// What one redraw costs on the terminal: a 40 x 6 message box over a full screen (shown, then taken away
// again) against a full repaint. The counter "bytes" is the output of one redraw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "pc/render.h"

namespace {

void put(pc::Frame* f, int col, int row, const char* text, uint8_t attr) {
  for (; *text; ++text, ++col) {
    f->cells[(row * 80 + col) * 2] = static_cast<uint8_t>(*text);
    f->cells[(row * 80 + col) * 2 + 1] = attr;
  }
}

pc::Frame full_screen() {
  pc::Frame f;
  std::memset(&f, 0, sizeof f);
  f.cursor_start = 15;
  f.blink = true;
  for (int r = 0; r < 25; ++r)
    put(&f, 0, r, "SYS 01 TRUNKED  851.0125  ID 017  GROUP A  ENC 12 DEC 12  SCAN ON  PRIO 1  \xB3 ", r % 2 ? 0x1F : 0x17);
  return f;
}

pc::Frame with_box(const pc::Frame& under) {
  pc::Frame f = under;
  std::string top = "\xC9" + std::string(38, '\xCD') + "\xBB";
  std::string bottom = "\xC8" + std::string(38, '\xCD') + "\xBC";
  put(&f, 20, 9, top.c_str(), 0x4F);
  put(&f, 20, 10, "\xBA      Done Reading The Radio Data.    \xBA", 0x4F);
  put(&f, 20, 11, "\xBA                                      \xBA", 0x4F);
  put(&f, 20, 12, "\xBA            Press any key.            \xBA", 0x4F);
  put(&f, 20, 13, "\xBA                                      \xBA", 0x4F);
  put(&f, 20, 14, bottom.c_str(), 0x4F);
  return f;
}

void message_box_redraw(benchmark::State& state, pc::Colours colours) {
  pc::RenderOptions options;
  options.colours = colours;
  pc::Frame plain = full_screen();
  pc::Frame boxed = with_box(plain);
  pc::Shown shown;
  std::string out;
  pc::render_repaint(&shown, plain, options, &out);
  size_t bytes = 0;
  bool box = true;
  for (auto _ : state) {
    out.clear();
    pc::render_update(&shown, box ? boxed : plain, options, &out);
    bytes += out.size();
    box = !box;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void full_repaint(benchmark::State& state, pc::Colours colours) {
  pc::RenderOptions options;
  options.colours = colours;
  pc::Frame boxed = with_box(full_screen());
  pc::Shown shown;
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    pc::render_repaint(&shown, boxed, options, &out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(message_box_redraw, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(message_box_redraw, truecolour, pc::Colours::truecolour);
BENCHMARK_CAPTURE(full_repaint, ansi, pc::Colours::ansi);
BENCHMARK_CAPTURE(full_repaint, truecolour, pc::Colours::truecolour);

}  // namespace

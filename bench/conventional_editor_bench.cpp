// What the conventional editor's channel table costs on the terminal, in both layouts: the bytes the
// renderer sends for one cursor move (Down and Up within the page) and for one page (PgUp and PgDn between
// groups 1-10 and 11-20), on a system whose 250 groups all have channels or frequencies, tones, names and
// options. The counter "bytes" is the output of one key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "editors/conventional_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "pc/pc.h"
#include "pc/render.h"
#include "shell/home_screen.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

struct OutOfKeys {};

constexpr uint8_t scan_down = 0x50, scan_up = 0x48, scan_page_up = 0x49, scan_page_down = 0x51;

// The stand-in PC on a virtual clock that stands still (so the clock line never changes), with a terminal
// that counts what the renderer sends for each key.
class CountingPc : public pc::Backend {
 public:
  std::deque<uint8_t> keys;   // scan codes
  pc::RenderOptions options;
  size_t bytes_since_key = 0;
  size_t counted_bytes = 0;
  int counted_keys = 0;
  int keys_pushed = 0;

  uint64_t now_us() override { return now_; }
  pc::LocalTime local_time() override { return {2026, 12, 22, 10, 15, 0, 0}; }
  void present() override {
    std::string out;
    pc::render_update(&shown_, pc::capture_frame(), options, &out);
    bytes_since_key += out.size();
  }
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (!for_keys) {
      if (deadline_us > now_) now_ = deadline_us;
      return;
    }
    // A look at the keyboard that would not wait finds nothing: keys come when the program really waits,
    // after it has shown the screen.
    if (pc::queued_events() > 0 || deadline_us <= now_) return;
    // The first wait follows the editor's first paint, which is not counted.
    if (keys_pushed > 0) {
      counted_bytes += bytes_since_key;
      ++counted_keys;
    }
    bytes_since_key = 0;
    if (keys.empty()) throw OutOfKeys{};
    pc::push_key(keys.front(), 0);
    keys.pop_front();
    ++keys_pushed;
  }

 private:
  pc::Shown shown_;
  uint64_t now_ = 1'000'000;
};

// System 1 conventional with 250 groups, each with a channel (800 MHz) or both frequencies (400 MHz F1),
// both tones, a name and mixed options.
void fill_image(bool uhf) {
  model_type = uhf ? 2 : 1;
  set_image_defaults();
  if (uhf)
    set_test_frequency_defaults_f1();
  else
    set_test_frequency_defaults_800();
  set_system_format(0, 2);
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

// The editor over the home screen with `first`, `second` alternating `count` times; bytes per counted key.
double bytes_per_key(bool uhf, pc::Colours colours, uint8_t first, uint8_t second, int count) {
  CountingPc machine;
  machine.options.colours = colours;
  pc::set_backend(&machine);
  pc::reset_core();
  reset_screen_state();
  reset_keyboard_state();
  set_colour_defaults();
  fill_image(uhf);
  for (int i = 0; i < count; ++i) {
    machine.keys.push_back(first);
    machine.keys.push_back(second);
  }
  draw_home_frame();
  open_slot(4);
  try {
    conventional_editor(0);
  } catch (const OutOfKeys&) {
  }
  reset_screen_state();
  pc::set_backend(nullptr);
  return machine.counted_keys ? static_cast<double>(machine.counted_bytes) / machine.counted_keys : 0;
}

void cursor_move(benchmark::State& state, bool uhf, pc::Colours colours) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(uhf, colours, scan_down, scan_up, 20);
  state.counters["bytes"] = bytes;
}

void page(benchmark::State& state, bool uhf, pc::Colours colours) {
  double bytes = 0;
  for (auto _ : state) bytes = bytes_per_key(uhf, colours, scan_page_up, scan_page_down, 20);
  state.counters["bytes"] = bytes;
}

BENCHMARK_CAPTURE(cursor_move, fcc_ansi, false, pc::Colours::ansi);
BENCHMARK_CAPTURE(cursor_move, fcc_truecolour, false, pc::Colours::truecolour);
BENCHMARK_CAPTURE(cursor_move, uhf_ansi, true, pc::Colours::ansi);
BENCHMARK_CAPTURE(cursor_move, uhf_truecolour, true, pc::Colours::truecolour);
BENCHMARK_CAPTURE(page, fcc_ansi, false, pc::Colours::ansi);
BENCHMARK_CAPTURE(page, fcc_truecolour, false, pc::Colours::truecolour);
BENCHMARK_CAPTURE(page, uhf_ansi, true, pc::Colours::ansi);
BENCHMARK_CAPTURE(page, uhf_truecolour, true, pc::Colours::truecolour);

}  // namespace

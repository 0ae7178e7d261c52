// What the system editor benchmarks share: the stand-in PC on a virtual clock that stands still (so the
// clock line never changes), with a terminal that counts what the renderer sends for each key, and the run
// of an editor over the home screen on two keys taken in turn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "pc/pc.h"
#include "pc/render.h"
#include "shell/home_screen.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace bench {

constexpr uint8_t scan_down = 0x50, scan_up = 0x48, scan_page_up = 0x49, scan_page_down = 0x51;

struct OutOfKeys {};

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

// `editor` on system index 0 of the image `fill_image` makes, over the home screen, with `first` and
// `second` alternating `count` times; the bytes per counted key.
inline double editor_bytes_per_key(pc::Colours colours, const std::function<void()>& fill_image, int (*editor)(int),
                                   uint8_t first, uint8_t second, int count) {
  CountingPc machine;
  machine.options.colours = colours;
  pc::set_backend(&machine);
  pc::reset_core();
  reset_screen_state();
  reset_keyboard_state();
  set_colour_defaults();
  fill_image();
  for (int i = 0; i < count; ++i) {
    machine.keys.push_back(first);
    machine.keys.push_back(second);
  }
  draw_home_frame();
  open_slot(4);
  try {
    editor(0);
  } catch (const OutOfKeys&) {
  }
  reset_screen_state();
  pc::set_backend(nullptr);
  return machine.counted_keys ? static_cast<double>(machine.counted_bytes) / machine.counted_keys : 0;
}

}  // namespace bench

// What the screen benchmarks share: the stand-in PC on a virtual clock, shown by the real terminal back end on
// a pseudo-terminal whose other end counts the bytes it receives for each key (so the counts are what a
// terminal is sent: the synchronized-output brackets and cursor hiding included), and the runs of a screen on
// a list of keys.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "pc/config.h"
#include "pc/pc.h"
#include "pc/render.h"
#include "pc/terminal.h"
#include "shell/home_screen.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace bench {

constexpr uint8_t scan_down = 0x50, scan_up = 0x48, scan_page_up = 0x49, scan_page_down = 0x51;

struct OutOfKeys {};

// The terminal the benchmarks show the screens on: an xterm with the colours asked for (TERM xterm-16color
// for the 16 colours, xterm-256color for the palette, and COLORTERM truecolor for the exact colours), which
// answers nothing to the start-up questions, or (`margins`) answers them as xterm does: device attributes,
// no kitty keyboard protocol, left and right margins that can be set, no synchronized output.
struct Terminal {
  pc::Colours colours;
  bool margins = false;
  Terminal(pc::Colours c, bool m = false) : colours(c), margins(m) {}  // NOLINT: a colour mode alone is a Terminal
};

// The terminal back end on a pseudo-terminal of 80 x 25, as `Terminal` says (xterm-style keys). Everything it
// writes is read on the other side and counted; a NUL written after each frame (the renderer never sends
// one) marks where the frame ends.
class CountingPc : public pc::TerminalBackend {
 public:
  std::deque<uint8_t> keys;   // scan codes
  size_t bytes_since_key = 0;
  size_t counted_bytes = 0;
  int counted_keys = 0;
  int keys_pushed = 0;
  int uncounted_keys = 0;     // the first keys after the first paint bring the screen where the run starts
  bool clock_runs = false;    // the local time follows the virtual clock (else it stands at 10:15:00)
  uint64_t idle_until_us = 0; // with no keys: the program waits for keys until then, and then runs out
  uint64_t idle_from_us = 0;  // when that wait began

  explicit CountingPc(Terminal terminal) : answers_(terminal.margins) {
    pc::Colours colours = terminal.colours;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    setenv("TERM", colours == pc::Colours::ansi ? "xterm-16color" : "xterm-256color", 1);
    if (colours == pc::Colours::truecolour)
      setenv("COLORTERM", "truecolor", 1);
    else
      unsetenv("COLORTERM");
    pc::machine.adapter = colours == pc::Colours::mono ? pc::Adapter::mono : pc::Adapter::colour;
    reader_ = std::thread([this] { read_other_end(); });
    pc::TerminalOptions options;
    options.query_timeout_ms = answers_ ? 2000 : 0;
    options.take_signals = false;
    if (!open(slave_, options, nullptr)) std::abort();
  }
  ~CountingPc() override {
    close();
    stop_ = true;
    reader_.join();
    ::close(slave_);
    ::close(master_);
  }

  uint64_t now_us() override { return now_; }
  pc::LocalTime local_time() override {
    int s = clock_runs ? static_cast<int>(now_ / 1'000'000) : 0;
    return {2026, 12, 22, 10, 15 + s / 60 % 45, s % 60, 0};
  }
  void present() override {
    pc::TerminalBackend::present();
    size_t before;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      before = marks_;
    }
    (void)!write(slave_, "", 1);
    std::unique_lock<std::mutex> lock(mutex_);
    seen_.wait(lock, [&] { return marks_ > before; });
    bytes_since_key += received_;
    received_ = 0;
  }
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (!for_keys) {
      if (deadline_us > now_) now_ = deadline_us;
      return;
    }
    // A look at the keyboard that would not wait finds nothing: keys come when the program really waits,
    // after it has shown the screen.
    if (pc::queued_events() > 0 || deadline_us <= now_) return;
    if (idle_until_us && keys.empty()) {
      // Waiting for keys that do not come: the clock goes on, from the screen's first paint (not counted).
      if (!idle_started_) {
        idle_started_ = true;
        idle_from_us = now_;
        bytes_since_key = 0;
      }
      if (now_ >= idle_until_us) {
        counted_bytes = bytes_since_key;
        throw OutOfKeys{};
      }
      now_ = deadline_us;
      return;
    }
    // The first wait follows the screen's first paint, which is not counted.
    if (keys_pushed > uncounted_keys) {
      counted_bytes += bytes_since_key;
      ++counted_keys;
    }
    bytes_since_key = 0;
    if (keys.empty()) throw OutOfKeys{};
    pc::push_key(keys.front(), 0);
    keys.pop_front();
    ++keys_pushed;
  }
  double bytes_per_key() const { return counted_keys ? static_cast<double>(counted_bytes) / counted_keys : 0; }

 private:
  void read_other_end() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[65536];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (answers_ && !answered_) {
        // xterm's answers to the start-up questions, once they have come whole.
        questions_.append(buf, static_cast<size_t>(n));
        if (questions_.find("\x1b[c") != std::string::npos) {
          static const char reply[] = "\x1b[?69;2$y\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
          (void)!write(master_, reply, sizeof reply - 1);
          answered_ = true;
        }
      }
      for (ssize_t i = 0; i < n; ++i)
        if (buf[i] == 0)
          ++marks_;
        else
          ++received_;
      seen_.notify_all();
    }
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable seen_;
  size_t received_ = 0;
  size_t marks_ = 0;
  bool stop_ = false;
  bool answers_ = false;
  bool answered_ = false;
  std::string questions_;
  bool idle_started_ = false;
  uint64_t now_ = 1'000'000;
};

// Runs `screen` on a stand-in PC made ready by `prepare` (the image, the screen under it), with the keys
// `lead` first (not counted) and then `keys`; the bytes per counted key.
inline double screen_bytes_per_key(Terminal terminal, const std::function<void()>& prepare,
                                   const std::function<void()>& screen, const std::deque<uint8_t>& lead,
                                   const std::deque<uint8_t>& keys) {
  CountingPc machine(terminal);
  pc::set_backend(&machine);
  pc::reset_core();
  reset_screen_state();
  reset_keyboard_state();
  set_colour_defaults();
  prepare();
  machine.keys = lead;
  machine.keys.insert(machine.keys.end(), keys.begin(), keys.end());
  machine.uncounted_keys = static_cast<int>(lead.size());
  try {
    screen();
  } catch (const OutOfKeys&) {
  }
  reset_screen_state();
  pc::set_backend(nullptr);
  return machine.bytes_per_key();
}

// `editor` on system index 0 of the image `fill_image` makes, over the home screen: the bytes per key of
// `keys` after `lead`.
inline double editor_keys_bytes_per_key(Terminal terminal, const std::function<void()>& fill_image,
                                        int (*editor)(int), const std::deque<uint8_t>& lead,
                                        const std::deque<uint8_t>& keys) {
  return screen_bytes_per_key(
      terminal,
      [&] {
        fill_image();
        draw_home_frame();
        open_slot(4);
      },
      [&] { editor(0); }, lead, keys);
}

// The editor with `first` and `second` alternating `count` times; the bytes per counted key.
inline double editor_bytes_per_key(Terminal terminal, const std::function<void()>& fill_image, int (*editor)(int),
                                   uint8_t first, uint8_t second, int count) {
  std::deque<uint8_t> keys;
  for (int i = 0; i < count; ++i) {
    keys.push_back(first);
    keys.push_back(second);
  }
  return editor_keys_bytes_per_key(terminal, fill_image, editor, {}, keys);
}

// The same editor scrolled one line at a time: Down to the page's bottom row (not counted), then Down
// `count` times, each of which moves the page by one group.
inline double editor_scroll_bytes_per_key(Terminal terminal, const std::function<void()>& fill_image,
                                          int (*editor)(int), int count) {
  return editor_keys_bytes_per_key(terminal, fill_image, editor, std::deque<uint8_t>(9, scan_down),
                                   std::deque<uint8_t>(static_cast<size_t>(count), scan_down));
}

}  // namespace bench

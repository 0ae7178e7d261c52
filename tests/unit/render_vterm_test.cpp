// The renderer's bytes applied to a terminal emulator (libvterm): after every frame the emulator shows video
// memory exactly, cell by cell with its colours and attributes, while bands of rows scroll (SU/SD, or IL/DL
// as on the Linux console) and cells change; and a scroll is sent only where it costs fewer bytes than the
// cells it spares.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "pc/render.h"
#include "support/vterm_screen.h"

namespace {

constexpr int cols = 80, rows = 25;

uint8_t* cell(pc::Frame* f, int col, int row) { return f->cells + (row * cols + col) * 2; }

// Rows of words in a few attributes, as the program's screens have them (runs of one attribute, blanks).
void random_row(std::mt19937& rng, pc::Frame* f, int row, int from = 0, int to = cols) {
  static const uint8_t attrs[] = {0x1F, 0x17, 0x7F, 0x70, 0x4E, 0x0E, 0x01, 0x5F, 0x9E, 0x07, 0x00};
  uint8_t attr = attrs[rng() % sizeof attrs];
  for (int c = from; c < to; ++c) {
    if (rng() % 9 == 0) attr = attrs[rng() % sizeof attrs];
    uint8_t ch = rng() % 4 == 0 ? ' ' : static_cast<uint8_t>(rng() % 5 == 0 ? 0xB0 + rng() % 48 : 'A' + rng() % 26);
    if (rng() % 50 == 0) ch = 0;
    cell(f, c, row)[0] = ch;
    cell(f, c, row)[1] = attr;
  }
}

// Rows `top`-`bottom`, columns `from`-`to` of the frame moved by `by` rows (up when positive); what comes in
// is new.
void shift_band(std::mt19937& rng, pc::Frame* f, int top, int bottom, int by, int from, int to) {
  pc::Frame old = *f;
  for (int r = top; r <= bottom; ++r) {
    int source = r + by;
    if (source < top || source > bottom)
      random_row(rng, f, r, from, to);
    else
      std::memcpy(cell(f, from, r), cell(&old, from, source), static_cast<size_t>(to - from) * 2);
  }
}

pc::Frame first_frame(std::mt19937& rng) {
  pc::Frame f;
  std::memset(&f, 0, sizeof f);
  for (int r = 0; r < rows; ++r) random_row(rng, &f, r);
  f.cursor_start = 15;
  f.blink = true;
  return f;
}

struct Terminal {
  const char* name;
  pc::Colours colours;
  pc::CursorStyle cursor;
  bool scroll;
  bool margins = false;   // left and right margins confirmed (xterm)
};

class RandomFrames : public ::testing::TestWithParam<Terminal> {};

TEST_P(RandomFrames, TheTerminalShowsEveryFrameExactlyAndScrollsOnlyToSpareBytes) {
  const Terminal& t = GetParam();
  std::mt19937 rng(20261222);
  testpc::RenderedScreen screen;
  screen.options.colours = t.colours;
  screen.options.cursor = t.cursor;
  screen.options.scroll = t.scroll;
  screen.options.margins = t.margins;
  if (t.margins) screen.screen.feed("\x1b[?69h");  // as the terminal back end takes such a terminal
  pc::Frame f = first_frame(rng);
  screen.render(f);
  ASSERT_TRUE(screen.shows(f));
  for (int step = 0; step < 400; ++step) {
    int top = static_cast<int>(rng() % (rows - 1));
    int bottom = top + 1 + static_cast<int>(rng() % (rows - 1 - top));
    int height = bottom - top + 1;
    int by = 1 + static_cast<int>(rng() % (height > 4 ? 3 : height - 1));
    if (rng() % 2) by = -by;
    // Whole rows, or a window of columns (the rest of the rows stays as it was).
    int from = 0, to = cols;
    if (rng() % 2) {
      from = static_cast<int>(rng() % 40);
      to = from + 10 + static_cast<int>(rng() % (cols - from - 10));
    }
    if (rng() % 5 != 0) shift_band(rng, &f, top, bottom, by, from, to);
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) {
      uint8_t* c = cell(&f, static_cast<int>(rng() % cols), static_cast<int>(rng() % rows));
      c[0] = static_cast<uint8_t>(rng() % 256);
      if (rng() % 2) c[1] = static_cast<uint8_t>(rng() % 256);
    }
    if (step % 37 == 0) f.blink = !f.blink;
    if (step % 11 == 0) {
      f.cursor_start = rng() % 2 ? 6 : 15;
      f.cursor_end = 7;
      f.cursor_col = static_cast<uint8_t>(rng() % cols);
      f.cursor_row = static_cast<uint8_t>(rng() % rows);
    }
    // What the cells alone would cost from the same terminal state.
    pc::Shown same = screen.shown;
    pc::RenderOptions cells_only = screen.options;
    cells_only.scroll = false;
    std::string plain;
    pc::render_update(&same, f, cells_only, &plain);
    size_t before = screen.bytes;
    screen.render(f);
    ASSERT_TRUE(screen.shows(f)) << "step " << step;
    ASSERT_LE(screen.bytes - before, plain.size()) << "step " << step << ": a scroll that costs more than the cells";
  }
  if (t.scroll)
    EXPECT_GT(screen.scrolls, 100) << "the frames should have been scrolled most of the time";
  else
    EXPECT_EQ(screen.scrolls, 0) << "a terminal without scroll regions gets cells only";
  if (t.margins)
    EXPECT_GT(screen.margin_scrolls, 50) << "windows of columns should have scrolled within margins";
  else
    EXPECT_EQ(screen.margin_scrolls, 0) << "margins only where the terminal has confirmed them";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomFrames,
    ::testing::Values(Terminal{"xterm_ansi", pc::Colours::ansi, pc::CursorStyle::decscusr, true},
                      Terminal{"xterm_truecolour", pc::Colours::truecolour, pc::CursorStyle::decscusr, true},
                      Terminal{"xterm_256", pc::Colours::palette256, pc::CursorStyle::decscusr, true},
                      Terminal{"xterm_mono", pc::Colours::mono, pc::CursorStyle::decscusr, true},
                      Terminal{"xterm_margins", pc::Colours::ansi, pc::CursorStyle::decscusr, true, true},
                      Terminal{"xterm_margins_256", pc::Colours::palette256, pc::CursorStyle::decscusr, true, true},
                      Terminal{"linux_console", pc::Colours::ansi, pc::CursorStyle::linux_console, true},
                      Terminal{"dumb", pc::Colours::mono, pc::CursorStyle::decscusr, false}),
    [](const ::testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

// A scroll leaves the whole screen as the scroll region: the bytes of a frame end with the region reset
// whenever they set one.
TEST(ScrollRegion, IsTheWholeScreenAgainAtTheEndOfEveryFrame) {
  std::mt19937 rng(7);
  testpc::RenderedScreen screen;
  pc::Frame f = first_frame(rng);
  screen.render(f);
  int set = 0;
  for (int step = 0; step < 100; ++step) {
    shift_band(rng, &f, 3, 20, step % 2 ? 1 : -1, 0, cols);
    std::string out;
    pc::render_update(&screen.shown, f, screen.options, &out);
    screen.screen.feed(out);
    ASSERT_TRUE(screen.shows(f));
    size_t region = out.find("\x1b[4;21r");
    if (region == std::string::npos) continue;
    ++set;
    EXPECT_NE(out.find("\x1b[r", region), std::string::npos) << "step " << step;
  }
  EXPECT_GT(set, 50);
}

}  // namespace

// The terminal side of the stand-in PC: the code page 437 glyphs, the renderer (what reaches the terminal for
// a frame) and the terminal back end on a pseudo-terminal (taking and giving back the terminal, keys, resize,
// signals, program replacement and the shell).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/config.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/render.h"
#include "pc/terminal.h"
#include "support/host.h"
#include "support/pty.h"

namespace {

// ---- code page 437 ----

TEST(Cp437, UpperHalfIsThePcCharacterSet) {
  // The 128 glyphs of 0x80 to 0xFF in code order, joined into one string, so a missing or shifted
  // entry fails the comparison. The last one, for 0xFF, is a no-break space and is written as an
  // escape because it could not be told from a blank here.
  const char* expected =
      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  std::string shown;
  for (int c = 0x80; c < 0x100; ++c) shown += pc::cp437_utf8(static_cast<uint8_t>(c));
  EXPECT_EQ(shown, expected);
}

TEST(Cp437, ControlRangeShowsThePictures) {
  // Code 0x00 has no picture and draws the same blank as 0x20.
  EXPECT_STREQ(pc::cp437_utf8(0x00), " ");
  EXPECT_STREQ(pc::cp437_utf8(0x01), "☺");
  EXPECT_STREQ(pc::cp437_utf8(0x02), "☻");
  EXPECT_STREQ(pc::cp437_utf8(0x07), "•");
  EXPECT_STREQ(pc::cp437_utf8(0x10), "►");
  EXPECT_STREQ(pc::cp437_utf8(0x11), "◄");
  EXPECT_STREQ(pc::cp437_utf8(0x18), "↑");
  EXPECT_STREQ(pc::cp437_utf8(0x19), "↓");
  EXPECT_STREQ(pc::cp437_utf8(0x1A), "→");
  EXPECT_STREQ(pc::cp437_utf8(0x1B), "←");
  EXPECT_STREQ(pc::cp437_utf8(0x1E), "▲");
  EXPECT_STREQ(pc::cp437_utf8(0x1F), "▼");
  EXPECT_STREQ(pc::cp437_utf8(0x7F), "⌂");
  EXPECT_STREQ(pc::cp437_utf8('A'), "A");
}

TEST(Cp437, EveryCharacterComesBackFromItsGlyph) {
  // The round trip begins at 0x01: 0x00 shares its blank with 0x20, and the way back can name only
  // one code for a glyph.
  for (int c = 0x01; c < 0x100; ++c) {
    int back = pc::cp437_from_unicode(pc::cp437_to_unicode(static_cast<uint8_t>(c)));
    EXPECT_EQ(back, c == 0x00 ? 0x20 : c) << "character " << c;
    // The stated length counts UTF-8 bytes, not characters; the glyph of 0x01, for example, takes
    // three.
    EXPECT_EQ(static_cast<size_t>(pc::cp437_utf8_length(static_cast<uint8_t>(c))),
              std::strlen(pc::cp437_utf8(static_cast<uint8_t>(c))));
  }
  EXPECT_EQ(pc::cp437_from_unicode(0x20AC), -1);  // the euro sign is not in the code page
  // The character 0x0D has a picture, but the Unicode control character U+000D is not that
  // picture, so the reverse lookup refuses it.
  EXPECT_EQ(pc::cp437_from_unicode(0x0D), -1);
}

// ---- the renderer ----

// A small terminal: enough of xterm's behaviour to see what the renderer's output shows (cursor moves,
// SGR, clear, UTF-8 text, line wrapping off, scroll regions with SU, SD, IL and DL). The pen of a cell is
// written as the full SGR that selects it ("\e[0;fg;bg;5m", "\e[0;1;4;7;5m"), however it was reached.
struct SgrPen {
  std::string fg, bg;
  bool bold = false, underline = false, inverse = false, blink = false;

  void apply(const std::string& params) {
    std::vector<std::string> p;
    size_t at = 0;
    for (;;) {
      size_t end = params.find(';', at);
      p.push_back(params.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    for (size_t k = 0; k < p.size(); ++k) {
      int n = p[k].empty() ? 0 : std::stoi(p[k]);
      if ((n == 38 || n == 48) && k + 1 < p.size()) {
        size_t count = p[k + 1] == "5" ? 2 : 4;
        std::string colour = p[k];
        for (size_t j = 1; j <= count && k + j < p.size(); ++j) colour += ";" + p[k + j];
        (n == 38 ? fg : bg) = colour;
        k += count;
        continue;
      }
      if (n == 0) *this = SgrPen{};
      else if (n == 1) bold = true;
      else if (n == 22) bold = false;
      else if (n == 4) underline = true;
      else if (n == 24) underline = false;
      else if (n == 7) inverse = true;
      else if (n == 27) inverse = false;
      else if (n == 5) blink = true;
      else if (n == 25) blink = false;
      else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) fg = p[k];
      else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) bg = p[k];
    }
  }
  std::string full() const {
    std::string s = "\x1b[0";
    if (!fg.empty()) s += ";" + fg;
    if (!bg.empty()) s += ";" + bg;
    if (bold) s += ";1";
    if (underline) s += ";4";
    if (inverse) s += ";7";
    if (blink) s += ";5";
    return s + "m";
  }
};

struct ModelTerminal {
  SgrPen sgr;
  std::string glyph[25][80];
  std::string pen_at[25][80];
  int col = 0, row = 0;
  int top = 0, bottom = 24;   // the scroll region
  std::string pen = "\x1b[0m";
  bool cursor_visible = true;
  std::string shape;
  int saved_col = 0, saved_row = 0;
  std::string saved_pen = "\x1b[0m";
  SgrPen saved_sgr;

  void feed(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
        ASSERT_LT(j, s.size()) << "sequence cut off";
        std::string params = s.substr(i + 2, j - i - 2);
        control(params, s[j], s.substr(i, j - i + 1));
        i = j + 1;
      } else if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '7') {  // DECSC: the cursor and the pen saved
        saved_col = col, saved_row = row, saved_pen = pen, saved_sgr = sgr;
        i += 2;
      } else if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '8') {  // DECRC: and brought back
        col = saved_col, row = saved_row, pen = saved_pen, sgr = saved_sgr;
        i += 2;
      } else if (c == 0x1b && i + 1 < s.size() && s[i + 1] == 'M') {  // RI: up a row (never scrolls here)
        row = std::max(0, row - 1);
        i += 2;
      } else if (c == '\r') {
        col = 0;
        ++i;
      } else if (c == '\n') {
        ++row;
        ++i;
      } else if (c == '\a') {
        ++i;
      } else if (c == '\b') {
        if (col > 0) col = (col > 79 ? 79 : col) - 1;
        ++i;
      } else {
        ASSERT_GE(c, 0x20) << "control byte " << int(c);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ASSERT_LT(row, 25);
        int at = col > 79 ? 79 : col;
        glyph[row][at] = s.substr(i, len);
        pen_at[row][at] = pen;
        col = at + 1;
        i += len;
      }
    }
  }

  // Rows `from` to the bottom of the scroll region move up by `n` (down when negative); the lines that
  // come in are blanks in the current pen.
  void scroll(int from, int n) {
    if (from < top || from > bottom) return;
    for (int k = 0; k < std::abs(n); ++k) {
      if (n > 0)
        for (int r = from; r < bottom; ++r) glyph_row_copy(r, r + 1);
      else
        for (int r = bottom; r > from; --r) glyph_row_copy(r, r - 1);
      int fresh = n > 0 ? bottom : from;
      for (int c = 0; c < 80; ++c) glyph[fresh][c] = " ", pen_at[fresh][c] = pen;
    }
  }
  void glyph_row_copy(int to, int from) {
    for (int c = 0; c < 80; ++c) glyph[to][c] = glyph[from][c], pen_at[to][c] = pen_at[from][c];
  }

  void control(const std::string& params, char final, const std::string& whole) {
    // The first two parameters (cursor moves have no more).
    int a = 0, b = 0, field = 0;
    for (char ch : params) {
      if (ch == ';') ++field;
      else if (ch >= '0' && ch <= '9' && field < 2) (field ? b : a) = (field ? b : a) * 10 + (ch - '0');
    }
    switch (final) {
      case 'H': row = (a ? a : 1) - 1; col = (b ? b : 1) - 1; break;
      case 'C': col += a ? a : 1; break;
      case 'G': col = (a ? a : 1) - 1; break;
      case 'd': row = (a ? a : 1) - 1; break;
      case 'D': col = std::max(0, std::min(col, 79) - (a ? a : 1)); break;
      case 'A': row = std::max(0, row - (a ? a : 1)); break;
      case 'B': row = std::min(24, row + (a ? a : 1)); break;
      case 'r': top = (a ? a : 1) - 1; bottom = (b ? b : 25) - 1; row = col = 0; break;
      case 'S': scroll(top, a ? a : 1); break;
      case 'T': scroll(top, -(a ? a : 1)); break;
      case 'M': scroll(row, a ? a : 1); col = 0; break;
      case 'L': scroll(row, -(a ? a : 1)); col = 0; break;
      case 'm': sgr.apply(params); pen = sgr.full(); break;
      case 'J':
        for (auto& r : glyph) for (auto& g : r) g = " ";
        for (auto& r : pen_at) for (auto& p : r) p = pen;
        break;
      case 'h': case 'l':
        if (params == "?25") cursor_visible = final == 'h';
        break;
      case 'q': shape = whole; break;
      default: break;
    }
  }
};

// Fills 80 x 25 = 2000 cells in the layout of PC text memory: the character byte first, then its
// attribute.
pc::Frame blank_frame(uint8_t attr = 0x07) {
  pc::Frame f;
  for (int i = 0; i < 2000; ++i) {
    f.cells[i * 2] = ' ';
    f.cells[i * 2 + 1] = attr;
  }
  f.cursor_col = f.cursor_row = 0;
  f.cursor_start = 15;  // hidden
  f.cursor_end = 0;
  f.blink = true;
  return f;
}

// Writes code page bytes, not UTF-8. Column 10 of row 5 is cell 410, bytes 820 and 821. There is
// no check for the right edge: text that passes column 79 goes on in the next row.
void put(pc::Frame* f, int col, int row, const char* text, uint8_t attr) {
  for (; *text; ++text, ++col) {
    f->cells[(row * 80 + col) * 2] = static_cast<uint8_t>(*text);
    f->cells[(row * 80 + col) * 2 + 1] = attr;
  }
}

// Asks the renderer's own function for the sequence, so the cell comparison shows that the right
// attribute reached the right cell; whether the sequence itself is right is settled by the literal
// strings of the attribute tests.
std::string sgr(uint8_t attr, bool blink, pc::Colours colours) {
  std::string s;
  pc::append_sgr(attr, blink, colours, &s);
  return s;
}

// Keeps two views of the same screen in step: `shown`, the renderer's record of what it has sent,
// and `model`, what those bytes really produce. Output made with `shown` must be fed to the model
// too, otherwise later comparisons start from different screens.
class Renderer : public ::testing::Test {
 protected:
  // Starts from `first` on a known screen.
  void show(const pc::Frame& first) {
    std::string out;
    pc::render_repaint(&shown, first, options, &out);
    model.feed(out);
  }
  // Returns the exact bytes of the difference between `next` and the last frame drawn, after the
  // model has taken them; the tests compare both the bytes and their effect.
  std::string update(const pc::Frame& next) {
    std::string out;
    pc::render_update(&shown, next, options, &out);
    model.feed(out);
    return out;
  }
  // The model terminal shows `f` cell by cell: glyph and attribute.
  void expect_model_shows(const pc::Frame& f) {
    // The assertions stop at the first wrong cell, so one misplaced move gives one message instead
    // of up to 2000.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        uint8_t ch = f.cells[(r * 80 + c) * 2], attr = f.cells[(r * 80 + c) * 2 + 1];
        ASSERT_EQ(model.glyph[r][c], pc::cp437_utf8(ch)) << "glyph at " << c << "," << r;
        // The frame's blink setting takes part in the expected pen, because it changes what bit 7
        // of the attribute means.
        ASSERT_EQ(model.pen_at[r][c], sgr(attr, f.blink, options.colours)) << "attribute at " << c << "," << r;
      }
  }
  pc::Shown shown;
  pc::RenderOptions options;
  ModelTerminal model;
};

TEST_F(Renderer, UnchangedFrameWritesNothing) {
  pc::Frame f = blank_frame(0x17);
  put(&f, 3, 4, "Radio", 0x1F);
  show(f);
  EXPECT_EQ(update(f), "");
  f.cursor_start = 0, f.cursor_end = 7, f.cursor_col = 5, f.cursor_row = 6;
  // This update has to send the newly visible cursor; only the one after it must be empty.
  update(f);
  EXPECT_EQ(update(f), "") << "a visible cursor that stays costs nothing either";
}

TEST_F(Renderer, OneChangedCellIsACursorMoveAndItsText) {
  pc::Frame f = blank_frame();
  show(f);
  put(&f, 10, 5, "X", 0x07);
  // Column 10 of row 5, counted from 0, is sent as row 6, column 11. No SGR sequence goes with it
  // because the pen already stands at 0x07.
  EXPECT_EQ(update(f), "\x1b[6;11HX");
  put(&f, 11, 5, "Y", 0x07);
  EXPECT_EQ(update(f), "Y") << "the terminal's cursor already stands there";
  put(&f, 0, 6, "Z", 0x07);
  // The cursor stands in row 5, so carriage return and line feed reach the start of row 6 in two
  // bytes, where an absolute move would take at least four.
  EXPECT_EQ(update(f), "\r\nZ");
}

TEST_F(Renderer, ChangedAttributeBringsItsSgr) {
  pc::Frame f = blank_frame();
  show(f);
  put(&f, 10, 5, "X", 0x1E);
  EXPECT_EQ(update(f), "\x1b[6;11H\x1b[93;44mX") << "the pen's parts that change, no reset";
}

// From one changed cell to the next, the shortest of the absolute move and the moves to the row (LF, RI,
// CUD, CUU, VPA; all keep the column) and along it (CR, CHA, CUF, CUB, the cells written again).
struct MoveCase {
  int col, row;          // the second cell; the first is at 10,5
  const char* between;
};

class CursorMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorMove, TakesTheShortestWay) {
  const MoveCase& c = GetParam();
  pc::Shown shown;
  pc::RenderOptions options;
  ModelTerminal model;
  pc::Frame f = blank_frame();
  std::string out;
  pc::render_repaint(&shown, f, options, &out);
  model.feed(out);
  put(&f, 10, 5, "X", 0x07);
  put(&f, c.col, c.row, "Y", 0x07);
  out.clear();
  pc::render_update(&shown, f, options, &out);
  model.feed(out);
  size_t x = out.find('X'), y = out.find('Y');
  ASSERT_LT(x, y) << out;
  EXPECT_EQ(out.substr(x + 1, y - x - 1), c.between);
  EXPECT_EQ(model.glyph[c.row][c.col], "Y");
}

INSTANTIATE_TEST_SUITE_P(
    Places, CursorMove,
    ::testing::Values(MoveCase{11, 5, ""}, MoveCase{13, 5, "  "}, MoveCase{70, 5, "\x1b[59C"},
                      MoveCase{11, 6, "\n"}, MoveCase{0, 6, "\r\n"}, MoveCase{50, 6, "\n\x1b[39C"},
                      MoveCase{11, 20, "\x1b[21d"},
                      MoveCase{40, 20, "\x1b[21;41H"}, MoveCase{3, 9, "\x1b[10;4H"}, MoveCase{79, 24, "\x1b[25;80H"}));

// Back to the cursor a row above the last change: RI (the region is the whole screen, so it never scrolls).
TEST_F(Renderer, TheCursorARowUpIsReachedByReverseIndex) {
  pc::Frame f = blank_frame();
  f.cursor_start = 6, f.cursor_end = 7, f.cursor_col = 11, f.cursor_row = 4;
  show(f);
  put(&f, 10, 5, "X", 0x07);
  EXPECT_EQ(update(f), "\n\bX\x1bM") << "down a row and one back, and up again (the cursor stays shown)";
  put(&f, 20, 5, "Z", 0x07);
  f.cursor_col = 0;
  EXPECT_EQ(update(f), "\x1b[?25l\n\x1b[9CZ\r\x1bM\x1b[?25h");
  EXPECT_EQ(model.row, 4);
  EXPECT_EQ(model.col, 0);
}

// From one attribute to the next, the terminal is sent the parts of the SGR that change (colours, blink on
// or off; bright, underline, inverse), or the reset with all parts where that is shorter, or nothing where
// both look the same on this terminal.
struct PenCase {
  uint8_t from, to;
  pc::Colours colours;
  const char* between;   // what goes out between the two characters
};

class PenChange : public ::testing::TestWithParam<PenCase> {};

TEST_P(PenChange, SendsOnlyWhatChanges) {
  const PenCase& c = GetParam();
  pc::Shown shown;
  pc::RenderOptions options;
  options.colours = c.colours;
  ModelTerminal model;
  pc::Frame f = blank_frame();
  std::string out;
  pc::render_repaint(&shown, f, options, &out);
  model.feed(out);
  put(&f, 10, 5, "A", c.from);
  put(&f, 11, 5, "B", c.to);
  out.clear();
  pc::render_update(&shown, f, options, &out);
  model.feed(out);
  size_t a = out.find('A'), b = out.find('B');
  ASSERT_LT(a, b) << out;
  EXPECT_EQ(out.substr(a + 1, b - a - 1), c.between);
  if (c.colours != pc::Colours::mono) {
    EXPECT_EQ(model.pen_at[5][11], sgr(c.to, true, c.colours));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, PenChange,
    ::testing::Values(PenCase{0x1F, 0x7F, pc::Colours::ansi, "\x1b[100m"},
                      PenCase{0x1F, 0x1E, pc::Colours::ansi, "\x1b[93m"},
                      PenCase{0x1F, 0x4E, pc::Colours::ansi, "\x1b[93;41m"},
                      PenCase{0x1E, 0x9E, pc::Colours::ansi, "\x1b[5m"},
                      PenCase{0x9E, 0x1E, pc::Colours::ansi, "\x1b[25m"},
                      PenCase{0x9E, 0x4F, pc::Colours::ansi, "\x1b[0;97;41m"},   // shorter than 97;41;25
                      PenCase{0x78, 0x70, pc::Colours::ansi, ""},                // both black on the mid grey
                      PenCase{0x7F, 0x5F, pc::Colours::palette256, "\x1b[48;5;127m"},
                      PenCase{0x7F, 0x7E, pc::Colours::truecolour, "\x1b[38;2;255;255;85m"},
                      PenCase{0x0F, 0x07, pc::Colours::mono, "\x1b[0m"},          // shorter than 22
                      PenCase{0x09, 0x01, pc::Colours::mono, "\x1b[22m"},
                      PenCase{0x70, 0xF0, pc::Colours::mono, "\x1b[5m"}));

TEST_F(Renderer, NearbyChangesRewriteTheGapOrSkipIt) {
  pc::Frame f = blank_frame();
  show(f);
  put(&f, 10, 5, "A", 0x07);
  put(&f, 12, 5, "B", 0x07);
  put(&f, 40, 5, "C", 0x07);
  std::string out = update(f);
  // After "A" the cursor is at column 11. Rewriting the one blank before "B" costs a byte, less
  // than any move. After "B" it is at column 13, and the 27 columns to "C" at 40 are cheaper to
  // skip with a relative move.
  EXPECT_EQ(out, "\x1b[6;11HA B\x1b[27CC");
  expect_model_shows(f);
}

// The low four bits of an attribute are the foreground and bits 4 to 6 the background. Bit 7
// depends on `blink`: 0x9E is blinking bright yellow on blue (93;44;5) with it, and steady on
// bright blue (93;104) without it.
struct SgrCase {
  uint8_t attr;
  bool blink;
  pc::Colours colours;
  const char* expected;
};

class SgrOfAttribute : public ::testing::TestWithParam<SgrCase> {};

TEST_P(SgrOfAttribute, MapsThePcColours) {
  const SgrCase& c = GetParam();
  EXPECT_EQ(sgr(c.attr, c.blink, c.colours), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, SgrOfAttribute,
    ::testing::Values(
        // PC 1 is blue (ANSI 4), PC 4 red (ANSI 1), PC 6 brown (ANSI 3), PC 3 cyan (ANSI 6).
        SgrCase{0x14, true, pc::Colours::ansi, "\x1b[0;31;44m"},
        SgrCase{0x41, true, pc::Colours::ansi, "\x1b[0;34;41m"},
        SgrCase{0x36, true, pc::Colours::ansi, "\x1b[0;33;46m"},
        SgrCase{0x07, true, pc::Colours::ansi, "\x1b[0;37;40m"},
        SgrCase{0x1F, true, pc::Colours::ansi, "\x1b[0;97;44m"},
        // Light grey behind text goes out as the mid grey (bright black), dark grey text on it as black.
        SgrCase{0x78, true, pc::Colours::ansi, "\x1b[0;30;100m"},
        SgrCase{0x7F, true, pc::Colours::ansi, "\x1b[0;97;100m"},
        SgrCase{0x7E, true, pc::Colours::ansi, "\x1b[0;93;100m"},
        SgrCase{0x70, true, pc::Colours::ansi, "\x1b[0;30;100m"},
        SgrCase{0x17, true, pc::Colours::ansi, "\x1b[0;37;44m"},
        SgrCase{0xF8, false, pc::Colours::ansi, "\x1b[0;90;107m"},
        SgrCase{0x9E, true, pc::Colours::ansi, "\x1b[0;93;44;5m"},
        SgrCase{0x9E, false, pc::Colours::ansi, "\x1b[0;93;104m"},
        SgrCase{0x06, true, pc::Colours::truecolour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        SgrCase{0x19, true, pc::Colours::truecolour, "\x1b[0;38;2;85;85;255;48;2;0;0;170m"},
        SgrCase{0x4F, true, pc::Colours::truecolour, "\x1b[0;38;2;255;255;255;48;2;170;0;0m"},
        SgrCase{0xE0, false, pc::Colours::truecolour, "\x1b[0;38;2;0;0;0;48;2;255;255;85m"},
        SgrCase{0x7F, true, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        SgrCase{0x6F, true, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;130m"},
        SgrCase{0x1E, true, pc::Colours::palette256, "\x1b[0;38;5;227;48;5;19m"},
        SgrCase{0x08, true, pc::Colours::palette256, "\x1b[0;38;5;240;48;5;16m"},
        SgrCase{0xCB, true, pc::Colours::palette256, "\x1b[0;38;5;87;48;5;124;5m"},
        SgrCase{0xCB, false, pc::Colours::palette256, "\x1b[0;38;5;87;48;5;203m"},
        SgrCase{0x07, true, pc::Colours::mono, "\x1b[0m"},
        SgrCase{0x0F, true, pc::Colours::mono, "\x1b[0;1m"},
        SgrCase{0x01, true, pc::Colours::mono, "\x1b[0;4m"},
        SgrCase{0x09, true, pc::Colours::mono, "\x1b[0;1;4m"},
        SgrCase{0x70, true, pc::Colours::mono, "\x1b[0;7m"},
        SgrCase{0x87, true, pc::Colours::mono, "\x1b[0;5m"},
        SgrCase{0xF0, true, pc::Colours::mono, "\x1b[0;7;5m"},
        SgrCase{0x87, false, pc::Colours::mono, "\x1b[0m"}));

// The 256-colour palette as xterm defines it: entries 16..231 a 6 x 6 x 6 cube of the levels 0, 95, 135, 175,
// 215, 255; 232..255 greys from 8 in steps of 10.
uint32_t xterm256(int index) {
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
    return v * 0x010101u;
  }
  int i = index - 16;
  return static_cast<uint32_t>(levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6]);
}

long long squared_distance(uint32_t a, uint32_t b) {
  long long d = 0;
  for (int shift : {16, 8, 0}) {
    long long x = static_cast<long long>((a >> shift) & 0xFF) - static_cast<long long>((b >> shift) & 0xFF);
    d += x * x;
  }
  return d;
}

TEST(Palette256, EveryCgaColourGetsTheNearestEntry) {
  for (int c = 0; c < 16; ++c) {
    int sent = pc::palette256_of_cga(c);
    ASSERT_GE(sent, 16) << "the terminal's own 16 colours are not the CGA's";
    EXPECT_EQ(pc::palette256_colour(sent), xterm256(sent));
    for (int i = 16; i < 256; ++i)
      EXPECT_LE(squared_distance(xterm256(sent), pc::cga_rgb(c)), squared_distance(xterm256(i), pc::cga_rgb(c)))
          << "colour " << c << ": entry " << i << " is nearer than " << sent;
  }
  // Light grey #AAAAAA is the grey #A8A8A8, not the cube's #AFAFAF; brown keeps its green (#AF5F00).
  EXPECT_EQ(pc::palette256_of_cga(7), 248);
  EXPECT_EQ(pc::palette256_of_cga(6), 130);
  EXPECT_EQ(pc::palette256_of_cga(8), 240);
  EXPECT_EQ(pc::palette256_of_cga(15), 231);
}

// What each kind of terminal is sent for the windows colour (bright white on light grey), found from its
// TERM and COLORTERM as the terminal back end finds it.
struct TerminalKindCase {
  const char* term;
  const char* colorterm;
  bool mono;
  pc::Colours colours;
  const char* windows;   // the SGR of attribute 7Fh
};

class TerminalKind : public ::testing::TestWithParam<TerminalKindCase> {};

TEST_P(TerminalKind, GetsItsColours) {
  const TerminalKindCase& c = GetParam();
  pc::Colours colours = pc::colours_of_terminal(c.term, c.colorterm, c.mono);
  EXPECT_EQ(colours, c.colours) << (c.term ? c.term : "(no TERM)");
  EXPECT_EQ(sgr(0x7F, true, colours), c.windows) << (c.term ? c.term : "(no TERM)");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalKind,
    ::testing::Values(
        TerminalKindCase{"xterm-256color", "truecolor", false, pc::Colours::truecolour,
                         "\x1b[0;38;2;255;255;255;48;2;170;170;170m"},
        TerminalKindCase{"xterm-kitty", "24bit", false, pc::Colours::truecolour,
                         "\x1b[0;38;2;255;255;255;48;2;170;170;170m"},
        TerminalKindCase{"xterm-256color", nullptr, false, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        TerminalKindCase{"screen-256color", "", false, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        TerminalKindCase{"xterm", nullptr, false, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        TerminalKindCase{"rxvt-unicode", nullptr, false, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        TerminalKindCase{"mlterm", nullptr, false, pc::Colours::palette256, "\x1b[0;38;5;231;48;5;248m"},
        TerminalKindCase{"linux", nullptr, false, pc::Colours::ansi, "\x1b[0;97;100m"},
        TerminalKindCase{"screen", nullptr, false, pc::Colours::ansi, "\x1b[0;97;100m"},
        TerminalKindCase{"xterm-16color", nullptr, false, pc::Colours::ansi, "\x1b[0;97;100m"},
        TerminalKindCase{nullptr, nullptr, false, pc::Colours::ansi, "\x1b[0;97;100m"},
        TerminalKindCase{"xterm-256color", "truecolor", true, pc::Colours::mono, "\x1b[0;1m"}));

// On 16 colours, no foreground disappears into its background for a reason of the mapping: each pair of
// different PC colours goes out as different ANSI colours, and nothing light stands on the terminal's light
// grey, which is much lighter than the PC's.
TEST(AnsiColours, NoPairOfDifferentColoursMeetsAndLightGreyIsNeverBehindText) {
  auto numbers = [](const std::string& s) {
    std::vector<int> v;
    int n = 0;
    for (size_t i = 4; i < s.size(); ++i) {  // after "ESC [ 0 ;"
      if (s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i] - '0');
      else { v.push_back(n); n = 0; }
    }
    return v;
  };
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      if (fg == bg) continue;
      std::vector<int> n = numbers(sgr(static_cast<uint8_t>(bg << 4 | fg), true, pc::Colours::ansi));
      ASSERT_EQ(n.size(), 2u);
      int f = n[0] >= 90 ? n[0] - 90 + 8 : n[0] - 30, b = n[1] >= 100 ? n[1] - 100 + 8 : n[1] - 40;
      EXPECT_NE(f, b) << "attribute " << std::hex << (bg << 4 | fg);
      EXPECT_NE(b, 7) << "attribute " << std::hex << (bg << 4 | fg);
    }
}

TEST(CgaPalette, BrownIsNotDarkYellow) {
  // By the pattern of the other dark colours, 6 would be 0xAAAA00; its green part is halved, which
  // gives brown. The bright counterpart, 14, follows the pattern.
  EXPECT_EQ(pc::cga_rgb(6), 0xAA5500u);
  EXPECT_EQ(pc::cga_rgb(14), 0xFFFF55u);
  EXPECT_EQ(pc::cga_rgb(8), 0x555555u);
}

TEST_F(Renderer, MonochromeHidesTheNonDisplayAttribute) {
  options.colours = pc::Colours::mono;
  pc::Frame f = blank_frame();
  show(f);
  put(&f, 0, 0, "A", 0x00);
  // The bytes in video memory have changed, but the renderer has to compare what can be seen:
  // attribute 0x00 makes the letter a blank with the plain pen, the same as the 0x07 blank already
  // there.
  EXPECT_EQ(update(f), "") << "a hidden character looks like the plain blank it replaces";
}

TEST_F(Renderer, MonochromeShowsTheAdapterAttributes) {
  options.colours = pc::Colours::mono;
  pc::Frame f = blank_frame(0x70);
  show(f);
  put(&f, 0, 0, "p", 0x07);
  put(&f, 1, 0, "b", 0x0F);
  put(&f, 2, 0, "u", 0x01);
  put(&f, 3, 0, "i", 0x70);
  put(&f, 4, 0, "h", 0x00);
  EXPECT_EQ(update(f), "\x1b[H\x1b[0mp\x1b[1mb\x1b[0;4mu\x1b[0;7mi\x1b[0m ");
}

TEST_F(Renderer, BoxDrawingGoesOutAsUtf8) {
  pc::Frame f = blank_frame();
  show(f);
  // These are code page bytes, not the UTF-8 of this source file; the closing 0 ends the loop in
  // put().
  const char box[] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xB0', '\xDB', 0};
  put(&f, 0, 1, box, 0x07);
  EXPECT_EQ(update(f), "\x1b[2H╔═╗║░█");
}

TEST_F(Renderer, BlinkSwitchRedrawsOnlyBlinkingCells) {
  pc::Frame f = blank_frame();
  put(&f, 5, 5, "B", 0x9F);
  show(f);
  f.blink = false;
  EXPECT_EQ(update(f), "\x1b[6;6H\x1b[97;104mB");
}

TEST_F(Renderer, MessageBoxCostsFarLessThanARepaint) {
  pc::Frame f = blank_frame(0x17);
  for (int r = 0; r < 25; ++r) put(&f, 0, r, "SYSTEM 01  TRUNKED  851.0125  ID 017  GROUP A  ENC 12 DEC 12  SCAN ON  PRIO 1", 0x1F);
  show(f);
  std::string repaint;
  // The full repaint is measured with a record of its own; using `shown` without feeding the model
  // would put the two out of step.
  pc::Shown fresh;
  pc::render_repaint(&fresh, f, options, &repaint);

  pc::Frame boxed = f;
  const std::string top = "\xC9" + std::string(39, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(39, '\xCD') + "\xBC";
  put(&boxed, 20, 9, top.c_str(), 0x4F);
  put(&boxed, 20, 10, "\xBA      Done Reading The Radio Data.    \xBA", 0x4F);
  put(&boxed, 20, 11, "\xBA                                      \xBA", 0x4F);
  put(&boxed, 20, 12, "\xBA            Press any key.            \xBA", 0x4F);
  put(&boxed, 20, 13, "\xBA                                      \xBA", 0x4F);
  put(&boxed, 20, 14, bottom.c_str(), 0x4F);
  std::string diff = update(boxed);
  expect_model_shows(boxed);
  EXPECT_LT(diff.size() * 4, repaint.size()) << diff.size() << " bytes against " << repaint.size();
  // And back: the screen under the box comes back whole.
  update(f);
  expect_model_shows(f);
}

TEST_F(Renderer, SuccessiveFramesStayTrueToVideoMemory) {
  // Monochrome is left out because it draws hidden characters as blanks, while
  // expect_model_shows() asks for the glyph of the stored character.
  for (pc::Colours colours : {pc::Colours::ansi, pc::Colours::truecolour}) {
    options.colours = colours;
    // The renderer's record and the model are reset together, since each describes the same
    // terminal.
    shown = pc::Shown{};
    model = ModelTerminal{};
    pc::Frame f = blank_frame(0x1E);
    show(f);
    // A fixed seed gives the same frames on each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator: the unsigned product wraps at 32 bits by design, and bits
    // 16 to 30 are used, giving 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 40; ++round) {
      int changes = 1 + static_cast<int>(next() % 60);
      for (int k = 0; k < changes; ++k) {
        int cell = static_cast<int>(next() % 2000);
        // Any byte may turn up, control codes included. They have to leave as their pictures: a
        // raw control byte would fail in the model or move its cursor.
        f.cells[cell * 2] = static_cast<uint8_t>(next() % 256);
        if (next() % 3 == 0) f.cells[cell * 2 + 1] = static_cast<uint8_t>(next() % 256);
      }
      // Rounds 0, 7, 14 and so on switch blink, so cells with bit 7 set must be redrawn even where
      // their bytes did not change.
      if (round % 7 == 0) f.blink = !f.blink;
      update(f);
      expect_model_shows(f);
    }
  }
}

TEST_F(Renderer, CursorShapeAndPlace) {
  pc::Frame f = blank_frame();
  show(f);
  EXPECT_FALSE(model.cursor_visible);
  f.cursor_start = 0, f.cursor_end = 7, f.cursor_col = 5, f.cursor_row = 3;
  EXPECT_EQ(update(f), "\x1b[4;6H\x1b[2 q\x1b[?25h");
  f.cursor_start = 6, f.cursor_end = 7;
  EXPECT_EQ(update(f), "\x1b[4 q") << "the insert-mode shape";
  f.cursor_col = 6;
  EXPECT_EQ(update(f), " ") << "one cell on: the blank under it is written again";
  f.cursor_start = 15, f.cursor_end = 0;
  EXPECT_EQ(update(f), "\x1b[?25l");
  f.cursor_start = 6, f.cursor_end = 7;
  EXPECT_EQ(update(f), "\x1b[?25h") << "the shape is still the one sent";
  // Cells written while the cursor shows and it stays where it stands: a few bytes, which the terminal takes
  // at once, go with the cursor shown; it is back at its place when they end, by DECRC to the place DECSC
  // saved (shorter than CUP there).
  put(&f, 70, 20, "Q", 0x07);
  EXPECT_EQ(update(f), "\x1b" "7\x1b[21;71HQ\x1b" "8");
  EXPECT_TRUE(model.cursor_visible);
  EXPECT_EQ(model.col, 6);
  EXPECT_EQ(model.row, 3);
  // The cursor moves elsewhere: hidden meanwhile, shown at its new place.
  put(&f, 70, 20, "R", 0x07);
  f.cursor_col = 8;
  EXPECT_EQ(update(f), "\x1b[?25l\x1b[21;71HR\x1b[4;9H\x1b[?25h");
  // Many cells (a page): hidden meanwhile, even where the cursor stays.
  for (int row = 10; row < 20; ++row) put(&f, 0, row, std::string(80, 'P').c_str(), 0x1F);
  std::string page = update(f);
  EXPECT_EQ(page.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(page.substr(page.size() - 6), "\x1b[?25h");
  EXPECT_TRUE(model.cursor_visible);
}

TEST_F(Renderer, LinuxConsoleCursorShapes) {
  options.cursor = pc::CursorStyle::linux_console;
  pc::Frame f = blank_frame();
  show(f);
  f.cursor_start = 0, f.cursor_end = 7;
  // The Linux console takes its cursor shape through its own "\x1b[?...c" sequence, in place of
  // the " q" one used by default.
  EXPECT_EQ(update(f), "\x1b[H\x1b[?6c\x1b[?25h");
  f.cursor_start = 6, f.cursor_end = 7;
  EXPECT_EQ(update(f), "\x1b[?2c");
}

TEST(CursorShape, OfTheBiosScanLines) {
  EXPECT_EQ(pc::cursor_shape_of(15, 0), pc::CursorShape::hidden);
  EXPECT_EQ(pc::cursor_shape_of(0x20, 7), pc::CursorShape::hidden);
  EXPECT_EQ(pc::cursor_shape_of(0, 7), pc::CursorShape::block);
  EXPECT_EQ(pc::cursor_shape_of(6, 7), pc::CursorShape::underline);
  EXPECT_EQ(pc::cursor_shape_of(11, 12), pc::CursorShape::underline);
  EXPECT_EQ(pc::cursor_shape_of(0, 13), pc::CursorShape::block);
}

TEST_F(Renderer, RepaintClearsAndDrawsEverything) {
  pc::Frame f = blank_frame(0x1F);
  // The bottom right corner is the cell where a terminal with wrapping on could scroll the screen
  // away.
  put(&f, 79, 24, "!", 0x4E);
  std::string out;
  pc::render_repaint(&shown, f, options, &out);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with hide cursor, reset, clear and home. The reset comes before the clear
  // because cleared cells may take the current colours.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[2J\x1b[H", 0), 0u);
  model.feed(out);
  expect_model_shows(f);
}

// ---- the terminal back end on a pseudo-terminal ----

class PtyTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testpc::open_pty_80x25(&master, &slave));
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    saved_machine = pc::machine;
    pc::machine = pc::MachineConfig{};
    pc::machine.adapter = pc::Adapter::colour;
    keep_env("COLORTERM", nullptr);
    keep_env("TERM", "xterm-256color");
    keep_env("SHELL", nullptr);
  }
  void TearDown() override {
    terminal.close();
    pc::machine = saved_machine;
    for (auto it = saved_env.rbegin(); it != saved_env.rend(); ++it)
      if (it->second.has_value()) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    if (pc::backend() == &terminal) pc::set_backend(nullptr);
    pc::clear_events();
    stop_reader();
    ::close(master);
    ::close(slave);
  }
  // The other end: collects what the program writes and answers the device-attributes question.
  void start_reader(const std::string& answer) {
    reader = std::thread([this, answer] {
      bool answered = false;
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        output.append(buf, static_cast<size_t>(n));
        if (!answered && output.find("\x1b[c") != std::string::npos) {
          answered = true;
          if (!answer.empty()) (void)!write(master, answer.data(), answer.size());
        }
        // As a terminal sends a report of its own once it sees a sequence (kitty a key's release).
        if (!late_reply.empty() && output.find(late_trigger, late_from) != std::string::npos) {
          (void)!write(master, late_reply.data(), late_reply.size());
          late_reply.clear();
        }
      }
    });
  }
  void stop_reader() {
    stop = true;
    if (reader.joinable()) reader.join();
  }
  std::string seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return output;
  }
  // Waits (with a generous limit) until the program has written `text` after position `from`.
  bool wait_for(const std::string& text, size_t from = 0) {
    for (int i = 0; i < 500; ++i) {
      std::string s = seen();
      if (s.size() > from && s.find(text, from) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void open_terminal(const std::string& answer = "\x1b[?62;22c", int timeout_ms = 2000) {
    start_reader(answer);
    pc::TerminalOptions options;
    options.query_timeout_ms = timeout_ms;
    std::string why;
    ASSERT_TRUE(terminal.open(slave, options, &why)) << why;
  }
  // Sets the pseudo-terminal's window size.
  void set_size(unsigned short cols, unsigned short rows) {
    winsize ws{};
    ws.ws_col = cols;
    ws.ws_row = rows;
    ioctl(master, TIOCSWINSZ, &ws);
  }
  // Makes the opened terminal the back end of a freshly reset stand-in PC.
  void use_as_pc() {
    pc::set_backend(&terminal);
    pc::reset_core();
  }
  // Sets an environment variable for the test; the old value comes back afterwards.
  void keep_env(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  termios now() {
    termios t;
    tcgetattr(slave, &t);
    return t;
  }

  // What the program's terminal has still to read (in raw mode, without waiting): what would reach the
  // program that has the terminal next.
  std::string left_unread() {
    termios t = now(), raw = t;
    raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(slave, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    tcsetattr(slave, TCSANOW, &t);
    return got;
  }

  int master = -1, slave = -1;
  std::string late_trigger, late_reply;   // set before the reader starts, or while it holds `mutex`
  size_t late_from = 0;
  termios before{};
  std::thread reader;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::string output;
  pc::TerminalBackend terminal;
  pc::MachineConfig saved_machine;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

TEST_F(PtyTerminal, TakesTheTerminalAndGivesItBackAsItWas) {
  open_terminal();
  EXPECT_EQ(terminal.protocol(), pc::KeyProtocol::xterm);
  termios raw = now();
  // Without ICANON keys arrive one by one, without ECHO they do not spoil the screen, and without
  // ISIG Ctrl-C arrives as a byte instead of a signal.
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_TRUE(wait_for("\x1b[?1049h"));
  EXPECT_TRUE(wait_for("\x1b[?25l"));
  // The output length before close(); searches from here cannot be met by what was sent at
  // opening.
  size_t mark = seen().size();
  terminal.close();
  EXPECT_TRUE(testpc::same_modes(now(), before));
  EXPECT_TRUE(wait_for("\x1b[?1049l", mark));
  EXPECT_TRUE(wait_for("\x1b[?25h", mark));
  EXPECT_EQ(seen().find("\x1b[>"), std::string::npos) << "no kitty flags on a terminal that does not speak it";
}

TEST_F(PtyTerminal, KittyTerminalGetsItsFlagsAndLosesThemAtClose) {
  // The kitty reply comes ahead of the device-attributes reply, so it has been read when the
  // latter ends the wait.
  open_terminal("\x1b[?0u\x1b[?62;22c");
  EXPECT_EQ(terminal.protocol(), pc::KeyProtocol::kitty);
  // "\x1b[>31u" puts a set of keyboard flags on the terminal's stack and "\x1b[<u" takes it off,
  // which brings back whatever was in force before.
  EXPECT_TRUE(wait_for("\x1b[>31u"));
  size_t mark = seen().size();
  terminal.close();
  EXPECT_TRUE(wait_for("\x1b[<u", mark));
  EXPECT_TRUE(testpc::same_modes(now(), before));
}

// kitty reports the release of the key that ended the program after the flags are popped; the report is
// read and dropped, not left for the shell.
TEST_F(PtyTerminal, KittyReleaseReportAfterTheFlagsArePoppedReachesNobody) {
  open_terminal("\x1b[?0u\x1b[?62;22c");
  ASSERT_EQ(terminal.protocol(), pc::KeyProtocol::kitty);
  ASSERT_TRUE(wait_for("\x1b[>31u"));
  {
    std::lock_guard<std::mutex> lock(mutex);
    late_from = output.size();
    late_trigger = "\x1b[<u";
    late_reply = "\x1b[1;1:3u";
  }
  terminal.close();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(wait_for("\x1b[<u"));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(late_reply.empty()) << "the terminal's report was sent";
  }
  EXPECT_EQ(left_unread(), "");
  EXPECT_TRUE(testpc::same_modes(now(), before));
}

// The same at the hand-over to the next program, which keeps the terminal as it is.
TEST_F(PtyTerminal, HandOverPopsTheFlagsAndDropsWhatTheTerminalStillSends) {
  open_terminal("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(wait_for("\x1b[>31u"));
  size_t mark;
  {
    std::lock_guard<std::mutex> lock(mutex);
    mark = late_from = output.size();
    late_trigger = "\x1b[<u";
    late_reply = "\x1b[1;1:3u";
  }
  terminal.hand_on();
  EXPECT_TRUE(wait_for("\x1b[?1004l\x1b[<u", mark));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(left_unread(), "");
  EXPECT_EQ(seen().find("\x1b[?1049l", mark), std::string::npos) << "the screen stays for the next program";
}

// xterm and mlterm send Meta as an Escape prefix while the program runs, and as before after it.
TEST_F(PtyTerminal, MetaSendsEscapeWhileTheProgramHasTheTerminal) {
  open_terminal();
  EXPECT_TRUE(wait_for("\x1b[?1036s\x1b[?1036h"));
  size_t mark = seen().size();
  terminal.suspend();
  EXPECT_TRUE(wait_for("\x1b[?1036l\x1b[?1036r", mark));
  mark = seen().size();
  terminal.resume();
  EXPECT_TRUE(wait_for("\x1b[?1036s\x1b[?1036h", mark));
  mark = seen().size();
  terminal.hand_on();
  EXPECT_TRUE(wait_for("\x1b[?1036l\x1b[?1036r", mark)) << "the next program saves the mode as it was";
}

TEST_F(PtyTerminal, KittyIsNotAskedForXtermsMetaMode) {
  open_terminal("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(wait_for("\x1b[>31u"));
  terminal.close();
  EXPECT_EQ(seen().find("1036"), std::string::npos);
}

TEST_F(PtyTerminal, SilentTerminalIsXtermStyleAfterTheTimeOut) {
  open_terminal("", 50);
  EXPECT_EQ(terminal.protocol(), pc::KeyProtocol::xterm);
}

TEST_F(PtyTerminal, KeysReachThePcKeyboard) {
  open_terminal();
  use_as_pc();
  type("\x1b[1;2Q");
  pc::idle(2000);
  // An xterm-style terminal reports Shift only as part of the key. The back end therefore supplies
  // the modifier itself: it counts as down until the key is read and is up afterwards.
  EXPECT_TRUE(pc::shift_flags() & pc::shift_left);
  ASSERT_TRUE(pc::key_waiting());
  // The scan code is in the high byte and the character in the low one, which is 0 for a function
  // key.
  EXPECT_EQ(pc::read_key(), 0x5500);
  EXPECT_FALSE(pc::shift_flags() & pc::shift_left);
  // A lone Esc: the key comes after the time-out.
  type("\x1b");
  EXPECT_EQ(pc::read_key(), 0x011B);
  type("y");
  EXPECT_EQ(pc::read_key(), 0x1579);
}

// Stopped from outside and continued (SIGSTOP, then SIGCONT): the program takes the terminal again, and a key
// typed right after is not dropped with what the terminal still sent.
TEST_F(PtyTerminal, AKeyTypedRightAfterAContinueReachesTheKeyboard) {
  open_terminal();
  use_as_pc();
  raise(SIGCONT);
  type("y");
  pc::idle(1000);
  ASSERT_TRUE(pc::key_waiting());
  EXPECT_EQ(pc::read_key(), 0x1579);
}

TEST_F(PtyTerminal, PresentShowsVideoMemoryAndThenOnlyChanges) {
  open_terminal();
  use_as_pc();
  pc::video_memory[0] = 'Q';
  pc::video_memory[1] = 0x4E;
  terminal.present();
  // TERM=xterm-256color without COLORTERM: yellow on red from the 256-colour palette.
  EXPECT_TRUE(wait_for("\x1b[0;38;5;227;48;5;124mQ"));
  EXPECT_TRUE(wait_for("\x1b[?2026l")) << "the frame is sent as one synchronized update";
  size_t mark = seen().size();
  pc::video_memory[2 * 81] = 'W';
  terminal.present();
  EXPECT_TRUE(wait_for("W", mark));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LT(seen().size() - mark, 30u);
  EXPECT_EQ(seen().find("\x1b[?2026h", mark), std::string::npos) << "one cell needs no synchronized update";
  pc::bell();
  terminal.present();
  EXPECT_TRUE(wait_for("\a", mark));
}

// Rows shown one row higher go out as a scroll of their band, except to a terminal known to have no scroll
// regions (TERM=dumb), which gets the cells.
TEST_F(PtyTerminal, ShiftedRowsScrollUnlessTheTerminalIsDumb) {
  for (const char* term : {"xterm-256color", "dumb"}) {
    keep_env("TERM", term);
    open_terminal();
    use_as_pc();
    auto fill = [](int first) {
      for (int row = 2; row < 22; ++row) {
        std::string text = "Group " + std::to_string(first + row) + " of the table, with its name and options";
        for (size_t i = 0; i < text.size(); ++i) pc::video_memory[row * 160 + 2 * (4 + static_cast<int>(i))] = static_cast<uint8_t>(text[i]);
      }
    };
    fill(0);
    terminal.present();
    ASSERT_TRUE(wait_for("Group 21 of the table")) << term;
    size_t mark = seen().size();
    fill(1);
    terminal.present();
    ASSERT_TRUE(wait_for("\x1b[?2026l", mark)) << term;
    std::string sent = seen().substr(mark);
    bool scrolled = sent.find("\x1b[3;22r\x1b[S\x1b[r") != std::string::npos;
    EXPECT_EQ(scrolled, std::string(term) != "dumb") << term << ": " << sent.size() << " bytes";
    terminal.close();
    stop_reader();
    stop = false;
    output.clear();
  }
}

// xterm answers that it can set left and right margins and does not know synchronized output: the program
// keeps the margins mode on while it has the terminal, scrolls a window's columns within margins (the
// screen beside the window stays), sends its frames without the synchronized-output brackets, takes the mode
// off when it gives the terminal back, and none of the answers is taken for a key.
TEST_F(PtyTerminal, AnXtermWithMarginsScrollsAWindowWithinThemAndGetsTheModeBackAtTheEnd) {
  open_terminal("\x1b[?69;2$y\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
  use_as_pc();
  EXPECT_TRUE(terminal.answers().margins);
  EXPECT_TRUE(terminal.answers().no_sync);
  EXPECT_FALSE(pc::key_waiting()) << "an answer taken for typed keys";
  ASSERT_TRUE(wait_for("\x1b[?69h"));
  auto fill = [](int first) {
    for (int row = 0; row < 25; ++row) {
      std::string beside = "Home " + std::to_string(row);
      for (size_t i = 0; i < beside.size(); ++i) pc::video_memory[row * 160 + 2 * static_cast<int>(i)] = static_cast<uint8_t>(beside[i]);
    }
    for (int row = 4; row < 20; ++row) {
      std::string text = "Line " + std::to_string(first + row) + " of the help text in its window";
      for (size_t i = 0; i < text.size(); ++i) pc::video_memory[row * 160 + 2 * (20 + static_cast<int>(i))] = static_cast<uint8_t>(text[i]);
    }
  };
  fill(0);
  terminal.present();
  ASSERT_TRUE(wait_for("Line 19 of the help text"));
  size_t mark = seen().size();
  fill(1);
  terminal.present();
  ASSERT_TRUE(wait_for("\x1b[s", mark));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string sent = seen().substr(mark);
  EXPECT_NE(sent.find("s\x1b[5;20r\x1b[S\x1b[r\x1b[s"), std::string::npos) << "a scroll within margins: " << sent;
  EXPECT_EQ(sent.find("\x1b[?2026h"), std::string::npos) << "synchronized output to a terminal without it";
  EXPECT_EQ(sent.find("Home"), std::string::npos) << "the screen beside the window was written again";
  mark = seen().size();
  terminal.close();
  EXPECT_TRUE(wait_for("\x1b[?69l", mark)) << "the margins mode left on";
}

TEST_F(PtyTerminal, SmallTerminalGetsTheMessageUntilEnlarged) {
  set_size(60, 20);
  open_terminal();
  use_as_pc();
  // Goes to video memory while only the message is on the terminal; the repaint after enlarging
  // has to bring it out.
  pc::write_stdout_text("HOME SCREEN");
  pc::idle(0);
  EXPECT_TRUE(terminal.too_small());
  EXPECT_TRUE(wait_for("This program needs a terminal of at least 80 x 25"));
  EXPECT_TRUE(wait_for("characters; this one is 60 x 20. Please enlarge it."));
  EXPECT_EQ(seen().find("HOME SCREEN"), std::string::npos);
  type("a");
  pc::idle(100);
  EXPECT_FALSE(pc::key_waiting()) << "keys typed on a screen that cannot be seen are dropped";

  set_size(100, 30);
  size_t mark = seen().size();
  // The test raises the resize signal itself, so the back end hears of the new size even if the
  // pseudo-terminal does not control this process.
  raise(SIGWINCH);
  pc::idle(1000);
  pc::idle(0);
  EXPECT_FALSE(terminal.too_small());
  EXPECT_TRUE(wait_for("\x1b[2J", mark));
  EXPECT_TRUE(wait_for("HOME SCREEN", mark));
}

TEST_F(PtyTerminal, KeysTypedOnAScreenThatCannotBeSeenLeaveNoModifierBehind) {
  set_size(70, 25);
  open_terminal();
  use_as_pc();
  pc::idle(0);
  ASSERT_TRUE(terminal.too_small());
  // Alt-F5, F12 (Alt pressed and released alone), Shift-F2, Alt-x: were their modifiers left behind, the
  // program would open the menu bar or show the Shift help line on a screen nobody sees.
  type("\x1b[15;3~\x1b[24~\x1b[1;2Q\x1bx");
  pc::idle(100);
  // Looks at the event queue as well as the flags, so a lone Alt press and release left in it
  // would be noticed.
  EXPECT_EQ(pc::queued_events(), 0u);
  EXPECT_EQ(pc::shift_flags() & (pc::shift_alt | pc::shift_left), 0);
}

TEST_F(PtyTerminal, AModifierHeldOnAScreenThatCannotBeSeenStillCounts) {
  set_size(70, 25);
  open_terminal("\x1b[?0u\x1b[?62;22c");
  ASSERT_EQ(terminal.protocol(), pc::KeyProtocol::kitty);
  use_as_pc();
  pc::idle(0);
  ASSERT_TRUE(terminal.too_small());
  type("\x1b[57441;2u");   // left Shift pressed
  pc::idle(100);
  // This terminal reports press and release separately, so the state of Shift is followed even
  // while typed keys are dropped; the release below must clear it again.
  EXPECT_TRUE(pc::shift_flags() & pc::shift_left);
  // In "1:3" the 3 marks a release.
  type("\x1b[97;2u\x1b[57441;1:3u");   // "A" typed, then Shift let go
  pc::idle(100);
  EXPECT_FALSE(pc::key_waiting());
  EXPECT_FALSE(pc::shift_flags() & pc::shift_left);
}

// The back end of qdxtool: its waits sleep to the deadline and no longer, and a signal (Ctrl-C) ends one at once.
TEST(HostBackend, WaitSleepsToTheDeadlineAndASignalEndsItEarly) {
  pc::HostBackend host;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  uint64_t start = host.now_us();
  host.wait(start + 200'000, false);
  uint64_t slept = host.now_us() - start;
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_GE(slept, 200'000u);
  EXPECT_LT(slept, 1'000'000u);
  long cpu_us = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1'000'000L +
                (after.ru_utime.tv_usec - before.ru_utime.tv_usec);
  // A wait that polled the clock in a loop would use about as much processor time as the 200 ms it
  // lasts.
  EXPECT_LT(cpu_us, 50'000) << "the wait sleeps";

  struct sigaction sa {}, old {};
  // The handler does nothing but has to exist: the default action would end the process, and an
  // ignored signal would not interrupt a sleep. No SA_RESTART is set.
  sa.sa_handler = [](int) {};
  sigaction(SIGUSR1, &sa, &old);
  pthread_t waiting = pthread_self();
  // Aims at the waiting thread itself, since a signal to the process could be delivered to another
  // thread. The delay lets the wait begin first.
  std::thread signaller([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGUSR1);
  });
  start = host.now_us();
  host.wait(start + 20'000'000, false);
  slept = host.now_us() - start;
  // The thread is joined before the old handler returns; a signal arriving later would meet the
  // default action.
  signaller.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_LT(slept, 5'000'000u) << "the signal did not end the wait";
}

TEST(TooSmallMessage, SaysTheSize) {
  EXPECT_EQ(pc::too_small_message(72, 24),
            "This program needs a terminal of at least 80 x 25 characters; this one is 72 x 24. Please enlarge it.");
}

TEST_F(PtyTerminal, FailedProgramReplacementTakesTheTerminalAgain) {
  open_terminal();
  size_t mark = seen().size();
  // A successful replacement does not return, so the terminal has to be given back before the
  // attempt and taken again when it fails.
  EXPECT_NE(terminal.exec_program("/nonexistent/qdxprn"), 0);
  EXPECT_TRUE(wait_for("\x1b[?1049l", mark));
  EXPECT_TRUE(wait_for("\x1b[?1049h", mark));
  EXPECT_FALSE(now().c_lflag & ICANON);
}

TEST(ProgramReplacement, TheOtherProgramIsFoundBesideTheRunningOneOrInTheFolderSet) {
  // "UNIT_TESTS.EXE" is this program, beside itself.
  pc::program_folder_override.clear();
  EXPECT_TRUE(pc::program_exists("UNIT_TESTS.EXE"));
  EXPECT_FALSE(pc::program_exists("qdxnone.exe"));

  testpc::ScratchFolder scratch("qdxprog");
  const std::string& dir = scratch.path();
  ASSERT_FALSE(dir.empty());
  pc::program_folder_override = dir;
  // With a folder set, only that folder counts: the running program is no longer found beside
  // itself.
  EXPECT_FALSE(pc::program_exists("unit_tests.exe"));
  EXPECT_FALSE(pc::program_exists("qdxprn.exe"));
  std::string program = std::string(dir) + "/qdxprn";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // looked for.
  std::ofstream(program) << "#!/bin/sh\n";
  EXPECT_FALSE(pc::program_exists("qdxprn.exe")) << "a file that cannot be run is no program";
  chmod(program.c_str(), 0755);
  EXPECT_TRUE(pc::program_exists("qdxprn.exe"));
  // "QDXPRN.EXE" leads to the file "qdxprn": letters are lowered and the extension dropped.
  EXPECT_TRUE(pc::program_exists("QDXPRN.EXE"));
  pc::program_folder_override.clear();
}

TEST_F(PtyTerminal, ShellRunsOnTheNormalTerminalAndComesBack) {
  testpc::ScratchFolder scratch("qdxterm");
  const std::string& dir = scratch.path();
  ASSERT_FALSE(dir.empty());
  std::string script = std::string(dir) + "/shell";
  std::string seen_modes = std::string(dir) + "/modes";
  {
    std::ofstream s(script);
    // Appends one line of terminal modes per run: the run before open_terminal() writes the first,
    // the one started by run_shell() the second. The terminal is named by its path, so the script
    // does not depend on its standard input.
    s << "#!/bin/sh\nstty -g <\"$QDX_PTY\" >>\"$QDX_OUT\"\n";
  }
  chmod(script.c_str(), 0755);
  keep_env("QDX_PTY", ttyname(slave));
  keep_env("QDX_OUT", seen_modes.c_str());
  keep_env("SHELL", script.c_str());
  // What the terminal's modes are before the program takes it ...
  ASSERT_EQ(std::system(script.c_str()), 0);
  open_terminal();
  size_t mark = seen().size();
  // ... and what the shell finds.
  EXPECT_EQ(terminal.run_shell(), 0);
  EXPECT_FALSE(now().c_lflag & ICANON) << "taken again after the shell";
  EXPECT_TRUE(wait_for("\x1b[?1049h", mark));
  std::ifstream in(seen_modes);
  std::string modes_before, modes_in_shell;
  std::getline(in, modes_before);
  std::getline(in, modes_in_shell);
  // Without this check two empty lines would count as equal modes.
  EXPECT_FALSE(modes_before.empty());
  EXPECT_EQ(modes_in_shell, modes_before);

  keep_env("SHELL", "/nonexistent/shell");
  EXPECT_NE(terminal.run_shell(), 0);
  EXPECT_FALSE(now().c_lflag & ICANON);
}

TEST(ShellScreen, KeepsTheTextOnTheScreenAndPutsTheCursorWhereTheShellStarts) {
  pc::Frame f;
  // The cells hold character 0, not blanks; the expected text shows that they are still drawn as
  // spaces in front of text.
  std::memset(&f, 0, sizeof f);
  auto put = [&](int col, int row, const char* text) {
    for (; *text; ++text, ++col) {
      f.cells[(row * 80 + col) * 2] = static_cast<uint8_t>(*text);
      f.cells[(row * 80 + col) * 2 + 1] = 7;
    }
  };
  put(20, 0, "\xC9\xCD\xBB");
  put(2, 2, "Type EXIT");
  f.cursor_col = 0;
  f.cursor_row = 5;
  // On 30 rows the cursor goes to the last one, and 30 line feeds scroll the old contents out of
  // the way before the text is drawn from the top.
  std::string want = "\x1b[30;1H" + std::string(30, '\n') + "\x1b[H";
  // Blanks after the last character of a row and the empty rows after the last text are not sent.
  // Row 1 is empty, hence two line ends in a row; the final move then puts the cursor at column 0
  // of row 5.
  want += std::string(20, ' ') + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\r\n  Type EXIT";
  want += "\x1b[6;1H";
  EXPECT_EQ(pc::shell_screen(f, 30), want);
}

TEST_F(PtyTerminal, TheShellStartsOnTheMainScreenBelowTheProgramsText) {
  testpc::ScratchFolder scratch("qdxterm");
  const std::string& dir = scratch.path();
  ASSERT_FALSE(dir.empty());
  std::string script = std::string(dir) + "/shell";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf 'SHELL-RAN' >\"$QDX_PTY\"\n";
  }
  chmod(script.c_str(), 0755);
  keep_env("QDX_PTY", ttyname(slave));
  keep_env("SHELL", script.c_str());
  open_terminal();
  use_as_pc();
  const char note[] = "Type EXIT to return to MXT";
  // A row takes 160 bytes, so this is column 27 of row 2. Only the character bytes are written;
  // the attributes stay.
  for (int i = 0; note[i]; ++i) pc::video_memory[2 * 160 + (27 + i) * 2] = static_cast<uint8_t>(note[i]);
  pc::set_cursor_position(0, 5);
  pc::set_cursor_shape(6, 7);
  size_t mark = seen().size();
  EXPECT_EQ(pc::run_dos_shell(), 0);
  ASSERT_TRUE(wait_for("SHELL-RAN", mark));
  EXPECT_FALSE(now().c_lflag & ICANON) << "taken again after the shell";
  std::string out = seen().substr(mark);
  size_t left = out.find("\x1b[?1049l");
  size_t shown = out.find("\x1b[?25h");
  size_t text = out.find(note);
  // Searches after the text, since the same move may occur earlier. If the text is missing the
  // search starts at 0, and the assertions below report it.
  size_t cursor = out.find("\x1b[6;1H", text == std::string::npos ? 0 : text);
  size_t ran = out.find("SHELL-RAN");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(text, std::string::npos) << "the program's text stays on the main screen";
  ASSERT_NE(cursor, std::string::npos);
  EXPECT_LT(left, text);
  EXPECT_LT(shown, ran) << "the cursor is shown for the shell";
  EXPECT_LT(text, cursor);
  EXPECT_LT(cursor, ran) << "the shell starts at (0, 5)";
  // Starts after the shell's own output, so an earlier switch to the alternate screen cannot be
  // taken for the return.
  EXPECT_TRUE(wait_for("\x1b[?1049h", mark + ran)) << "the alternate screen again afterwards";
}

class PtyTerminalSignal : public PtyTerminal, public ::testing::WithParamInterface<int> {
 protected:
  // A child that takes the terminal, does `before` (0, or the exit status that says it failed) and raises
  // the signal of the test; its wait status, after the reader has taken what it wrote.
  int status_of_child_raising(const std::function<int()>& before = [] { return 0; }) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      pc::TerminalBackend t;
      pc::TerminalOptions options;
      options.query_timeout_ms = 50;
      if (!t.open(slave, options, nullptr)) _exit(3);
      if (int failed = before()) _exit(failed);
      raise(GetParam());
      _exit(4);
    }
    start_reader("");
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
  }
};

TEST_P(PtyTerminalSignal, GivesTheTerminalBackAndEndsByTheSignal) {
  int sig = GetParam();
  int status = status_of_child_raising();
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_TRUE(testpc::same_modes(now(), before));
  EXPECT_TRUE(wait_for("\x1b[?1049h"));
  size_t entered = seen().find("\x1b[?1049h");
  EXPECT_TRUE(wait_for("\x1b[?1049l", entered));
  EXPECT_TRUE(wait_for("\x1b[?25h", entered));
}

// A save cut off by the signal: the file keeps its old content and no hidden temporary file is left.
TEST_P(PtyTerminalSignal, LeavesNoTemporaryFileOfAWriteBehind) {
  int sig = GetParam();
  testpc::ScratchFolder drive("qdxsig");
  testpc::put_file(drive.path() + "/RADIO1.810", "old");
  int status = status_of_child_raising([&] {
    pc::machine.drives[0] = drive.path();
    if (chdir(drive.path().c_str()) != 0) return 5;
    int handle = pc::dos_open("A:\\RADIO1.810", pc::OpenMode::write);
    return handle < 0 || pc::dos_write(handle, "new", 3) != 3 ? 6 : 0;
  });
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(drive.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"RADIO1.810"});
  EXPECT_EQ(testpc::content_of(drive.path() + "/RADIO1.810"), "old");
}

// A part that takes the stop: its way out runs at the next keyboard call, in the ordinary flow, and then the
// program ends by the signal with the terminal given back; a second signal during a way out that does not
// end ends the program at once.
int way_out_report = -1;        // the child's end of a pipe: what the way out did
volatile bool way_out_hangs = false;

void report_way_out(int sig) {
  char c = static_cast<char>(sig);
  (void)!write(way_out_report, &c, 1);
  while (way_out_hangs) pc::idle(50, false);
}
const pc::StopAction reporting_stop = {nullptr, report_way_out};

TEST_F(PtyTerminal, AStopRunsItsWayOutAtTheNextKeyboardCallThenEndsByTheSignal) {
  for (bool hangs : {false, true}) {
    SCOPED_TRACE(hangs ? "a way out that does not end, and a second signal" : "a way out that ends");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(report[0]);
      way_out_report = report[1];
      way_out_hangs = hangs;
      pc::TerminalBackend t;
      pc::TerminalOptions options;
      options.query_timeout_ms = 50;
      if (!t.open(slave, options, nullptr)) _exit(3);
      pc::set_backend(&t);
      pc::set_stop_action(&reporting_stop);
      (void)!write(report[1], "r", 1);
      for (;;) pc::read_key();   // waits for a key that never comes
    }
    ::close(report[1]);
    char c = 0;
    ASSERT_EQ(read(report[0], &c, 1), 1);
    ASSERT_EQ(c, 'r');
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(read(report[0], &c, 1), 1) << "the way out ran";
    EXPECT_EQ(c, SIGTERM);
    if (hangs) {
      ASSERT_EQ(kill(pid, SIGHUP), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << "ended as the first signal ends a program";
    EXPECT_TRUE(testpc::same_modes(now(), before));
    ::close(report[0]);
  }
}

// Test names may hold only letters, digits and underscores; sigabbrev_np() gives such a name,
// "TERM" for SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, PtyTerminalSignal, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace

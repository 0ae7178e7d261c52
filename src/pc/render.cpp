#include "pc/render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/cp437.h"

namespace pc {

namespace {

constexpr int cell_count = screen_cols * screen_rows;

// PC colour number -> ANSI colour number (PC 1 is blue, ANSI 1 is red; PC 6 is brown, ANSI 3 yellow ...).
constexpr uint8_t ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint32_t cga_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ---- the 256-colour palette ----
// Entries 16..231 are a 6 x 6 x 6 cube with the levels below, 232..255 a grey ramp 8, 18 .. 238. Entries 0..15
// are the terminal's own 16 colours (set by the user or the theme) and are not used.
constexpr uint8_t cube_level[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

constexpr uint32_t palette256_rgb(int index) {
  if (index >= 232) {
    uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
    return v << 16 | v << 8 | v;
  }
  int i = index - 16;
  return static_cast<uint32_t>(cube_level[i / 36]) << 16 | static_cast<uint32_t>(cube_level[i / 6 % 6]) << 8 |
         cube_level[i % 6];
}

constexpr int distance2(uint32_t a, uint32_t b) {
  int dr = static_cast<int>(a >> 16) - static_cast<int>(b >> 16);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The entry of 16..255 nearest to `rgb` (the first of equals).
constexpr uint8_t nearest256(uint32_t rgb) {
  int best = 16;
  for (int i = 17; i < 256; ++i)
    if (distance2(palette256_rgb(i), rgb) < distance2(palette256_rgb(best), rgb)) best = i;
  return static_cast<uint8_t>(best);
}

constexpr auto make_palette256_of_pc() {
  struct Table {
    uint8_t entry[16];
  } t{};
  for (int c = 0; c < 16; ++c) t.entry[c] = nearest256(cga_palette[c]);
  return t;
}
constexpr auto palette256_of_pc = make_palette256_of_pc();
static_assert(palette256_of_pc.entry[7] == 248, "light grey #AAAAAA is the grey ramp's #A8A8A8");

// The 16-colour path. The terminal's light grey (ANSI 7: #E5E5E5 in xterm, #D3D7CF in VTE) is far lighter
// than the PC's #AAAAAA, and every window, dialog and help page puts bright white or yellow on it; as a
// background PC light grey therefore goes out as ANSI bright black (the palettes' mid grey: #7F7F7F in
// xterm, #555555 on the Linux console), and the one foreground that is that colour, dark grey, as black.
constexpr int ansi_light_grey = 7, ansi_bright_black = 8;

struct AnsiPair {
  int fg, bg;   // ANSI colour numbers 0..15
};

AnsiPair ansi_pair_of(int fg, int bg) {
  int f = fg < 8 ? ansi_of_pc[fg] : 8 + ansi_of_pc[fg - 8];
  int b = bg < 8 ? ansi_of_pc[bg] : 8 + ansi_of_pc[bg - 8];
  if (b == ansi_light_grey) {
    b = ansi_bright_black;
    if (f == ansi_bright_black) f = 0;
  }
  return {f, b};
}

// A style is what an attribute looks like on this terminal; two attributes with the same style need no SGR
// between them. Colour styles: the attribute, plus whether bit 7 blinks or brightens the background.
// Monochrome styles: the attribute classes of the monochrome adapter.
constexpr int style_blinks = 0x100;
constexpr int style_bright_back = 0x200;
constexpr int mono_marker = 0x1000;
constexpr int mono_bright = 0x01, mono_underline = 0x02, mono_inverse = 0x04, mono_blink = 0x08;

// The monochrome adapter shows nothing for black on black (with or without the bright and blink bits).
bool mono_hides(uint8_t attr) { return (attr & 0x77) == 0x00; }

int style_of(uint8_t attr, bool blink, Colours colours) {
  if (colours != Colours::mono) {
    if (!(attr & 0x80)) return attr;
    return attr | (blink ? style_blinks : style_bright_back);
  }
  int s = mono_marker;
  if (mono_hides(attr)) return s;  // shown as a plain blank
  if ((attr & 0x77) == 0x70)
    s |= mono_inverse;
  else if ((attr & 0x77) == 0x01)
    s |= mono_underline;
  if (attr & 0x08) s |= mono_bright;
  if ((attr & 0x80) && blink) s |= mono_blink;
  return s;
}

void append_number(int n, std::string* out) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  out->append(digits, static_cast<size_t>(len));
}

void append_rgb(const char* lead, uint32_t rgb, std::string* out) {
  out->append(lead);
  append_number(static_cast<int>(rgb >> 16), out);
  out->push_back(';');
  append_number(static_cast<int>((rgb >> 8) & 0xFF), out);
  out->push_back(';');
  append_number(static_cast<int>(rgb & 0xFF), out);
}

void append_style(int style, Colours colours, std::string* out) {
  out->append("\x1b[0");
  if (style & mono_marker) {
    if (style & mono_bright) out->append(";1");
    if (style & mono_underline) out->append(";4");
    if (style & mono_inverse) out->append(";7");
    if (style & mono_blink) out->append(";5");
    out->push_back('m');
    return;
  }
  int fg = style & 0x0F;
  int bg = (style >> 4) & 0x07;
  if (style & style_bright_back) bg |= 8;
  if (colours == Colours::truecolour) {
    append_rgb(";38;2;", cga_palette[fg], out);
    append_rgb(";48;2;", cga_palette[bg], out);
  } else if (colours == Colours::palette256) {
    out->append(";38;5;");
    append_number(palette256_of_pc.entry[fg], out);
    out->append(";48;5;");
    append_number(palette256_of_pc.entry[bg], out);
  } else {
    AnsiPair a = ansi_pair_of(fg, bg);
    out->push_back(';');
    append_number(a.fg < 8 ? 30 + a.fg : 90 + a.fg - 8, out);
    out->push_back(';');
    append_number(a.bg < 8 ? 40 + a.bg : 100 + a.bg - 8, out);
  }
  if (style & style_blinks) out->append(";5");
  out->push_back('m');
}

// The parts of a style's SGR after the reset: the foreground and background colours and blink (colour
// styles), or bright, underline, inverse and blink (monochrome styles), each as its SGR parameters ("" when
// the part is off); and the parameters that switch each part off again.
constexpr int part_count = 4;

struct Part {
  char text[20];   // the longest: "38;2;255;255;255"
};

void style_parts(int style, Colours colours, Part parts[part_count]) {
  for (int k = 0; k < part_count; ++k) parts[k].text[0] = 0;
  auto set = [](Part* p, const char* lead, int n) { std::snprintf(p->text, sizeof p->text, "%s%d", lead, n); };
  auto set_rgb = [](Part* p, const char* lead, uint32_t rgb) {
    std::snprintf(p->text, sizeof p->text, "%s%u;%u;%u", lead, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
  };
  if (style & mono_marker) {
    if (style & mono_bright) set(&parts[0], "", 1);
    if (style & mono_underline) set(&parts[1], "", 4);
    if (style & mono_inverse) set(&parts[2], "", 7);
    if (style & mono_blink) set(&parts[3], "", 5);
    return;
  }
  int fg = style & 0x0F;
  int bg = (style >> 4) & 0x07;
  if (style & style_bright_back) bg |= 8;
  if (colours == Colours::truecolour) {
    set_rgb(&parts[0], "38;2;", cga_palette[fg]);
    set_rgb(&parts[1], "48;2;", cga_palette[bg]);
  } else if (colours == Colours::palette256) {
    set(&parts[0], "38;5;", palette256_of_pc.entry[fg]);
    set(&parts[1], "48;5;", palette256_of_pc.entry[bg]);
  } else {
    AnsiPair a = ansi_pair_of(fg, bg);
    set(&parts[0], "", a.fg < 8 ? 30 + a.fg : 90 + a.fg - 8);
    set(&parts[1], "", a.bg < 8 ? 40 + a.bg : 100 + a.bg - 8);
  }
  if (style & style_blinks) set(&parts[3], "", 5);
}

// What switches a part off where it was on and the new style has it off (colours are always on).
constexpr const char* part_off[part_count] = {"22", "24", "27", "25"};

// The SGR that takes the terminal from style `from` (-1 unknown) to `to`: the parts that change, or the
// reset and all of `to`'s parts, whichever is shorter.
void append_pen(int from, int to, Colours colours, std::string* out) {
  Part next[part_count];
  style_parts(to, colours, next);
  std::string reset = "\x1b[0";
  for (const Part& p : next)
    if (p.text[0]) {
      reset.push_back(';');
      reset.append(p.text);
    }
  reset.push_back('m');
  if (from < 0 || (from & mono_marker) != (to & mono_marker)) {
    out->append(reset);
    return;
  }
  Part was[part_count];
  style_parts(from, colours, was);
  std::string change = "\x1b[";
  for (int k = 0; k < part_count; ++k) {
    if (std::strcmp(next[k].text, was[k].text) == 0) continue;
    if (change.size() > 2) change.push_back(';');
    change.append(next[k].text[0] ? next[k].text : part_off[k]);
  }
  if (change.size() == 2) return;  // two attributes that look the same here
  change.push_back('m');
  out->append(change.size() < reset.size() ? change : reset);
}

struct Cell {
  uint8_t ch;
  int style;
};

// The character shown in a cell is a blank for NUL and for the hidden monochrome attribute.
Cell cell_at(const Frame& f, int i, Colours colours) {
  uint8_t ch = f.cells[i * 2], attr = f.cells[i * 2 + 1];
  if (ch == 0 || (colours == Colours::mono && mono_hides(attr))) ch = ' ';
  return {ch, style_of(attr, f.blink, colours)};
}

// The bytes that move the cursor along row `row` from column `from` to column `to` (both on the screen).
// `prefix`, then `rest`: appended piece by piece (g++ 12 at -O3 warns falsely, -Wrestrict, of "..." + a string).
std::string joined(const char* prefix, const std::string& rest) {
  std::string both = prefix;
  both += rest;
  return both;
}

std::string along_row(const Shown* s, const Frame& next, int row, int from, int to, Colours colours) {
  std::string out;
  if (to == from) return out;
  if (to > from) {
    int gap = to - from;
    out = "\x1b[";
    if (gap > 1) append_number(gap, &out);
    out.push_back('C');
    // Writing the unchanged cells again is cheaper than a cursor move when they need no SGR.
    std::string rewrite;
    bool can_rewrite = gap <= 4;
    for (int c = from; can_rewrite && c < to; ++c) {
      Cell cell = cell_at(next, row * screen_cols + c, colours);
      if (cell.style != s->pen) can_rewrite = false;
      else rewrite.append(cp437_utf8(cell.ch), static_cast<size_t>(cp437_utf8_length(cell.ch)));
    }
    if (can_rewrite && rewrite.size() <= out.size()) out = rewrite;
    return out;
  }
  if (to == 0) return "\r";
  int gap = from - to;
  if (gap == 1) return "\b";
  out = "\x1b[";
  append_number(gap, &out);
  out.push_back('D');
  std::string again = joined("\r", along_row(s, next, row, 0, to, colours));
  return again.size() < out.size() ? again : out;
}

// `last`: the move to where the cursor stays at the end of the frame (no cell is written after it).
void move_to(Shown* s, const Frame& next, int col, int row, Colours colours, std::string* out, bool last = false) {
  if (s->at_row == row && s->at_col == col) return;
  // The shortest of: the absolute move (CUP); a move to the row, then along it. To the row: LF alone one
  // row down (the region is the whole screen and the cursor above its last row, so a line feed never
  // scrolls), RI one row up (never at the top row, so it never scrolls either), CUD or CUU, or VPA; all
  // keep the column. Along the row: CR, CHA, or from the cursor's column (cursor moves, or the cells
  // written again).
  std::string best = "\x1b[";
  if (row > 0 || col > 0) append_number(row + 1, &best);
  if (col > 0) {
    best.push_back(';');
    append_number(col + 1, &best);
  }
  best.push_back('H');
  bool col_known = s->at_col >= 0 && s->at_col < screen_cols;
  std::string to_col = joined("\r", along_row(s, next, row, 0, col, colours));
  if (col > 0) {
    std::string cha = "\x1b[";
    append_number(col + 1, &cha);
    cha.push_back('G');
    if (cha.size() < to_col.size()) to_col = cha;
  }
  if (col_known) {
    std::string along = along_row(s, next, row, s->at_col, col, colours);
    if (along.size() <= to_col.size()) to_col = along;
  }
  std::string to_row;
  if (s->at_row != row) {
    to_row = "\x1b[";
    append_number(row + 1, &to_row);
    to_row.push_back('d');
    if (s->at_row >= 0) {
      int gap = row > s->at_row ? row - s->at_row : s->at_row - row;
      std::string vertical = "\x1b[";
      if (gap > 1) append_number(gap, &vertical);
      vertical.push_back(row > s->at_row ? 'B' : 'A');
      if (gap == 1) vertical = row > s->at_row ? "\n" : "\x1bM";
      if (vertical.size() < to_row.size()) to_row = vertical;
    }
  }
  // Every move to the row keeps the column: a move along the row from the cursor's column only where that
  // is known, else from CR or by CHA.
  std::string relative = to_row + to_col;
  if (to_col.compare(0, 1, "\r") == 0) relative = joined("\r", to_row + to_col.substr(1));
  if (relative.size() < best.size()) best = relative;
  // Back to the place saved at the start of the frame: DECRC, which brings the saved pen back too (so only
  // where that is the pen, or no cell follows).
  if (s->saved_row == row && s->saved_col == col && (last || s->pen == s->saved_pen) && best.size() > 2) {
    best = "\x1b" "8";
    s->pen = s->saved_pen;
    s->restored = true;
  }
  out->append(best);
  s->at_col = col;
  s->at_row = row;
}

void put_cell(Shown* s, const Cell& cell, Colours colours, std::string* out) {
  if (cell.style != s->pen) {
    append_pen(s->pen, cell.style, colours, out);
    s->pen = cell.style;
  }
  out->append(cp437_utf8(cell.ch), static_cast<size_t>(cp437_utf8_length(cell.ch)));
  ++s->at_col;
}

void append_shape(CursorShape shape, CursorStyle style, std::string* out) {
  if (style == CursorStyle::linux_console)
    out->append(shape == CursorShape::block ? "\x1b[?6c" : "\x1b[?2c");
  else
    out->append(shape == CursorShape::block ? "\x1b[2 q" : "\x1b[4 q");
}

// Shows the cursor of `next`; `was_shown` says whether the terminal shows its cursor now.
void finish_cursor(Shown* s, const Frame& next, bool was_shown, const RenderOptions& options, std::string* out) {
  CursorShape shape = cursor_shape_of(next.cursor_start, next.cursor_end);
  if (shape == CursorShape::hidden) {
    if (was_shown) out->append("\x1b[?25l");
  } else {
    move_to(s, next, next.cursor_col, next.cursor_row, options.colours, out, true);
    if (s->shape != static_cast<int>(shape)) {
      append_shape(shape, options.cursor, out);
      s->shape = static_cast<int>(shape);
    }
    if (!was_shown) out->append("\x1b[?25h");
  }
  s->frame.cursor_col = next.cursor_col;
  s->frame.cursor_row = next.cursor_row;
  s->frame.cursor_start = next.cursor_start;
  s->frame.cursor_end = next.cursor_end;
}


// ---- the changes of a frame: scrolled bands, then cells ----

// A cell of what the terminal shows whose content is not known (a line a scroll brought in): it is written
// whatever the frame holds there.
constexpr int unknown_style = -2;

// A blank of the terminal whose background and blink are known and its foreground is not (a line a scroll
// brought in, which the terminal erases in the pen's background): it shows what a blank of the frame with
// that background and blink shows, whatever the frame's foreground. Colour styles only.
constexpr int loose_marker = 0x4000;
constexpr int fg_bits = 0x0F;
constexpr bool is_loose(int style) { return style >= 0 && (style & loose_marker); }

// Whether the terminal's cell `shown` already shows the frame's cell `now` (in that order).
bool same_cell(const Cell& now, const Cell& shown) {
  if (is_loose(shown.style))
    return now.ch == ' ' && (now.style & ~fg_bits) == (shown.style & ~(fg_bits | loose_marker));
  return now.ch == shown.ch && now.style == shown.style;
}

// Rows `top` to `bottom` of the terminal moved by `by` rows: up (the rows below move up, new lines come in
// at the bottom of the band) when positive, down when negative; only columns `left` to `right` of them where
// the terminal has left and right margins (the rest of the rows stays).
struct Scroll {
  int top, bottom, by;
  int left = 0, right = screen_cols - 1;
  bool whole_rows() const { return left == 0 && right == screen_cols - 1; }
};

// A run of cells of one row, `from` to `to`, that the terminal does not show as the frame has them, all of
// one style.
struct Segment {
  int row, from, to, style;
};

constexpr int max_segments = cell_count;

// The runs of cells of `now` that `was` does not show, in row order; only on the rows `rows_only` marks
// where it is given. With `take_gaps`, a run takes in a short gap before it of cells of its style.
int changed_segments(const Cell* now, const Cell* was, Segment* segments, const bool* rows_only, bool take_gaps) {
  int count = 0;
  for (int i = 0; i < cell_count; ++i) {
    if (same_cell(now[i], was[i]) || (rows_only && !rows_only[i / screen_cols])) continue;
    int row = i / screen_cols, col = i % screen_cols;
    Segment* last = count > 0 ? &segments[count - 1] : nullptr;
    if (last && last->row == row && last->to == col - 1 && last->style == now[i].style) {
      last->to = col;
      continue;
    }
    // A short gap of cells of this run's style after the run before on the row (a blank between two
    // fields) is written again with it: fewer bytes than a cursor move over it, in whatever pen.
    int from = col;
    if (take_gaps && last && last->row == row && col - last->to - 1 <= 2) {
      bool fits = true;
      for (int c = last->to + 1; c < col; ++c) {
        const Cell& gap = now[row * screen_cols + c];
        fits = fits && gap.style == now[i].style && cp437_utf8_length(gap.ch) == 1;
      }
      if (fits) from = last->to + 1;
    }
    segments[count++] = Segment{row, from, col, now[i].style};
  }
  return count;
}

// Writes `segments` in the order `order` gives. Returns the number of places the cursor had to be moved to.
int write_segments(Shown* s, const Frame& next, const Cell* now, const Segment* segments, const int* order,
                   int count, Colours colours, std::string* out) {
  int jumps = 0;
  for (int k = 0; k < count; ++k) {
    const Segment& seg = segments[order[k]];
    if (s->at_row != seg.row || s->at_col != seg.from) ++jumps;
    move_to(s, next, seg.from, seg.row, colours, out);
    for (int c = seg.from; c <= seg.to; ++c) put_cell(s, now[seg.row * screen_cols + c], colours, out);
  }
  return jumps;
}

// Writes the cells of `now` that `was` does not show: in row order, or (`best_order`) in the order that
// sends fewest bytes of a few tried, the cursor's move to (`end_col`, `end_row`) included (-1: it is not
// shown afterwards): row order, and the runs grouped by style (each style's runs in row order) with the
// styles in every order where they are few, else in the order they come with the terminal's pen first;
// each with the runs as they are and with the runs taking in short gaps. Fewer attribute changes often
// outweigh the cursor moves back and forth along a row. Returns the number
// of places the cursor had to be moved to. With `rows_only`, only the cells of the rows it marks.
int write_changes(Shown* s, const Frame& next, const Cell* now, const Cell* was, Colours colours, std::string* out,
                  bool best_order = false, int end_col = -1, int end_row = -1, const bool* rows_only = nullptr) {
  static thread_local Segment segments[max_segments], best_segments[max_segments];
  static thread_local int order[max_segments], best[max_segments];
  int count = changed_segments(now, was, segments, rows_only, false);
  for (int k = 0; k < count; ++k) order[k] = k;
  if (!best_order || count < 3) return write_segments(s, next, now, segments, order, count, colours, out);
  std::string text;
  size_t best_size = SIZE_MAX;
  int best_count = 0;
  auto cost = [&](const int* o) {
    Shown state = *s;
    text.clear();
    write_segments(&state, next, now, segments, o, count, colours, &text);
    if (end_row >= 0) move_to(&state, next, end_col, end_row, colours, &text, true);
    if (text.size() < best_size) {
      best_size = text.size();
      best_count = count;
      std::memcpy(best_segments, segments, sizeof(Segment) * static_cast<size_t>(count));
      std::memcpy(best, o, sizeof(int) * static_cast<size_t>(count));
    }
  };
  auto try_styles = [&](const int* style_order, int n) {
    int at = 0;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < count; ++k)
        if (segments[k].style == style_order[j]) order[at++] = k;
    if (at == count) cost(order);  // else more styles than listed
  };
  for (int take_gaps = 0; take_gaps <= 1; ++take_gaps) {
    if (take_gaps) count = changed_segments(now, was, segments, rows_only, true);
    for (int k = 0; k < count; ++k) order[k] = k;
    cost(order);
    // The styles in the order they first come.
    constexpr int max_permuted = 4;
    int styles[max_permuted + 1];
    int style_count = 0;
    for (int k = 0; k < count && style_count <= max_permuted; ++k) {
      bool seen = false;
      for (int j = 0; j < style_count; ++j) seen = seen || styles[j] == segments[k].style;
      if (!seen) styles[style_count++] = segments[k].style;
    }
    if (style_count <= max_permuted) {
      std::sort(styles, styles + style_count);
      do try_styles(styles, style_count);
      while (std::next_permutation(styles, styles + style_count));
    } else {
      // Many styles: the pen's first, then as they come; each style's runs together.
      std::vector<int> all;
      for (int k = 0; k < count; ++k)
        if (std::find(all.begin(), all.end(), segments[k].style) == all.end()) all.push_back(segments[k].style);
      auto pen = std::find(all.begin(), all.end(), s->pen);
      if (pen != all.end()) std::rotate(all.begin(), pen, pen + 1);
      try_styles(all.data(), static_cast<int>(all.size()));
    }
  }
  return write_segments(s, next, now, best_segments, best, best_count, colours, out);
}

// What the terminal shows after `scroll`: the band's rows (its columns) moved, the lines brought in blanks
// in the background of the pen `fresh_style` (a loose style), or unknown (unknown_style).
void apply_scroll(const Scroll& scroll, Cell* shown, int fresh_style = unknown_style) {
  int n = scroll.by > 0 ? scroll.by : -scroll.by;
  size_t width = static_cast<size_t>(scroll.right - scroll.left + 1);
  auto at = [&](int row) { return shown + row * screen_cols + scroll.left; };
  if (scroll.by > 0)
    for (int r = scroll.top; r + n <= scroll.bottom; ++r) std::memcpy(at(r), at(r + n), width * sizeof(Cell));
  else
    for (int r = scroll.bottom; r - n >= scroll.top; --r) std::memcpy(at(r), at(r - n), width * sizeof(Cell));
  int fresh = scroll.by > 0 ? scroll.bottom - n + 1 : scroll.top;
  for (int r = fresh; r < fresh + n; ++r)
    for (size_t c = 0; c < width; ++c) at(r)[c] = Cell{' ', fresh_style};
}

// The scroll on the terminal: the band as the scroll region (unless it is the whole screen), its columns as
// the left and right margins (DECSLRM; the terminal back end keeps DECLRMM on) unless they are whole rows,
// SU or SD there (the Linux console has neither: DL or IL at the band's top row), and the whole screen as
// the region again, the whole width as the margins. Where the cursor stands afterwards is left unknown.
void append_scroll(Shown* s, const Scroll& scroll, CursorStyle style, std::string* out) {
  int n = scroll.by > 0 ? scroll.by : -scroll.by;
  bool whole = scroll.top == 0 && scroll.bottom == screen_rows - 1;
  bool margins = !scroll.whole_rows();
  if (margins) {
    out->append("\x1b[");
    append_number(scroll.left + 1, out);
    out->push_back(';');
    append_number(scroll.right + 1, out);
    out->push_back('s');
  }
  if (!whole) {
    out->append("\x1b[");
    append_number(scroll.top + 1, out);
    out->push_back(';');
    append_number(scroll.bottom + 1, out);
    out->push_back('r');
  }
  if (style == CursorStyle::linux_console) {
    out->append("\x1b[");
    if (scroll.top > 0) append_number(scroll.top + 1, out);
    out->push_back('H');
  }
  out->append("\x1b[");
  if (n > 1) append_number(n, out);
  if (style == CursorStyle::linux_console)
    out->push_back(scroll.by > 0 ? 'M' : 'L');
  else
    out->push_back(scroll.by > 0 ? 'S' : 'T');
  if (!whole) out->append("\x1b[r");
  if (margins) out->append("\x1b[s");
  s->at_col = s->at_row = -1;
}

// Roughly what bringing columns `from` to `to` of a row of the terminal from `shown` to `now` costs in bytes:
// a cursor move for each run of changed cells (short gaps written again), and the cells.
int row_cost(const Cell* now, const Cell* shown, int from = 0, int to = screen_cols - 1) {
  int cost = 0, last = -100;
  for (int c = from; c <= to; ++c) {
    if (same_cell(now[c], shown[c])) continue;
    int gap = c - last - 1;
    cost += gap <= 4 && last >= 0 ? gap + 1 : 7;
    last = c;
  }
  return cost;
}

// The run of consecutive gains with the greatest sum (Kadane's rule) among gain(first) .. gain(last): the
// sum, and the run's first and last index in *from and *to; 0, and both left alone, when no run gains.
template <class Gain>
int best_run(int first, int last, Gain gain, int* from, int* to) {
  int best = 0, run = 0, run_from = first;
  for (int i = first; i <= last; ++i) {
    if (run <= 0) {
      run = 0;
      run_from = i;
    }
    run += gain(i);
    if (run > best) {
      best = run;
      *from = run_from;
      *to = i;
    }
  }
  return best;
}

// `band` within the margins of columns `left` to `right`, in *narrowed; false when those are whole rows or
// fewer than two columns.
bool narrowed_to(const Scroll& band, int left, int right, Scroll* narrowed) {
  if (right - left < 1 || (left == 0 && right == screen_cols - 1)) return false;
  *narrowed = band;
  narrowed->left = left;
  narrowed->right = right;
  return true;
}

// The same band within left and right margins: the run of columns that gains most by moving with the rows
// rather than staying (each cell that then shows what the frame holds where it did not, less each that no
// longer does, less each cell of the lines brought in, which must be written). The columns outside stay
// where they are (a window's frame, the screen beside the window). False when that run is whole rows or
// fewer than two columns.
bool within_margins(const Cell* now, const Cell* was, const Scroll& band, Scroll* narrowed) {
  auto gain = [&](int c) {
    int g = 0;
    for (int r = band.top; r <= band.bottom; ++r) {
      int source = r + band.by;
      bool right_now = same_cell(now[r * screen_cols + c], was[r * screen_cols + c]);
      if (source < band.top || source > band.bottom)
        g -= right_now ? 1 : 0;
      else
        g += (right_now ? 0 : 1) - (same_cell(now[r * screen_cols + c], was[source * screen_cols + c]) ? 0 : 1);
    }
    return g;
  };
  int left = -1, right = -1;
  if (best_run(0, screen_cols - 1, gain, &left, &right) == 0) return false;
  return narrowed_to(band, left, right, narrowed);
}

// The band within the margins of the first and the last column in which its rows change between `was`
// and `now`; false when those are whole rows or fewer than two columns.
bool changed_columns(const Cell* now, const Cell* was, const Scroll& band, Scroll* narrowed) {
  int left = screen_cols, right = -1;
  for (int r = band.top; r <= band.bottom; ++r)
    for (int c = 0; c < screen_cols; ++c)
      if (!same_cell(now[r * screen_cols + c], was[r * screen_cols + c])) {
        left = c < left ? c : left;
        right = c > right ? c : right;
      }
  return narrowed_to(band, left, right, narrowed);
}

// The rectangle of the screen (rows and columns) that gains most when its rows move by `n` rows (up where
// `dir` is positive): each cell that then shows what the frame holds where it did not, less each that no
// longer does, less each cell of the lines brought in. Its columns go to `band`; false when none gains.
constexpr int max_margin_rows = 8;   // bands within margins are looked for moved by so many rows at most
bool best_rectangle(const Cell* now, const Cell* was, int n, int dir, Scroll* band) {
  int gain[screen_rows][screen_cols];
  int first = dir > 0 ? 0 : n, last = dir > 0 ? screen_rows - 1 - n : screen_rows - 1;
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < screen_cols; ++c) {
      const Cell& cell = now[r * screen_cols + c];
      gain[r][c] = (same_cell(cell, was[r * screen_cols + c]) ? 0 : 1) -
                   (same_cell(cell, was[(r + dir * n) * screen_cols + c]) ? 0 : 1);
    }
  int best = 0;
  for (int a = first; a <= last; ++a) {
    int sum[screen_cols] = {};
    for (int b = a; b <= last; ++b) {
      for (int c = 0; c < screen_cols; ++c) sum[c] += gain[b][c];
      int left = 0, right = 0;
      int run = best_run(0, screen_cols - 1, [&](int c) { return sum[c] - n; }, &left, &right);
      if (run > best) {
        best = run;
        band->left = left;
        band->right = right;
      }
    }
  }
  return best > 0 && band->right > band->left && !band->whole_rows();
}

// Bands whose rows `now` shows moved by some rows from where `was` shows them, by the bytes the move would
// spare roughly (the lines it brings in written whole); the best few (at most `room`, at most
// max_candidates), best first. With `margins`, also bands of only some columns of their rows.
constexpr int max_candidates = 16;
int scroll_candidates(const Cell* now, const Cell* was, bool margins, Scroll* found, int room) {
  if (room > max_candidates) room = max_candidates;
  // A band moved changes two rows at least (the clock's second changes one).
  int changed_rows = 0;
  for (int r = 0; r < screen_rows && changed_rows < 2; ++r)
    if (row_cost(now + r * screen_cols, was + r * screen_cols) > 0) ++changed_rows;
  if (changed_rows < 2) return 0;
  int scores[max_candidates];
  int count = 0;
  auto keep = [&](const Scroll& sc, int score) {
    int at = count < room ? count++ : room;
    if (at == room) {
      if (score <= scores[room - 1]) return;
      at = room - 1;
    }
    while (at > 0 && scores[at - 1] < score) {
      scores[at] = scores[at - 1];
      found[at] = found[at - 1];
      --at;
    }
    scores[at] = score;
    found[at] = sc;
  };
  for (int n = 1; n < screen_rows - 1; ++n)
    for (int dir : {1, -1})
      for (int narrow = 0; narrow <= (margins && n <= max_margin_rows ? 1 : 0); ++narrow) {
        // The columns: whole rows, or the rectangle of rows and columns that gains most by moving.
        Scroll cols{0, screen_rows - 1, dir * n};
        if (narrow && !best_rectangle(now, was, n, dir, &cols)) continue;
        int left = cols.left, right = cols.right;
        // Rows r of the new frame against rows r + dir * n of the shown one; the best run of rows.
        int differ[screen_rows];
        for (int r = 0; r < screen_rows; ++r)
          differ[r] = row_cost(now + r * screen_cols, was + r * screen_cols, left, right);
        int first = dir > 0 ? 0 : n, last = dir > 0 ? screen_rows - 1 - n : screen_rows - 1;
        int best_a = -1, best_b = -1;
        int best = best_run(first, last, [&](int r) {
          return differ[r] - row_cost(now + r * screen_cols, was + (r + dir * n) * screen_cols, left, right);
        }, &best_a, &best_b);
        if (best_a < 0) continue;
        Scroll sc = dir > 0 ? Scroll{best_a, best_b + n, n} : Scroll{best_a - n, best_b, -n};
        // The lines brought in are written whole.
        int fresh_from = dir > 0 ? best_b + 1 : best_a - n;
        for (int r = fresh_from; r < fresh_from + n; ++r) best -= right - left + 1 + 7 - differ[r];
        best -= narrow ? 22 : 12;  // the scroll's own bytes, roughly
        if (best <= 0) continue;
        // The margins again, for the rows of the band alone; and as well all the columns in which the band's
        // rows change (cells repainted here and there can cost more than a wider line brought in).
        if (narrow) {
          Scroll spanning = sc;
          if (changed_columns(now, was, sc, &spanning)) keep(spanning, best - 1);
          if (!within_margins(now, was, sc, &sc)) continue;
        }
        keep(sc, best);
      }
  return count;
}

}  // namespace

Frame capture_frame() {
  Frame f;
  std::memcpy(f.cells, video_memory, sizeof f.cells);
  int col = 0, row = 0;
  get_cursor_position(&col, &row);
  f.cursor_col = static_cast<uint8_t>(col);
  f.cursor_row = static_cast<uint8_t>(row);
  get_cursor_shape(&f.cursor_start, &f.cursor_end);
  f.blink = blink_enabled();
  return f;
}

CursorShape cursor_shape_of(uint8_t start_line, uint8_t end_line) {
  // Bit 5 of the start line, or a start below the end, switches the cursor off.
  if ((start_line & 0x20) || start_line > end_line) return CursorShape::hidden;
  return start_line <= end_line / 2 ? CursorShape::block : CursorShape::underline;
}

uint32_t cga_rgb(int colour) { return cga_palette[colour & 15]; }

uint32_t palette256_colour(int index) { return index < 16 ? 0 : palette256_rgb(index); }

int palette256_of_cga(int colour) { return palette256_of_pc.entry[colour & 15]; }

void append_sgr(uint8_t attr, bool blink, Colours colours, std::string* out) {
  append_style(style_of(attr, blink, colours), colours, out);
}

void render_repaint(Shown* s, const Frame& next, const RenderOptions& options, std::string* out) {
  out->append("\x1b[?25l\x1b[0m\x1b[2J\x1b[H");
  s->pen = -1;
  s->at_col = 0;
  s->at_row = 0;
  for (int row = 0; row < screen_rows; ++row) {
    if (row > 0) move_to(s, next, 0, row, options.colours, out);
    for (int col = 0; col < screen_cols; ++col)
      put_cell(s, cell_at(next, row * screen_cols + col, options.colours), options.colours, out);
  }
  std::memcpy(s->frame.cells, next.cells, sizeof next.cells);
  s->frame.blink = next.blink;
  s->loose.reset();
  s->shape = -1;
  finish_cursor(s, next, false, options, out);
  s->known = true;
}

bool render_update(Shown* s, const Frame& next, const RenderOptions& options, std::string* out) {
  if (!s->known) {
    render_repaint(s, next, options, out);
    return true;
  }
  Colours colours = options.colours;
  bool cursor_shown = cursor_shape_of(s->frame.cursor_start, s->frame.cursor_end) != CursorShape::hidden;
  Cell now[cell_count], was[cell_count];
  for (int i = 0; i < cell_count; ++i) {
    now[i] = cell_at(next, i, colours);
    was[i] = cell_at(s->frame, i, colours);
    if (s->loose[i] && was[i].style >= 0) was[i].style = (was[i].style & ~fg_bits) | loose_marker;
  }
  // The lines a scroll brings in: the terminal erases them in the pen's background (xterm and its kin; the
  // Linux console's erase differs in the details and they stay unknown there). Not where the pen blinks.
  auto fresh_of = [&](int pen) {
    if (colours == Colours::mono || options.cursor != CursorStyle::decscusr || pen < 0 || (pen & style_blinks))
      return unknown_style;
    return (pen & ~fg_bits) | loose_marker;
  };
  CursorShape shape = cursor_shape_of(next.cursor_start, next.cursor_end);
  bool shown_after = shape != CursorShape::hidden;
  int end_col = shown_after ? next.cursor_col : -1, end_row = shown_after ? next.cursor_row : -1;
  // The cell under a shown cursor is written exactly (some terminals draw the cursor in its foreground).
  int under_cursor = shown_after ? end_row * screen_cols + end_col : -1;
  auto exact_under_cursor = [&](Cell* cells) {
    if (under_cursor >= 0 && is_loose(cells[under_cursor].style)) cells[under_cursor].style = unknown_style;
  };
  exact_under_cursor(was);
  Shown start = *s;
  // Scrolls of bands of rows, while one sends fewer bytes than the cells it spares: each tried for real on a
  // copy of what the terminal shows, against the cells alone.
  Scroll applied[3];
  int applied_count = 0;
  {
    Shown state = *s;
    Cell shown[cell_count];
    std::memcpy(shown, was, sizeof shown);
    for (int round = 0; options.scroll && round < 3; ++round) {
      constexpr int tries = 4;
      Scroll found[2 * tries];
      bool margins = options.margins && options.cursor == CursorStyle::decscusr;
      int count = scroll_candidates(now, shown, margins, found, margins ? 2 * tries : tries);
      std::string trial;
      Shown plain_state = state;
      write_changes(&plain_state, next, now, shown, colours, &trial);
      size_t best_size = trial.size();
      int best = -1;
      Cell moved[cell_count];
      for (int k = 0; k < count; ++k) {
        std::memcpy(moved, shown, sizeof moved);
        apply_scroll(found[k], moved, fresh_of(state.pen));
        Shown tried = state;
        trial.clear();
        append_scroll(&tried, found[k], options.cursor, &trial);
        write_changes(&tried, next, now, moved, colours, &trial);
        if (trial.size() < best_size) {
          best_size = trial.size();
          best = k;
        }
      }
      if (best < 0) break;
      append_scroll(&state, found[best], options.cursor, &trial);
      apply_scroll(found[best], shown, fresh_of(state.pen));
      applied[applied_count++] = found[best];
    }
  }
  // The frame's bytes: the scrolls (the first `scrolls` of them) and the cells; with `outside_first`, the
  // cells of the rows no scroll moves before the scrolls (near where the cursor stands from the frame before,
  // often, and their pen may be the background of the lines the scrolls bring in). The cells in their best
  // order each time; the bytes with the cursor's move to its place.
  struct Plan {
    std::string body;
    Shown state;
    Cell shown[cell_count];
    int jumps = 0;
    size_t cost = 0;
    bool scrolled = false;
  };
  // With `save`, the cursor's place and the pen are saved (DECSC) first where DECRC back to them is shorter
  // than another move (not on a terminal without scroll regions, which may not know them either).
  bool can_save = options.scroll && start.at_col >= 0 && start.at_col < screen_cols && start.at_row >= 0 && start.pen >= 0;
  auto plan = [&](int scrolls, bool outside_first, bool save, Plan* p) {
    p->state = start;
    if (save) {
      p->state.saved_col = start.at_col;
      p->state.saved_row = start.at_row;
      p->state.saved_pen = start.pen;
    }
    p->body.clear();
    std::memcpy(p->shown, was, sizeof was);
    p->jumps = 0;
    p->scrolled = scrolls > 0;
    if (outside_first) {
      bool rows_only[screen_rows];
      for (int r = 0; r < screen_rows; ++r) {
        rows_only[r] = true;
        for (int k = 0; k < scrolls; ++k) rows_only[r] = rows_only[r] && (r < applied[k].top || r > applied[k].bottom);
      }
      p->jumps += write_changes(&p->state, next, now, p->shown, colours, &p->body, true, -1, -1, rows_only);
      for (int i = 0; i < cell_count; ++i)
        if (rows_only[i / screen_cols] && !same_cell(now[i], p->shown[i])) p->shown[i] = now[i];
    }
    for (int k = 0; k < scrolls; ++k) {
      append_scroll(&p->state, applied[k], options.cursor, &p->body);
      apply_scroll(applied[k], p->shown, fresh_of(p->state.pen));
    }
    exact_under_cursor(p->shown);
    p->jumps += write_changes(&p->state, next, now, p->shown, colours, &p->body, true, end_col, end_row);
    p->cost = p->body.size();
    bool restores = p->state.restored;
    if (end_row >= 0) {
      Shown copy = p->state;
      std::string move;
      move_to(&copy, next, end_col, end_row, colours, &move, true);
      p->cost += move.size();
      restores = copy.restored;
    }
    if (restores) {
      p->body.insert(0, "\x1b" "7");
      p->cost += 2;
    } else {
      p->state.saved_col = p->state.saved_row = p->state.saved_pen = -1;
    }
  };
  // The cursor is hidden while the cells are written, so that it is not seen flickering across the screen;
  // not where it stays shown where it stands, in its shape, and the bytes are few (the terminal takes them in
  // one read and shows the result at once).
  constexpr size_t few_bytes = 512;
  bool stays = shown_after && cursor_shown && next.cursor_col == s->frame.cursor_col &&
               next.cursor_row == s->frame.cursor_row && s->shape == static_cast<int>(shape);
  auto hides = [&](size_t bytes) { return cursor_shown && bytes > 0 && !(stays && bytes <= few_bytes); };
  static thread_local Plan plans[6];
  // The scrolls were weighed against the cells in row order; the cells alone in their best order may still
  // be fewer bytes.
  int plan_count = 0;
  for (int save = 0; save <= (can_save ? 1 : 0); ++save) {
    plan(applied_count, false, save, &plans[plan_count++]);
    if (applied_count > 0) {
      plan(applied_count, true, save, &plans[plan_count++]);
      plan(0, false, save, &plans[plan_count++]);
    }
  }
  // Hiding the cursor (and showing it again) is part of the cost where the bytes decide it.
  auto total = [&](const Plan& p) { return p.cost + (stays && p.body.size() > few_bytes ? 12 : 0); };
  Plan* best = &plans[0];
  for (int k = 1; k < plan_count; ++k)
    if (total(plans[k]) < total(*best)) best = &plans[k];
  bool scrolled = best->scrolled;
  int jumps = best->jumps;
  const std::string& body = best->body;
  *s = best->state;
  for (int i = 0; i < cell_count; ++i)
    s->loose[i] = is_loose(best->shown[i].style) && same_cell(now[i], best->shown[i]);
  if (hides(body.size())) {
    out->append("\x1b[?25l");
    cursor_shown = false;
  }
  out->append(body);
  std::memcpy(s->frame.cells, next.cells, sizeof next.cells);
  s->frame.blink = next.blink;
  finish_cursor(s, next, cursor_shown, options, out);
  s->saved_col = s->saved_row = s->saved_pen = -1;
  s->restored = false;
  return scrolled || jumps > 1;
}

}  // namespace pc

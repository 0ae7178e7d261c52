#include "pc/render.h"

#include <cstdio>
#include <cstring>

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

void move_to(Shown* s, const Frame& next, int col, int row, Colours colours, std::string* out) {
  if (s->at_row == row && s->at_col == col) return;
  if (s->at_row == row && s->at_col >= 0 && s->at_col < screen_cols && col > s->at_col) {
    int gap = col - s->at_col;
    std::string forward = "\x1b[";
    if (gap > 1) append_number(gap, &forward);
    forward.push_back('C');
    // Writing the unchanged cells again is cheaper than a cursor move when they need no SGR.
    std::string rewrite;
    bool can_rewrite = gap <= 4;
    for (int c = s->at_col; can_rewrite && c < col; ++c) {
      Cell cell = cell_at(next, row * screen_cols + c, colours);
      if (cell.style != s->pen) can_rewrite = false;
      else rewrite.append(cp437_utf8(cell.ch), static_cast<size_t>(cp437_utf8_length(cell.ch)));
    }
    out->append(can_rewrite && rewrite.size() <= forward.size() ? rewrite : forward);
  } else if (col == 0 && s->at_row == row) {
    out->push_back('\r');
  } else if (col == 0 && s->at_row >= 0 && row == s->at_row + 1) {
    out->append("\r\n");
  } else {
    out->append("\x1b[");
    if (row > 0 || col > 0) append_number(row + 1, out);
    if (col > 0) {
      out->push_back(';');
      append_number(col + 1, out);
    }
    out->push_back('H');
  }
  s->at_col = col;
  s->at_row = row;
}

void put_cell(Shown* s, const Cell& cell, Colours colours, std::string* out) {
  if (cell.style != s->pen) {
    append_style(cell.style, colours, out);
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
    move_to(s, next, next.cursor_col, next.cursor_row, options.colours, out);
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
  s->shape = -1;
  finish_cursor(s, next, false, options, out);
  s->known = true;
}

void render_update(Shown* s, const Frame& next, const RenderOptions& options, std::string* out) {
  if (!s->known) {
    render_repaint(s, next, options, out);
    return;
  }
  Colours colours = options.colours;
  bool cursor_shown = cursor_shape_of(s->frame.cursor_start, s->frame.cursor_end) != CursorShape::hidden;
  for (int i = 0; i < cell_count; ++i) {
    Cell now = cell_at(next, i, colours);
    Cell was = cell_at(s->frame, i, colours);
    if (now.ch == was.ch && now.style == was.style) continue;
    // The cursor would flicker across the screen while cells are written.
    if (cursor_shown) {
      out->append("\x1b[?25l");
      cursor_shown = false;
    }
    move_to(s, next, i % screen_cols, i / screen_cols, colours, out);
    put_cell(s, now, colours, out);
  }
  std::memcpy(s->frame.cells, next.cells, sizeof next.cells);
  s->frame.blink = next.blink;
  finish_cursor(s, next, cursor_shown, options, out);
}

}  // namespace pc

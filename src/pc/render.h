// The renderer: turns the PC's video memory into terminal output. It keeps what the terminal shows and, for a
// new frame, moves bands of rows that the frame shows shifted up or down (a scroll region and a scroll, the
// whole screen as the region again at once) when that costs fewer bytes, then writes only the cells that
// still differ (cursor moves, SGR attributes, UTF-8 text), then the cursor.
// Pure: it reads its arguments and appends to a string; the terminal back end sends the string.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace pc {

// One picture of the PC's screen: the 80 x 25 (character, attribute) cells in row order, the cursor, and the
// meaning of attribute bit 7.
struct Frame {
  uint8_t cells[screen_cols * screen_rows * 2];
  uint8_t cursor_col, cursor_row;
  uint8_t cursor_start, cursor_end;   // BIOS cursor shape (scan lines)
  bool blink;                         // true: bit 7 blinks; false: bit 7 is a bright background
};

// The current video memory, cursor and blink state of the stand-in PC.
Frame capture_frame();

enum class Colours : uint8_t {
  mono,         // monochrome adapter: plain, bright, underline, inverse, blink
  ansi,         // the 16 ANSI colours (light grey backgrounds as the mid grey, see render.cpp)
  palette256,   // the entries of the 256-colour palette nearest to the CGA colours
  truecolour,   // the exact CGA palette
};

enum class CursorStyle : uint8_t {
  decscusr,        // xterm and friends: CSI n SP q
  linux_console,   // the Linux console: CSI ? n c
};

struct RenderOptions {
  Colours colours = Colours::ansi;
  CursorStyle cursor = CursorStyle::decscusr;   // also: the Linux console scrolls by IL and DL, not SU and SD
  bool scroll = true;                           // false: a terminal without scroll regions (TERM=dumb)
  bool margins = false;                         // left and right margins are on (DECLRMM): set by DECSLRM
};

// How the BIOS cursor shape is shown.
enum class CursorShape : uint8_t { hidden, block, underline };
CursorShape cursor_shape_of(uint8_t start_line, uint8_t end_line);

// What the terminal shows, as far as the renderer knows.
struct Shown {
  Frame frame;
  bool known = false;   // false: nothing is known (start, resize, after the shell): the next render repaints
  int pen = -1;         // the attribute style the terminal's SGR is set to; -1 unknown
  int at_col = -1;      // where the terminal's cursor stands; -1 unknown, 80 past the last column
  int at_row = -1;
  int shape = -1;       // the CursorShape last sent; -1 unknown
};

// Brings the terminal from `shown` to `next`, appending the bytes to `out` and updating `shown`. Writes
// nothing when nothing changed; repaints everything when `shown` is not known. Returns whether the bytes
// change the screen in more than one place (a scroll, cells in several places), so that the terminal should
// show them as one (synchronized output); a change of one run of cells, such as the clock's, needs not.
bool render_update(Shown* shown, const Frame& next, const RenderOptions& options, std::string* out);

// Repaints the whole screen (clears it first).
void render_repaint(Shown* shown, const Frame& next, const RenderOptions& options, std::string* out);

// The SGR sequence that selects PC attribute `attr` ("\e[0;...m").
void append_sgr(uint8_t attr, bool blink, Colours colours, std::string* out);

// The CGA palette as 0xRRGGBB (6 is brown, 0xAA5500).
uint32_t cga_rgb(int colour);
// Entry `index` (16..255) of the 256-colour palette as 0xRRGGBB, from the palette's definition (colour cube
// and grey ramp); 0 for the terminal's own 16 colours.
uint32_t palette256_colour(int index);
// The entry of the 256-colour palette sent for CGA colour `colour` (the nearest of 16..255).
int palette256_of_cga(int colour);

}  // namespace pc

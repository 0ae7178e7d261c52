#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdio>

#include "pc/cp437.h"

namespace testpc {

namespace {

// PC colour number -> ANSI colour number.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Expected {
  uint32_t glyph;
  bool rgb;                       // colours as RGB (truecolour) or as palette indexes
  int fg, bg;                     // palette index or 0xRRGGBB; -1 the terminal's default
  bool bold, underline, reverse, blink;
};

Expected expected_cell(uint8_t ch, uint8_t attr, bool blink, pc::Colours colours) {
  Expected e{};
  bool hidden = colours == pc::Colours::mono && (attr & 0x77) == 0;
  e.glyph = ch == 0 || hidden ? ' ' : pc::cp437_to_unicode(ch);
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  bool bit7 = attr & 0x80;
  if (colours == pc::Colours::mono) {
    e.fg = e.bg = -1;
    if (hidden) return e;
    e.reverse = (attr & 0x77) == 0x70;
    e.underline = (attr & 0x77) == 0x01;
    e.bold = attr & 0x08;
    e.blink = bit7 && blink;
    return e;
  }
  if (bit7 && !blink) bg |= 8;
  e.blink = bit7 && blink;
  if (colours == pc::Colours::truecolour) {
    e.rgb = true;
    e.fg = static_cast<int>(pc::cga_rgb(fg));
    e.bg = static_cast<int>(pc::cga_rgb(bg));
  } else if (colours == pc::Colours::palette256) {
    e.fg = pc::palette256_of_cga(fg);
    e.bg = pc::palette256_of_cga(bg);
  } else {
    e.fg = ansi_of_pc[fg & 7] + (fg & 8);
    e.bg = ansi_of_pc[bg & 7] + (bg & 8);
    // Light grey behind text is the 16 colours' mid grey (bright black), dark grey text on it black.
    if (e.bg == 7) {
      e.bg = 8;
      if (e.fg == 8) e.fg = 0;
    }
  }
  return e;
}

int rgb_of(const VTermColor& c) { return c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue; }

}  // namespace

struct VtermScreen::Impl {
  VTerm* vt;
  VTermScreen* screen;
  VTermState* state;
};

VtermScreen::VtermScreen() : impl_(new Impl) {
  impl_->vt = vterm_new(pc::screen_rows, pc::screen_cols);
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->state = vterm_obtain_state(impl_->vt);
  vterm_screen_reset(impl_->screen, 1);
  feed("\x1b[?7l");
}

VtermScreen::~VtermScreen() {
  vterm_free(impl_->vt);
  delete impl_;
}

void VtermScreen::feed(const std::string& bytes) { vterm_input_write(impl_->vt, bytes.data(), bytes.size()); }

::testing::AssertionResult VtermScreen::shows(const pc::Frame& frame, pc::Colours colours) const {
  std::string faults;
  int count = 0;
  for (int row = 0; row < pc::screen_rows; ++row)
    for (int col = 0; col < pc::screen_cols; ++col) {
      int i = row * pc::screen_cols + col;
      Expected e = expected_cell(frame.cells[i * 2], frame.cells[i * 2 + 1], frame.blink, colours);
      VTermScreenCell cell;
      vterm_screen_get_cell(impl_->screen, VTermPos{row, col}, &cell);
      uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      VTermColor fg = cell.fg, bg = cell.bg;
      bool fg_ok, bg_ok;
      if (e.fg < 0) {
        fg_ok = VTERM_COLOR_IS_DEFAULT_FG(&fg);
        bg_ok = VTERM_COLOR_IS_DEFAULT_BG(&bg);
      } else if (e.rgb) {
        vterm_screen_convert_color_to_rgb(impl_->screen, &fg);
        vterm_screen_convert_color_to_rgb(impl_->screen, &bg);
        fg_ok = rgb_of(fg) == e.fg && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
        bg_ok = rgb_of(bg) == e.bg && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
      } else {
        fg_ok = VTERM_COLOR_IS_INDEXED(&fg) && fg.indexed.idx == e.fg && !VTERM_COLOR_IS_DEFAULT_FG(&fg);
        bg_ok = VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx == e.bg && !VTERM_COLOR_IS_DEFAULT_BG(&bg);
      }
      bool attrs_ok = cell.attrs.bold == e.bold && (cell.attrs.underline != 0) == e.underline &&
                      cell.attrs.reverse == e.reverse && cell.attrs.blink == e.blink;
      if (glyph == e.glyph && fg_ok && bg_ok && attrs_ok) continue;
      if (++count <= 5) {
        char line[160];
        std::snprintf(line, sizeof line, "(%d,%d): shows U+%04X fg %s bg %s attrs %s, video memory %02X %02X\n", col,
                      row, glyph, fg_ok ? "ok" : "wrong", bg_ok ? "ok" : "wrong", attrs_ok ? "ok" : "wrong",
                      frame.cells[i * 2], frame.cells[i * 2 + 1]);
        faults += line;
      }
    }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:\n" << faults;
}

void RenderedScreen::render(const pc::Frame& frame) {
  std::string out;
  pc::render_update(&shown, frame, options, &out);
  bytes += out.size();
  // A scroll is a CSI sequence ending in S, T (SU, SD), L or M (IL, DL).
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    size_t end = out.find_first_not_of("0123456789;?", at + 2);
    if (end != std::string::npos && std::string("STLM").find(out[end]) != std::string::npos) {
      ++scrolls;
      break;
    }
  }
  // Left and right margins are set only inside a frame: the last DECSLRM with margins is followed by the
  // whole width again.
  size_t last = std::string::npos;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 's' && out.find(';', at + 2) < end) last = at;
  }
  if (last != std::string::npos) {
    ++margin_scrolls;
    EXPECT_NE(out.find("\x1b[s", last), std::string::npos) << "margins left set at the end of a frame";
  }
  screen.feed(out);
}

}  // namespace testpc

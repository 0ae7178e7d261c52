#include "editors/embedded_message.h"

#include <cstring>

#include "editors/setting_window.h"
#include "image/image.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int window_width = 40, window_height = 6;
constexpr int text_col = 4, first_line_row = 3;   // in the window

const char message_help[] = "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main";

int line_offset(int line) { return line == 0 ? message_line1_at : message_line2_at; }

// Empty positions (0xFF, 0x00) show as blanks; a line feed would end the text early.
void shown_line(int line, char* out) {
  for (int i = 0; i < message_line_size; ++i) {
    uint8_t c = get_byte(line_offset(line) + i);
    out[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\n' ? ' ' : c);
  }
  out[message_line_size] = 0;
}

void draw_message_window() {
  int c = window_places.message_window.col;
  int r = window_places.message_window.row;
  uint8_t a = windows_colour;
  int s = slot::inner_window;
  draw_titled_window(s, slot::inner_window_under, c, r, window_width, window_height, "Embedded message");
  for (int line = 0; line < 2; ++line) {
    char text[message_line_size + 1];
    shown_line(line, text);
    put_text_attr(s, c + text_col - 1, r + first_line_row + line, a, "[                                ]");
    put_text_attr(s, c + text_col, r + first_line_row + line, a, text);
  }
  draw_shadow(s, c, r, window_width, window_height);
  set_help_line(s, message_help, "");
  show_slot(s);
}

bool all_blank(const char* text) {
  for (int i = 0; i < message_line_size; ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c != ' ' && c != 0x00 && c != 0xFF) return false;
  }
  return true;
}

// A line typed as blanks becomes empty (32 x 0xFF) with a beep; otherwise the 32 bytes go back, a zero
// byte (after the end of what was typed) becoming 0xFF.
void store_line(int line, const char* text) {
  if (all_blank(text)) {
    std::memset(radio_image + line_offset(line), blank_byte, message_line_size);
    beep(1);
    return;
  }
  set_message_line(line, text);
}

}  // namespace

void edit_embedded_message() {
  help_topic = 47;
  open_slot(slot::inner_window_under);
  int line = 0;
  for (;;) {
    draw_message_window();
    // edit_field keeps its text NUL-terminated within the 32 positions; the rest is room to spare.
    char text[40] = {};
    std::memcpy(text, radio_image + line_offset(line), message_line_size);
    const WindowPlace& place = window_places.message_window;
    uint8_t typed = edit_field(place.col + text_col, place.row + first_line_row + line, windows_colour,
                               {message_line_size, field_any}, text);
    // Ctrl-F10 put the old text back: the line stays as it was.
    if (typed != 255 && pending_command != cmd_ctrl_f10) store_line(line, text);
    move_window(slot::inner_window, window_places.message_window, window_width, window_height);
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::inner_window_under); return;
      case cmd_enter:
      case cmd_up:
      case cmd_down: line ^= 1; break;
      default: break;
    }
  }
}

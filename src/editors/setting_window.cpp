#include "editors/setting_window.h"

#include "ui/keys.h"
#include "ui/screen.h"

bool is_forward_key() { return pending_command == cmd_select || pending_command == cmd_right; }
bool is_back_key() { return pending_command == cmd_shift_f2 || pending_command == cmd_left; }

void draw_titled_window(int slot, int under, int col, int row, int width, int height, const char* title) {
  uint8_t a = windows_colour;
  char centred[81];
  open_slot(slot);
  copy_slot(slot, under);
  draw_box(slot, col, row, width, height, a);
  center_text(title, centred, width - 2);
  put_text_attr(slot, col + 1, row + 1, a, centred);
  put_hline_attr(slot, col, row + 2, a, width, "\xC7\xC4\xB6");
}

bool is_toggle_key() { return is_forward_key() || is_back_key(); }

int stepped_value(int v, int high) {
  switch (pending_command) {
    case cmd_right:
    case cmd_f2: return v >= high ? 0 : v + 1;
    case cmd_left:
    case cmd_shift_f2: return v == 0 || v > high ? high : v - 1;
    default: return -1;
  }
}

#include "editors/fixed_revert_call_window.h"

#include "editors/group_table.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"

uint8_t fixed_revert_col = 29;
uint8_t fixed_revert_row = 7;

namespace {

constexpr int under_slot = 13;
constexpr int window_slot = 14;
constexpr int width = 26, height = 7;

void draw_window(bool on) {
  int x = fixed_revert_col, y = fixed_revert_row;
  uint8_t a = windows_colour;
  open_slot(window_slot);
  copy_slot(window_slot, under_slot);
  draw_window_frame(window_slot, x, y, width, height, "    Fixed Revert Call   ");
  put_text_attr(window_slot, x + 1, y + 4, a, "    [On]        [Off]   ");
  if (on)
    fill_attr(window_slot, x + 5, y + 4, feature_highlight_colour, 4);
  else
    fill_attr(window_slot, x + 17, y + 4, feature_highlight_colour, 5);
  set_help_line(window_slot, "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "F2:Select");
  show_slot(window_slot);
}

}  // namespace

void fixed_revert_call_window(int n, int k) {
  if (group_record_offset(n, k) < 0) return;
  bool on = true;
  open_slot(under_slot);
  for (;;) {
    draw_window(on);
    get_command();
    move_window(window_slot, &fixed_revert_col, &fixed_revert_row, width, height);
    switch (pending_command) {
      case cmd_select:
      case cmd_shift_f2:
      case cmd_left:
      case cmd_right: on = !on; break;
      case cmd_enter:
        set_byte(fixed_call_system_at, static_cast<uint8_t>(on ? n + 1 : blank_byte));
        set_byte(fixed_call_group_at, static_cast<uint8_t>(on ? k + 1 : blank_byte));
        show_slot(under_slot);
        return;
      case cmd_esc:
      case cmd_alt: show_slot(under_slot); return;
      default: break;
    }
  }
}

#include "editors/fixed_revert_call_window.h"

#include "editors/group_table.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int width = 26, height = 7;

void draw_window(bool on) {
  int x = window_places.fixed_revert.col, y = window_places.fixed_revert.row;
  uint8_t a = windows_colour;
  open_slot(slot::sub_window);
  copy_slot(slot::sub_window, slot::sub_window_under);
  draw_window_frame(slot::sub_window, x, y, width, height, "    Fixed Revert Call   ");
  put_text_attr(slot::sub_window, x + 1, y + 4, a, "    [On]        [Off]   ");
  if (on)
    fill_attr(slot::sub_window, x + 5, y + 4, feature_highlight_colour, 4);
  else
    fill_attr(slot::sub_window, x + 17, y + 4, feature_highlight_colour, 5);
  set_help_line(slot::sub_window, "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "F2:Select");
  show_slot(slot::sub_window);
}

}  // namespace

void fixed_revert_call_window(int n, int k) {
  if (group_record_offset(n, k) < 0) return;
  bool on = true;
  open_slot(slot::sub_window_under);
  for (;;) {
    draw_window(on);
    get_command();
    move_window(slot::sub_window, window_places.fixed_revert, width, height);
    switch (pending_command) {
      case cmd_select:
      case cmd_shift_f2:
      case cmd_left:
      case cmd_right: on = !on; break;
      case cmd_enter:
        set_byte(fixed_call_system_at, static_cast<uint8_t>(on ? n + 1 : blank_byte));
        set_byte(fixed_call_group_at, static_cast<uint8_t>(on ? k + 1 : blank_byte));
        show_slot(slot::sub_window_under);
        return;
      case cmd_esc:
      case cmd_alt: show_slot(slot::sub_window_under); return;
      default: break;
    }
  }
}

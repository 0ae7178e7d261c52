#include "editors/conventional_system_data_window.h"

#include "editors/group_table.h"
#include "editors/system_data_window.h"
#include "image/image.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int width = 30, height = 6;
constexpr int value_col = 19;   // from the window's left edge

enum Item { item_name, item_lockout };

// The window's working state, set afresh each time it opens.
struct ConventionalSystemDataState {
  int sys = 0;
  int record = 0;   // image offset of the system record
  int item = item_name;
};
ConventionalSystemDataState window;

void draw_window() {
  int x = window_places.conventional_data.col, y = window_places.conventional_data.row;
  open_slot(slot::sub_window);
  copy_slot(slot::sub_window, slot::sub_window_under);
  draw_window_frame(slot::sub_window, x, y, width, height, "         System Data        ");
  put_text(slot::sub_window, x + 1, y + 3, " System Name    :");
  char text[name_size + 1];
  system_name_text(window.sys, text);
  put_text(slot::sub_window, x + value_col, y + 3, text);
  // While the scan switch is N/A the system has neither a lockout nor a scan list: the line stays blank.
  if (!scan_switch_na()) {
    put_text(slot::sub_window, x + 1, y + 4, lockout_fixed() ? " System Lockout :" : " Scan List      :");
    put_text(slot::sub_window, x + value_col, y + 4, system_lockout(window.sys) == 0 ? "Yes" : "No ");
  }
  fill_attr(slot::sub_window, x + 2, y + 3 + window.item, feature_highlight_colour, 15);
  if (window.item == item_lockout) {
    fill_attr(slot::sub_window, x + value_col, y + 4, feature_highlight_colour, 3);
    set_lockout_help_line(slot::sub_window);
  } else {
    set_help_line(slot::sub_window, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
  }
  show_slot(slot::sub_window);
}

}  // namespace

void reset_conventional_system_data_state() { window = ConventionalSystemDataState{}; }

void conventional_system_data_window(int n) {
  if (system_format(n) != format_conventional) return;
  window.sys = n;
  window.record = readable_record(n);
  window.item = item_name;
  open_slot(slot::sub_window_under);
  for (;;) {
    if (scan_switch_na()) window.item = item_name;
    help_topic = static_cast<uint16_t>(window.item == item_name ? 71 : lockout_fixed() ? 72 : 73);
    draw_window();
    if (window.item == item_name)
      edit_system_name(window.sys, window.record + conv_system_name_at, window_places.conventional_data.col + value_col,
                       window_places.conventional_data.row + 3);
    else
      get_command();
    move_window(slot::sub_window, window_places.conventional_data, width, height);
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::sub_window_under); return;
      case cmd_up:
      case cmd_down:
      case cmd_enter: window.item = window.item == item_name && !scan_switch_na() ? item_lockout : item_name; break;
      case cmd_select:
      case cmd_shift_f2:
        if (window.item == item_lockout) toggle_system_lockout(window.sys, window.record + conv_system_flags_at);
        break;
      case cmd_f10:
        if (window.item == item_lockout && scan_list_left_with_esc(window.sys, window.record + conv_scan_list_at)) {
          show_slot(slot::sub_window_under);
          return;
        }
        break;
      default: break;
    }
  }
}

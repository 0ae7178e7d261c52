#include "editors/conventional_system_data_window.h"

#include <cstring>

#include "editors/scan_list_window.h"
#include "image/image.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"

uint8_t conventional_data_col = 24;
uint8_t conventional_data_row = 4;

namespace {

constexpr int under_slot = 13;
constexpr int window_slot = 14;
constexpr int width = 30, height = 6;
constexpr int value_col = 19;   // from the window's left edge

enum Item { item_name, item_lockout };

// The window's working state.
int sys = 0;
int record = 0;   // image offset of the system record
int item = item_name;

bool lockout_fixed() { return (option_flags() & option_scan_fixed_bit) != 0; }
bool scan_switch_na() { return (option_flags() & option_scan_na_bit) != 0; }

// The eight name bytes as a field text: erased and empty bytes, and bytes the text writer would take as
// layout, become blanks.
void name_text(char* out) {
  uint8_t raw[name_size];
  if (get_system_name(sys, raw) != 0) std::memset(raw, ' ', sizeof raw);
  for (int i = 0; i < name_size; ++i) {
    uint8_t c = raw[i];
    out[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\t' || c == '\n' ? ' ' : c);
  }
  out[name_size] = 0;
}

void draw_window() {
  int x = conventional_data_col, y = conventional_data_row;
  uint8_t a = windows_colour;
  open_slot(window_slot);
  copy_slot(window_slot, under_slot);
  draw_shadowed_box(window_slot, x, y, width, height, a);
  put_text_attr(window_slot, x + 1, y + 1, a, "         System Data        ");
  put_hline_attr(window_slot, x, y + 2, a, width, "\xC7\xC4\xB6");
  put_text(window_slot, x + 1, y + 3, " System Name    :");
  char text[name_size + 1];
  name_text(text);
  put_text(window_slot, x + value_col, y + 3, text);
  // While the scan switch is N/A the system has neither a lockout nor a scan list: the line stays blank.
  if (!scan_switch_na()) {
    put_text(window_slot, x + 1, y + 4, lockout_fixed() ? " System Lockout :" : " Scan List      :");
    put_text(window_slot, x + value_col, y + 4, system_lockout(sys) == 0 ? "Yes" : "No ");
  }
  fill_attr(window_slot, x + 2, y + 3 + item, feature_highlight_colour, 15);
  if (item == item_lockout) {
    fill_attr(window_slot, x + value_col, y + 4, feature_highlight_colour, 3);
    if (lockout_fixed())
      set_help_line(window_slot, "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", "F2:Select");
    else
      set_help_line(window_slot, "Arrows:Move  Space,F2:Select  F10:Scan List  Alt:Abort  Esc:Main", "F2:Select");
  } else {
    set_help_line(window_slot, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
  }
  show_slot(window_slot);
}

void edit_name() {
  char text[name_size + 1];
  std::memset(text, 0, sizeof text);
  if (get_byte(record + conv_system_name_at) != 0xFF) {
    name_text(text);
    // The field's text ends where the name's own bytes end.
    for (int i = name_size - 1; i >= 0 && get_byte(record + conv_system_name_at + i) == 0x00; --i) text[i] = 0;
  }
  uint8_t typed = edit_field(conventional_data_col + value_col, conventional_data_row + 3, windows_colour,
                             name_size, 3, text);
  if (typed != 255 && pending_command == cmd_enter) set_system_name(sys, text);
}

void toggle_lockout() {
  if (lockout_fixed()) {
    int at = system_table_at + 2 * sys;
    set_word(at, static_cast<uint16_t>(get_word(at) ^ table_lockout_bit));
  } else {
    int at = record + conv_system_flags_at;
    set_word(at, static_cast<uint16_t>(get_word(at) ^ system_scan_list_bit));
  }
}

}  // namespace

void conventional_system_data_window(int n) {
  if (system_format(n) != 2) return;
  sys = n;
  record = readable_record(n);
  item = item_name;
  open_slot(under_slot);
  for (;;) {
    if (scan_switch_na()) item = item_name;
    help_topic = static_cast<uint16_t>(item == item_name ? 71 : lockout_fixed() ? 72 : 73);
    draw_window();
    if (item == item_name)
      edit_name();
    else
      get_command();
    move_window(window_slot, &conventional_data_col, &conventional_data_row, width, height);
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(under_slot); return;
      case cmd_up:
      case cmd_down:
      case cmd_enter: item = item == item_name && !scan_switch_na() ? item_lockout : item_name; break;
      case cmd_select:
      case cmd_shift_f2:
        if (item == item_lockout) toggle_lockout();
        break;
      case cmd_f10:
        if (item == item_lockout && !lockout_fixed() && system_lockout(sys) == 0) {
          scan_list_window(sys, record + conv_scan_list_at);
          if (pending_command == cmd_esc) {
            show_slot(under_slot);
            return;
          }
        }
        break;
      default: break;
    }
  }
}

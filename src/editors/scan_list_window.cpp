#include "editors/scan_list_window.h"

#include <cstdio>

#include "editors/group_table.h"
#include "image/image.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int width = 34, height = 13;
constexpr int rows = 8, columns = 4;
constexpr int list_bytes = 4;

bool scans(int list, int j) { return (get_byte(list + j / 8) & (1u << (j % 8))) == 0; }

void draw_window(int list, int cursor) {
  int x = window_places.scan_list.col, y = window_places.scan_list.row;
  uint8_t a = windows_colour;
  open_slot(slot::scan_list);
  copy_slot(slot::scan_list, slot::scan_list_under);
  draw_window_frame(slot::scan_list, x, y, width, height, "        System Scan List        ");
  put_text_attr(slot::scan_list, x + 1, y + 3, a, " No Scn  No Scn  No Scn  No Scn ");
  for (int r = 0; r < rows; ++r) {
    char line[40];
    int at = 0;
    for (int c = 0; c < columns; ++c) {
      int j = c * rows + r;
      const char* shown = system_format(j) == format_not_used ? "***" : scans(list, j) ? "Yes" : "No ";
      at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), " %2d %3s ", j + 1, shown);
    }
    put_text_attr(slot::scan_list, x + 1, y + 4 + r, a, line);
  }
  fill_attr(slot::scan_list, x + 2 + 8 * (cursor / rows), y + 4 + cursor % rows, feature_highlight_colour, 6);
  set_help_line(slot::scan_list, "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", "F2:Select");
  show_slot(slot::scan_list);
}

}  // namespace

void scan_list_window(int, int list) {
  if (list < header_size || list > image_size - list_bytes) return;
  constexpr int systems = rows * columns;
  int cursor = 0;
  open_slot(slot::scan_list_under);
  for (;;) {
    draw_window(list, cursor);
    get_command();
    move_window(slot::scan_list, window_places.scan_list, width, height);
    int column = cursor / rows, row = cursor % rows;
    switch (pending_command) {
      case cmd_select:
      case cmd_shift_f2:
        if (system_format(cursor) == format_not_used)
          beep(1);
        else
          set_byte(list + cursor / 8, static_cast<uint8_t>(get_byte(list + cursor / 8) ^ (1u << (cursor % 8))));
        break;
      case cmd_up: cursor = (cursor + systems - 1) % systems; break;
      case cmd_down: cursor = (cursor + 1) % systems; break;
      case cmd_left: cursor = (column + columns - 1) % columns * rows + row; break;
      case cmd_right: cursor = (column + 1) % columns * rows + row; break;
      case cmd_home: cursor = 0; break;
      case cmd_end: cursor = systems - 1; break;
      case cmd_esc:
      case cmd_alt: show_slot(slot::scan_list_under); return;
      default: break;
    }
  }
}

#include "editors/group_copy_window.h"

#include <cstdio>

#include "editors/field_text.h"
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

constexpr int width = 28, height = 5;

void draw_window(int source, void (*draw_table)(int slot)) {
  int x = window_places.group_copy.col, y = window_places.group_copy.row;
  uint8_t a = windows_colour;
  open_slot(slot::sub_window);
  draw_table(slot::sub_window);
  draw_window_frame(slot::sub_window, x, y, width, height, "         Group Copy       ");
  put_text_attr(slot::sub_window, x + 1, y + 3, a, "  Grp     ---> Grp [   ]  ");
  char number[16];
  std::snprintf(number, sizeof number, "%-3d", source + 1);
  put_text(slot::sub_window, x + 7, y + 3, number);
  set_help_line(slot::sub_window, "Enter:Input  Alt:Abort  Esc:Main", "");
  show_slot(slot::sub_window);
}

// The source record onto group number target + 1. An existing target keeps its place and takes the
// source's bytes; a new one is inserted through the group storage, so that the count goes up only for a
// record that is really there.
void copy_group(int n, int source, int target) {
  int size = group_record_size(n);
  int from = group_record_offset(n, source);
  if (from < 0 || size == 0) return;
  uint8_t record[conventional_group_size];
  for (int i = 0; i < size; ++i) record[i] = get_byte(from + i);
  record[group_number_at] = static_cast<uint8_t>(target + 1);
  if (group_record_offset(n, target) < 0 && add_group(n, target) != 0) return;
  int to = group_record_offset(n, target);
  if (to < 0) return;
  for (int i = 0; i < size; ++i) set_byte(to + i, record[i]);
  show_editor_free_area();
}

}  // namespace

void group_copy_window(int n, int source, void (*draw_table)(int slot)) {
  if (group_record_offset(n, source) < 0) return;
  int target = source;
  open_slot(slot::sub_window_under);
  for (;;) {
    draw_window(source, draw_table);
    char text[4];
    id_field_text(target + 1, text);
    const WindowPlace& place = window_places.group_copy;
    uint8_t typed = edit_field(place.col + 21, place.row + 3, windows_colour, three_digit_field, text);
    bool copy_allowed = true;
    if (typed != 255 && pending_command == cmd_enter) {
      int number = read_number_text(text, 3);
      if (number < 0) {
        // No number to copy to.
        beep(1);
        copy_allowed = false;
      } else if (number < 1 || number > max_group_count) {
        target = number < 1 ? 0 : max_group_count - 1;
        beep(1);
        copy_allowed = false;
      } else {
        target = number - 1;
      }
    }
    move_window(slot::sub_window, window_places.group_copy, width, height);
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::sub_window_under); return;
      case cmd_left: target = (target + max_group_count - 1) % max_group_count; break;
      case cmd_right: target = (target + 1) % max_group_count; break;
      case cmd_enter:
        if (copy_allowed && target != source) copy_group(n, source, target);
        break;
      default: break;
    }
  }
}

#include "editors/jump_group_window.h"

#include "editors/field_text.h"
#include "editors/group_table.h"
#include "image/image.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int width = 29, height = 5;

void draw_window() {
  int x = window_places.jump_group.col, y = window_places.jump_group.row;
  uint8_t a = windows_colour;
  open_slot(slot::sub_window);
  copy_slot(slot::sub_window, slot::sub_window_under);
  draw_window_frame(slot::sub_window, x, y, width, height, "     Jump Group Number     ");
  put_text_attr(slot::sub_window, x + 1, y + 3, a, "        No. : [   ]        ");
  set_help_line(slot::sub_window, "Alt:Abort  Enter:Jump", "");
  show_slot(slot::sub_window);
}

}  // namespace

int jump_group_window(int current) {
  open_slot(slot::sub_window_under);
  char text[4];
  id_field_text(current + 1, text);
  for (;;) {
    draw_window();
    const WindowPlace& place = window_places.jump_group;
    edit_field(place.col + 16, place.row + 3, windows_colour, three_digit_field, text);
    move_window(slot::sub_window, window_places.jump_group, width, height);
    if (pending_command == cmd_esc || pending_command == cmd_alt) {
      show_slot(slot::sub_window_under);
      return current;
    }
    if (pending_command != cmd_enter) continue;
    int number = read_number_text(text, 3);
    if (number == number_invalid) {
      // Nothing to jump to: the field is asked for again.
      beep(1);
      id_field_text(current + 1, text);
      continue;
    }
    if (number < 1 || number > max_group_count) {
      number = number < 1 ? 1 : max_group_count;
      beep(1);
    }
    show_slot(slot::sub_window_under);
    return number - 1;
  }
}

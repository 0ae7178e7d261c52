#include "editors/jump_group_window.h"

#include "editors/field_text.h"
#include "editors/group_table.h"
#include "image/image.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"

uint8_t jump_group_col = 25;
uint8_t jump_group_row = 8;

namespace {

constexpr int under_slot = 13;
constexpr int window_slot = 14;
constexpr int width = 29, height = 5;

void draw_window() {
  int x = jump_group_col, y = jump_group_row;
  uint8_t a = windows_colour;
  open_slot(window_slot);
  copy_slot(window_slot, under_slot);
  draw_window_frame(window_slot, x, y, width, height, "     Jump Group Number     ");
  put_text_attr(window_slot, x + 1, y + 3, a, "        No. : [   ]        ");
  set_help_line(window_slot, "Alt:Abort  Enter:Jump", "");
  show_slot(window_slot);
}

}  // namespace

int jump_group_window(int current) {
  open_slot(under_slot);
  char text[4];
  id_field_text(current + 1, text);
  for (;;) {
    draw_window();
    edit_field(jump_group_col + 16, jump_group_row + 3, windows_colour, three_digit_field, text);
    move_window(window_slot, &jump_group_col, &jump_group_row, width, height);
    if (pending_command == cmd_esc || pending_command == cmd_alt) {
      show_slot(under_slot);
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
    show_slot(under_slot);
    return number - 1;
  }
}

#include "editors/data_group_check.h"

#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

// The place of the Data window's second error box.

namespace {

constexpr char box_lines[7][44] = {
    "                  Error !!                 ",
    "                                           ",
    "   This group is programmed to the Data    ",
    " System/Group. \"Data\" must be set to \"Yes\".",
    "                                           ",
    "                  [ Ok ]                   ",
    "                                           ",
};
static_assert(sizeof box_lines[0] == warn_box_width - 1);

bool ends_the_box(int16_t code) {
  return code == cmd_enter || code == cmd_esc || code == cmd_alt || code == cmd_letter_o;
}

void draw_warn_box() {
  int c = window_places.data_error_box.col, r = window_places.data_error_box.row;
  uint8_t a = general_message_colour;
  open_slot(slot::data_group_warning);
  draw_shadowed_box(slot::data_group_warning, c, r, warn_box_width, warn_box_height, a);
  for (int i = 0; i < 7; ++i) put_text_attr(slot::data_group_warning, c + 1, r + 1 + i, a, box_lines[i]);
  fill_attr(slot::data_group_warning, c + 21, r + 6, feature_highlight_colour, 2);
  set_help_line(slot::data_group_warning, "Enter:Select  Alt:Abort  Esc:Main", "");
  show_slot(slot::data_group_warning);
}

}  // namespace

void warn_data_group() {
  beep(1);
  draw_warn_box();
}

int check_data_group(int n, int k) {
  int flags_at = group_flags_offset(n, k);
  if (flags_at < 0) return 0;
  if ((get_word(flags_at) & trk_group_data_bit) == 0) return 0;
  if (get_byte(data_system_at) != n + 1 || get_byte(data_group_at) != k + 1) return 0;

  open_slot(slot::data_group_warning_under);
  warn_data_group();
  for (;;) {
    get_command();
    move_window(slot::data_group_warning, window_places.data_error_box, warn_box_width, warn_box_height);
    if (ends_the_box(pending_command)) break;
    if (pending_command == cmd_window_moved || pending_command == cmd_redraw) {
      // Drawn again over the screen as it was, at the box's place now.
      open_slot(slot::data_group_warning);
      copy_slot(slot::data_group_warning, slot::data_group_warning_under);
      show_slot(slot::data_group_warning);
      draw_warn_box();
    }
  }
  show_slot(slot::data_group_warning_under);
  set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) & ~trk_group_data_bit));
  pending_command = exit_requested ? cmd_esc : cmd_none;
  return 1;
}

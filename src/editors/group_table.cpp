#include "editors/group_table.h"

#include <cstdio>

#include "editors/data_group_check.h"
#include "editors/fixed_revert_call_window.h"
#include "editors/group_copy_window.h"
#include "editors/jump_group_window.h"
#include "editors/trunking_editor.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

bool fixed_call() { return aux_switch() == 1; }

// Esc and Alt: with the Aux switch "Fixed Call" the editor stays open until a fixed-call group is set,
// except once Exit has been confirmed.
int leave_editor() {
  if (!exit_requested && fixed_call() && get_byte(fixed_call_system_at) == blank_byte &&
      get_byte(fixed_call_group_at) == blank_byte) {
    show_message_box("Set Fixed Group. Press Any Key.", "");
    pending_command = cmd_none;
    return keep_editing;
  }
  return 0;
}

}  // namespace

void GroupCursor::keep_page_in_range() {
  if (group_index < 0) group_index = 0;
  if (group_index > last_group_index) group_index = last_group_index;
  if (screen_row < 0) screen_row = 0;
  if (screen_row > group_page_rows - 1) screen_row = group_page_rows - 1;
  if (page_top() < 0) screen_row = group_index;
  if (page_top() > last_page_top) screen_row = group_index - last_page_top;
}

void GroupCursor::up() {
  if (group_index == 0) return;
  --group_index;
  if (screen_row > 0) --screen_row;
}

void GroupCursor::down() {
  if (group_index == last_group_index) return;
  ++group_index;
  if (screen_row < group_page_rows - 1) ++screen_row;
}

void GroupCursor::page_forward() {
  if (group_index < last_page_top) group_index += group_page_rows;
  if (group_index >= last_page_top) screen_row = group_index - last_page_top;
}

void GroupCursor::page_back() {
  if (group_index > group_page_rows - 1) group_index -= group_page_rows;
  if (group_index <= group_page_rows - 1) screen_row = group_index;
}

void GroupCursor::jump(int k) {
  if (k == group_index) return;
  group_index = k;
  if (k <= group_page_rows - 1) screen_row = k;
  if (k >= last_page_top) screen_row = k - last_page_top;
}

int shared_editor_command(int n, GroupCursor& cursor, void (*draw_table_into)(int slot)) {
  switch (pending_command) {
    case cmd_up: cursor.up(); break;
    case cmd_down: cursor.down(); break;
    case cmd_page_up: cursor.page_forward(); break;
    case cmd_page_down: cursor.page_back(); break;
    case cmd_home: cursor.start(); break;
    case cmd_end:
      cursor.group_index = last_group_index;
      cursor.screen_row = group_page_rows - 1;
      break;
    case cmd_f10:
      if (!fixed_call()) break;
      fixed_revert_call_window(n, cursor.group_index);
      return after_editor_window();
    case cmd_shift_f3:
      group_copy_window(n, cursor.group_index, draw_table_into);
      return after_editor_window();
    case cmd_shift_f7:
      cursor.jump(jump_group_window(cursor.group_index));
      return after_editor_window();
    case cmd_esc:
    case cmd_alt: return leave_editor();
    default: return not_shared;
  }
  return keep_editing;
}

int after_editor_window() { return pending_command == cmd_esc ? leave_editor() : keep_editing; }

int next_used_system(int n, int direction) {
  for (int i = 1; i < system_slots; ++i) {
    int m = ((n + direction * i) % system_slots + system_slots) % system_slots;
    int format = system_format(m);
    if (format == format_trunking || format == format_conventional) return m;
  }
  return -1;
}

void open_editor_under_slot() {
  open_slot(slot::editor_under);
  if (slot_is_open(slot::editor_home)) copy_slot(slot::editor_under, slot::editor_home);
}

int row_start_text(int n, int k, char* out, size_t size) {
  bool marker = fixed_call() && group_record_offset(n, k) >= 0 && get_byte(fixed_call_system_at) == n + 1 &&
                get_byte(fixed_call_group_at) == k + 1;
  return std::snprintf(out, size, "%s%3d ", marker ? "* " : "  ", k + 1);
}

void keep_data_switch_yes(int n, int k, int flags_at) {
  if (get_byte(data_system_at) == n + 1 && get_byte(data_group_at) == k + 1)
    set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) & ~trk_group_data_bit));
}

void check_data_option(int n, int k, int16_t then) {
  if (check_data_group(n, k)) pending_command = exit_requested ? int16_t{cmd_esc} : then;
}

void draw_window_frame(int slot, int col, int row, int width, int height, const char* title) {
  uint8_t a = windows_colour;
  draw_shadowed_box(slot, col, row, width, height, a);
  put_text_attr(slot, col + 1, row + 1, a, title);
  put_hline_attr(slot, col, row + 2, a, width, "\xC7\xC4\xB6");
}

void put_free_area_line(std::initializer_list<int> slots) {
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  char line[32];
  std::snprintf(line, sizeof line, "Free Area  : %4d bytes", static_cast<int>(free_area_count));
  for (int slot : slots)
    if (slot_is_open(slot)) put_text_attr(slot, 3, 3, display_back_colour, line);
}

void show_editor_error_line(const char* line) {
  beep(1);
  open_slot(slot::editor_table);
  // The lines are a little longer than the screen is wide.
  put_text_width(slot::editor_table, 0, 24, 80, line);
  fill_attr(slot::editor_table, 0, 24, screen_border_colour, 80);
  show_slot(slot::editor_table);
  wait_key();
  pending_command = cmd_none;
}

#include "editors/trunking_editor.h"

#include <cstdio>

#include "editors/field_text.h"
#include "editors/group_table.h"
#include "editors/repeaters.h"
#include "editors/system_data_window.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

void (*editor_menu_bar_line)(int slot) = nullptr;

namespace {

constexpr int table_width = 75;
constexpr int table_height = 16;
constexpr int column_count = 10;
constexpr int first_option_column = 3;
constexpr int max_id = 250;

// The option columns 3-9: their bit of trk_group_flags and their cell, from the window's left edge.
struct OptionColumn {
  uint16_t bit;
  int cell;
  const char* format;
};
constexpr OptionColumn option_columns[column_count - first_option_column] = {
    {trk_group_call_bit, 29, "  %3s "},      {trk_group_horn_bit, 34, " %3s "},
    {trk_group_sig_bit, 39, " %3s "},        {trk_group_lockout_bit, 45, "  %3s "},
    {trk_group_transpond_bit, 53, "    %3s "}, {trk_group_talk_around_bit, 61, "    %3s "},
    {trk_group_data_bit, 67, "  %3s "},
};
constexpr int data_column = column_count - 1;

constexpr char name_error_line[] =
    "               ERROR!!  First Input EncID Data.  Press any key                   ";

// The editor's working state: the system it edits, the cursor and its column (0 Enc, 1 Dec, 2 Grp-Name,
// 3-9 the options Call to Data). Set afresh each time the editor opens and when it steps to another system.
struct TrunkingEditorState {
  int sys = 0;
  GroupCursor cursor;
  int table_column = 0;
};
TrunkingEditorState editor;

int cursor_screen_row() { return window_places.group_table.row + 5 + editor.cursor.screen_row; }

// A row's details (name and options) exist while its group does and has a decode ID.
bool has_details(int at) { return at >= 0 && get_byte(at + trk_group_decode_id_at) != blank_byte; }

// The text of the row of group k, from the window's column 2.
void row_text(int k, char* out, size_t size) {
  int at = group_record_offset(editor.sys, k);
  int len = row_start_text(editor.sys, k, out, size);
  auto add = [&](const char* format, const char* value) {
    len += std::snprintf(out + len, size - static_cast<size_t>(len), format, value);
  };
  int encode = at >= 0 ? get_byte(at + trk_group_encode_id_at) : blank_byte;
  int decode = at >= 0 ? get_byte(at + trk_group_decode_id_at) : blank_byte;
  char id[4];
  id_field_text(encode, id);
  add(" %s  ", id);
  id_field_text(decode, id);
  add("%s  ", id);
  if (decode == blank_byte) {
    add("%s", "        ");
    add("%s", "                                           ");
    return;
  }
  int flags_at = at + trk_group_flags_at;
  keep_data_switch_yes(editor.sys, k, flags_at);
  char name[name_size + 1];
  image_name_for_screen(at + trk_group_name_at, name);
  add("%s", name);
  uint16_t flags = get_word(flags_at);
  for (const OptionColumn& c : option_columns) add(c.format, (flags & c.bit) == 0 ? "Yes" : "No ");
}

void draw_key_help(int slot) {
  bool exists = group_record_offset(editor.sys, editor.cursor.group_index) >= 0;
  if (editor.table_column < first_option_column)
    set_help_line(slot, "Arrows:Move  Enter:Input  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main",
                  exists ? "F3 Grp Copy  F7:Grp Jump" : "F7:Grp Jump");
  else
    set_help_line(slot, "Arrows:Move  Space,F2:Select  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main",
                  exists ? "F2:Select  F3:Grp Copy  F7:Grp Jump" : "F2:Select  F7:Grp Jump");
}

// The whole table as the image holds it, over the home screen kept behind the editor, into an open slot.
void draw_table_into(int slot) {
  int x = window_places.group_table.col, y = window_places.group_table.row;
  uint8_t a = windows_colour;
  copy_slot(slot, slot::editor_under);
  if (editor_menu_bar_line) editor_menu_bar_line(slot);
  draw_shadowed_box(slot, x, y, table_width, table_height, a);
  put_text_attr(slot, x + 1, y + 1, a, " System No. :        Format : Trunking");
  char text[96];
  std::snprintf(text, sizeof text, "%-2d", editor.sys + 1);
  put_text(slot, x + 15, y + 1, text);
  put_hline_attr(slot, x, y + 2, a, table_width, "\xC7\xC4\xB6");
  put_text_attr(slot, x + 1, y + 3, a, "           ID                         Opt Group");
  put_text_attr(slot, x + 1, y + 4, a, " F Grp  Enc  Dec  Grp-Name  Call Horn Sig Lockout Trnspnd TlkArnd Data   ");
  for (int r = 0; r < group_page_rows; ++r) {
    row_text(editor.cursor.page_top() + r, text, sizeof text);
    put_text(slot, x + 2, y + 5 + r, text);
  }
  fill_attr(slot, x + 4, cursor_screen_row(), feature_highlight_colour, 3);
  if (editor.table_column >= first_option_column)
    fill_attr(slot, x + option_columns[editor.table_column - first_option_column].cell, cursor_screen_row(),
              feature_highlight_colour, 3);
}

void draw_table() {
  open_slot(slot::editor_table);
  draw_table_into(slot::editor_table);
  draw_key_help(slot::editor_table);
  show_slot(slot::editor_table);
}

// Columns 0 and 1: the encode or decode ID of the cursor group. A typed field acts when Enter ends it.
void edit_id(bool decode) {
  int k = editor.cursor.group_index;
  int at = group_record_offset(editor.sys, k);
  int id_at = decode ? trk_group_decode_id_at : trk_group_encode_id_at;
  int other_at = decode ? trk_group_encode_id_at : trk_group_decode_id_at;
  char text[4] = {0, 0, 0, 0};
  if (at >= 0) id_field_text(get_byte(at + id_at), text);
  uint8_t typed = edit_field(window_places.group_table.col + (decode ? 14 : 9), cursor_screen_row(), windows_colour,
                             three_digit_field, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  int value = read_number_text(text, 3);
  if (value == number_blank) {
    if (at < 0) return;
    if (decode) {
      delete_group(editor.sys, k);
      show_editor_free_area();
    } else {
      set_byte(at + id_at, blank_byte);
    }
    return;
  }
  if (value == number_invalid) {
    show_invalid_data();
    return;
  }
  if (at < 0) {
    // Refused by the free area (its box was shown) or beyond 250 groups (silently): nothing is stored.
    if (add_group(editor.sys, k) != 0) return;
    at = group_record_offset(editor.sys, k);
    if (at < 0) return;
  }
  if (value < 1 || value > max_id) {
    value = value < 1 ? 1 : max_id;
    beep(1);
  }
  set_byte(at + id_at, static_cast<uint8_t>(value));
  if (get_byte(at + other_at) == blank_byte) set_byte(at + other_at, static_cast<uint8_t>(value));
  show_editor_free_area();
}

// Column 2: the group name, stored on Enter while the group has a decode ID.
void edit_name() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  char text[name_size + 1] = {};
  if (has_details(at)) name_field_text(at + trk_group_name_at, text);
  uint8_t typed = edit_field(window_places.group_table.col + 19, cursor_screen_row(), windows_colour, name_field, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  if (!has_details(at)) {
    show_editor_error_line(name_error_line);
    return;
  }
  for (int i = 0; i < name_size; ++i) set_byte(at + trk_group_name_at + i, static_cast<uint8_t>(text[i]));
}

// Columns 3-9: Y and N set the option and then act as Enter.
void option_key() {
  get_command();
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (!has_details(at) || (key_char != 'Y' && key_char != 'N')) return;
  const OptionColumn& c = option_columns[editor.table_column - first_option_column];
  int flags_at = at + trk_group_flags_at;
  uint16_t flags = get_word(flags_at);
  set_word(flags_at, static_cast<uint16_t>(key_char == 'Y' ? flags & ~c.bit : flags | c.bit));
  pending_command = cmd_enter;
  if (editor.table_column == data_column && key_char == 'N')
    check_data_option(editor.sys, editor.cursor.group_index, cmd_enter);
}

void toggle_option() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (!has_details(at)) {
    beep(1);
    return;
  }
  const OptionColumn& c = option_columns[editor.table_column - first_option_column];
  int flags_at = at + trk_group_flags_at;
  set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) ^ c.bit));
  if (editor.table_column == data_column) check_data_option(editor.sys, editor.cursor.group_index, cmd_none);
}

void start_on_group_1() {
  editor.cursor.start();
  editor.table_column = 0;
}

// F7 (+1) and F8 (-1): the next or previous used system, wrapping from 32 to 1.
int step_system(int direction) {
  int m = next_used_system(editor.sys, direction);
  if (m < 0) {
    show_message_box("Other Systems Not Used", "");
    return keep_editing;
  }
  if (system_format(m) == format_conventional) return m + 1;
  editor.sys = m;
  start_on_group_1();
  return keep_editing;
}

int act_on_command() {
  int shared = shared_editor_command(editor.sys, editor.cursor, draw_table_into);
  if (shared != not_shared) return shared;
  switch (pending_command) {
    case cmd_enter:
      if (editor.table_column < column_count - 1) {
        ++editor.table_column;
      } else {
        editor.table_column = 0;
        editor.cursor.down();
      }
      break;
    case cmd_left: editor.table_column = (editor.table_column + column_count - 1) % column_count; break;
    case cmd_right: editor.table_column = (editor.table_column + 1) % column_count; break;
    case cmd_select:
    case cmd_shift_f2:
      if (editor.table_column >= first_option_column) toggle_option();
      break;
    case cmd_f6:
      edit_repeaters(editor.sys);
      return after_editor_window();
    case cmd_f7: return step_system(1);
    case cmd_f8: return step_system(-1);
    case cmd_f9:
      system_data_window(editor.sys);
      return after_editor_window();
    default: break;
  }
  return keep_editing;
}

}  // namespace

void reset_trunking_editor_state() { editor = TrunkingEditorState{}; }

int trunking_editor(int n) {
  if (system_format(n) != format_trunking) return 0;
  editor.sys = n;
  start_on_group_1();
  open_editor_under_slot();
  for (;;) {
    help_screen = 1231;
    help_topic = static_cast<uint16_t>(61 + editor.table_column);
    editor.cursor.keep_page_in_range();
    draw_table();
    switch (editor.table_column) {
      case 0: edit_id(false); break;
      case 1: edit_id(true); break;
      case 2: edit_name(); break;
      default: option_key(); break;
    }
    move_window(slot::editor_table, window_places.group_table, table_width, table_height);
    int result = act_on_command();
    if (result != keep_editing) {
      show_slot(slot::editor_under);
      return result;
    }
  }
}

void show_editor_free_area() {
  // Onto the screen too: through the table's slot, opened for it when the table is not being drawn.
  bool table_open = slot_is_open(slot::editor_table);
  if (!table_open) open_slot(slot::editor_table);
  put_free_area_line({slot::editor_under, slot::editor_home, slot::editor_table});
  if (!table_open) show_slot(slot::editor_table);
}


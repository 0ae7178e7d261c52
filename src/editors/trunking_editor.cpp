#include "editors/trunking_editor.h"

#include <cstdio>
#include <cstring>

#include "editors/data_group_check.h"
#include "editors/fixed_revert_call_window.h"
#include "editors/group_copy_window.h"
#include "editors/jump_group_window.h"
#include "editors/repeaters.h"
#include "editors/system_data_window.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"

uint8_t group_table_col = 2;
uint8_t group_table_row = 4;
void (*editor_menu_bar_line)(int slot) = nullptr;

namespace {

constexpr int home_slot = 4;     // the home screen, held by the system information screen
constexpr int under_slot = 11;   // the home screen behind the editor, shown again when it closes
constexpr int table_slot = 12;
constexpr int table_width = 75;
constexpr int table_height = 16;
constexpr int page_rows = 10;
constexpr int column_count = 10;
constexpr int first_option_column = 3;
constexpr int last_index = max_group_count - 1;
constexpr int last_page_top = max_group_count - page_rows;   // the page 241-250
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

// The editor's working state.
int sys = 0;
int group_index = 0;
int screen_row = 0;
int table_column = 0;

int page_top() { return group_index - screen_row; }
int cursor_screen_row() { return group_table_row + 5 + screen_row; }

// A row's details (name and options) exist while its group does and has a decode ID.
bool has_details(int at) { return at >= 0 && get_byte(at + trk_group_decode_id_at) != blank_byte; }

bool is_data_group(int k) { return get_byte(data_system_at) == sys + 1 && get_byte(data_group_at) == k + 1; }

bool fixed_call() { return aux_switch() == 1; }

// The eight name bytes of a record for the screen: erased and empty bytes, and bytes the text writer takes
// as layout, as blanks.
void name_for_screen(int at, char* out) {
  for (int i = 0; i < name_size; ++i) {
    uint8_t c = get_byte(at + i);
    out[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\t' || c == '\n' ? ' ' : c);
  }
  out[name_size] = 0;
}

// The text of the row of group k, from the window's column 2.
void row_text(int k, char* out, size_t size) {
  int at = group_record_at(sys, k);
  bool marker = fixed_call() && at >= 0 && get_byte(fixed_call_system_at) == sys + 1 &&
                get_byte(fixed_call_group_at) == k + 1;
  int len = std::snprintf(out, size, "%s%3d ", marker ? "* " : "  ", k + 1);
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
  // The data group always shows Data "Yes".
  if (is_data_group(k)) set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) & ~trk_group_data_bit));
  char name[name_size + 1];
  name_for_screen(at + trk_group_name_at, name);
  add("%s", name);
  uint16_t flags = get_word(flags_at);
  for (const OptionColumn& c : option_columns) add(c.format, (flags & c.bit) == 0 ? "Yes" : "No ");
}

void draw_key_help(int slot) {
  bool exists = group_record_at(sys, group_index) >= 0;
  if (table_column < first_option_column)
    set_help_line(slot, "Arrows:Move  Enter:Input  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main",
                  exists ? "F3 Grp Copy  F7:Grp Jump" : "F7:Grp Jump");
  else
    set_help_line(slot, "Arrows:Move  Space,F2:Select  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main",
                  exists ? "F2:Select  F3:Grp Copy  F7:Grp Jump" : "F2:Select  F7:Grp Jump");
}

// The whole table as the image holds it, over the home screen kept behind the editor, into an open slot.
void draw_table_into(int slot) {
  int x = group_table_col, y = group_table_row;
  uint8_t a = windows_colour;
  copy_slot(slot, under_slot);
  if (editor_menu_bar_line) editor_menu_bar_line(slot);
  draw_shadowed_box(slot, x, y, table_width, table_height, a);
  put_text_attr(slot, x + 1, y + 1, a, " System No. :        Format : Trunking");
  char text[96];
  std::snprintf(text, sizeof text, "%-2d", sys + 1);
  put_text(slot, x + 15, y + 1, text);
  put_hline_attr(slot, x, y + 2, a, table_width, "\xC7\xC4\xB6");
  put_text_attr(slot, x + 1, y + 3, a, "           ID                         Opt Group");
  put_text_attr(slot, x + 1, y + 4, a, " F Grp  Enc  Dec  Grp-Name  Call Horn Sig Lockout Trnspnd TlkArnd Data   ");
  for (int r = 0; r < page_rows; ++r) {
    row_text(page_top() + r, text, sizeof text);
    put_text(slot, x + 2, y + 5 + r, text);
  }
  fill_attr(slot, x + 4, cursor_screen_row(), feature_highlight_colour, 3);
  if (table_column >= first_option_column)
    fill_attr(slot, x + option_columns[table_column - first_option_column].cell, cursor_screen_row(),
              feature_highlight_colour, 3);
}

// The page always lies within groups 1-250, whatever moved the cursor.
void keep_page_in_range() {
  if (group_index < 0) group_index = 0;
  if (group_index > last_index) group_index = last_index;
  if (screen_row < 0) screen_row = 0;
  if (screen_row > page_rows - 1) screen_row = page_rows - 1;
  if (page_top() < 0) screen_row = group_index;
  if (page_top() > last_page_top) screen_row = group_index - last_page_top;
}

void draw_table() {
  open_slot(table_slot);
  draw_table_into(table_slot);
  draw_key_help(table_slot);
  show_slot(table_slot);
}

void show_name_error() {
  beep(1);
  open_slot(table_slot);
  // The line is one blank longer than the screen is wide.
  put_text_width(table_slot, 0, 24, 80, name_error_line);
  fill_attr(table_slot, 0, 24, screen_border_colour, 80);
  show_slot(table_slot);
  wait_key();
  pending_command = cmd_none;
}

void show_invalid_data() {
  error_invalid_data();
  wait_key();
  pending_command = cmd_none;
}

// Columns 0 and 1: the encode or decode ID of the cursor group. A typed field acts when Enter ends it.
void edit_id(bool decode) {
  int k = group_index;
  int at = group_record_at(sys, k);
  int id_at = decode ? trk_group_decode_id_at : trk_group_encode_id_at;
  int other_at = decode ? trk_group_encode_id_at : trk_group_decode_id_at;
  char text[4] = {0, 0, 0, 0};
  if (at >= 0) id_field_text(get_byte(at + id_at), text);
  uint8_t typed = edit_field(group_table_col + (decode ? 14 : 9), cursor_screen_row(), windows_colour, 3, 0, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  int value = read_number_text(text, 3);
  if (value == number_blank) {
    if (at < 0) return;
    if (decode) {
      delete_group(sys, k);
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
    if (add_group(sys, k) != 0) return;
    at = group_record_at(sys, k);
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
  int at = group_record_at(sys, group_index);
  char text[name_size + 1];
  std::memset(text, 0, sizeof text);
  if (has_details(at) && get_byte(at + trk_group_name_at) != 0xFF) {
    name_for_screen(at + trk_group_name_at, text);
    for (int i = name_size - 1; i >= 0 && get_byte(at + trk_group_name_at + i) == 0x00; --i) text[i] = 0;
  }
  uint8_t typed = edit_field(group_table_col + 19, cursor_screen_row(), windows_colour, name_size, 3, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  if (!has_details(at)) {
    show_name_error();
    return;
  }
  for (int i = 0; i < name_size; ++i) set_byte(at + trk_group_name_at + i, static_cast<uint8_t>(text[i]));
}

// Data "No" on the data group is refused with the warning box; the key that closed the box is spent.
void check_data_option(int16_t then) {
  if (check_data_group(sys, group_index)) pending_command = exit_requested ? int16_t{cmd_esc} : then;
}

// Columns 3-9: Y and N set the option and then act as Enter.
void option_key() {
  get_command();
  int at = group_record_at(sys, group_index);
  if (!has_details(at) || (key_char != 'Y' && key_char != 'N')) return;
  const OptionColumn& c = option_columns[table_column - first_option_column];
  int flags_at = at + trk_group_flags_at;
  uint16_t flags = get_word(flags_at);
  set_word(flags_at, static_cast<uint16_t>(key_char == 'Y' ? flags & ~c.bit : flags | c.bit));
  pending_command = cmd_enter;
  if (table_column == data_column && key_char == 'N') check_data_option(cmd_enter);
}

void toggle_option() {
  int at = group_record_at(sys, group_index);
  if (!has_details(at)) {
    beep(1);
    return;
  }
  const OptionColumn& c = option_columns[table_column - first_option_column];
  int flags_at = at + trk_group_flags_at;
  set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) ^ c.bit));
  if (table_column == data_column) check_data_option(cmd_none);
}

void move_up() {
  if (group_index == 0) return;
  --group_index;
  if (screen_row > 0) --screen_row;
}

void move_down() {
  if (group_index == last_index) return;
  ++group_index;
  if (screen_row < page_rows - 1) ++screen_row;
}

// The step is taken first; the row then keeps its place unless the page would leave groups 1-250.
void page_forward() {
  if (group_index < last_page_top) group_index += page_rows;
  if (group_index >= last_page_top) screen_row = group_index - last_page_top;
}

void page_back() {
  if (group_index > page_rows - 1) group_index -= page_rows;
  if (group_index <= page_rows - 1) screen_row = group_index;
}

void start_on_group_1() {
  group_index = 0;
  screen_row = 0;
  table_column = 0;
}

// Results of a command: go on editing, or close with the result of trunking_editor.
constexpr int keep_editing = -1;

// Esc and Alt: with the Aux switch "Fixed Call" the editor stays open until a fixed-call group is set,
// except once Exit has been confirmed.
int leave() {
  if (!exit_requested && fixed_call() && get_byte(fixed_call_system_at) == blank_byte &&
      get_byte(fixed_call_group_at) == blank_byte) {
    show_message_box("Set Fixed Group. Press Any Key.", "");
    pending_command = cmd_none;
    return keep_editing;
  }
  return 0;
}

// After a window of the editor: Esc there goes back to the home screen ("Esc:Main"), Alt stays here.
int after_window() { return pending_command == cmd_esc ? leave() : keep_editing; }

// F7 (+1) and F8 (-1): the next or previous used system, wrapping from 32 to 1.
int step_system(int direction) {
  for (int i = 1; i < system_slots; ++i) {
    int m = ((sys + direction * i) % system_slots + system_slots) % system_slots;
    int format = system_format(m);
    if (format == 1) {
      sys = m;
      start_on_group_1();
      return keep_editing;
    }
    if (format == 2) return m + 1;
  }
  show_message_box("Other Systems Not Used", "");
  return keep_editing;
}

int act_on_command() {
  switch (pending_command) {
    case cmd_enter:
      if (table_column < column_count - 1) {
        ++table_column;
      } else {
        table_column = 0;
        move_down();
      }
      break;
    case cmd_left: table_column = (table_column + column_count - 1) % column_count; break;
    case cmd_right: table_column = (table_column + 1) % column_count; break;
    case cmd_up: move_up(); break;
    case cmd_down: move_down(); break;
    case cmd_page_up: page_forward(); break;
    case cmd_page_down: page_back(); break;
    case cmd_home:
      group_index = 0;
      screen_row = 0;
      break;
    case cmd_end:
      group_index = last_index;
      screen_row = page_rows - 1;
      break;
    case cmd_select:
    case cmd_shift_f2:
      if (table_column >= first_option_column) toggle_option();
      break;
    case cmd_f6:
      edit_repeaters(sys);
      return after_window();
    case cmd_f7: return step_system(1);
    case cmd_f8: return step_system(-1);
    case cmd_f9:
      system_data_window(sys);
      return after_window();
    case cmd_f10:
      if (!fixed_call()) break;
      fixed_revert_call_window(sys, group_index);
      return after_window();
    case cmd_shift_f3:
      group_copy_window(sys, group_index, draw_table_into);
      return after_window();
    case cmd_shift_f7: {
      int k = jump_group_window(group_index);
      if (k != group_index) {
        group_index = k;
        if (k <= page_rows - 1) screen_row = k;
        if (k >= last_page_top) screen_row = k - last_page_top;
      }
      return after_window();
    }
    case cmd_esc:
    case cmd_alt: return leave();
    default: break;
  }
  return keep_editing;
}

}  // namespace

int trunking_editor(int n) {
  if (system_format(n) != 1) return 0;
  sys = n;
  start_on_group_1();
  open_slot(under_slot);
  if (slot_is_open(home_slot)) copy_slot(under_slot, home_slot);
  for (;;) {
    help_screen = 1231;
    help_topic = static_cast<uint16_t>(61 + table_column);
    keep_page_in_range();
    draw_table();
    switch (table_column) {
      case 0: edit_id(false); break;
      case 1: edit_id(true); break;
      case 2: edit_name(); break;
      default: option_key(); break;
    }
    move_window(table_slot, &group_table_col, &group_table_row, table_width, table_height);
    int result = act_on_command();
    if (result != keep_editing) {
      show_slot(under_slot);
      return result;
    }
  }
}

void show_editor_free_area() {
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  char line[32];
  std::snprintf(line, sizeof line, "Free Area  : %4d bytes", static_cast<int>(free_area_count));
  const int kept[2] = {under_slot, home_slot};
  for (int slot : kept)
    if (slot_is_open(slot)) put_text_attr(slot, 3, 3, display_back_colour, line);
  if (slot_is_open(table_slot)) {
    put_text_attr(table_slot, 3, 3, display_back_colour, line);
  } else {
    open_slot(table_slot);
    put_text_attr(table_slot, 3, 3, display_back_colour, line);
    show_slot(table_slot);
  }
}

int group_record_size(int n) {
  int format = system_format(n);
  return format == 1 ? trunking_group_size : format == 2 ? conventional_group_size : 0;
}

int group_record_at(int n, int k) {
  int size = group_record_size(n);
  if (size == 0 || k < 0 || k > last_index || !group_exists(n, k)) return -1;
  int at = group_address(n, k) - image_address_base;
  return at >= header_size && at + size <= image_size ? at : -1;
}

void id_field_text(int id, char* text) {
  if (id < 0 || id > 999) id = 0;
  char number[16];
  std::snprintf(number, sizeof number, "%3d", id);
  std::memcpy(text, id == blank_byte ? "   " : number, 4);
}

int read_number_text(const char* text, int width) {
  bool digits = false, blanks = false;
  int value = 0;
  for (int i = 0; i < width && text[i]; ++i) {
    char c = text[i];
    if (c == ' ') {
      blanks = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
    } else {
      return number_invalid;
    }
  }
  if (!digits) return number_blank;
  return blanks ? number_invalid : value;
}

#include "editors/system_data_window.h"

#include <cstdio>
#include <cstring>

#include "editors/field_text.h"
#include "editors/group_table.h"
#include "editors/scan_list_window.h"
#include "image/image.h"
#include "image/model.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int width = 31;
constexpr int value_col = 20;    // the first value column, from the window's left edge
constexpr int second_col = 26;   // the second one (2nd, Stop)
constexpr int max_id = 250;
constexpr int max_weight = 8;

enum Item {
  item_name, item_lockout, item_weight, item_auto_tel, item_ta_busy, item_fix_id, item_call, item_horn,
  item_opt_sig, item_tel_block, item_tx_block, item_decode_block,
};

// The window's working state, set afresh each time it opens.
struct SystemDataState {
  int sys = 0;
  int record = 0;    // image offset of the system record
  int item = item_name;
  int column = 0;    // items 5-11: 0 1st / Start, 1 2nd / Stop
};
SystemDataState window;

// The 800/900 MHz radios have the Auto TEL Search row; on the 400 MHz radios the rows after the scan
// weight move up by one.
bool has_auto_tel() { return has_fcc_channels(model_type); }
int height() { return has_auto_tel() ? 18 : 17; }
int shift() { return has_auto_tel() ? 1 : 0; }
int row_of(int i) {
  static const int rows[12] = {3, 4, 5, 6, 6, 8, 9, 10, 11, 13, 14, 15};
  return i <= item_auto_tel ? rows[i] : rows[i] + shift();
}

bool two_columns(int i) { return i >= item_fix_id; }
bool is_toggle(int i) {
  return i == item_lockout || i == item_auto_tel || i == item_ta_busy || (i >= item_call && i <= item_opt_sig);
}

uint16_t flags() { return get_word(window.record + trk_system_flags_at); }
void set_flags(uint16_t v) { set_word(window.record + trk_system_flags_at, v); }
uint16_t fix_flags() { return get_word(window.record + fix_id_flags_at); }
int fix_id(int c) { return get_byte(window.record + (c == 0 ? fix_id_1st_at : fix_id_2nd_at)); }
int weight() { return ((flags() & trk_scan_weight_bits) >> trk_scan_weight_shift) + 1; }
void set_weight(int w) {
  set_flags(static_cast<uint16_t>((flags() & ~trk_scan_weight_bits) | ((w - 1) << trk_scan_weight_shift)));
}
// The option bit of item 6-8 in column c: call indicator bits 0/1, horn alert 2/3, opt signalling 4/5.
uint16_t option_bit(int i, int c) { return static_cast<uint16_t>(1u << (2 * (i - item_call) + c)); }
int block_start_at(int i) { return window.record + tel_block_start_at + 2 * (i - item_tel_block); }

const char* yes_no(bool yes) { return yes ? "Yes" : "No "; }

void put_id(int x, int row, int id) {
  char text[4];
  id_field_text(id, text);
  put_text(slot::sub_window, x, row, text);
}

void draw_window() {
  int x = window_places.system_data.col, y = window_places.system_data.row;
  int a1 = shift();
  open_slot(slot::sub_window);
  copy_slot(slot::sub_window, slot::sub_window_under);
  draw_window_frame(slot::sub_window, x, y, width, height(), "          System Data        ");
  put_text(slot::sub_window, x + 1, y + 3, " System Name     :");
  put_text(slot::sub_window, x + 1, y + 4, lockout_fixed() ? " System Lockout  :" : " Scan List       :");
  put_text(slot::sub_window, x + 1, y + 5, " Scan Weight     :");
  if (has_auto_tel()) put_text(slot::sub_window, x + 1, y + 6, " Auto TEL Search :");
  put_text(slot::sub_window, x + 1, y + 6 + a1, " TA Busy Ch LO   :");
  put_text(slot::sub_window, x + 1, y + 7 + a1, " Fix ID            1st   2nd ");
  put_text(slot::sub_window, x + 1, y + 8 + a1, "  ID             :");
  put_text(slot::sub_window, x + 1, y + 9 + a1, "  Call Indicator :");
  put_text(slot::sub_window, x + 1, y + 10 + a1, "  Horn Alert     :");
  put_text(slot::sub_window, x + 1, y + 11 + a1, "  Opt Signalling :");
  put_text(slot::sub_window, x + 1, y + 12 + a1, " Block ID's       Start Stop ");
  put_text(slot::sub_window, x + 1, y + 13 + a1, "  Telephone      :     -     ");
  put_text(slot::sub_window, x + 1, y + 14 + a1, "  TX Inhibit     :     -     ");
  put_text(slot::sub_window, x + 1, y + 15 + a1, "  Decode         :     -     ");

  char text[16];
  system_name_text(window.sys, text);
  put_text(slot::sub_window, x + value_col, y + row_of(item_name), text);
  put_text(slot::sub_window, x + value_col, y + row_of(item_lockout), yes_no(system_lockout(window.sys) == 0));
  std::snprintf(text, sizeof text, "%1d", weight());
  put_text(slot::sub_window, x + value_col, y + row_of(item_weight), text);
  if (has_auto_tel())
    put_text(slot::sub_window, x + value_col, y + row_of(item_auto_tel), yes_no((flags() & trk_auto_tel_search_bit) == 0));
  put_text(slot::sub_window, x + value_col, y + row_of(item_ta_busy), yes_no((flags() & trk_ta_busy_lockout_bit) != 0));
  for (int c = 0; c < 2; ++c) {
    int vx = x + (c == 0 ? value_col : second_col);
    put_id(vx, y + row_of(item_fix_id), fix_id(c));
    for (int i = item_call; i <= item_opt_sig; ++i)
      put_text(slot::sub_window, vx, y + row_of(i), yes_no((fix_flags() & option_bit(i, c)) == 0));
    for (int i = item_tel_block; i <= item_decode_block; ++i) put_id(vx, y + row_of(i), get_byte(block_start_at(i) + c));
  }

  fill_attr(slot::sub_window, x + 2, y + row_of(window.item), feature_highlight_colour, 15);
  if (is_toggle(window.item)) {
    int vx = x + (two_columns(window.item) && window.column == 1 ? second_col : value_col);
    fill_attr(slot::sub_window, vx, y + row_of(window.item), feature_highlight_colour, 3);
  }
  if (window.item == item_lockout)
    set_lockout_help_line(slot::sub_window);
  else if (is_toggle(window.item))
    set_help_line(slot::sub_window, "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", "F2:Select");
  else
    set_help_line(slot::sub_window, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
  show_slot(slot::sub_window);
}

// A number field of the window at the cursor: its result (255 not entered), the text in `text`.
uint8_t edit_value(int field_width, char* text) {
  int vx = window_places.system_data.col + (two_columns(window.item) && window.column == 1 ? second_col : value_col);
  return edit_field(vx, window_places.system_data.row + row_of(window.item), windows_colour,
                    {field_width, field_number}, text);
}

// A typed ID brought into 1-250 with one beep.
int clamp_id(int v) {
  if (v >= 1 && v <= max_id) return v;
  beep(1);
  return v < 1 ? 1 : max_id;
}

void edit_weight() {
  char text[2];
  std::snprintf(text, sizeof text, "%1d", weight());
  if (edit_value(1, text) == 255 || pending_command != cmd_enter) return;
  int v = read_number_text(text, 1);
  if (v < 0) return;
  if (v < 1 || v > max_weight) {
    v = v < 1 ? 1 : max_weight;
    beep(1);
  }
  set_weight(v);
}

// Returns false when the invalid-data message was shown.
bool edit_fix_id() {
  char text[4];
  id_field_text(fix_id(window.column), text);
  if (edit_value(3, text) == 255 || pending_command != cmd_enter) return true;
  int v = read_number_text(text, 3);
  int at = window.record + (window.column == 0 ? fix_id_1st_at : fix_id_2nd_at);
  if (v == number_invalid) {
    show_invalid_data();
    return false;
  }
  set_byte(at, static_cast<uint8_t>(v == number_blank ? blank_byte : clamp_id(v)));
  return true;
}

void edit_block() {
  char text[4];
  int start_at = block_start_at(window.item);
  int stop_at = start_at + 1;
  id_field_text(get_byte(start_at + window.column), text);
  if (edit_value(3, text) == 255 || pending_command != cmd_enter) return;
  int v = read_number_text(text, 3);
  if (v == number_invalid) {
    show_invalid_data();
    return;
  }
  if (v == number_blank) {
    set_byte(start_at, blank_byte);
    set_byte(stop_at, blank_byte);
    return;
  }
  v = clamp_id(v);
  if (window.column == 0) {
    if (get_byte(stop_at) == blank_byte) set_byte(stop_at, max_id);
    if (v > get_byte(stop_at)) {
      beep(1);
      set_byte(stop_at, max_id);
    }
    set_byte(start_at, static_cast<uint8_t>(v));
  } else if (get_byte(start_at) == blank_byte) {
    beep(1);
  } else if (v < get_byte(start_at)) {
    beep(1);
    set_byte(stop_at, max_id);
  } else {
    set_byte(stop_at, static_cast<uint8_t>(v));
  }
}

void toggle() {
  switch (window.item) {
    case item_lockout: toggle_system_lockout(window.sys, window.record + trk_system_flags_at); break;
    case item_auto_tel: set_flags(static_cast<uint16_t>(flags() ^ trk_auto_tel_search_bit)); break;
    case item_ta_busy: set_flags(static_cast<uint16_t>(flags() ^ trk_ta_busy_lockout_bit)); break;
    case item_call:
    case item_horn:
    case item_opt_sig:
      set_word(window.record + fix_id_flags_at,
               static_cast<uint16_t>(fix_flags() ^ option_bit(window.item, window.column)));
      break;
    default: break;
  }
}

// A fixed ID that is blank leaves its three options "No".
void clear_options_of_blank_id(int c) {
  if (fix_id(c) != blank_byte) return;
  uint16_t bits = static_cast<uint16_t>(option_bit(item_call, c) | option_bit(item_horn, c) | option_bit(item_opt_sig, c));
  set_word(window.record + fix_id_flags_at, static_cast<uint16_t>(fix_flags() | bits));
}

// The item after the name and after the scan weight, where the scan-switch and model rows are skipped.
int after_name() { return scan_switch_na() ? (has_auto_tel() ? item_auto_tel : item_ta_busy) : item_lockout; }
int after_weight() { return has_auto_tel() ? item_auto_tel : item_ta_busy; }

void go(int i, int c) {
  if (!two_columns(window.item) && two_columns(i)) c = 0;
  window.item = i;
  window.column = c;
}

void move_down() {
  switch (window.item) {
    case item_name: go(after_name(), 0); break;
    case item_weight: go(after_weight(), 0); break;
    case item_fix_id: go(fix_id(window.column) == blank_byte ? item_tel_block : item_call, window.column); break;
    case item_decode_block: go(item_name, 0); break;
    default: go(window.item + 1, window.column); break;
  }
}

void move_up() {
  switch (window.item) {
    case item_name: go(item_decode_block, 0); break;
    case item_auto_tel: go(scan_switch_na() ? item_name : item_weight, 0); break;
    case item_ta_busy: go(has_auto_tel() ? item_auto_tel : scan_switch_na() ? item_name : item_weight, 0); break;
    case item_tel_block: go(fix_id(window.column) == blank_byte ? item_fix_id : item_opt_sig, window.column); break;
    default: go(window.item - 1, window.column); break;
  }
}

// Left and Right on the two-column rows; the option rows only reach a column whose fixed ID is set.
void switch_column() {
  if (!two_columns(window.item)) return;
  int other = 1 - window.column;
  if (window.item >= item_call && window.item <= item_opt_sig && fix_id(other) == blank_byte) return;
  window.column = other;
}

// The first option-row column to visit on the row after `from` (6-8), else the telephone block.
void enter_option_row(int row) {
  for (; row <= item_opt_sig; ++row) {
    for (int c = 0; c < 2; ++c) {
      if (fix_id(c) != blank_byte) {
        go(row, c);
        return;
      }
    }
  }
  go(item_tel_block, 0);
}

void move_on_after_enter() {
  if (!two_columns(window.item)) {
    if (window.item == item_name)
      go(after_name(), 0);
    else if (window.item == item_weight)
      go(after_weight(), 0);
    else
      go(window.item + 1, 0);
    return;
  }
  if (window.item >= item_call && window.item <= item_opt_sig) {
    if (window.column == 0 && fix_id(1) != blank_byte)
      window.column = 1;
    else
      enter_option_row(window.item + 1);
    return;
  }
  if (window.column == 0) {
    window.column = 1;
  } else if (window.item == item_fix_id) {
    enter_option_row(item_call);
  } else if (window.item == item_decode_block) {
    go(item_name, 0);
  } else {
    go(window.item + 1, 0);
  }
}

void set_help_topic() {
  if (window.item == item_name)
    help_topic = 48;
  else if (window.item == item_lockout)
    help_topic = lockout_fixed() ? 49 : 50;
  else
    help_topic = static_cast<uint16_t>(window.item + 49);
}

}  // namespace

void reset_system_data_window_state() { window = SystemDataState{}; }

void system_data_window(int n) {
  if (system_format(n) != format_trunking) return;
  window.sys = n;
  window.record = readable_record(n);
  window.item = item_name;
  window.column = 0;
  open_slot(slot::sub_window_under);
  for (;;) {
    set_help_topic();
    draw_window();
    bool checked = true;
    int key_column = window.column;
    switch (window.item) {
      case item_name:
        edit_system_name(window.sys, window.record + trk_system_name_at, window_places.system_data.col + value_col,
                         window_places.system_data.row + row_of(item_name));
        break;
      case item_weight: edit_weight(); break;
      case item_fix_id: checked = edit_fix_id(); break;
      case item_tel_block:
      case item_tx_block:
      case item_decode_block: edit_block(); break;
      default: get_command(); break;
    }
    if (window.item == item_fix_id && checked) clear_options_of_blank_id(key_column);
    move_window(slot::sub_window, window_places.system_data, width, height());

    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::sub_window_under); return;
      case cmd_up: move_up(); break;
      case cmd_down: move_down(); break;
      case cmd_left:
        if (window.item == item_weight)
          set_weight(weight() > 1 ? weight() - 1 : 1);
        else
          switch_column();
        break;
      case cmd_right:
        if (window.item == item_weight)
          set_weight(weight() < max_weight ? weight() + 1 : max_weight);
        else
          switch_column();
        break;
      case cmd_enter: move_on_after_enter(); break;
      case cmd_select:
      case cmd_shift_f2:
        if (is_toggle(window.item)) toggle();
        break;
      case cmd_f10:
        if (window.item == item_lockout && scan_list_left_with_esc(window.sys, window.record + trk_scan_list_at)) {
          show_slot(slot::sub_window_under);
          return;
        }
        break;
      default: break;
    }
  }
}

bool lockout_fixed() { return (option_flags() & option_scan_fixed_bit) != 0; }

bool scan_switch_na() { return (option_flags() & option_scan_na_bit) != 0; }

void system_name_text(int n, char* out) {
  uint8_t raw[name_size];
  if (get_system_name(n, raw) != 0) std::memset(raw, ' ', sizeof raw);
  name_for_screen(raw, out);
}

void edit_system_name(int n, int name_at, int col, int row) {
  char text[name_size + 1];
  name_field_text(name_at, text);
  uint8_t typed = edit_field(col, row, windows_colour, name_field, text);
  if (typed != 255 && pending_command == cmd_enter) set_system_name(n, text);
}

void set_lockout_help_line(int slot) {
  if (lockout_fixed())
    set_help_line(slot, "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", "F2:Select");
  else
    set_help_line(slot, "Arrows:Move  Space,F2:Select  F10:Scan List  Alt:Abort  Esc:Main", "F2:Select");
}

void toggle_system_lockout(int n, int flags_at) {
  if (lockout_fixed()) {
    int at = system_table_at + 2 * n;
    set_word(at, static_cast<uint16_t>(get_word(at) ^ table_lockout_bit));
  } else {
    set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) ^ system_scan_list_bit));
  }
}

bool scan_list_left_with_esc(int n, int list_at) {
  if (lockout_fixed() || system_lockout(n) != 0) return false;
  scan_list_window(n, list_at);
  return pending_command == cmd_esc;
}

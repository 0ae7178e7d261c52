#include "editors/conventional_editor.h"

#include <cstdio>
#include <cstring>

#include "editors/conventional_system_data_window.h"
#include "editors/field_text.h"
#include "editors/frequency.h"
#include "editors/group_table.h"
#include "editors/tones.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int table_height = 16;
constexpr int last_screen_col = 79;   // the shadow takes the column after the frame

// What a column edits.
enum ColumnKind { col_channel, col_shift, col_receive, col_transmit, col_tone, col_name, col_option };

struct Column {
  ColumnKind kind;
  int cell;              // from the window's left edge
  int help;              // help_topic
  uint16_t bit;          // col_option: its bit of conv_group_flags
  const char* format;    // col_option: its text in the row
  int first_tone;        // col_tone: 1 for the first of the two tone columns
};

// 800/900 MHz: FCC channel, -12.5, Encode, Decode, name, Call, Horn, OptSig, Inh, Bsy, Arnd, Data.
constexpr Column fcc_columns[] = {
    {col_channel, 8, 74, 0, nullptr, 0},
    {col_shift, 13, 75, 0, nullptr, 0},
    {col_tone, 18, 78, 0, nullptr, 1},
    {col_tone, 25, 79, 0, nullptr, 0},
    {col_name, 32, 80, 0, nullptr, 0},
    {col_option, 41, 81, conv_group_call_bit, " %3s  ", 0},
    {col_option, 46, 82, conv_group_horn_bit, "%3s  ", 0},
    {col_option, 52, 83, conv_group_opt_sig_bit, " %3s ", 0},
    {col_option, 58, 84, conv_group_tx_inhibit_bit, "  %3s", 0},
    {col_option, 62, 85, conv_group_busy_lockout_bit, " %3s ", 0},
    {col_option, 66, 86, conv_group_talk_around_bit, "%3s", 0},
    {col_option, 71, 87, conv_group_data_bit, "  %3s", 0},
};

// 400 MHz: Receive, Transmit, Dec, Enc, name, Call, Horn, OptSig, Bsy, Data.
constexpr Column uhf_columns[] = {
    {col_receive, 8, 76, 0, nullptr, 0},
    {col_transmit, 17, 77, 0, nullptr, 0},
    {col_tone, 27, 79, 0, nullptr, 1},
    {col_tone, 33, 78, 0, nullptr, 0},
    {col_name, 39, 80, 0, nullptr, 0},
    {col_option, 48, 81, conv_group_call_bit, " %3s  ", 0},
    {col_option, 53, 82, conv_group_horn_bit, "%3s ", 0},
    {col_option, 59, 83, conv_group_opt_sig_bit, "  %3s ", 0},
    {col_option, 65, 85, conv_group_busy_lockout_bit, "  %3s", 0},
    {col_option, 69, 87, conv_group_data_bit, " %3s", 0},
};

constexpr int fcc_column_count = sizeof fcc_columns / sizeof fcc_columns[0];
constexpr int uhf_column_count = sizeof uhf_columns / sizeof uhf_columns[0];

// On the 400 MHz layout bit 2 says whether a transmit frequency is stored.
constexpr uint16_t transmit_stored_bit = conv_group_tx_inhibit_bit;

constexpr char fcc_error_line[] =
    "               ERROR!!  First Input FCC Data.  Press any key                     ";
constexpr char receive_error_line[] =
    "           ERROR!!  First Input Rx Frequency Data.  Press any key                  ";
constexpr char transmit_error_line[] =
    "           ERROR!!  First Input Tx Frequency Data.  Press any key                  ";

// The editor's working state: the system it edits, the cursor and its column (of the layout at hand). Set
// afresh each time the editor opens and when it steps to another system.
struct ConventionalEditorState {
  int sys = 0;
  GroupCursor cursor;
  int table_column = 0;
};
ConventionalEditorState editor;

// The layout follows the model: FCC channel numbers on the 800/900 MHz radios, frequencies on the 400 MHz.
bool fcc_layout() { return has_fcc_channels(model_type); }
int column_count() { return fcc_layout() ? fcc_column_count : uhf_column_count; }
const Column& column(int c) { return fcc_layout() ? fcc_columns[c] : uhf_columns[c]; }
const Column& cursor_column() { return column(editor.table_column); }
int table_width() { return fcc_layout() ? 77 : 75; }
int blank_row_length() { return fcc_layout() ? 68 : 66; }

int cursor_screen_row() { return window_places.conventional_table.row + 5 + editor.cursor.screen_row; }
int cell_col(const Column& c) { return window_places.conventional_table.col + c.cell; }

// One place serves both widths: a place that suits the narrower table is brought back for the wider one.
void keep_table_on_screen() {
  int widest_col = last_screen_col - table_width();
  WindowPlace& place = window_places.conventional_table;
  if (place.col > widest_col) place.col = static_cast<uint8_t>(widest_col);
  if (place.row > 23 - table_height) place.row = 23 - table_height;
  if (place.row < 4) place.row = 4;
}

uint16_t word_at(int at, int field) { return static_cast<uint16_t>(get_word(at + field) & frequency_value_bits); }

// A row has a channel while its group exists and holds a receive channel or frequency.
bool has_channel(int at) { return at >= 0 && word_at(at, conv_rx_at) != frequency_none; }
bool has_transmit(int at) { return at >= 0 && word_at(at, conv_tx_at) != frequency_none; }

uint16_t group_flags(int at) { return get_word(at + conv_group_flags_at); }
void set_group_flags(int at, uint16_t v) { set_word(at + conv_group_flags_at, v); }
void set_flag(int at, uint16_t bit, bool on) {
  set_group_flags(at, static_cast<uint16_t>(on ? group_flags(at) | bit : group_flags(at) & ~bit));
}

// The Decode word as the radio reads it: bit 15 belongs to another field and counts as 1.
uint16_t decode_tone_word(int at) { return static_cast<uint16_t>(get_word(at + decode_tone_at) | frequency_other_bit); }

// The text of the row of group k, from the window's column 2, padded to the inside of the frame.
void row_text(int k, char* out, size_t size) {
  int at = group_record_offset(editor.sys, k);
  int len = row_start_text(editor.sys, k, out, size);
  auto add = [&](const char* format, const char* value) {
    len += std::snprintf(out + len, size - static_cast<size_t>(len), format, value);
  };
  if (at < 0) {
    std::snprintf(out + len, size - static_cast<size_t>(len), "%*s", blank_row_length(), "");
    return;
  }
  keep_data_switch_yes(editor.sys, k, at + conv_group_flags_at);
  char text[16];
  if (fcc_layout()) {
    uint16_t rx = word_at(at, conv_rx_at);
    // A word beyond every channel (only in a damaged image) keeps to its three cells.
    int channel = word_to_fcc_channel(model_type, rx);
    if (channel > 999) {
      add("%s", "***");
    } else if (channel > 0) {
      std::snprintf(text, sizeof text, "%3d", channel);
      add("%s", text);
    } else {
      add("%s", "   ");
    }
    int cls = shift_class(rx);   // no channel is class 2 too
    add("%s", cls == 2 ? "  ***  " : cls == 1 ? "  Yes  " : "  No   ");
    show_tone(editor.sys, k, 1, text);
    add("%s  ", text);
    show_tone(editor.sys, k, 0, text);
    add("%s  ", text);
  } else {
    show_frequency(editor.sys, k, freq_receive, place_conv_group, text);
    add("%s ", text);
    show_frequency(editor.sys, k, freq_transmit, place_conv_group, text);
    add("%s  ", text);
    show_tone(editor.sys, k, 1, text);
    add("%s ", text);
    show_tone(editor.sys, k, 0, text);
    add("%s ", text);
  }
  image_name_for_screen(at + conv_group_name_at, text);
  add("%s", text);
  uint16_t flags = group_flags(at);
  for (int c = 0; c < column_count(); ++c)
    if (column(c).kind == col_option) add(column(c).format, (flags & column(c).bit) == 0 ? "Yes" : "No ");
  int inside = table_width() - 3;   // from the window's column 2 to its right frame
  if (len < inside) std::snprintf(out + len, size - static_cast<size_t>(len), "%*s", inside - len, "");
}

void draw_key_help(int slot) {
  bool exists = group_record_offset(editor.sys, editor.cursor.group_index) >= 0;
  const char* jump = exists ? "F3:Grp Copy  F7:Grp Jump" : "F7:Grp Jump";
  char shift_line[48];
  switch (cursor_column().kind) {
    case col_shift:
    case col_option:
      std::snprintf(shift_line, sizeof shift_line, "F2:Select  %s", jump);
      set_help_line(slot, "Arrows:Move  Space,F2:Select  F9:Sys Data  Alt:Abort  Esc:Main", shift_line);
      break;
    case col_tone:
      set_help_line(slot, "Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main  F2:QT/DQT List", jump);
      break;
    case col_transmit:
      std::snprintf(shift_line, sizeof shift_line, "F6:Rx+3MHz  %s", jump);
      set_help_line(slot, "Arrows:Move  Enter:Input  F6:Rx+5MHz  F9:Sys Data  Alt:Abort  Esc:Main", shift_line);
      break;
    default: set_help_line(slot, "Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main", jump); break;
  }
}

const char* band_text() {
  switch (model_type) {
    case model_400_f1: return "450 - 488MHz";
    case model_400_f2: return "488 - 520MHz";
    case model_400_f3: return "403 - 430MHz";
    default: return "403 - 520MHz";
  }
}

// The whole table as the image holds it, over the home screen kept behind the editor, into an open slot.
void draw_table_into(int slot) {
  keep_table_on_screen();
  int x = window_places.conventional_table.col, y = window_places.conventional_table.row;
  int width = table_width();
  uint8_t a = windows_colour;
  copy_slot(slot, slot::editor_under);
  if (editor_menu_bar_line) editor_menu_bar_line(slot);
  draw_shadowed_box(slot, x, y, width, table_height, a);
  char text[128];
  if (fcc_layout()) {
    put_text_attr(slot, x + 1, y + 1, a, " System No. :        Format : Conventional");
    put_text_attr(slot, x + 1, y + 3, a, "                    QT/DQT                               Tx      Tlk       ");
    put_text_attr(slot, x + 1, y + 4, a, " F Grp FCC -12.5 Encode Decode Grp-Name Call Horn OptSig Inh Bsy Arnd Data ");
  } else {
    put_text_attr(slot, x + 1, y + 1, a, " System No. :     Format : Conventional    Frequency :");
    put_text(slot, x + (model_type == model_400_sp ? 57 : 56), y + 1, band_text());
    put_text_attr(slot, x + 1, y + 3, a, "          Frequency          QT/DQT");
    put_text_attr(slot, x + 1, y + 4, a, " F Grp Receive  Transmit   Dec   Enc  Grp-Name Call Horn OptSig Bsy Data ");
  }
  std::snprintf(text, sizeof text, "%-2d", editor.sys + 1);
  put_text(slot, x + 15, y + 1, text);
  put_hline_attr(slot, x, y + 2, a, width, "\xC7\xC4\xB6");
  for (int r = 0; r < group_page_rows; ++r) {
    row_text(editor.cursor.page_top() + r, text, sizeof text);
    put_text(slot, x + 2, y + 5 + r, text);
  }
  if (fcc_layout()) {
    int at = group_record_offset(editor.sys, editor.cursor.group_index);
    uint16_t word = has_channel(at) ? word_at(at, conv_rx_at) : frequency_none;
    show_frequency_status(slot, x + 11, y + 15, status_fcc_group, editor.cursor.group_index + 1, word);
  }
  fill_attr(slot, x + 4, cursor_screen_row(), feature_highlight_colour, 3);
  ColumnKind kind = cursor_column().kind;
  if (kind == col_shift || kind == col_option)
    fill_attr(slot, cell_col(cursor_column()), cursor_screen_row(), feature_highlight_colour, 3);
}

// The page always lies within groups 1-250 and the cursor within the layout's columns.
void keep_cursor_in_range() {
  editor.cursor.keep_page_in_range();
  if (editor.table_column < 0 || editor.table_column >= column_count()) editor.table_column = 0;
}

void draw_table() {
  open_slot(slot::editor_table);
  draw_table_into(slot::editor_table);
  draw_key_help(slot::editor_table);
  show_slot(slot::editor_table);
}

// A cell that needs a channel first: the FCC line on the 800/900 MHz layout, the Rx line on the 400 MHz.
void show_channel_error() { show_editor_error_line(fcc_layout() ? fcc_error_line : receive_error_line); }

// Talk around (bit 1, "Yes" when 0) on the 400 MHz layout: on when the group receives and transmits on the
// same frequency with the same tone.
void derive_talk_around() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (at < 0) return;
  bool same = word_at(at, conv_rx_at) == word_at(at, conv_tx_at) &&
              get_word(at + encode_tone_at) == decode_tone_word(at);
  set_flag(at, conv_group_talk_around_bit, !same);
}

// A new group of the cursor row: its record's offset, or -1 when the storage refused it (the free area's
// box was shown, or 250 groups are there).
int add_cursor_group() {
  if (add_group(editor.sys, editor.cursor.group_index) != 0) return -1;
  return group_record_offset(editor.sys, editor.cursor.group_index);
}

// 800/900 MHz column 0: the FCC channel. Clearing it removes the group.
void edit_channel() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  char text[4] = {0, 0, 0, 0};
  if (at >= 0) {
    int channel = word_to_fcc_channel(model_type, word_at(at, conv_rx_at));
    char number[16];
    std::snprintf(number, sizeof number, "%3d", channel);
    if (channel > 0 && channel <= 999) std::memcpy(text, number, sizeof text);
  }
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, three_digit_field, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  int value = read_number_text(text, 3);
  if (value == number_blank) {
    if (at < 0) return;
    delete_group(editor.sys, editor.cursor.group_index);
    show_editor_free_area();
    return;
  }
  if (value == number_invalid) {
    show_invalid_data();
    return;
  }
  if (at < 0 && (at = add_cursor_group()) < 0) return;
  uint16_t word = fcc_channel_to_word(model_type, clamp_fcc_channel(model_type, value));
  // The transmit word mirrors the receive channel.
  set_frequency_bits(at + conv_rx_at, word);
  set_frequency_bits(at + conv_tx_at, word);
  show_editor_free_area();
}

// 400 MHz column 0: the receive frequency. Clearing it removes the group.
void edit_receive() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  char text[9];
  show_frequency(editor.sys, editor.cursor.group_index, freq_receive, place_conv_group, text);
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, frequency_field, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  if (text_all_blank(text, typed)) {
    if (at < 0) return;
    delete_group(editor.sys, editor.cursor.group_index);
    show_editor_free_area();
    return;
  }
  if (text_has_blank(text, 3)) {
    show_invalid_data();
    return;
  }
  if (at < 0) {
    if ((at = add_cursor_group()) < 0) return;
    set_flag(at, transmit_stored_bit, false);
  }
  clamp_to_band(text);
  store_frequency(editor.sys, editor.cursor.group_index, freq_receive, place_conv_group, text);
  show_editor_free_area();
}

// 400 MHz column 1: the transmit frequency, typed or (F6, Shift-F6) set from the receive frequency.
void edit_transmit() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (at >= 0 && !has_channel(at)) set_flag(at, transmit_stored_bit, false);
  char text[9];
  show_frequency(editor.sys, editor.cursor.group_index, freq_transmit, place_conv_group, text);
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, frequency_field, text);
  if (is_shift_transmit_key()) {
    if (!has_channel(at)) {
      beep(1);
      return;
    }
    if (shift_transmit(editor.sys, editor.cursor.group_index, place_conv_group) == 0)
      set_flag(at, transmit_stored_bit, true);
    return;
  }
  if (typed == 255 || pending_command != cmd_enter) return;
  if (text_all_blank(text, typed)) {
    // Without a transmit frequency there is nothing to send the encode tone on.
    if (at < 0) return;
    store_frequency(editor.sys, editor.cursor.group_index, freq_transmit, place_conv_group, "");
    set_flag(at, transmit_stored_bit, false);
    set_word(at + encode_tone_at, no_encode_tone);
    return;
  }
  if (!has_channel(at)) {
    show_editor_error_line(receive_error_line);
    return;
  }
  if (text_has_blank(text, 3)) {
    show_invalid_data();
    return;
  }
  clamp_to_band(text);
  if (store_frequency(editor.sys, editor.cursor.group_index, freq_transmit, place_conv_group, text) == 0)
    set_flag(at, transmit_stored_bit, true);
}

void store_typed_tone(int first_tone, char* text) {
  if (store_tone(editor.sys, editor.cursor.group_index, first_tone, text) != 0) show_invalid_data();
}

// The tone columns: typed, or picked from the QT/DQT list with F2. The 400 MHz Enc tone needs a transmit
// frequency; F6 or Shift-F6 there copies the Dec tone.
void edit_tone() {
  const Column& c = cursor_column();
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  bool needs_transmit = !fcc_layout() && c.first_tone == 0;
  char text[tone_text_size];
  show_tone(editor.sys, editor.cursor.group_index, c.first_tone, text);
  uint8_t typed = edit_field(cell_col(c), cursor_screen_row(), windows_colour, tone_field, text);
  if (pending_command == cmd_f2) {
    if (!has_channel(at)) {
      show_channel_error();
    } else if (needs_transmit && !has_transmit(at)) {
      show_editor_error_line(transmit_error_line);
    } else {
      pick_tone(text);
      text[tone_text_size - 1] = 0;
      if (pending_command == cmd_enter) store_typed_tone(c.first_tone, text);
    }
    return;
  }
  if (needs_transmit && is_shift_transmit_key()) {
    if (!has_channel(at) || !has_transmit(at)) {
      beep(1);
      return;
    }
    set_word(at + encode_tone_at, decode_tone_word(at));
    return;
  }
  if (typed == 255 || pending_command != cmd_enter) return;
  if (text_all_blank(text, typed)) {
    // The tone store's clear keeps bit 15 of the Decode word for its other field.
    if (at < 0) {
      show_channel_error();
      return;
    }
    text[0] = 0;
    store_typed_tone(c.first_tone, text);
    return;
  }
  if (!has_channel(at)) {
    show_channel_error();
    return;
  }
  if (needs_transmit && !has_transmit(at)) {
    show_editor_error_line(transmit_error_line);
    return;
  }
  store_typed_tone(c.first_tone, text);
}

// The group name, stored on Enter while the row has a channel.
void edit_name() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  char text[name_size + 1] = {};
  if (at >= 0) name_field_text(at + conv_group_name_at, text);
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, name_field, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  if (!has_channel(at)) {
    show_channel_error();
    return;
  }
  for (int i = 0; i < name_size; ++i) set_byte(at + conv_group_name_at + i, static_cast<uint8_t>(text[i]));
}

// The -12.5 kHz shift on (`on`) or off, or toggled (`toggle`); the transmit word follows the receive word.
void change_shift(int at, bool toggle, bool on) {
  uint16_t rx = get_word(at + conv_rx_at);
  uint16_t word = toggle ? toggle_fcc_shift(rx) : set_fcc_shift(rx, on ? 1 : 0);
  set_frequency_bits(at + conv_rx_at, word);
  set_frequency_bits(at + conv_tx_at, word);
}

// The -12.5 and option columns: Y and N set the value and then act as Enter.
void option_key() {
  get_command();
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (!has_channel(at) || (key_char != 'Y' && key_char != 'N')) return;
  bool yes = key_char == 'Y';
  const Column& c = cursor_column();
  pending_command = cmd_enter;
  if (c.kind == col_shift) {
    change_shift(at, false, yes);
    return;
  }
  set_flag(at, c.bit, !yes);
  if (c.bit == conv_group_data_bit && !yes) check_data_option(editor.sys, editor.cursor.group_index, cmd_enter);
}

void toggle_option() {
  int at = group_record_offset(editor.sys, editor.cursor.group_index);
  if (!has_channel(at)) {
    beep(1);
    return;
  }
  const Column& c = cursor_column();
  if (c.kind == col_shift) {
    change_shift(at, true, false);
    return;
  }
  set_group_flags(at, static_cast<uint16_t>(group_flags(at) ^ c.bit));
  if (c.bit == conv_group_data_bit) check_data_option(editor.sys, editor.cursor.group_index, cmd_none);
}

void edit_cell() {
  switch (cursor_column().kind) {
    case col_channel: edit_channel(); break;
    case col_receive: edit_receive(); break;
    case col_transmit: edit_transmit(); break;
    case col_tone: edit_tone(); break;
    case col_name: edit_name(); break;
    default: option_key(); break;
  }
  // After every Enter, and after F6 and Shift-F6 have changed the transmit frequency or the Enc tone.
  if (!fcc_layout() && (pending_command == cmd_enter || is_shift_transmit_key()))
    derive_talk_around();
}

void start_on_group_1() {
  editor.cursor.start();
  editor.table_column = 0;
}

// Enter: the next column, from the last one to the next row. A channel without a -12.5 kHz position
// skips the -12.5 column.
void next_column() {
  if (cursor_column().kind == col_channel) {
    int at = group_record_offset(editor.sys, editor.cursor.group_index);
    if (has_channel(at) && shift_class(word_at(at, conv_rx_at)) == 2) {
      editor.table_column += 2;
      return;
    }
  }
  if (editor.table_column < column_count() - 1) {
    ++editor.table_column;
  } else {
    editor.table_column = 0;
    editor.cursor.down();
  }
}

// F7 (+1) and F8 (-1): the next or previous used system, wrapping from 32 to 1.
int step_system(int direction) {
  int m = next_used_system(editor.sys, direction);
  if (m < 0) {
    show_message_box("Other System Not Used", "");
    return keep_editing;
  }
  if (system_format(m) == format_trunking) return m + 1;
  editor.sys = m;
  start_on_group_1();
  return keep_editing;
}

int act_on_command() {
  int shared = shared_editor_command(editor.sys, editor.cursor, draw_table_into);
  if (shared != not_shared) return shared;
  switch (pending_command) {
    case cmd_enter: next_column(); break;
    case cmd_left: editor.table_column = (editor.table_column + column_count() - 1) % column_count(); break;
    case cmd_right: editor.table_column = (editor.table_column + 1) % column_count(); break;
    case cmd_select:
    case cmd_shift_f2:
      if (cursor_column().kind == col_shift || cursor_column().kind == col_option) toggle_option();
      break;
    case cmd_f7: return step_system(1);
    case cmd_f8: return step_system(-1);
    case cmd_f9:
      conventional_system_data_window(editor.sys);
      return after_editor_window();
    default: break;
  }
  return keep_editing;
}

}  // namespace

void reset_conventional_editor_state() { editor = ConventionalEditorState{}; }

int conventional_editor(int n) {
  if (system_format(n) != format_conventional) return 0;
  editor.sys = n;
  start_on_group_1();
  open_editor_under_slot();
  for (;;) {
    help_screen = 1232;
    keep_cursor_in_range();
    help_topic = static_cast<uint16_t>(cursor_column().help);
    draw_table();
    edit_cell();
    move_window(slot::editor_table, window_places.conventional_table, table_width(), table_height);
    int result = act_on_command();
    if (result != keep_editing) {
      show_slot(slot::editor_under);
      return result;
    }
  }
}

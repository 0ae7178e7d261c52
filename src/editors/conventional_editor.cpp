#include "editors/conventional_editor.h"

#include <cstdio>
#include <cstring>

#include "editors/conventional_system_data_window.h"
#include "editors/data_group_check.h"
#include "editors/fixed_revert_call_window.h"
#include "editors/frequency.h"
#include "editors/group_copy_window.h"
#include "editors/jump_group_window.h"
#include "editors/tones.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"

uint8_t conventional_table_col = 1;
uint8_t conventional_table_row = 4;

namespace {

constexpr int home_slot = 4;     // the home screen, held by the system information screen
constexpr int under_slot = 11;   // the home screen behind the editor, shown again when it closes
constexpr int table_slot = 12;
constexpr int table_height = 16;
constexpr int page_rows = 10;
constexpr int last_index = max_group_count - 1;
constexpr int last_page_top = max_group_count - page_rows;   // the page 241-250
constexpr int last_screen_col = 79;                          // the shadow takes the column after the frame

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

// The editor's working state.
int sys = 0;
int group_index = 0;
int screen_row = 0;
int table_column = 0;

// The layout follows the model: FCC channel numbers on the 800/900 MHz radios, frequencies on the 400 MHz.
bool fcc_layout() { return model_type < 2; }
int column_count() { return fcc_layout() ? fcc_column_count : uhf_column_count; }
const Column& column(int c) { return fcc_layout() ? fcc_columns[c] : uhf_columns[c]; }
const Column& cursor_column() { return column(table_column); }
int table_width() { return fcc_layout() ? 77 : 75; }
int blank_row_length() { return fcc_layout() ? 68 : 66; }

int page_top() { return group_index - screen_row; }
int cursor_screen_row() { return conventional_table_row + 5 + screen_row; }
int cell_col(const Column& c) { return conventional_table_col + c.cell; }

// One place serves both widths: a place that suits the narrower table is brought back for the wider one.
void keep_table_on_screen() {
  int widest_col = last_screen_col - table_width();
  if (conventional_table_col > widest_col) conventional_table_col = static_cast<uint8_t>(widest_col);
  if (conventional_table_row > 23 - table_height) conventional_table_row = 23 - table_height;
  if (conventional_table_row < 4) conventional_table_row = 4;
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

bool is_data_group(int k) { return get_byte(data_system_at) == sys + 1 && get_byte(data_group_at) == k + 1; }

bool fixed_call() { return aux_switch() == 1; }

bool all_blanks(const char* text) {
  for (const char* p = text; *p; ++p)
    if (*p != ' ') return false;
  return true;
}

bool blank_in_first_three(const char* text) {
  for (int i = 0; i < 3 && text[i]; ++i)
    if (text[i] == ' ') return true;
  return false;
}

// The eight name bytes of a record for the screen: erased and empty bytes, and bytes the text writer takes
// as layout, as blanks.
void name_for_screen(int at, char* out) {
  for (int i = 0; i < name_size; ++i) {
    uint8_t c = get_byte(at + i);
    out[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\t' || c == '\n' ? ' ' : c);
  }
  out[name_size] = 0;
}

// The text of the row of group k, from the window's column 2, padded to the inside of the frame.
void row_text(int k, char* out, size_t size) {
  int at = group_record_at(sys, k);
  bool marker = fixed_call() && at >= 0 && get_byte(fixed_call_system_at) == sys + 1 &&
                get_byte(fixed_call_group_at) == k + 1;
  int len = std::snprintf(out, size, "%s%3d ", marker ? "* " : "  ", k + 1);
  auto add = [&](const char* format, const char* value) {
    len += std::snprintf(out + len, size - static_cast<size_t>(len), format, value);
  };
  if (at < 0) {
    std::snprintf(out + len, size - static_cast<size_t>(len), "%*s", blank_row_length(), "");
    return;
  }
  // The data group always shows Data "Yes".
  if (is_data_group(k)) set_flag(at, conv_group_data_bit, false);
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
    show_tone(sys, k, 1, text);
    add("%s  ", text);
    show_tone(sys, k, 0, text);
    add("%s  ", text);
  } else {
    show_frequency(sys, k, freq_receive, place_conv_group, text);
    add("%s ", text);
    show_frequency(sys, k, freq_transmit, place_conv_group, text);
    add("%s  ", text);
    show_tone(sys, k, 1, text);
    add("%s ", text);
    show_tone(sys, k, 0, text);
    add("%s ", text);
  }
  name_for_screen(at + conv_group_name_at, text);
  add("%s", text);
  uint16_t flags = group_flags(at);
  for (int c = 0; c < column_count(); ++c)
    if (column(c).kind == col_option) add(column(c).format, (flags & column(c).bit) == 0 ? "Yes" : "No ");
  int inside = table_width() - 3;   // from the window's column 2 to its right frame
  if (len < inside) std::snprintf(out + len, size - static_cast<size_t>(len), "%*s", inside - len, "");
}

void draw_key_help(int slot) {
  bool exists = group_record_at(sys, group_index) >= 0;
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
    case 2: return "450 - 488MHz";
    case 3: return "488 - 520MHz";
    case 4: return "403 - 430MHz";
    default: return "403 - 520MHz";
  }
}

// The whole table as the image holds it, over the home screen kept behind the editor, into an open slot.
void draw_table_into(int slot) {
  keep_table_on_screen();
  int x = conventional_table_col, y = conventional_table_row;
  int width = table_width();
  uint8_t a = windows_colour;
  copy_slot(slot, under_slot);
  if (editor_menu_bar_line) editor_menu_bar_line(slot);
  draw_shadowed_box(slot, x, y, width, table_height, a);
  char text[128];
  if (fcc_layout()) {
    put_text_attr(slot, x + 1, y + 1, a, " System No. :        Format : Conventional");
    put_text_attr(slot, x + 1, y + 3, a, "                    QT/DQT                               Tx      Tlk       ");
    put_text_attr(slot, x + 1, y + 4, a, " F Grp FCC -12.5 Encode Decode Grp-Name Call Horn OptSig Inh Bsy Arnd Data ");
  } else {
    put_text_attr(slot, x + 1, y + 1, a, " System No. :     Format : Conventional    Frequency :");
    put_text(slot, x + (model_type == 5 ? 57 : 56), y + 1, band_text());
    put_text_attr(slot, x + 1, y + 3, a, "          Frequency          QT/DQT");
    put_text_attr(slot, x + 1, y + 4, a, " F Grp Receive  Transmit   Dec   Enc  Grp-Name Call Horn OptSig Bsy Data ");
  }
  std::snprintf(text, sizeof text, "%-2d", sys + 1);
  put_text(slot, x + 15, y + 1, text);
  put_hline_attr(slot, x, y + 2, a, width, "\xC7\xC4\xB6");
  for (int r = 0; r < page_rows; ++r) {
    row_text(page_top() + r, text, sizeof text);
    put_text(slot, x + 2, y + 5 + r, text);
  }
  if (fcc_layout()) {
    int at = group_record_at(sys, group_index);
    uint16_t word = has_channel(at) ? word_at(at, conv_rx_at) : frequency_none;
    show_frequency_status(slot, x + 11, y + 15, status_fcc_group, group_index + 1, word);
  }
  fill_attr(slot, x + 4, cursor_screen_row(), feature_highlight_colour, 3);
  ColumnKind kind = cursor_column().kind;
  if (kind == col_shift || kind == col_option)
    fill_attr(slot, cell_col(cursor_column()), cursor_screen_row(), feature_highlight_colour, 3);
}

// The page always lies within groups 1-250, whatever moved the cursor.
void keep_page_in_range() {
  if (group_index < 0) group_index = 0;
  if (group_index > last_index) group_index = last_index;
  if (screen_row < 0) screen_row = 0;
  if (screen_row > page_rows - 1) screen_row = page_rows - 1;
  if (page_top() < 0) screen_row = group_index;
  if (page_top() > last_page_top) screen_row = group_index - last_page_top;
  if (table_column < 0 || table_column >= column_count()) table_column = 0;
}

void draw_table() {
  open_slot(table_slot);
  draw_table_into(table_slot);
  draw_key_help(table_slot);
  show_slot(table_slot);
}

// An error line on row 24 in the screen border colour until a key.
void show_error_line(const char* line) {
  beep(1);
  open_slot(table_slot);
  // The lines are a little longer than the screen is wide.
  put_text_width(table_slot, 0, 24, 80, line);
  fill_attr(table_slot, 0, 24, screen_border_colour, 80);
  show_slot(table_slot);
  wait_key();
  pending_command = cmd_none;
}

// A cell that needs a channel first: the FCC line on the 800/900 MHz layout, the Rx line on the 400 MHz.
void show_channel_error() { show_error_line(fcc_layout() ? fcc_error_line : receive_error_line); }

void show_invalid_data() {
  error_invalid_data();
  wait_key();
  pending_command = cmd_none;
}

// Talk around (bit 1, "Yes" when 0) on the 400 MHz layout: on when the group receives and transmits on the
// same frequency with the same tone.
void derive_talk_around() {
  int at = group_record_at(sys, group_index);
  if (at < 0) return;
  bool same = word_at(at, conv_rx_at) == word_at(at, conv_tx_at) &&
              get_word(at + encode_tone_at) == decode_tone_word(at);
  set_flag(at, conv_group_talk_around_bit, !same);
}

// A new group of the cursor row: its record's offset, or -1 when the storage refused it (the free area's
// box was shown, or 250 groups are there).
int add_cursor_group() {
  if (add_group(sys, group_index) != 0) return -1;
  return group_record_at(sys, group_index);
}

// 800/900 MHz column 0: the FCC channel. Clearing it removes the group.
void edit_channel() {
  int at = group_record_at(sys, group_index);
  char text[4] = {0, 0, 0, 0};
  if (at >= 0) {
    int channel = word_to_fcc_channel(model_type, word_at(at, conv_rx_at));
    char number[16];
    std::snprintf(number, sizeof number, "%3d", channel);
    if (channel > 0 && channel <= 999) std::memcpy(text, number, sizeof text);
  }
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, 3, 0, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  int value = read_number_text(text, 3);
  if (value == number_blank) {
    if (at < 0) return;
    delete_group(sys, group_index);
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
  int at = group_record_at(sys, group_index);
  char text[9];
  show_frequency(sys, group_index, freq_receive, place_conv_group, text);
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, 8, 1, text);
  if (typed == 255 || pending_command != cmd_enter) return;
  if (all_blanks(text)) {
    if (at < 0) return;
    delete_group(sys, group_index);
    show_editor_free_area();
    return;
  }
  if (blank_in_first_three(text)) {
    show_invalid_data();
    return;
  }
  if (at < 0) {
    if ((at = add_cursor_group()) < 0) return;
    set_flag(at, transmit_stored_bit, false);
  }
  clamp_to_band(text);
  store_frequency(sys, group_index, freq_receive, place_conv_group, text);
  show_editor_free_area();
}

// 400 MHz column 1: the transmit frequency, typed or (F6, Shift-F6) set from the receive frequency.
void edit_transmit() {
  int at = group_record_at(sys, group_index);
  if (at >= 0 && !has_channel(at)) set_flag(at, transmit_stored_bit, false);
  char text[9];
  show_frequency(sys, group_index, freq_transmit, place_conv_group, text);
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, 8, 1, text);
  if (pending_command == cmd_f6 || pending_command == cmd_shift_f6) {
    if (!has_channel(at)) {
      beep(1);
      return;
    }
    if (shift_transmit(sys, group_index, place_conv_group) == 0) set_flag(at, transmit_stored_bit, true);
    return;
  }
  if (typed == 255 || pending_command != cmd_enter) return;
  if (all_blanks(text)) {
    // Without a transmit frequency there is nothing to send the encode tone on.
    if (at < 0) return;
    store_frequency(sys, group_index, freq_transmit, place_conv_group, "");
    set_flag(at, transmit_stored_bit, false);
    set_word(at + encode_tone_at, no_encode_tone);
    return;
  }
  if (!has_channel(at)) {
    show_error_line(receive_error_line);
    return;
  }
  if (blank_in_first_three(text)) {
    show_invalid_data();
    return;
  }
  clamp_to_band(text);
  if (store_frequency(sys, group_index, freq_transmit, place_conv_group, text) == 0)
    set_flag(at, transmit_stored_bit, true);
}

void store_typed_tone(int first_tone, char* text) {
  if (store_tone(sys, group_index, first_tone, text) != 0) show_invalid_data();
}

// The tone columns: typed, or picked from the QT/DQT list with F2. The 400 MHz Enc tone needs a transmit
// frequency; F6 or Shift-F6 there copies the Dec tone.
void edit_tone() {
  const Column& c = cursor_column();
  int at = group_record_at(sys, group_index);
  bool needs_transmit = !fcc_layout() && c.first_tone == 0;
  char text[tone_text_size];
  show_tone(sys, group_index, c.first_tone, text);
  uint8_t typed = edit_field(cell_col(c), cursor_screen_row(), windows_colour, 5, 6, text);
  if (pending_command == cmd_f2) {
    if (!has_channel(at)) {
      show_channel_error();
    } else if (needs_transmit && !has_transmit(at)) {
      show_error_line(transmit_error_line);
    } else {
      pick_tone(text);
      text[tone_text_size - 1] = 0;
      if (pending_command == cmd_enter) store_typed_tone(c.first_tone, text);
    }
    return;
  }
  if (needs_transmit && (pending_command == cmd_f6 || pending_command == cmd_shift_f6)) {
    if (!has_channel(at) || !has_transmit(at)) {
      beep(1);
      return;
    }
    set_word(at + encode_tone_at, decode_tone_word(at));
    return;
  }
  if (typed == 255 || pending_command != cmd_enter) return;
  if (all_blanks(text)) {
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
    show_error_line(transmit_error_line);
    return;
  }
  store_typed_tone(c.first_tone, text);
}

// The group name, stored on Enter while the row has a channel.
void edit_name() {
  int at = group_record_at(sys, group_index);
  char text[name_size + 1];
  std::memset(text, 0, sizeof text);
  if (at >= 0 && get_byte(at + conv_group_name_at) != 0xFF) {
    name_for_screen(at + conv_group_name_at, text);
    for (int i = name_size - 1; i >= 0 && get_byte(at + conv_group_name_at + i) == 0x00; --i) text[i] = 0;
  }
  uint8_t typed = edit_field(cell_col(cursor_column()), cursor_screen_row(), windows_colour, name_size, 3, text);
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

// Data "No" on the data group is refused with the warning box; the key that closed the box is spent.
void check_data_option(int16_t then) {
  if (check_data_group(sys, group_index)) pending_command = exit_requested ? int16_t{cmd_esc} : then;
}

// The -12.5 and option columns: Y and N set the value and then act as Enter.
void option_key() {
  get_command();
  int at = group_record_at(sys, group_index);
  if (!has_channel(at) || (key_char != 'Y' && key_char != 'N')) return;
  bool yes = key_char == 'Y';
  const Column& c = cursor_column();
  pending_command = cmd_enter;
  if (c.kind == col_shift) {
    change_shift(at, false, yes);
    return;
  }
  set_flag(at, c.bit, !yes);
  if (c.bit == conv_group_data_bit && !yes) check_data_option(cmd_enter);
}

void toggle_option() {
  int at = group_record_at(sys, group_index);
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
  if (c.bit == conv_group_data_bit) check_data_option(cmd_none);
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
  if (!fcc_layout() && (pending_command == cmd_enter || pending_command == cmd_f6 || pending_command == cmd_shift_f6))
    derive_talk_around();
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

// Enter: the next column, from the last one to the next row. A channel without a -12.5 kHz position
// skips the -12.5 column.
void next_column() {
  if (cursor_column().kind == col_channel) {
    int at = group_record_at(sys, group_index);
    if (has_channel(at) && shift_class(word_at(at, conv_rx_at)) == 2) {
      table_column += 2;
      return;
    }
  }
  if (table_column < column_count() - 1) {
    ++table_column;
  } else {
    table_column = 0;
    move_down();
  }
}

// Results of a command: go on editing, or close with the result of conventional_editor.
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
    if (format == 2) {
      sys = m;
      start_on_group_1();
      return keep_editing;
    }
    if (format == 1) return m + 1;
  }
  show_message_box("Other System Not Used", "");
  return keep_editing;
}

int act_on_command() {
  switch (pending_command) {
    case cmd_enter: next_column(); break;
    case cmd_left: table_column = (table_column + column_count() - 1) % column_count(); break;
    case cmd_right: table_column = (table_column + 1) % column_count(); break;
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
      if (cursor_column().kind == col_shift || cursor_column().kind == col_option) toggle_option();
      break;
    case cmd_f7: return step_system(1);
    case cmd_f8: return step_system(-1);
    case cmd_f9:
      conventional_system_data_window(sys);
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

int conventional_editor(int n) {
  if (system_format(n) != 2) return 0;
  sys = n;
  start_on_group_1();
  open_slot(under_slot);
  if (slot_is_open(home_slot)) copy_slot(under_slot, home_slot);
  for (;;) {
    help_screen = 1232;
    keep_page_in_range();
    help_topic = static_cast<uint16_t>(cursor_column().help);
    draw_table();
    edit_cell();
    move_window(table_slot, &conventional_table_col, &conventional_table_row, table_width(), table_height);
    int result = act_on_command();
    if (result != keep_editing) {
      show_slot(under_slot);
      return result;
    }
  }
}

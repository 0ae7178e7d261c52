#include "print/report.h"

#include <cstdio>
#include <cstring>

#include "image/channels.h"
#include "image/frequency_fields.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "image/tone_fields.h"
#include "print/print_output.h"
#include "state/state.h"

namespace {

constexpr char series_name[] = "HX-310/320/230";
constexpr int rows_per_page = 40;
constexpr int frequency_text_size = 9;

// The number of the page being printed (pages 1 and 2 carry their own), and the group rows on the current
// page of a group table. They live for one report.
int page_number = 0;
int group_rows = 0;

// ---- lines ----

// One piece of a line: `indent` blanks and the text; the line goes on.
void piece(int indent, const char* text) { print_text(0, indent, text); }
// The last piece of a line, with its end.
void last_piece(int indent, const char* text) { print_text(1, indent, text); }

// A label at indent 6 and its value one blank after it.
void label_line(const char* label, const char* value) {
  piece(6, label);
  last_piece(1, value);
}

void blanks(int count, char* text) {
  std::memset(text, ' ', static_cast<size_t>(count));
  text[count] = 0;
}

// ---- value texts ----

const char* yes_no(bool bit) { return bit ? "No " : "Yes"; }
const char* enable_disable(bool bit) { return bit ? "Disable" : "Enable "; }
// The four Mode lines: a set bit enables.
const char* mode_text(bool bit) { return bit ? "Enable " : "Disable"; }

bool bit_of(uint16_t word, uint16_t mask) { return (word & mask) != 0; }

constexpr int number_text_size = 16;

// "%3d" of a one-byte number, or `none` for 255, into a text of number_text_size.
void number_or(int value, const char* none, char* text) {
  if (value == blank_byte)
    std::snprintf(text, number_text_size, "%s", none);
  else
    std::snprintf(text, number_text_size, "%3d", value);
}

// The "-12.5" text of a channel word; the 900 MHz radio has no shifted channels to show.
const char* shift_text(uint16_t word) {
  if (model_type == model_900) return "***";
  switch (shift_class(word)) {
    case 0: return "No ";
    case 1: return "Yes";
    default: return "***";
  }
}

bool no_frequency(uint16_t word) { return (word & frequency_value_bits) == frequency_none; }

// A stored byte of a text as it is printed. The report's layout is its own: a control code that an image
// holds in a name or message line (a form feed, a line feed, an escape) prints as a blank rather than
// moving the paper or driving the printer.
char printed_char(uint8_t c) { return (c > 0 && c < 0x20) || c == 0x7F ? ' ' : static_cast<char>(c); }

// `size` stored bytes as a terminated text, which ends early at a zero byte.
void text_of(const uint8_t* bytes, int size, char* text) {
  for (int i = 0; i < size; ++i) text[i] = printed_char(bytes[i]);
  text[size] = 0;
}

// The 8 name bytes of a group row: 0x00 and 0xFF print as blanks.
void group_name_at(int at, char* name) {
  for (int i = 0; i < name_size; ++i) {
    uint8_t c = get_byte(at + i);
    name[i] = (c == 0 || c == blank_byte) ? ' ' : printed_char(c);
  }
  name[name_size] = 0;
}

// The 8 stored name bytes of system s as a terminated text.
void system_name(int s, char* name) {
  uint8_t bytes[name_size];
  std::memset(bytes, 0, sizeof bytes);
  get_system_name(s, bytes);
  text_of(bytes, name_size, name);
}

bool table_lockout(int s) { return bit_of(get_word(system_table_at + 2 * s), table_lockout_bit); }

// A row built in a wider buffer, kept to the row size.
void keep_row(const char* line, char* row) {
  size_t length = std::strlen(line);
  if (length > report_row_size) length = report_row_size;
  std::memcpy(row, line, length);
  row[length] = 0;
}

bool holds_a_group(int s) {
  for (int k = 0; k < max_group_count; ++k)
    if (group_exists(s, k)) return true;
  return false;
}

// "* " on the fixed-call group while the Aux switch is "Fixed Call".
const char* fixed_call_mark(int s, int k) {
  bool marked = aux_switch() == 1 && get_byte(fixed_call_system_at) == s + 1 &&
                get_byte(fixed_call_group_at) == k + 1 && group_exists(s, k);
  return marked ? "* " : "  ";
}

// ---- page 1 ----

void seconds_line(const char* label, const char* value) {
  piece(6, label);
  piece(1, value);
  last_piece(1, "[sec]");
}

void seconds_line(const char* label, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", value);
  seconds_line(label, text);
}

const char* aux_switch_text() {
  static const char* const texts[8] = {"Del/Add    ", "Fixed Call ", "ALP/sys.grp", "Auto Telephone ",
                                       "Horn Alert ", "ManualRelay", "Option Sig.", "N/A        "};
  return texts[aux_switch()];
}

// A section heading between two rules, after the closing rules of the section before it.
void next_section(const char* title) {
  print_rule(6, 67, '-');
  print_rule(6, 67, '=');
  last_piece(6, title);
  print_rule(6, 67, '=');
}

void feature_options_lines() {
  uint16_t options = option_flags();
  char text[16];
  seconds_line("Time Out Timer (Dispatch)    |", (get_byte(tot_dispatch_at) + 1) * 15);
  seconds_line("Time Out Timer (TEL)         |", (get_byte(tot_tel_at) + 1) * 15);
  seconds_line("Drop Out Delay Time          |", get_byte(drop_out_delay_at));
  seconds_line("Dwell Time                   |", get_byte(dwell_time_at));
  seconds_line("Transpond Delay Time         |", get_byte(transpond_delay_at));
  std::snprintf(text, sizeof text, "%3.1f", (get_byte(tx_inhibit_time_at) + 1) * 0.5);
  seconds_line("TX Inhibit                   |", text);
  label_line("Aux Switch                   |", aux_switch_text());
  const char* scan = bit_of(options, option_scan_na_bit)      ? "N/A        "
                     : bit_of(options, option_scan_fixed_bit) ? "Fix sys scn"
                                                              : "Scan list  ";
  label_line("Scan Switch                  |", scan);
  const char* revert = bit_of(options, option_revert_last_call_bit) ? "Last Call" : "Last Use ";
  label_line("Revert System Type           |", revert);
  label_line("Free System Ring Back        |", yes_no(bit_of(options, option_free_sys_ring_back_bit)));
  label_line("Clear To Talk                |", yes_no(bit_of(options, option_clear_to_talk_bit)));
  const char* search = bit_of(options, option_sys_search_none_bit)     ? "No   "
                       : bit_of(options, option_sys_search_manual_bit) ? "Manual   "
                                                                       : "Automatic";
  label_line("System Search                |", search);
  label_line("Display Character            |", bit_of(options, option_display_sys_grp_bit) ? "Sys Grp " : "Grp Name");
  std::snprintf(text, sizeof text, "%2d", get_byte(minimum_volume_at));
  piece(6, "Minimum Volume               |");
  last_piece(2, text);
  label_line("Off Hook Scan                |", enable_disable(bit_of(options, option_off_hook_scan_bit)));
  label_line("Off Hook Horn Alert          |", enable_disable(bit_of(options, option_off_hook_horn_bit)));
  label_line("Off Hook Decode              |", enable_disable(bit_of(options, option_off_hook_decode_bit)));
  label_line("Access Logic Signal          |", bit_of(options, option_access_pulse_bit) ? "Sngl.Pulse" : "Continuous");
  label_line("Horn Alert Logic Signal      |", bit_of(options, option_horn_pulse_bit) ? "Pulse     " : "Continuous");
}

void option_signalling_lines() {
  uint16_t signalling = signalling_flags();
  label_line("Alert                        |", enable_disable(bit_of(signalling, signalling_alert_bit)));
  label_line("Transpond                    |", enable_disable(bit_of(signalling, signalling_transpond_bit)));
  // As the radio reads the bit and the Option Signalling window shows it: set is "TX Disable".
  label_line("Dead Beat Disable            |",
             bit_of(signalling, signalling_dbd_tx_bit) ? "TX Disable   " : "TX/RX Disable");
  label_line("Decode                       |", bit_of(option_flags(), option_decode_or_bit) ? "Or" : "And");
  label_line("Auto Reset                   |", enable_disable(bit_of(signalling, signalling_auto_reset_bit)));
  if (bit_of(signalling, signalling_auto_reset_bit)) return;
  int timer = get_byte(reset_timer_at);
  if (timer == 0) {
    label_line("Auto Reset Timer             |", "Off");
  } else {
    seconds_line("Auto Reset Timer             |", timer);
  }
}

void mode_lines() {
  uint16_t signalling = signalling_flags();
  label_line("Dealer                       |", mode_text(bit_of(signalling, mode_dealer_bit)));
  label_line("Tuning                       |", mode_text(bit_of(signalling, mode_tuning_bit)));
  label_line("Main Programming             |", mode_text(bit_of(signalling, mode_main_prog_bit)));
  label_line("Clone                        |", mode_text(bit_of(signalling, mode_clone_bit)));
}

void data_lines() {
  char text[16];
  // "none" leaves the line at the single blank after its label.
  number_or(get_byte(data_system_at), "", text);
  label_line("Data System                  |", text);
  number_or(get_byte(data_group_at), "", text);
  label_line("Data Group                   |", text);
  label_line("Data PTT with QT/DQT         |", bit_of(option_flags(), option_data_ptt_bit) ? "Yes" : "No");
}

void print_feature_page() {
  print_report_header(1);
  print_rule(0, 79, '=');
  last_piece(6, "Freture Option");
  print_rule(6, 67, '=');
  feature_options_lines();
  next_section("Option Signalling");
  option_signalling_lines();
  next_section("Mode");
  mode_lines();
  next_section("Data");
  data_lines();
  print_rule(0, 79, '=');
  print_form_feed();
}

// ---- page 2 ----

bool test_slot_empty(int slot) { return no_frequency(get_word(test_frequency_at + 4 * slot)); }

// The receive and transmit frequencies of a test slot: a pair of pieces.
void test_frequency_pieces(int slot, bool ends_line) {
  char rx[frequency_text_size], tx[frequency_text_size];
  show_frequency(slot, 0, freq_receive, place_test_frequency, rx);
  show_frequency(slot, 0, freq_transmit, place_test_frequency, tx);
  piece(2, rx);
  print_text(ends_line ? 1 : 0, 2, tx);
}

// The channel and "-12.5" text of a test slot's receive word.
void test_channel_pieces(int slot, bool ends_line) {
  uint16_t word = get_word(test_frequency_at + 4 * slot);
  char channel[16];
  std::snprintf(channel, sizeof channel, "%3d", word_to_fcc_channel(model_type, word));
  piece(4, channel);
  print_text(ends_line ? 1 : 0, 5, shift_text(word));
}

void number_piece(int indent, int index) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d", index + 1);
  piece(indent, number);
}

// The 16 test slots in two columns of eight: `cells` prints a slot's values (ending the line after the
// second column); a slot without frequency is `empty_left` or `empty_right` blanks; `gap` blanks stand
// before the middle rule.
void test_slot_rows(void (*cells)(int slot, bool ends_line), int empty_left, int empty_right, int gap) {
  for (int h = 0; h < 8; ++h) {
    number_piece(11, h);
    piece(4, "|");
    if (test_slot_empty(h))
      piece(empty_left, "");
    else
      cells(h, false);
    piece(gap, "|");
    number_piece(4, h + 8);
    piece(4, "|");
    if (test_slot_empty(h + 8))
      last_piece(empty_right, "");
    else
      cells(h + 8, true);
  }
}

void test_frequency_table_400() {
  print_rule(6, 67, '=');
  last_piece(6, "           |      Frequency        |          |      Frequency     ");
  last_piece(6, "     No.   |  Receive   Transmit   |    No.   |  Receive   Transmit ");
  last_piece(6, "-----------------------------------+-------------------------------");
  test_slot_rows(test_frequency_pieces, 20, 8, 3);
}

void test_frequency_table_fcc() {
  print_rule(6, 67, '=');
  last_piece(6, "     No.   |    FCC    -12.5    |    No.   |    FCC    -12.5       ");
  last_piece(6, "--------------------------------+----------------------------------");
  test_slot_rows(test_channel_pieces, 15, 2, 5);
}

void system_information_table() {
  print_rule(0, 79, '=');
  last_piece(6, "System Information");
  print_rule(6, 67, '=');
  piece(6, "   System  |  Format        System Name  System Lockout [");
  last_piece(0, aux_switch() != 0 ? "Fixed]" : "Selectable]");
  print_rule(6, 67, '-');
  for (int s = 0; s < system_slots; ++s) {
    number_piece(11, s);
    piece(4, "|");
    int format = system_format(s);
    if (format == format_not_used) {
      last_piece(2, "Not Used    ");
      continue;
    }
    piece(2, format == format_trunking ? "Trunking    " : "Conventional");
    char name[name_size + 1], padded[16];
    system_name(s, name);
    std::snprintf(padded, sizeof padded, "%-8s", name);
    piece(3, padded);
    // The table word's bit, whatever the scan switch says.
    last_piece(10, yes_no(table_lockout(s)));
  }
}

void print_test_frequency_page() {
  print_report_header(2);
  print_rule(0, 79, '=');
  piece(6, "Test Frequency  ");
  last_piece(6, model_type == model_900 ? "( 900MHz Radio )" : is_400_mhz(model_type) ? "( 400MHz Radio )" : "( 800MHz Radio )");
  if (is_400_mhz(model_type))
    test_frequency_table_400();
  else
    test_frequency_table_fcc();
  print_rule(6, 67, '-');
  system_information_table();
  print_rule(6, 67, '-');
  print_form_feed();
}

// ---- system pages ----

// The head of every page of system s: the report header, the double rule and "System nn" after `indent`
// blanks; the line goes on.
void system_heading(int s, int indent) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d", s + 1);
  print_report_header(page_number);
  print_rule(0, 79, '=');
  piece(indent, "System ");
  piece(0, number);
}

void system_title(int s) {
  system_heading(s, 6);
  print_newline();
  print_rule(6, 67, '=');
  last_piece(6, "System Data");
  print_rule(6, 67, '-');
}

void end_page() {
  ++page_number;
  print_form_feed();
}

// The scan list of a system whose list starts at image offset `list`: "***" for a system not used.
void scan_list_table(int list) {
  last_piece(6, "Scan List");
  print_rule(6, 67, '-');
  last_piece(6, "           No Scn       No Scn       No Scn       No Scn   ");
  for (int q = 0; q < 8; ++q) {
    for (int column = 0; column < 4; ++column) {
      int n = q + 8 * column;
      number_piece(column == 0 ? 17 : 7, n);
      const char* cell = system_format(n) == format_not_used ? "***" : yes_no((get_byte(list + n / 8) >> (n % 8)) & 1);
      print_text(column == 3 ? 1 : 0, 1, cell);
    }
  }
}

// A block ID or fixed ID: "%3d", or `none` for 255.
void id_piece(int indent, int at, const char* none) {
  char text[16];
  number_or(get_byte(at), none, text);
  piece(indent, text);
}

void fix_id_line(const char* label, int record, int id_at, uint16_t flags, int shift) {
  piece(6, label);
  id_piece(5, record + id_at, "   ");
  piece(8, yes_no(bit_of(flags, static_cast<uint16_t>(fix_call_indicator_1st_bit << shift))));
  piece(12, yes_no(bit_of(flags, static_cast<uint16_t>(fix_horn_alert_1st_bit << shift))));
  last_piece(10, yes_no(bit_of(flags, static_cast<uint16_t>(fix_opt_signalling_1st_bit << shift))));
}

void block_id_line(const char* label, int record, int offset) {
  piece(6, label);
  id_piece(5, record + tel_block_start_at + offset, "   ");
  id_piece(8, record + tx_inhibit_block_start_at + offset, "   ");
  char text[16];
  number_or(get_byte(record + decode_block_start_at + offset), "  ", text);
  last_piece(12, text);
}

void repeater_table(int s) {
  print_rule(6, 67, '-');
  if (is_400_mhz(model_type)) {
    last_piece(6, "           Radio Frequency                  Radio Frequency        ");
    last_piece(6, "    No    Receive   Transmit  TEL    No    Receive   Transmit  TEL ");
  } else {
    last_piece(6, "    No    FCC    -12.5    TEL      No    FCC    -12.5    TEL ");
  }
  print_rule(6, 67, '-');
  for (int r = 0; r < 10; ++r) {
    piece(is_400_mhz(model_type) ? 5 : 3, " ");
    repeater_cell(s, r);
    repeater_cell(s, r + 10);
    last_piece(0, " ");
  }
}

void print_trunking_page(int s) {
  int record = readable_record(s);
  uint16_t flags = get_word(record + trk_system_flags_at);
  uint16_t options = option_flags();
  char name[name_size + 1], text[16];
  system_title(s);
  last_piece(6, "Format          | Trunking");
  system_name(s, name);
  label_line("System Name     |", name);
  if (bit_of(options, option_scan_fixed_bit))
    label_line("System Lockout  |", yes_no(table_lockout(s)));
  else
    label_line("Scan List       |", yes_no(bit_of(flags, system_scan_list_bit)));
  std::snprintf(text, sizeof text, "%1d", ((flags & trk_scan_weight_bits) >> trk_scan_weight_shift) + 1);
  label_line("Scan Weight     |", text);
  if (!is_400_mhz(model_type)) label_line("Auto TEL Search |", yes_no(bit_of(flags, trk_auto_tel_search_bit)));
  label_line("TA Busy Ch LO   |", bit_of(flags, trk_ta_busy_lockout_bit) ? "Yes" : "No ");

  print_rule(6, 67, '-');
  last_piece(6, "    Fix ID      |     ID        Call           Horn        Opt Sig");
  print_rule(6, 67, '-');
  uint16_t fix_flags = get_word(record + fix_id_flags_at);
  fix_id_line("     1st        |", record, fix_id_1st_at, fix_flags, 0);
  fix_id_line("     2nd        |", record, fix_id_2nd_at, fix_flags, 1);
  print_rule(6, 67, '-');
  last_piece(6, "   Block ID's   |     TEL     TX Inhibit      Decode");
  print_rule(6, 67, '-');
  block_id_line("     Start      |", record, 0);
  block_id_line("     Stop       |", record, 1);

  if (!bit_of(options, option_scan_fixed_bit) && !bit_of(flags, system_scan_list_bit)) {
    print_rule(6, 67, '=');
    scan_list_table(record + trk_scan_list_at);
  }

  print_rule(6, 67, '=');
  last_piece(6, "Repeater Information");
  print_rule(6, 67, '-');
  std::snprintf(text, sizeof text, "%1d", bit_of(flags, trk_area_code_bit) ? 1 : 0);
  label_line(" Area Code     :", text);
  int home = (flags & trk_home_repeater_bits) >> trk_home_repeater_shift;
  if (home == 0 || home == 31)
    std::snprintf(text, sizeof text, "  ");
  else
    std::snprintf(text, sizeof text, "%-2d", home);
  label_line(" Home Repeater :", text);
  repeater_table(s);
  print_rule(6, 67, '=');
  end_page();
}

void print_conventional_page(int s) {
  int record = readable_record(s);
  uint16_t flags = get_word(record + conv_system_flags_at);
  uint16_t options = option_flags();
  char name[name_size + 1];
  system_title(s);
  last_piece(6, "Format         | Conventional");
  system_name(s, name);
  label_line("System Name    |", name);
  if (bit_of(options, option_scan_fixed_bit))
    label_line("System Lockout |", yes_no(table_lockout(s)));
  else
    label_line("Scan List      |", yes_no(bit_of(flags, system_scan_list_bit)));
  label_line("Auto Telephone |", yes_no(bit_of(flags, conv_auto_telephone_bit)));
  if (!bit_of(options, option_scan_fixed_bit) && !bit_of(flags, system_scan_list_bit)) {
    print_rule(6, 67, '-');
    scan_list_table(record + conv_scan_list_at);
  }
  print_rule(6, 67, '=');
  end_page();
}

// ---- group tables ----

void trunking_table_header(int s, bool continued) {
  system_heading(s, 6);
  last_piece(2, "Trunking");
  print_rule(6, 70, '=');
  last_piece(6, "Group Data");
  print_rule(6, 70, '-');
  last_piece(6, "          ID                         Opt Group");
  last_piece(6, continued ? "F Grp  Enc  Dec   Grp-Name Call Horn Sig Lockout Trnspnd TlkArnd Data"
                          : "F Grp  Enc  Dec  Grp-Name  Call Horn Sig Lockout Trnspnd TlkArnd Data");
}

void conventional_table_header(int s, bool continued) {
  system_heading(s, 5);
  last_piece(2, "Conventional");
  print_rule(5, continued ? 70 : 73, '=');
  last_piece(5, "Group Data");
  print_rule(5, continued ? 70 : 73, '-');
  if (is_400_mhz(model_type)) {
    last_piece(5, "         Frequency          QT/DQT                                      ");
    last_piece(5, "F Grp Receive  Transmit   Dec   Enc  Grp-Name Call Horn OptSig Bsy Data");
  } else {
    last_piece(5, "                    QT/DQT                              Tx      Tlk");
    last_piece(5, "F Grp FCC -12.5 Encode Decode Grp-Name Call Horn OptSig Inh Bsy Arnd Data");
  }
}

// The group rows of system s at `indent`, 40 a page: the 40th row of a page is followed at once by the
// continuation page with its header lines.
void group_rows_of(int s, bool trunking, int indent) {
  group_rows = 0;
  char row[report_row_size + 1];
  for (int k = 0; k < max_group_count; ++k) {
    if (!group_exists(s, k)) continue;
    if (trunking)
      trunking_group_row(s, k, row);
    else if (is_400_mhz(model_type))
      conventional_group_row_400(s, k, row);
    else
      conventional_group_row_fcc(s, k, row);
    last_piece(indent, row);
    if (++group_rows < rows_per_page) continue;
    print_rule(indent, 67, '-');
    end_page();
    if (trunking)
      trunking_table_header(s, true);
    else
      conventional_table_header(s, true);
    group_rows = 0;
  }
}

void print_trunking_table(int s) {
  trunking_table_header(s, false);
  group_rows_of(s, true, 6);
  print_rule(6, 70, '-');
  end_page();
}

void print_conventional_table(int s) {
  conventional_table_header(s, false);
  group_rows_of(s, false, 5);
  end_page();
}

}  // namespace

void print_rule(int indent, int count, char c) {
  char line[report_row_size + 1];
  std::memset(line, c, static_cast<size_t>(count));
  line[count] = 0;
  last_piece(indent, line);
}

void print_report_header(int page) {
  print_page_header(page, series_name);
  piece(6, "Model Type       :");
  last_piece(1, model_type == model_900 ? "HX-320 (900 MHz)" : is_400_mhz(model_type) ? "HX-210 (400 MHz)" : "HX-310 (800 MHz)");
  // The texts are copied into terminated buffers of their size: the image keeps no terminators.
  char file_name[file_name_size + 1];
  text_of(reinterpret_cast<const uint8_t*>(data_file_name), file_name_size, file_name);
  piece(6, "File Name        :");
  last_piece(1, file_name);
  char line[message_line_size + 1];
  text_of(radio_image + message_line1_at, message_line_size, line);
  piece(6, "Embedded Message :");
  last_piece(1, line);
  text_of(radio_image + message_line2_at, message_line_size, line);
  last_piece(25, line);
}

void trunking_group_row(int s, int k, char* row) {
  row[0] = 0;
  int at = system_format(s) == format_trunking ? group_record_offset(s, k) : -1;
  if (at < 0) return;
  char enc[16], dec[16];
  int encode = get_byte(at + trk_group_encode_id_at);
  int decode = get_byte(at + trk_group_decode_id_at);
  if (encode == blank_byte)
    blanks(6, enc);
  else
    std::snprintf(enc, sizeof enc, " %3d  ", encode);
  if (decode == blank_byte)
    blanks(5, dec);
  else
    std::snprintf(dec, sizeof dec, "%3d  ", decode);
  int length = std::snprintf(row, report_row_size + 1, "%s%3d %s%s", fixed_call_mark(s, k), k + 1, enc, dec);
  if (decode == blank_byte) {
    // A group without a decode ID has no name and no options.
    blanks(51, row + length);
    return;
  }
  char name[name_size + 1];
  group_name_at(at + trk_group_name_at, name);
  uint16_t flags = get_word(at + trk_group_flags_at);
  std::snprintf(row + length, static_cast<size_t>(report_row_size + 1 - length),
                "%s  %3s  %3s  %3s   %3s     %3s     %3s   %3s ", name, yes_no(bit_of(flags, trk_group_call_bit)),
                yes_no(bit_of(flags, trk_group_horn_bit)), yes_no(bit_of(flags, trk_group_sig_bit)),
                yes_no(bit_of(flags, trk_group_lockout_bit)), yes_no(bit_of(flags, trk_group_transpond_bit)),
                yes_no(bit_of(flags, trk_group_talk_around_bit)), yes_no(bit_of(flags, trk_group_data_bit)));
}

void conventional_group_row_400(int s, int k, char* row) {
  row[0] = 0;
  int at = conventional_group_offset(s, k);
  if (at < 0) return;
  char rx[frequency_text_size], tx[frequency_text_size], decode[tone_text_size], encode[tone_text_size];
  char name[name_size + 1];
  show_frequency(s, k, freq_receive, place_conv_group, rx);
  show_frequency(s, k, freq_transmit, place_conv_group, tx);
  // The 400 MHz columns show Decode first.
  show_tone(s, k, 1, decode);
  show_tone(s, k, 0, encode);
  group_name_at(at + conv_group_name_at, name);
  uint16_t flags = get_word(at + conv_group_flags_at);
  char line[2 * report_row_size];
  std::snprintf(line, sizeof line, "%s%3d %s %s  %s %s %s %3s  %3s   %3s   %3s %3s ", fixed_call_mark(s, k),
                k + 1, rx, tx, decode, encode, name, yes_no(bit_of(flags, conv_group_call_bit)),
                yes_no(bit_of(flags, conv_group_horn_bit)), yes_no(bit_of(flags, conv_group_opt_sig_bit)),
                yes_no(bit_of(flags, conv_group_busy_lockout_bit)), yes_no(bit_of(flags, conv_group_data_bit)));
  keep_row(line, row);
}

void conventional_group_row_fcc(int s, int k, char* row) {
  row[0] = 0;
  int at = conventional_group_offset(s, k);
  if (at < 0) return;
  char channel[16], encode[tone_text_size], decode[tone_text_size], name[name_size + 1];
  uint16_t rx = get_word(at + conv_rx_at);
  if (no_frequency(rx))
    blanks(3, channel);
  else
    std::snprintf(channel, sizeof channel, "%3d", word_to_fcc_channel(model_type, rx));
  // The 800/900 MHz columns show Encode first.
  show_tone(s, k, 1, encode);
  show_tone(s, k, 0, decode);
  group_name_at(at + conv_group_name_at, name);
  uint16_t flags = get_word(at + conv_group_flags_at);
  char line[2 * report_row_size];
  std::snprintf(line, sizeof line, "%s%3d %s  %s  %s  %s  %s %3s  %3s   %3s   %3s %3s %3s  %3s",
                fixed_call_mark(s, k), k + 1, channel, shift_text(rx), encode, decode, name,
                yes_no(bit_of(flags, conv_group_call_bit)), yes_no(bit_of(flags, conv_group_horn_bit)),
                yes_no(bit_of(flags, conv_group_opt_sig_bit)), yes_no(bit_of(flags, conv_group_tx_inhibit_bit)),
                yes_no(bit_of(flags, conv_group_busy_lockout_bit)), yes_no(bit_of(flags, conv_group_talk_around_bit)),
                yes_no(bit_of(flags, conv_group_data_bit)));
  keep_row(line, row);
}

void repeater_cell(int s, int r) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d", r + 1);
  bool fcc = !is_400_mhz(model_type);
  piece(fcc ? 4 : 2, number);
  int at = repeater_record_offset(s, r);
  uint16_t rx = at < 0 ? frequency_none : get_word(at + repeater_rx_at);
  if (at < 0 || no_frequency(rx)) {
    piece(fcc ? 23 : 27, "");
    return;
  }
  const char* tel = bit_of(rx, repeater_tel_bit) ? "No " : "Yes";
  if (fcc) {
    char channel[16];
    std::snprintf(channel, sizeof channel, "%3d", word_to_fcc_channel(model_type, rx));
    piece(4, channel);
    piece(5, shift_text(rx));
    piece(5, tel);
    return;
  }
  char rx_text[frequency_text_size], tx_text[frequency_text_size];
  show_frequency(s, r, freq_receive, place_repeater, rx_text);
  show_frequency(s, r, freq_transmit, place_repeater, tx_text);
  piece(4, rx_text);
  piece(2, tx_text);
  piece(2, tel);
}

void print_edit_data() {
  print_feature_page();
  print_test_frequency_page();
  page_number = 3;
  for (int s = 0; s < system_slots; ++s) {
    int format = system_format(s);
    if (format == format_not_used) continue;
    if (format == format_trunking)
      print_trunking_page(s);
    else
      print_conventional_page(s);
    if (!holds_a_group(s)) continue;
    if (format == format_trunking)
      print_trunking_table(s);
    else
      print_conventional_table(s);
  }
}

/*
 * Lets the user adjust a connected radio's alignment values from a menu and prints them as a
 * report. The menu loop passes the chosen item to adjust_item, which selects it in the radio and
 * then moves it one step per key, so the radio gets steps, not absolute values. Each acknowledged
 * step is mirrored in test_mode.tuning_table, which must already hold the radio's values because
 * the window and the report show what is there. The outcome travels back through pending_command
 * and test_mode.test_aborted, and a cancelled exchange closes both windows.
 */
#include "companion/tuning.h"

#include <cstdio>

#include "companion/test_mode.h"
#include "editors/frequency.h"
#include "image/image.h"
#include "image/model.h"
#include "print/report.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

// adjust_item sets the item and resets the point to 0; Tab moves the point through 0-3. Titles,
// item codes and the frequency field read the point from here, so it must be changed before they
// are used.
TuningState tuning;

namespace {

// The title takes row 10 and the rule row 11, so the entries start at row 12; menu_row and
// first_entry_row have to move together.
constexpr int menu_col = 24, menu_row = 9, menu_width = 27, first_entry_row = 12;
constexpr int adjust_col = 18, adjust_row = 9, adjust_width = 47, adjust_height = 12;
// 32 coarse cells of 8 steps cover all 256 values, and 7 fine cells are enough for a remainder of
// 0-7.
constexpr int coarse_col = 21, coarse_row = 13, coarse_cells = 32;
constexpr int fine_col = 33, fine_row = 15, fine_cells = 7;
// The volume 0-31 is split the same way: 31 / 4 fills all 7 cells of the main column and 31 % 4
// all 3 of the fine one.
constexpr int volume_col = 58, volume_bottom = 19, volume_cells = 7;
constexpr int volume_fine_col = 56, volume_fine_bottom = 17, volume_fine_cells = 3;
constexpr int point_count = 4;
constexpr int max_value = 256;   // shown values 1-256 are the radio's 0-255

constexpr uint8_t full_block = 219, light_shade = 176, medium_shade = 177;

// One row per item, indexed directly by the item number. The two flags are independent of each
// other: one decides whether keys may switch the transmitter, the other which channel word or
// table column gives the frequency.
struct ItemInfo {
  const char* entry;
  uint8_t table;          // tuning_table entry (at the Test Freq point)
  uint8_t codes[point_count];   // the item code by point; single-point items use the first
  const char* title;      // four-point items add the point: "RF Power (Low)"
  uint16_t topic;
  bool transmitter;       // F2 and Space key the transmitter
  bool receiver;          // frequencies from the receive column
};

// The order of the rows must match the item constants, because item_info[item] is read without a
// search. The table entry and code of the print row are fillers: the menu sends that item to the
// print dialog and not to adjust_item.
const ItemInfo item_info[] = {
    {"Squelch", tune_squelch, {0x16}, "Squelch", 109, false, true},
    {"Receive Sensitivity", tune_sensitivity, {0x1E, 0x1F, 0x20, 0x21}, "Receive Sensitivity", 110, false, true},
    {"RF Power", tune_rf_power, {0x12, 0x13, 0x14, 0x22}, "RF Power", 111, true, false},
    {"Maximum Deviation", tune_maximum_deviation, {0x17}, "Maximum Deviation", 112, true, false},
    {"DQT Balance", tune_dqt_balance, {0x18}, "DQT Balance", 113, true, false},
    {"QT Fine Deviation", tune_qt_fine_deviation, {0x19}, "QT Fine Deviation", 114, true, false},
    {"DQT Fine Deviation", tune_dqt_fine_deviation, {0x1A}, "DQT Fine Devation", 115, true, false},
    {"LTR Code Fine Deviation", tune_ltr_fine_deviation, {0x1B}, "LTR Code Fine Deviation", 116, true, false},
    {"Frequency Adjustment", tune_frequency_adjustment, {0x1C}, "Frequency Adjustment", 117, true, false},
    {"Print Tuning Data", 0, {0}, "", 118, false, true},
};

// Indexed by the tuning point, in the same order as the four consecutive tuning_table entries of
// an item.
const char* const point_names[point_count] = {"Test Freq", "Low", "Center", "Hi"};

// Test-point frequencies of the bands F1, F2, F3: Low, Center, Hi, receive and transmit.
const char* const point_frequencies[3][3][2] = {
    {{"450.1000", "450.0000"}, {"469.1000", "469.0000"}, {"487.8000", "487.9000"}},
    {{"488.1000", "488.0000"}, {"500.1000", "500.0000"}, {"511.8000", "511.9000"}},
    {{"403.1000", "403.0000"}, {"416.1000", "416.0000"}, {"429.7500", "429.9500"}},
};

// The colon after each \x18 and \x19 ends the hex escape; a letter A-F or a digit there would be
// taken as part of the character code.
const char help_squelch[] = "->:Up  <-:Down  \x18:Volume Up  \x19:Volume Down  Alt:Abort";
const char help_sensitivity[] = "->:Up  <-:Down  \x18:Volume Up  \x19:Volume Down  Tab:Shift  Alt:Abort";
const char help_rf_power[] = "->:Up  <-:Down  \x18:Volume Up  \x19:Volume Down  Space,F2:Tx  Tab:Shift  Alt:Abort";
const char help_other[] = "->:Up  <-:Down  \x18:Volume Up  \x19:Volume Down  Space,F2:Tx  Alt:Abort";

bool transmitter_item(int item) { return item_info[item].transmitter; }

// Single-point items ignore the point, so a point other than 0 cannot pick one of their zero
// codes.
uint8_t item_code(int item, int point) { return item_info[item].codes[four_point_item(item) ? point : 0]; }

// The band row of the test-point table: the model's band; the Sp variant takes the band of its model reply.
int band_row() {
  // Otherwise the reply digit gives the row: '2' becomes 1. A digit outside '1'-'3' falls back to
  // row 0, which keeps the index inside point_frequencies.
  if (is_400_mhz_band(model_type)) return band_of_400_model(model_type);
  int row = test_mode.radio_band_digit - '1';
  return row >= 0 && row <= 2 ? row : 0;
}

// ---- exchanges asked again after a failure; false when the user cancelled ----

bool item_command(int item, uint8_t operation) {
  // The point is read from `tuning` at each attempt, so set it before calling.
  return exchange_until_done([=] { return send_item_command(item, operation, tuning.tuning_point); }) == 0;
}

// Only the radio is told here; the caller changes test_mode.volume once this returns true.
bool volume_step(int down) {
  return exchange_until_done([=] { return step_volume(down); }) == 0;
}

bool test_points_read(int item) {
  return exchange_until_done([=] { return read_test_points(item_info[item].table); }) == 0;
}

// Alt in the window: the radio's values again, where it stands. A channel without data is no failure.
bool read_radio_again() {
  // The order matters: the block read sets the current test channel and signal, and the two
  // selections below send exactly those. Selecting the channel also brings back its frequency
  // words.
  if (transmitter_off() != 0 || exchange_until_done(read_tuning_data) != 0) return false;
  if (exchange_until_done([] { return select_test_channel(test_mode.test_channel); }) == 1) return false;
  return exchange_until_done([] { return select_test_signal(test_mode.test_signal); }) == 0;
}

// ---- the menu ----

void draw_menu(const uint8_t* items, int count, int selected) {
  uint8_t a = windows_colour;
  open_slot(slot::tuning_menu);
  // Every redraw starts from the saved background, so the previous highlight needs no erasing.
  copy_slot(slot::tuning_menu, slot::tuning_menu_under);
  // The test-mode window thinned out: only System and Frequency stay.
  put_text_attr(slot::tuning_menu, 49, 4, a, "            ");
  put_text_attr(slot::tuning_menu, 39, 6, a, "              ");
  put_text_attr(slot::tuning_menu, 39, 7, a, "    ");
  put_text_attr(slot::tuning_menu, 39, 8, a, "                       ");
  // The four extra rows are the top and bottom borders, the title and the rule.
  draw_shadowed_box(slot::tuning_menu, menu_col, menu_row, menu_width, count + 4, a);
  put_text_attr(slot::tuning_menu, menu_col + 1, menu_row + 1, a, "       Tuning Mode       ");
  put_hline_attr(slot::tuning_menu, menu_col, menu_row + 2, a, menu_width, "\xC7\xC4\xB6");
  for (int i = 0; i < count; ++i) {
    char line[32];
    // 23 characters and a blank on each side fill the 25 columns inside the frame; the longest
    // entry is exactly 23 long.
    std::snprintf(line, sizeof line, " %-23s ", item_info[items[i]].entry);
    put_text_attr(slot::tuning_menu, menu_col + 1, first_entry_row + i, a, line);
  }
  fill_attr(slot::tuning_menu, menu_col + 2, first_entry_row + selected, feature_highlight_colour, 23);
  set_help_line(slot::tuning_menu, "Arrows:Move  Enter:Select  Alt:Abort", "");
  show_slot(slot::tuning_menu);
}

// ---- the adjustment window ----

bool any_point_at(int item, int raw) {
  // `raw` is a radio value 0-255, not a shown one. The loop starts at 1, so the Test Freq value
  // itself is not looked at.
  int first = item_info[item].table;
  for (int i = 1; i < point_count; ++i)
    if (test_mode.tuning_table[first + i] == raw) return true;
  return false;
}

// At the Test Freq point the Low, Center and Hi values move with the value, as far as they can.
void move_points_along(int item, bool up) {
  // Changes the table only and sends nothing. At Low, Center or Hi the adjusted value moves alone,
  // so there is nothing to carry along.
  if (!four_point_item(item) || tuning.tuning_point != 0) return;
  int first = item_info[item].table;
  for (int i = 1; i < point_count; ++i) {
    uint8_t& v = test_mode.tuning_table[first + i];
    if (up ? v < 255 : v > 0) v = static_cast<uint8_t>(up ? v + 1 : v - 1);
  }
}

// The point comes from `tuning`, so after Tab the next redraw shows the new name, such as "RF
// Power (Low)".
void item_title(int item, char* text, int size) {
  if (four_point_item(item))
    std::snprintf(text, static_cast<size_t>(size), "%s (%s)", item_info[item].title, point_names[tuning.tuning_point]);
  else
    std::snprintf(text, static_cast<size_t>(size), "%s", item_info[item].title);
}

// Tab is offered only where there are four points; RF power on an 800/900 MHz radio therefore gets
// the general line.
void set_adjust_help(int item) {
  if (item == item_squelch)
    set_help_line(slot::tuning_adjust, help_squelch, "");
  else if (item == item_sensitivity && four_point_item(item))
    set_help_line(slot::tuning_adjust, help_sensitivity, "");
  else if (item == item_rf_power && four_point_item(item))
    set_help_line(slot::tuning_adjust, help_rf_power, "F2:Tx");
  else
    set_help_line(slot::tuning_adjust, help_other, "F2:Tx");
}

// A column of `cells` from `bottom` upwards: `level` full blocks, the rest `empty`.
void draw_column(int col, int bottom, int cells, int level, uint8_t empty) {
  for (int i = 0; i < cells; ++i)
    put_char_attr(slot::tuning_adjust, col, bottom - i, windows_colour, i < level ? full_block : empty);
}

// A bar of `cells` from `col`: `level` full blocks, the rest light shade.
void draw_bar(int col, int row, int cells, int level) {
  for (int i = 0; i < cells; ++i)
    put_char_attr(slot::tuning_adjust, col + i, row, windows_colour, i < level ? full_block : light_shade);
}

// `value` is the shown value 1-256, one more than the table holds. The whole window is built in
// its slot and then shown at once.
void draw_adjust_window(int item, int value) {
  uint8_t a = windows_colour;
  open_slot(slot::tuning_adjust);
  copy_slot(slot::tuning_adjust, slot::tuning_adjust_under);
  draw_shadowed_box(slot::tuning_adjust, adjust_col, adjust_row, adjust_width, adjust_height, a);
  char text[64];
  item_title(item, text, sizeof text);
  put_text_centred(slot::tuning_adjust, 24, 10, 34, a, text);
  put_hline_attr(slot::tuning_adjust, adjust_col, 11, a, adjust_width, "\xC7\xC4\xB6");
  put_text(slot::tuning_adjust, 21, 12, "1");
  put_text(slot::tuning_adjust, 51, 12, "256");
  // The coarse bar counts eighths of the range, the fine bar the eighth in between.
  draw_bar(coarse_col, coarse_row, coarse_cells, value / 8);
  // A value of 100 gives 12 coarse and 4 fine blocks; 256 gives 32 and none.
  draw_bar(fine_col, fine_row, fine_cells, value % 8);
  // Volume 14 fills 3 main cells and 2 fine ones.
  draw_column(volume_col, volume_bottom, volume_cells, test_mode.volume / 4, medium_shade);
  draw_column(volume_fine_col, volume_fine_bottom, volume_fine_cells, test_mode.volume % 4, medium_shade);
  put_text(slot::tuning_adjust, 60, 13, "31");
  put_text(slot::tuning_adjust, 60, 16, "Vol");
  put_text(slot::tuning_adjust, 60, 19, "0");
  if (test_mode.transmitting)
    put_text_attr(slot::tuning_adjust, 24, 17, screen_border_colour, " TX ");
  else
    put_text_attr(slot::tuning_adjust, 24, 17, a, "    ");
  put_text(slot::tuning_adjust, 31, 17, "Data : ");
  std::snprintf(text, sizeof text, "%3d", value);
  put_text(slot::tuning_adjust, 38, 17, text);
  put_text(slot::tuning_adjust, 31, 19, "Volume : ");
  std::snprintf(text, sizeof text, "%2d", test_mode.volume);
  put_text(slot::tuning_adjust, 40, 19, text);
  set_adjust_help(item);
  show_slot(slot::tuning_adjust);
}

// ---- the report ----

void print_value(const char* label, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", value);
  print_text(0, 6, label);
  print_text(1, 1, text);
}

// The frequency of a test point for the report: at Test the channel's in 12.5 kHz steps (eight blanks
// without one).
void point_frequency_text(int point, bool receive, char* text) {
  // `text` must hold 10 bytes; the table's frequencies take 8 characters and the terminating zero.
  if (point != 0)
    std::snprintf(text, 10, "%s", test_point_frequency(point, receive));
  else
    format_frequency(receive ? test_mode.channel_rx_word : test_mode.channel_tx_word, 1, text);
}

}  // namespace

// ---- items ----

int tuning_menu_items(uint8_t* items) {
  // `items` needs room for 10 entries, reached by a 400 MHz radio with the long block. The array
  // holds item numbers, so a menu position must be translated through it.
  int n = 0;
  items[n++] = item_squelch;
  if (uhf_radio()) items[n++] = item_sensitivity;
  for (int i = item_rf_power; i <= item_ltr_fine_deviation; ++i) items[n++] = static_cast<uint8_t>(i);
  // A 400 MHz radio has this item only when it sends the 17-byte block; print_tuning_data tests
  // the same condition, and the two must agree.
  if (!uhf_radio() || test_mode.long_block) items[n++] = item_frequency_adjustment;
  items[n++] = item_print;
  return n;
}

bool four_point_item(int item) { return uhf_radio() && (item == item_sensitivity || item == item_rf_power); }

// RF power at Center is entry 1 + 2 = 3 on a 400 MHz radio, and entry 1 at any point on the
// others.
int tuning_entry(int item, int point) { return item_info[item].table + (four_point_item(item) ? point : 0); }

// Point 0 has no fixed frequency and gives an empty string; callers take the channel's word for it
// instead.
const char* test_point_frequency(int point, bool receive) {
  if (point < 1 || point > 3) return "";
  return point_frequencies[band_row()][point - 1][receive ? 0 : 1];
}

// A single attempt: a time-out and a missing or wrong acknowledgement both give 1, the value on
// which exchange_until_done asks the user.
int send_item_command(int item, uint8_t operation, int point) {
  uint8_t code = item_code(item, point);
  if (send_test_command(code, operation) != 0) return 1;
  return receive_test_ack();
}

// Writes to the test-mode window's frequency field, not into the adjustment slot, so adjust_item
// calls it again after each redraw.
void show_item_frequency() {
  if (!uhf_radio()) return;
  const ItemInfo& info = item_info[tuning.adjusted_item];
  char text[24];
  if (tuning.tuning_point == 0)
    format_frequency_word(info.receiver ? test_mode.channel_rx_word : test_mode.channel_tx_word, text);
  else
    std::snprintf(text, sizeof text, "%s MHz", test_point_frequency(tuning.tuning_point, info.receiver));
  put_text_direct(24, 8, text);
}

// ---- the menu ----

void tuning_menu() {
  uint8_t items[10];
  int count = tuning_menu_items(items);
  int selected = 0;
  open_slot(slot::tuning_menu_under);
  for (;;) {
    help_topic = item_info[items[selected]].topic;
    draw_menu(items, count, selected);
    get_command();
    switch (pending_command) {
      // Adding count first keeps the remainder from going negative: from 0 with 10 entries it goes
      // to 9.
      case cmd_up: selected = (selected + count - 1) % count; break;
      case cmd_down: selected = (selected + 1) % count; break;
      case cmd_enter:
        if (items[selected] == item_print)
          print_dialog(slot::print_dialog, print_job_tuning_data, 0);
        else
          adjust_item(items[selected]);
        // Tab may have left the point at 1-3.
        tuning.tuning_point = 0;
        // Esc in the adjustment window leaves the menu as well, while Enter and Alt there come
        // back to it.
        if (pending_command == cmd_esc || test_mode.test_aborted) {
          discard_slot(slot::tuning_menu_under);
          return;
        }
        break;
      case cmd_esc: discard_slot(slot::tuning_menu_under); return;
      case cmd_alt:
        // The adjustment may have left another signal in use, so the chosen one is selected again
        // before returning; failure here means the user cancelled.
        if (exchange_until_done([] { return select_test_signal(test_mode.test_signal); }) != 0) {
          discard_slot(slot::tuning_menu_under);
          return;
        }
        show_slot(slot::tuning_menu_under);
        pending_command = cmd_alt;
        return;
      default: break;
    }
  }
}

// ---- the adjustment window ----

void adjust_item(int item) {
  tuning.adjusted_item = item;
  tuning.tuning_point = 0;
  // Selecting comes before any window is opened, so a cancel here has nothing to discard; the menu
  // then sees test_aborted.
  if (!item_command(item, item_select)) return;
  open_slot(slot::tuning_adjust_under);
  for (;;) {
    help_topic = item_info[item].topic;
    // Worked out anew on each pass, because Tab changes the point.
    int entry = tuning_entry(item, tuning.tuning_point);
    int value = test_mode.tuning_table[entry] + 1;
    draw_adjust_window(item, value);
    show_item_frequency();
    get_command();
    bool ok = true;
    switch (pending_command) {
      case cmd_right:
        if (value == max_value) break;
        if (four_point_item(item) && any_point_at(item, 255)) {
          beep(1);
          break;
        }
        if (!(ok = item_command(item, step_up))) break;
        // The shown value is already the next raw one: shown 100 is raw 99 and becomes raw 100.
        // The table changes only after the radio has acknowledged.
        test_mode.tuning_table[entry] = static_cast<uint8_t>(value);
        move_points_along(item, true);
        break;
      case cmd_left:
        if (value == 1) break;
        // At Test Freq a step down also lowers Low, Center and Hi, so it is refused when one of
        // them is at 0 and cannot follow. At the other points only the value itself moves.
        if (four_point_item(item) && tuning.tuning_point == 0 && any_point_at(item, 0)) {
          beep(1);
          break;
        }
        if (!(ok = item_command(item, step_down))) break;
        // Shown 100 is raw 99 and becomes 98; the test for 1 above keeps this from going below 0.
        test_mode.tuning_table[entry] = static_cast<uint8_t>(value - 2);
        move_points_along(item, false);
        break;
      case cmd_up:
        // The command goes out only after the first two tests pass, and the count follows only its
        // success. A refused key leaves ok true, so the window stays open.
        if (!test_mode.transmitting && test_mode.volume < 31 && (ok = volume_step(0))) ++test_mode.volume;
        break;
      case cmd_down:
        if (!test_mode.transmitting && test_mode.volume > 0 && (ok = volume_step(1))) --test_mode.volume;
        break;
      case cmd_select:
      case cmd_shift_f2:
        if (transmitter_item(item)) ok = toggle_transmitter();
        break;
      case cmd_tab:
        if (!four_point_item(item)) break;
        // The new point is set first because item_command takes the item code from it; after Hi it
        // wraps to 0.
        tuning.tuning_point = static_cast<uint8_t>((tuning.tuning_point + 1) % point_count);
        // The transmitter goes off before another point is selected.
        ok = transmitter_off() == 0 && item_command(item, item_select);
        if (ok) show_item_frequency();
        // Back at the Test Freq point the radio tells all four values again.
        if (ok && tuning.tuning_point == 0) ok = test_points_read(item);
        break;
      case cmd_enter:
        // A cancelled exchange sets test_aborted, so this break ends in the common exit below
        // although ok is still true.
        if (transmitter_off() != 0 || !item_command(item, item_store)) break;
        show_slot(slot::tuning_adjust_under);
        return;
      case cmd_alt:
        // The table is filled from the radio again instead of undoing the steps one by one.
        if (!read_radio_again()) break;
        show_slot(slot::tuning_adjust_under);
        pending_command = cmd_alt;
        return;
      case cmd_esc:
        // The re-read also switches the transmitter off, so Esc does not leave the window with it
        // on.
        if (test_mode.transmitting && !read_radio_again()) break;
        discard_slot(slot::tuning_adjust_under);
        // Set again because the exchanges may have asked the user something; the menu relies on
        // this value to close too.
        pending_command = cmd_esc;
        return;
      default: break;
    }
    // The way out after a cancelled exchange. pending_command is left alone, since the menu looks
    // at test_aborted as well.
    if (!ok || test_mode.test_aborted) {
      discard_slot(slot::tuning_adjust_under);
      return;
    }
  }
}

// ---- the report ----

void print_tuning_data() {
  // The header of the edit-data report's first page: the model, the data file and the embedded message.
  print_report_header(1);
  print_rule(0, 79, '=');
  print_text(1, 6, "Tuning Mode");
  print_rule(6, 67, '=');
  // The volume is printed as the radio counts it, 0-31, while the alignment values below get 1
  // added to match the window.
  print_value("Receive Audio Level                           |", test_mode.volume);
  print_value("Squelch                                       |", test_mode.tuning_table[tune_squelch] + 1);
  if (uhf_radio()) {
    // Padded to 7 characters so that, with 8-character frequencies, the bars of all lines stay in
    // one column.
    static const char* const points[point_count] = {"Test   ", "Low    ", "Center ", "Hi     "};
    char label[64], mhz[10];
    for (int p = 0; p < point_count; ++p) {
      point_frequency_text(p, true, mhz);
      std::snprintf(label, sizeof label, "Receive Sensitivity (%s: %s MHz)   |", points[p], mhz);
      print_value(label, test_mode.tuning_table[tune_sensitivity + p] + 1);
    }
    for (int p = 0; p < point_count; ++p) {
      point_frequency_text(p, false, mhz);
      std::snprintf(label, sizeof label, "RF Power (%s: %s MHz)              |", points[p], mhz);
      print_value(label, test_mode.tuning_table[tune_rf_power + p] + 1);
    }
  } else {
    // These radios keep one RF power value and have no receive sensitivity entry to print.
    print_value("RF Power                                      |", test_mode.tuning_table[tune_rf_power] + 1);
  }
  print_value("Maximum Deviation                             |", test_mode.tuning_table[tune_maximum_deviation] + 1);
  print_value("DQT Balance                                   |", test_mode.tuning_table[tune_dqt_balance] + 1);
  print_value("QT Fine Deviation                             |", test_mode.tuning_table[tune_qt_fine_deviation] + 1);
  print_value("DQT Fine Deviation                            |", test_mode.tuning_table[tune_dqt_fine_deviation] + 1);
  print_value("LTR Code Fine Deviation                       |", test_mode.tuning_table[tune_ltr_fine_deviation] + 1);
  if (!uhf_radio() || test_mode.long_block)
    print_value("Frequency Adjustment                          |",
                test_mode.tuning_table[tune_frequency_adjustment] + 1);
  print_rule(0, 79, '-');
  print_form_feed();
}

// print_tuning_data gives no result, so 1 is returned in every case.
int print_tuning_data_job() {
  print_tuning_data();
  return 1;
}

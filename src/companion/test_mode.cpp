#include "companion/test_mode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "companion/tuning.h"
#include "editors/frequency.h"
#include "image/image.h"
#include "image/model.h"
#include "pc/pc.h"
#include "radio/radio_exchange.h"
#include "radio/serial_line.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

TestModeState test_mode;

const char* const test_signal_names[test_signal_count] = {
    "None", "Square Wave(100Hz)", "LTR Format", "QT(67.0Hz)", "QT(151.4Hz)", "QT(210.7Hz)", "DQT(023N)", "DQT(754N)",
};

namespace {

constexpr int window_col = 20, window_row = 3, window_width = 45, window_height = 9;
constexpr int channel_col = 31, signal_col = 46, field_row = 6;
constexpr int frequency_col = 24, frequency_row = 8;
constexpr int signal_name_col = 40;
constexpr int rx_col = 23, tx_col = 29, rx_tx_row = 9;

constexpr uint16_t no_word = 0xFFFF;

bool transmitter_may_be_on() { return test_mode.transmitting || test_mode.transmitter_in_doubt; }
constexpr int uhf_block_long = 17, uhf_block_short = 16, fcc_block = 10;

const char window_help[] = "Arrows:Move  Enter:Input  Alt:Abort  F10:Tuning Mode";
const char* const window_lines[] = {
    "          Test Mode  System & Group        ",
    nullptr,  // the separator
    "  System [  ]     Group [ ]                ",
    "  Frequency       Tone                     ",
    "  [            ]  [                     ]  ",
    "  RX    TX                                 ",
    "  F10:Tuning Mode                          ",
};

// The tuning block by family, as tuning_table indexes in the order the radio sends them.
const uint8_t fcc_order[fcc_block] = {0, 1, 5, 6, 7, 8, 9, 10, 15, 16};
const uint8_t uhf_short_order[uhf_block_short] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
const uint8_t uhf_long_order[uhf_block_long] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 10, 15, 16};

// ---- the line ----

int send_bytes(const uint8_t* bytes, int count) { return serial_send(bytes, count, false); }

int send_byte(uint8_t byte) { return send_bytes(&byte, 1); }

// The PC's ACK and the radio's ACK after it.
int acknowledge() {
  if (send_byte(radio_ack) != 0) return 1;
  return receive_test_ack();
}

uint16_t high_first(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

// ---- the screens ----

// The main program's Program menu with "Test mode" chosen, over the backdrop: where the user came from. A
// picture of the menu, not the menu: no hot letters.
void draw_program_menu(int slot) {
  constexpr int test_mode_entry = 2;
  draw_pull_down_menu(slot, menu_program, test_mode_entry, false);
  set_help_line(slot, menu_key_help, "");
}

// ---- start-up ----

// Commits a tuning block received in the order of `order`; false (nothing changed) when its test channel
// or signal cannot be the radio's.
bool take_tuning_block(const uint8_t* block, const uint8_t* order, int length) {
  uint8_t table[tuning_entries];
  std::memcpy(table, test_mode.tuning_table, sizeof table);
  for (int i = 0; i < length; ++i) table[order[i]] = block[i];
  if (table[tune_test_channel] >= test_channel_count || table[tune_test_signal] >= test_signal_count) return false;
  std::memcpy(test_mode.tuning_table, table, sizeof table);
  test_mode.test_channel = test_mode.tuning_table[tune_test_channel];
  test_mode.test_signal = test_mode.tuning_table[tune_test_signal];
  return true;
}

// 0 selected, 1 failed (asked only with `ask`), 3 no channel holds data. An empty channel: one beep, then
// the next channels in turn; the first that answers becomes the current one.
int choose_test_channel(int n, bool ask) {
  for (int tried = 0; tried < test_channel_count; ++tried) {
    int channel = (n + tried) % test_channel_count;
    int result;
    while ((result = select_test_channel(channel)) == 1)
      if (!ask || !ask_check_connection()) return 1;
    if (result == 0) {
      test_mode.test_channel = static_cast<uint8_t>(channel);
      test_mode.tuning_table[tune_test_channel] = test_mode.test_channel;
      return 0;
    }
    if (tried == 0) beep(1);
  }
  return 3;
}

// Best effort once the user has given up on the line: the transmitter off when it is on, then the end
// command, each tried once and with the short time-out.
void end_test_mode_anyway() {
  serial_discard_input();
  uint8_t short_timeout = serial_short_timeout;
  serial_short_timeout = 1;
  if (transmitter_may_be_on()) set_transmit(0);
  end_test_mode();
  serial_short_timeout = short_timeout;
}

// Ended by a signal or by the terminal going away: the same best effort, at the first point where the
// program waits for a key (no exchange half done), then the program ends.
void stop_test_mode(int /*sig*/) { end_test_mode_anyway(); }
const pc::StopAction test_mode_stop = {nullptr, stop_test_mode};

// The way out: the transmitter off when it is on, then the end command; a failure asks Retry or Cancel,
// and Cancel still tries both once.
void leave_test_mode() {
  if (transmitter_off() != 0 || exchange_until_done(end_test_mode) != 0) end_test_mode_anyway();
}

// Wake-up, model check and first read; true when the window follows, false when test mode is over.
bool start_up() {
  bool identified = false;
  for (;;) {
    open_slot(slot::test_mode_backdrop);
    draw_program_menu(slot::test_mode_backdrop);
    show_slot(slot::test_mode_backdrop);
    open_slot(slot::test_mode_backdrop);
    show_wait_box("Please wait for Reading tuning data.", "");
    int result = 0;
    if (!identified) {
      result = enter_test_mode();
      serial_open(true);
    }
    if (result == 0) {
      identified = true;
      result = identify_radio();
      if (result == 3) {
        show_slot(slot::test_mode_backdrop);
        return false;
      }
    }
    if (result == 0) {
      result = acknowledge();
      wait_tick();
    }
    if (result == 0) result = read_tuning_data();
    if (result == 0) {
      // No channel that holds data is no failure: the window shows "No Data".
      result = choose_test_channel(test_mode.test_channel, false) == 1 ? 1 : 0;
      if (result == 0) result = select_test_signal(test_mode.test_signal);
    }
    if (result == 0) {
      test_mode.shown_channel = test_mode.test_channel;
      test_mode.shown_signal = test_mode.test_signal;
      show_slot(slot::test_mode_backdrop);
      open_slot(slot::test_window_under);
      return true;
    }
    if (result == 2) {
      send_byte(radio_nak);
      show_slot(slot::test_mode_backdrop);
      open_slot(slot::test_mode_backdrop);
      show_error_box("Read Radio Data. Press Any Key");
      wait_key();
      end_test_mode();
      test_mode.test_aborted = 1;
      show_slot(slot::test_mode_backdrop);
      return false;
    }
    if (!ask_check_connection()) {
      show_slot(slot::test_mode_backdrop);
      end_test_mode_anyway();
      return false;
    }
    show_slot(slot::test_mode_backdrop);
  }
}

// ---- the window ----

// Enter in a field: the shown number goes to the radio.
void send_shown_number(int focus) {
  if (focus == 0) {
    // When no channel holds data the radio stays where it was.
    choose_test_channel(test_mode.shown_channel, true);
    test_mode.shown_channel = test_mode.test_channel;
    return;
  }
  if (exchange_until_done([] { return select_test_signal(test_mode.shown_signal); }) != 0) return;
  test_mode.test_signal = test_mode.shown_signal;
  test_mode.tuning_table[tune_test_signal] = test_mode.test_signal;
}

// The number of a field after the key that ended its edit: the typed value minus one, Up and Down counting
// round, brought into range with a beep.
int field_value(const char* text, int count) {
  int value = std::atoi(text) - 1;
  if (!test_mode.transmitting && pending_command == cmd_up) value = (value + 1) % count;
  if (!test_mode.transmitting && pending_command == cmd_down) value = (value + count - 1) % count;
  if (value > count - 1 || value < 0) {
    value = value < 0 ? 0 : count - 1;
    beep(1);
  }
  return value;
}

// F10: the transmitter off, the radio's values read again, then the tuning menu.
void open_tuning_menu() {
  if (transmitter_off() != 0) return;
  if (exchange_until_done(read_tuning_data) != 0) return;
  test_mode.shown_channel = test_mode.test_channel;
  test_mode.shown_signal = test_mode.test_signal;
  draw_test_window();
  tuning_menu();
}

void run_window() {
  int focus = 0;
  for (;;) {
    draw_test_window();
    help_topic = focus == 0 ? 106 : 107;
    char text[4] = {};
    uint8_t shown = focus == 0 ? test_mode.shown_channel : test_mode.shown_signal;
    std::snprintf(text, sizeof text, focus == 0 ? "%2d" : "%1d", shown + 1);
    edit_field(focus == 0 ? channel_col : signal_col, field_row, windows_colour, {focus == 0 ? 2 : 1, field_decimal}, text);
    int16_t command = pending_command;
    uint8_t value = static_cast<uint8_t>(field_value(text, focus == 0 ? test_channel_count : test_signal_count));
    (focus == 0 ? test_mode.shown_channel : test_mode.shown_signal) = value;

    switch (command) {
      case cmd_enter:
        if (!test_mode.transmitting) send_shown_number(focus);
        break;
      case cmd_left:
      case cmd_right:
        test_mode.shown_channel = test_mode.test_channel;
        test_mode.shown_signal = test_mode.test_signal;
        focus = 1 - focus;
        break;
      case cmd_select:
      case cmd_shift_f2:
        test_mode.shown_channel = test_mode.test_channel;
        test_mode.shown_signal = test_mode.test_signal;
        toggle_transmitter();
        break;
      case cmd_f10:
        open_tuning_menu();
        if (!test_mode.test_aborted && pending_command == cmd_esc) command = cmd_esc;
        break;
      default: break;
    }
    if (test_mode.test_aborted) {
      show_slot(slot::test_window_under);
      end_test_mode_anyway();
      return;
    }
    // Esc ends test mode from every level; Alt only from this window (from the tuning menu it comes back).
    if (command == cmd_esc || command == cmd_alt) {
      leave_test_mode();
      show_slot(slot::test_window_under);
      return;
    }
  }
}

// F5 while test mode runs: nobody is left transmitting while the edit data prints, and test mode goes on.
void (*outer_print_window)() = nullptr;
void print_in_test_mode() {
  if (transmitter_off() != 0) return;
  if (outer_print_window) outer_print_window();
}

}  // namespace

bool uhf_radio() { return is_400_mhz(model_type); }

int send_test_command(uint8_t command, uint8_t operation) {
  if (serial_send(&command, 1, true) != 0) return 1;
  return send_byte(operation);
}

int receive_test_ack() {
  uint8_t b = 0;
  if (serial_receive(&b, 1) != 0) return 1;
  return b == radio_ack ? 0 : 1;
}

// ---- the exchanges ----

int enter_test_mode() {
  serial_open(false);
  if (send_bytes(tuning_wake_up, sizeof tuning_wake_up) != 0) return 1;
  return receive_test_ack();
}

int identify_radio() {
  uint8_t reply[model_reply_size];
  if (send_byte(radio_model_query) != 0 || serial_receive(reply, model_reply_size) != 0) return 1;
  if (!accepted_model(reply)) return 2;
  if (reply_fits_model(reply, model_type)) {
    test_mode.radio_band_digit = static_cast<char>(reply[5]);
    if (std::memcmp(reply, "M310B", 5) == 0) model_type = model_800;
    if (std::memcmp(reply, "M320B", 5) == 0) model_type = model_900;
    if (std::memcmp(reply, "M230B", 5) == 0) {
      bool sp = !(radio_image[option_flags_at] & 0x80);
      model_type = sp ? model_400_sp : model_of_400_band(reply[5] - '1');
    }
    return 0;
  }
  show_model_mismatch_box();
  wait_key();
  if (acknowledge() != 0) return 1;
  wait_tick();
  end_test_mode();
  return 3;
}

int read_tuning_data() {
  serial_open(true);
  if (send_byte(read_tuning_command) != 0) return 1;
  uint8_t block[uhf_block_long];
  if (!uhf_radio()) {
    if (serial_receive(block, fcc_block) != 0) return 1;
    if (acknowledge() != 0 || !take_tuning_block(block, fcc_order, fcc_block)) return 1;
  } else {
    // The radio sends either form: a 17th byte that does not come within the short time-out means 16.
    int asked = test_mode.long_block ? uhf_block_long : uhf_block_short;
    uint8_t short_timeout = serial_short_timeout;
    serial_short_timeout = 1;
    int timed_out = serial_receive(block, asked);
    int count = serial_count;
    serial_short_timeout = short_timeout;
    if (timed_out && count != uhf_block_short) return 1;
    int length = timed_out ? uhf_block_short : asked;
    if (acknowledge() != 0) return 1;
    if (!take_tuning_block(block, length == uhf_block_long ? uhf_long_order : uhf_short_order, length)) return 1;
    test_mode.long_block = length == uhf_block_long ? 1 : 0;
  }
  wait_tick();
  return read_volume();
}

int read_volume() {
  uint8_t level = 0;
  if (send_test_command(volume_command, volume_report) != 0 || serial_receive(&level, 1) != 0) return 1;
  if (acknowledge() != 0) return 1;
  // The level sizes the volume bars: one the radio cannot have is a wrong answer.
  if (level > 31) return 1;
  test_mode.volume = level;
  return 0;
}

int select_test_channel(int n) {
  if (send_test_command(test_channel_command, static_cast<uint8_t>(n)) != 0) return 1;
  uint8_t answer[4];
  uint16_t rx, tx;
  if (!uhf_radio()) {
    if (serial_receive(answer, 2) != 0 || send_byte(radio_ack) != 0) return 1;
    uint8_t b = 0;
    if (serial_receive(&b, 1) != 0) return 1;
    // FFFFh is a channel without data, as on the 400 MHz radios.
    if (b != radio_ack || high_first(answer) == no_word) return 3;
    rx = tx = high_first(answer);
  } else {
    if (serial_receive(answer, 4) != 0 || send_byte(radio_ack) != 0) return 1;
    uint8_t ignored;
    if (serial_receive(&ignored, 1) != 0) return 1;
    tx = high_first(answer);
    rx = high_first(answer + 2);
    if (rx == no_word || tx == no_word) return 3;
  }
  test_mode.channel_rx_word = static_cast<uint16_t>(rx & frequency_value_bits);
  test_mode.channel_tx_word = static_cast<uint16_t>(tx & frequency_value_bits);
  return 0;
}

int select_test_signal(int n) {
  if (send_test_command(test_signal_command, static_cast<uint8_t>(n)) != 0) return 1;
  return receive_test_ack();
}

int set_transmit(int on) {
  if (send_test_command(transmit_command, on ? transmit_on : transmit_off) != 0 || receive_test_ack() != 0) {
    if (on) test_mode.transmitter_in_doubt = 1;
    return 1;
  }
  test_mode.transmitting = on ? 1 : 0;
  test_mode.transmitter_in_doubt = 0;
  return 0;
}

int step_volume(int down) {
  if (send_test_command(volume_command, down ? step_down : step_up) != 0) return 1;
  return receive_test_ack();
}

int read_test_points(int first) {
  serial_open(true);
  uint8_t points[4];
  if (send_byte(read_points_command) != 0 || serial_receive(points, 4) != 0) return 1;
  if (acknowledge() != 0) return 1;
  if (first >= 0 && first + 4 <= tuning_entries) std::memcpy(test_mode.tuning_table + first, points, sizeof points);
  wait_tick();
  return 0;
}

int end_test_mode() {
  if (send_byte(radio_end_command) != 0) return 1;
  return receive_test_ack();
}

// ---- shared with the tuning menu ----

int ask_check_connection() {
  // No F5 over the question: the print would talk to the radio while its line is in doubt.
  uint8_t busy = hot_key_busy;
  hot_key_busy = 1;
  int retry =
      ask_retry_cancel(slot::test_mode_question, general_message_colour, "Error !!", "Check Connection. Retry or Cancel ?");
  hot_key_busy = busy;
  if (!retry) {
    test_mode.test_aborted = 1;
    return 0;
  }
  serial_discard_input();
  return 1;
}

bool toggle_transmitter() {
  return exchange_until_done([] { return set_transmit(test_mode.transmitting ? 0 : 1); }) == 0;
}

int transmitter_off() {
  while (transmitter_may_be_on() && set_transmit(0) == 1)
    if (!ask_check_connection()) return 1;
  return 0;
}

void format_frequency_word(uint16_t word, char* text) {
  if ((word & frequency_value_bits) == frequency_none) {
    std::strcpy(text, "  No Data   ");
    return;
  }
  char mhz[16];
  if (uhf_radio())
    format_frequency(word, 1, mhz);
  else
    std::snprintf(mhz, sizeof mhz, "%8.4f", channel_word_mhz(model_type, word));
  std::snprintf(text, 24, "%s MHz", mhz);
}

void format_channel_frequency(char* text) {
  bool transmit_word = uhf_radio() && test_mode.transmitting;
  format_frequency_word(transmit_word ? test_mode.channel_tx_word : test_mode.channel_rx_word, text);
}

void draw_test_window() {
  int x = window_col, y = window_row;
  uint8_t a = windows_colour;
  open_slot(slot::test_window);
  copy_slot(slot::test_window, slot::test_window_under);
  draw_shadowed_box(slot::test_window, x, y, window_width, window_height, a);
  for (int i = 0; i < 7; ++i) {
    if (window_lines[i])
      put_text_attr(slot::test_window, x + 1, y + 1 + i, a, window_lines[i]);
    else
      put_hline_attr(slot::test_window, x, y + 1 + i, a, window_width, "\xC7\xC4\xB6");
  }
  char text[24];
  std::snprintf(text, sizeof text, "%2d", test_mode.shown_channel + 1);
  put_text(slot::test_window, channel_col, field_row, text);
  std::snprintf(text, sizeof text, "%1d", test_mode.shown_signal + 1);
  put_text(slot::test_window, signal_col, field_row, text);
  format_channel_frequency(text);
  put_text(slot::test_window, frequency_col, frequency_row, text);
  put_text(slot::test_window, signal_name_col, frequency_row,
           test_signal_names[test_mode.shown_signal % test_signal_count]);
  fill_attr(slot::test_window, test_mode.transmitting ? tx_col : rx_col, rx_tx_row, feature_highlight_colour, 2);
  set_help_line(slot::test_window, window_help, "");
  show_slot(slot::test_window);
}

void run_test_mode() {
  help_screen = 132;
  help_topic = 1000;
  test_mode.test_channel = 1;
  test_mode.test_signal = 1;
  test_mode.test_aborted = 0;
  test_mode.long_block = 1;
  test_mode.transmitting = 0;
  test_mode.transmitter_in_doubt = 0;
  test_mode.channel_rx_word = test_mode.channel_tx_word = frequency_none;
  tuning.tuning_point = 0;
  // F5 prints the edit data here and test mode goes on; the tuning menu prints the tuning data.
  outer_print_window = hot_key_windows.print;
  hot_key_windows.print = print_in_test_mode;
  int (*outer_tuning_job)() = print_jobs.tuning_data;
  print_jobs.tuning_data = print_tuning_data_job;
  // From the wake-up on, an ending signal leaves the radio neither transmitting nor in test mode.
  pc::set_stop_action(&test_mode_stop);
  if (start_up()) run_window();
  pc::set_stop_action(nullptr);
  print_jobs.tuning_data = outer_tuning_job;
  hot_key_windows.print = outer_print_window;
  serial_short_timeout = 0;
}

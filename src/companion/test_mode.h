// Test mode: the companion drives a connected radio as a test set would. It wakes the radio with "TUNING ",
// checks its model, reads its alignment values, and in the "Test Mode  System & Group" window chooses one of
// its 16 test channels and 8 test signals and keys its transmitter; F10 opens the tuning menu (tuning.h).
// Everything happens in the radio: the image and the data files are not touched.
//
// Every way out of test mode switches the transmitter off first when it is on and then sends the end
// command, also after a failed exchange the user cancelled (the radio may still hear it), and when the
// program is ended by SIGTERM, SIGHUP, SIGINT or its terminal going away (pc::set_stop_action).
#pragma once

#include <cstdint>

#include "image/image.h"

constexpr int tuning_entries = 17;
constexpr int test_channel_count = 16;
constexpr int test_signal_count = 8;

// tuning_table entries. The 400 MHz radios keep receive sensitivity and RF power at four points each.
enum : int {
  tune_squelch = 0,
  tune_rf_power = 1,             // 400 MHz: at the Test Freq point; Low, Center, Hi follow
  tune_maximum_deviation = 5,
  tune_dqt_balance = 6,
  tune_qt_fine_deviation = 7,
  tune_dqt_fine_deviation = 8,
  tune_ltr_fine_deviation = 9,
  tune_frequency_adjustment = 10,
  tune_sensitivity = 11,         // 400 MHz: at the Test Freq point; Low, Center, Hi follow
  tune_test_channel = 15,
  tune_test_signal = 16,
};

// Test-mode bytes (ACK, NAK, the model query and "E" are those of the read and write exchange).
constexpr uint8_t tuning_wake_up[7] = {'T', 'U', 'N', 'I', 'N', 'G', ' '};
constexpr uint8_t read_tuning_command = 0x05;
constexpr uint8_t read_points_command = '%';
constexpr uint8_t transmit_command = 0x08;       // then transmit_on or transmit_off
constexpr uint8_t test_channel_command = 0x10;   // then the channel 0-15
constexpr uint8_t test_signal_command = 0x11;    // then the signal 0-7
constexpr uint8_t volume_command = 0x1D;         // then step_up, step_down or volume_report
constexpr uint8_t transmit_on = 0x0D, transmit_off = 0x0E;
constexpr uint8_t item_select = 0x0D, item_store = 0x0E, step_up = 0x0A, step_down = 0x0B, volume_report = 0x0C;

// ---- the test-mode state: set at the start of test mode (run_test_mode), the companion's own ----
struct TestModeState {
  uint8_t test_channel = 1;        // the radio's test channel 0-15 (shown 1-16)
  uint8_t test_signal = 1;         // the radio's test signal 0-7 (shown 1-8)
  uint8_t shown_channel = 1;       // the window's two fields until Enter sends them
  uint8_t shown_signal = 1;
  uint8_t transmitting = 0;        // 1 once the radio has acknowledged the transmitter on
  uint8_t transmitter_in_doubt = 0;   // a transmitter-on went out unacknowledged: the radio may transmit
  uint8_t test_aborted = 0;        // 1 when the user cancelled a failed exchange
  uint8_t long_block = 1;          // 400 MHz: 1 while the radio sends the 17-byte tuning block, 0 for 16
  uint16_t channel_rx_word = frequency_none;   // the current test channel's words as the radio reported
  uint16_t channel_tx_word = frequency_none;   //   them, bit 15 cleared; 0x7FFF while no channel answered
  uint8_t volume = 0;              // the radio's volume step 0-31
  uint8_t tuning_table[tuning_entries] = {};   // alignment values 0-255 (shown value + 1)
  char radio_band_digit = '1';     // band digit of the radio's model reply, '1'-'3'
};
extern TestModeState test_mode;

// "None", "Square Wave(100Hz)" ... by test signal 0-7.
extern const char* const test_signal_names[test_signal_count];

// The 400 MHz radios work with frequencies and four test points; the 800/900 MHz radios with channels.
bool uhf_radio();

// A command of two bytes, the first paced and the second not: 0 sent, 1 time-out.
int send_test_command(uint8_t command, uint8_t operation);
// One byte that must be ACK: 0 it was, 1 another byte or none.
int receive_test_ack();

// ---- the exchanges: 0 done, 1 the line failed or an answer was wrong, unless said otherwise ----
int enter_test_mode();
// 0 go on; 1 failed; 2 a reply that is no known radio; 3 a radio of another model (already told, the end
// command sent).
int identify_radio();
// The tuning block, then the volume. The test channel and signal of the block become the current ones; a
// channel beyond 16 or a signal beyond 8 counts as a failed read and changes nothing.
int read_tuning_data();
int read_volume();
// 0 selected (the channel words are taken); 1 failed; 3 the channel holds no data.
int select_test_channel(int n);
int select_test_signal(int n);
// `transmitting` follows only what the radio acknowledged; a transmitter-on that was not acknowledged is
// switched off on the way out all the same.
int set_transmit(int on);
int step_volume(int down);
// The four test-point values of the item being adjusted ("%") into tuning_table from `first`.
int read_test_points(int first);
int end_test_mode();

// ---- shared with the tuning menu ----
// "Error !!" / "Check Connection. Retry or Cancel ?" after a failed exchange: 1 Retry (what is left of a
// broken answer is thrown away first); 0 Cancel, which sets test_aborted.
int ask_check_connection();
// Runs an exchange (a function or lambda that returns 1 for a failure) until it succeeds or the user
// cancels: its last result (1 when cancelled).
template <typename Exchange>
int exchange_until_done(Exchange exchange) {
  int result;
  while ((result = exchange()) == 1)
    if (!ask_check_connection()) return 1;
  return result;
}
// Switches the transmitter on when it is off and off when it is on, asking Retry or Cancel on a failure;
// false when cancelled.
bool toggle_transmitter();
// The transmitter off when it is or may be on, asking Retry or Cancel on a failure; 0 off, 1 cancelled
// (test_aborted set).
int transmitter_off();
// "%8.4f MHz" of a channel word of the radio (a 400 MHz radio's in 12.5 kHz steps), or "  No Data   " for
// a word without a frequency; `text` holds at least 24 bytes.
void format_frequency_word(uint16_t word, char* text);
// The frequency field of the window: the current channel's transmit word while a 400 MHz radio transmits,
// else its receive word.
void format_channel_frequency(char* text);
// Draws the test-mode window in slot 41 over slot 40 and shows it.
void draw_test_window();

// The whole job: start-up, the window, the tuning menu, the end command. Returns when test mode is over.
void run_test_mode();

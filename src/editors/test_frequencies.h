// Edit > Test Frequency: the 16 test channels of the radio (FCC channels of the 800/900 MHz radios, receive
// and transmit frequencies of the 400 MHz radios).
#pragma once

#include <cstdint>

// The editor's cursor: entry 0-15 (0-7 the left half, 8-15 the right half) and column 0-3 (0 and 1 the
// first and second field of the left half, 2 and 3 those of the right half). Kept between visits; 0 and 0
// at program start.
struct TestFrequencyState {
  uint8_t test_frequency_entry = 0;
  uint8_t test_frequency_column = 0;
};
extern TestFrequencyState test_frequency_state;
void reset_test_frequency_state();
// The two forms of the window stand at window_places.fcc_test_window (800/900 MHz, 45 x 14) and
// window_places.uhf_test_window (400 MHz, 53 x 15).

// The whole editor, over the screen as it stands; returns with Esc or Alt in pending_command.
void edit_test_frequencies();

// ---- Shared with the repeater editor ----

// "( 800 MHz Radio )", "( 900 MHz Radio )" or the band of the 400 MHz model ("( 450-488 MHz Radio )" ...).
const char* radio_band_title();
// "Yes", "No " or "***": the "-12.5 kHz" shift of an 800 MHz channel word by its shift class; always "***"
// on the 900 MHz radio.
const char* fcc_shift_text(uint16_t word);
// `text` centred between the side frames of a window `width` wide at (x, y) of `slot`.
void put_centred_in_window(int slot, int x, int y, int width, const char* text);
// An FCC channel word (bit 15 aside) on a row of `slot`: "%3d" of its channel at `channel_col` and its
// "-12.5" text at `shift_col`.
void put_channel_and_shift(int slot, int channel_col, int shift_col, int row, uint16_t word);
// The Receive and Transmit frequencies of a place (show_frequency) at `receive_col` and `transmit_col`.
void put_frequency_pair(int slot, int receive_col, int transmit_col, int row, int first, int second, int kind);
// The text a channel field starts with: "%3d" of the channel of `word`, three blanks for no channel.
void channel_field_text(uint16_t word, char* text, int size);
// A typed channel number, brought into the model's range, as the Receive word at `rx_at` and the Transmit
// word at `tx_at`; neither changes when the channel is the one stored.
void store_typed_channel(int rx_at, int tx_at, const char* text);
// The "-12.5" switch of the channel word at `rx_at`; the Transmit word at `tx_at` follows it.
void toggle_channel_shift(int rx_at, int tx_at);
// One beep and "ERROR!!  First Input Rx Frequency Data.  Press any key" on the key-help line of the screen
// until a key; `slot` is a free slot to draw with. pending_command becomes 100.
void report_receive_first(int slot);

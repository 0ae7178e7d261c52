// Tuning: F10 in the test-mode window opens the tuning menu of the radio's alignment values. Choosing one
// opens the adjustment window, where the value is stepped up and down in the radio with the transmitter
// keyed where the value concerns the transmitter, and then stored in the radio (Enter) or left as the radio
// holds it (Alt). The 400 MHz radios keep receive sensitivity and RF power at four points each (the test
// channel and a low, centre and high point of the band), chosen with Tab. The last entry prints the values.
#pragma once

#include <cstdint>

// The tuning items in menu order (the 800/900 MHz radios have no Receive Sensitivity).
enum TuningItem : uint8_t {
  item_squelch,
  item_sensitivity,
  item_rf_power,
  item_maximum_deviation,
  item_dqt_balance,
  item_qt_fine_deviation,
  item_dqt_fine_deviation,
  item_ltr_fine_deviation,
  item_frequency_adjustment,
  item_print,
};

// The tuning menu's working state, the companion's own.
struct TuningState {
  // The point being adjusted: 0 Test Freq (the test channel), 1 Low, 2 Center, 3 Hi. 0 whenever a window
  // opens.
  uint8_t tuning_point = 0;
  // The item of the adjustment window (a TuningItem).
  int adjusted_item = item_squelch;
};
extern TuningState tuning;

// The menu entries of the radio, in order, into `items` (room for 10); their count. "Frequency Adjustment"
// is there for the 800/900 MHz radios and for the 400 MHz radios that send the 17-byte tuning block.
int tuning_menu_items(uint8_t* items);
// Whether the item has the four test points (the 400 MHz Receive Sensitivity and RF Power).
bool four_point_item(int item);
// The tuning_table entry of the item at the point.
int tuning_entry(int item, int point);

// Sends the item's code for the point (paced), then the operation (item_select, item_store, step_up,
// step_down); the radio acknowledges. 0 done, 1 failed.
int send_item_command(int item, uint8_t operation, int point);

// The menu, run by the test-mode window on F10. Returns to the window, or with Esc in pending_command, which
// ends test mode there; test_aborted after a cancelled exchange.
void tuning_menu();
// The adjustment window of an item.
void adjust_item(int item);
// The test point's frequency of the item in the test-mode window's frequency field (400 MHz radios only).
void show_item_frequency();
// The receive or transmit frequency of a test point 1-3 ("450.1000" ...) of the radio's band: the band of
// the model, for the Sp variant the band its model reply names.
const char* test_point_frequency(int point, bool receive);

// The tuning data report on LPT1.
void print_tuning_data();
// The print dialog's job of type 2: prints the report and says it printed.
int print_tuning_data_job();

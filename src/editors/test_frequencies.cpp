#include "editors/test_frequencies.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editors/field_text.h"
#include "editors/frequency.h"
#include "image/image.h"
#include "image/model.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

TestFrequencyState test_frequency_state;

namespace {

// The cursor, by a short name.
TestFrequencyState& cursor = test_frequency_state;

constexpr int entries_per_half = 8;

const char help_input[] = "Arrows:Move  Enter:Input  Alt:Abort";
const char help_select[] = "Arrows:Move  Space,F2:Select  Alt:Abort";
const char help_transmit[] = "Arrows:Move  Enter:Input  F6:Rx+5MHz  Alt:Abort";

// The two forms of the window. Columns are window columns: the entry number of each half and the first
// and second field of each half.
struct Form {
  WindowPlace* place;
  int width, height;
  int first_entry_row;
  int number_col[2];
  int field_col[4];
};
const Form fcc_form{&window_places.fcc_test_window, 45, 14, 5, {4, 24}, {9, 15, 29, 35}};
const Form uhf_form{&window_places.uhf_test_window, 53, 15, 6, {3, 28}, {8, 17, 33, 42}};

bool fcc_model() { return has_fcc_channels(model_type); }
const Form& form() { return fcc_model() ? fcc_form : uhf_form; }

int receive_at(int entry) { return test_frequency_at + 4 * entry; }
int transmit_at(int entry) { return receive_at(entry) + 2; }
uint16_t receive_word(int entry) { return get_word(receive_at(entry)); }
bool receive_empty(int entry) { return (receive_word(entry) & frequency_value_bits) == frequency_none; }
bool transmit_empty(int entry) { return (get_word(transmit_at(entry)) & frequency_value_bits) == frequency_none; }

bool second_field() { return (cursor.test_frequency_column & 1) != 0; }
int half_of(int entry) { return entry / entries_per_half; }
int window_row_of(int entry) { return form().first_entry_row + entry % entries_per_half; }

// The entry `entry` with the cursor in its half, on the first or second field as before.
void go_to_entry(int entry) {
  cursor.test_frequency_entry = static_cast<uint8_t>(entry);
  cursor.test_frequency_column = static_cast<uint8_t>(2 * half_of(entry) + (second_field() ? 1 : 0));
}

void draw_entry(int x, int y, int entry) {
  const Form& f = form();
  int half = half_of(entry);
  int row = y + window_row_of(entry);
  char text[16];
  std::snprintf(text, sizeof text, "%2d", entry + 1);
  put_text(slot::window, x + f.number_col[half], row, text);
  int first_col = x + f.field_col[2 * half], second_col = x + f.field_col[2 * half + 1];
  if (!fcc_model())
    put_frequency_pair(slot::window, first_col, second_col, row, entry, 0, place_test_frequency);
  else if (!receive_empty(entry))
    put_channel_and_shift(slot::window, first_col, second_col, row, receive_word(entry));
}

void draw_window() {
  const Form& f = form();
  int x = f.place->col, y = f.place->row;
  open_slot(slot::window);
  copy_slot(slot::window, slot::window_under);
  draw_shadowed_box(slot::window, x, y, f.width, f.height, windows_colour);
  put_centred_in_window(slot::window, x, y + 1, f.width, "Test Frequency");
  put_centred_in_window(slot::window, x, y + 2, f.width, radio_band_title());
  put_hline_attr(slot::window, x, y + 3, windows_colour, f.width, "\xC7\xC4\xB6");
  if (fcc_model()) {
    put_text(slot::window, x + 4, y + 4, "No.  FCC  -12.5     No.  FCC  -12.5");
  } else {
    put_text(slot::window, x + 12, y + 4, "Frequency                Frequency");
    put_text(slot::window, x + 3, y + 5, "No.  Receive  Transmit   No.  Receive  Transmit");
  }
  for (int entry = 0; entry < test_frequency_slots; ++entry) draw_entry(x, y, entry);

  int entry = cursor.test_frequency_entry;
  if (fcc_model()) {
    if (second_field())
      fill_attr(slot::window, x + f.field_col[cursor.test_frequency_column], y + window_row_of(entry),
                feature_highlight_colour, 3);
    show_frequency_status(slot::window, x + 11, y + f.height - 1, status_number, entry + 1, receive_word(entry));
    if (second_field())
      set_help_line(slot::window, help_select, "F2:Select");
    else
      set_help_line(slot::window, help_input, "");
  } else if (second_field()) {
    set_help_line(slot::window, help_transmit, "F6:Rx+3MHz");
  } else {
    set_help_line(slot::window, help_input, "");
  }
  show_slot(slot::window);
}

// Both words of the entry empty. A test-frequency word's bit 15 is the 400 MHz raster flag, which the
// frequency store sets on clearing; on 800/900 MHz bit 15 is kept.
void clear_entry(int entry) {
  if (fcc_model()) {
    set_frequency_bits(receive_at(entry), frequency_none);
    set_frequency_bits(transmit_at(entry), frequency_none);
  } else {
    store_frequency(entry, 0, freq_receive, place_test_frequency, "");
    store_frequency(entry, 0, freq_transmit, place_test_frequency, "");
  }
}

// A text typed into a field of `entry` that is to be stored: blanks only clear the entry, a blank among the
// characters is refused. False when that is all.
bool entry_text_to_store(int entry, const char* text, int length) {
  if (text_all_blank(text, length)) {
    clear_entry(entry);
    return false;
  }
  if (text_has_blank(text, length)) {
    show_invalid_data();
    return false;
  }
  return true;
}

// The FCC channel field of the current entry.
void edit_channel(int x, int y) {
  int entry = cursor.test_frequency_entry;
  char text[12];
  channel_field_text(receive_word(entry), text, sizeof text);
  int length = edit_field(x + form().field_col[cursor.test_frequency_column], y + window_row_of(entry), windows_colour,
                          three_digit_field, text);
  if (length == 255 || pending_command != cmd_enter) return;
  if (!entry_text_to_store(entry, text, length)) return;
  store_typed_channel(receive_at(entry), transmit_at(entry), text);
}

// The "-12.5" switch of the current entry: the transmit word follows the receive word in every case.
void edit_shift() {
  get_command();
  if (pending_command != cmd_select && pending_command != cmd_shift_f2) return;
  toggle_channel_shift(receive_at(cursor.test_frequency_entry), transmit_at(cursor.test_frequency_entry));
}

// The Receive or Transmit field of the current entry (400 MHz).
void edit_frequency(int x, int y) {
  int entry = cursor.test_frequency_entry;
  int which = second_field() ? freq_transmit : freq_receive;
  char text[9];
  show_frequency(entry, 0, which, place_test_frequency, text);
  int length = edit_field(x + form().field_col[cursor.test_frequency_column], y + window_row_of(entry), windows_colour,
                          frequency_field, text);
  if (length == 255) {
    if (which == freq_transmit && is_shift_transmit_key() && !receive_empty(entry))
      shift_transmit(entry, 0, place_test_frequency);
    return;
  }
  if (pending_command != cmd_enter) return;
  if (!entry_text_to_store(entry, text, length)) return;
  if (which == freq_transmit && receive_empty(entry)) {
    report_receive_first(slot::window);
    return;
  }
  clamp_to_band(text);
  int stored = store_frequency(entry, 0, which, place_test_frequency, text);
  if (which == freq_receive && stored == 0 && transmit_empty(entry))
    transmit_from_receive(entry, 0, place_test_frequency, f6_shift_mhz);
}

// The first field of `entry`, in its half.
void go_to_first_field(int entry) {
  cursor.test_frequency_entry = static_cast<uint8_t>(entry);
  cursor.test_frequency_column = static_cast<uint8_t>(2 * half_of(entry));
}

// Enter: on to the next field. 400 MHz: Receive -> Transmit -> the next entry's Receive. 800/900 MHz: an
// entry with a "-12.5" position goes channel -> shift -> the next entry's channel; one without (every 900
// MHz channel, an empty entry) goes to the next entry in the same kind of column.
void enter_move() {
  int next = (cursor.test_frequency_entry + 1) % test_frequency_slots;
  if (fcc_model() && shift_class(receive_word(cursor.test_frequency_entry)) == 2)
    go_to_entry(next);
  else if (second_field())
    go_to_first_field(next);
  else
    ++cursor.test_frequency_column;
}

void move_right() {
  switch (cursor.test_frequency_column) {
    case 1: cursor.test_frequency_entry = static_cast<uint8_t>(cursor.test_frequency_entry + entries_per_half); break;
    case 3: cursor.test_frequency_entry = static_cast<uint8_t>(cursor.test_frequency_entry - entries_per_half); break;
    default: break;
  }
  cursor.test_frequency_column = static_cast<uint8_t>((cursor.test_frequency_column + 1) % 4);
}

void move_left() {
  switch (cursor.test_frequency_column) {
    case 0: cursor.test_frequency_entry = static_cast<uint8_t>(cursor.test_frequency_entry + entries_per_half); break;
    case 2: cursor.test_frequency_entry = static_cast<uint8_t>(cursor.test_frequency_entry - entries_per_half); break;
    default: break;
  }
  cursor.test_frequency_column = static_cast<uint8_t>((cursor.test_frequency_column + 3) % 4);
}

}  // namespace

const char* radio_band_title() {
  static const char* const titles[] = {"( 900 MHz Radio )",     "( 800 MHz Radio )",     "( 450-488 MHz Radio )",
                                       "( 488-520 MHz Radio )", "( 403-430 MHz Radio )", "( 403-520 MHz Radio )"};
  return titles[current_model()];
}

const char* fcc_shift_text(uint16_t word) {
  if (model_type != model_800) return "***";
  switch (shift_class(word)) {
    case 0: return "No ";
    case 1: return "Yes";
    default: return "***";
  }
}

void put_centred_in_window(int slot, int x, int y, int width, const char* text) {
  char line[81];
  center_text(text, line, width - 2);
  put_text(slot, x + 1, y, line);
}

void put_channel_and_shift(int slot, int channel_col, int shift_col, int row, uint16_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", word_to_fcc_channel(model_type, word));
  put_text(slot, channel_col, row, text);
  put_text(slot, shift_col, row, fcc_shift_text(word));
}

void put_frequency_pair(int slot, int receive_col, int transmit_col, int row, int first, int second, int kind) {
  char text[9];
  show_frequency(first, second, freq_receive, kind, text);
  put_text(slot, receive_col, row, text);
  show_frequency(first, second, freq_transmit, kind, text);
  put_text(slot, transmit_col, row, text);
}

void channel_field_text(uint16_t word, char* text, int size) {
  std::memset(text, 0, static_cast<size_t>(size));
  if ((word & frequency_value_bits) == frequency_none)
    std::snprintf(text, static_cast<size_t>(size), "   ");
  else
    std::snprintf(text, static_cast<size_t>(size), "%3d", word_to_fcc_channel(model_type, word));
}

void store_typed_channel(int rx_at, int tx_at, const char* text) {
  uint16_t word = fcc_channel_to_word(model_type, clamp_fcc_channel(model_type, std::atoi(text)));
  if (word != (get_word(rx_at) & frequency_value_bits)) {
    set_frequency_bits(rx_at, word);
    set_frequency_bits(tx_at, word);
  }
}

void toggle_channel_shift(int rx_at, int tx_at) {
  set_word(rx_at, toggle_fcc_shift(get_word(rx_at)));
  set_frequency_bits(tx_at, get_word(rx_at));
}

void report_receive_first(int slot) {
  beep(1);
  open_slot(slot);
  set_help_line(slot, "           ERROR!!  First Input Rx Frequency Data.  Press any key                  ", "");
  show_slot(slot);
  wait_key();
  pending_command = cmd_window_moved;
}

void reset_test_frequency_state() { test_frequency_state = TestFrequencyState{}; }

void edit_test_frequencies() {
  // Entries and columns out of range (never on this screen's own moves) start again at the first field.
  if (cursor.test_frequency_entry >= test_frequency_slots || cursor.test_frequency_column > 3 ||
      half_of(cursor.test_frequency_entry) != cursor.test_frequency_column / 2) {
    cursor.test_frequency_entry = 0;
    cursor.test_frequency_column = 0;
  }
  open_slot(slot::window_under);
  for (;;) {
    draw_window();
    const Form& f = form();
    if (fcc_model() && second_field())
      edit_shift();
    else if (fcc_model())
      edit_channel(f.place->col, f.place->row);
    else
      edit_frequency(f.place->col, f.place->row);
    move_window(slot::window, *f.place, f.width, f.height);

    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::window_under); return;
      case cmd_down: go_to_entry((cursor.test_frequency_entry + 1) % test_frequency_slots); break;
      case cmd_up: go_to_entry((cursor.test_frequency_entry + test_frequency_slots - 1) % test_frequency_slots); break;
      case cmd_right: move_right(); break;
      case cmd_left: move_left(); break;
      case cmd_home: go_to_first_field(0); break;
      case cmd_end:
        cursor.test_frequency_entry = test_frequency_slots - 1;
        cursor.test_frequency_column = 2;
        break;
      case cmd_enter: enter_move(); break;
      default: break;   // 100 after an error box or a move, -99 after a hot key: redraw only
    }
  }
}

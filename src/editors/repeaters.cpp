/*
 * Runs the window that edits one trunking system's area code, home repeater and up to 20
 * repeaters. Each pass of the loop in edit_repeaters draws the window from the radio image, lets
 * act_on_field run one input for the field under the cursor, and moves the cursor by the key which
 * that input left in pending_command. Edits go straight into the image, so the shared editor state
 * is only the system number and the cursor. The model chooses between an FCC channel layout and a
 * frequency layout, and both use the same cursor grid. Leaving by Esc or Alt first compares the
 * home repeater with the repeaters that exist.
 */
#include "editors/repeaters.h"

#include <cstdio>
#include <cstdlib>

#include "editors/field_text.h"
#include "editors/frequency.h"
#include "editors/group_table.h"
#include "editors/test_frequencies.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

// Cursor rows: 0 Area Code, 1 Home Repeater, 2-21 repeaters 1-20 (2-11 the left half, 12-21 the right).
constexpr int area_code_row = 0;
constexpr int first_repeater_row = 2;   // row 1 is Home Repeater
// 22 with 20 repeaters; move_down and move_up wrap around at this count.
constexpr int cursor_rows = first_repeater_row + max_repeater_count;
constexpr int repeaters_per_half = 10;
constexpr int fields_per_half = 3;   // first field, second field, TEL
constexpr int tel_field = 2;

constexpr int value_col = 18;        // area code and home repeater
constexpr int first_repeater_line = 7;

const char help_input[] = "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main";
const char help_select[] = "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main";
const char help_transmit[] = "Arrows:Move  Enter:Input  F6:Rx+5MHz  Alt:Abort  Esc:Main";

// The two forms of the window; columns are window columns of each half.
struct Form {
  // Held by pointer, so every draw and every input reads the window's present position.
  WindowPlace* place;
  int width, height;
  int number_col[2];
  // Indexed by half (0 for repeaters 1-10, 1 for 11-20), then by field.
  int field_col[2][fields_per_half];
};
const Form fcc_form{&window_places.fcc_repeater_window, 45, 18, {2, 24}, {{6, 12, 18}, {28, 34, 40}}};
const Form uhf_form{&window_places.uhf_repeater_window, 61, 18, {2, 32}, {{6, 16, 26}, {36, 46, 56}}};

// The editor's working state: the system and the cursor (row 0-21, column 0-5), which starts on Area Code
// each time the editor opens.
struct RepeaterEditorState {
  int edited_system = 0;
  int cursor_row = 0;
  // Columns 0-2 belong to rows 0-11 and columns 3-5 to rows 12-21. A move that crosses between the
  // halves must change both values, because drawing takes the half from the row but the field from
  // the column.
  int cursor_col = 0;
};
RepeaterEditorState editor;

bool fcc_model() { return has_fcc_channels(model_type); }
const Form& form() { return fcc_model() ? fcc_form : uhf_form; }

// The helpers below add offsets to this without testing for a negative result, so they may run
// only while the edited system has a record. The format test at the start of edit_repeaters guards
// that.
int record() { return readable_record(editor.edited_system); }
uint16_t system_flags() { return get_word(record() + trk_system_flags_at); }
void set_system_flags(uint16_t flags) { set_word(record() + trk_system_flags_at, flags); }
int area_code() { return (system_flags() & trk_area_code_bit) ? 1 : 0; }
int home_repeater() { return (system_flags() & trk_home_repeater_bits) >> trk_home_repeater_shift; }

// The repeater under the cursor (0-19), or -1 on Area Code and Home Repeater.
int cursor_repeater() { return editor.cursor_row >= first_repeater_row ? editor.cursor_row - first_repeater_row : -1; }
// Removes the half from the column: column 4 is field 1 of the right half.
int field_of_cursor() { return editor.cursor_col % fields_per_half; }
int half_of(int repeater) { return repeater / repeaters_per_half; }
int window_row_of(int repeater) { return first_repeater_line + repeater % repeaters_per_half; }

// Image offset of repeater k's entry, or -1 when the system has no such repeater.
int entry_of(int k) { return repeater_record_offset(editor.edited_system, k); }
// The receive word of repeater k (channel or frequency, bit 15 TEL); 0x7FFF for a missing repeater.
uint16_t receive_word(int k) {
  int entry = entry_of(k);
  return entry < 0 ? frequency_none : get_word(entry + repeater_rx_at);
}
// The mask drops the TEL flag, which shares the word, so that the flag cannot make an empty
// receive value look filled. A missing repeater also counts as empty, since receive_word returns
// frequency_none for it.
bool has_receive(int k) { return (receive_word(k) & frequency_value_bits) != frequency_none; }
bool has_transmit(int k) {
  int entry = entry_of(k);
  return entry >= 0 && (get_word(entry + repeater_tx_at) & frequency_value_bits) != frequency_none;
}

// The stored bit has the reverse sense: set means No, clear means Yes.
const char* tel_text(uint16_t word) { return (word & repeater_tel_bit) ? "No " : "Yes"; }

// The number is drawn even for a missing repeater, so that the cursor has a visible place where
// one can be created. In the FCC layout an entry without a channel also shows its number alone,
// without a TEL text.
void draw_repeater(int x, int y, int k) {
  const Form& f = form();
  const int* cols = f.field_col[half_of(k)];
  int row = y + window_row_of(k);
  char text[16];
  std::snprintf(text, sizeof text, "%2d", k + 1);
  put_text(slot::sub_window, x + f.number_col[half_of(k)], row, text);
  if (entry_of(k) < 0) return;
  uint16_t word = receive_word(k);
  if (fcc_model()) {
    if (!has_receive(k)) return;
    put_channel_and_shift(slot::sub_window, x + cols[0], x + cols[1], row, word);
  } else {
    put_frequency_pair(slot::sub_window, x + cols[0], x + cols[1], row, editor.edited_system, k, place_repeater);
  }
  put_text(slot::sub_window, x + cols[tel_field], row, tel_text(word));
}

void draw_window() {
  const Form& f = form();
  int x = f.place->col, y = f.place->row;
  open_slot(slot::sub_window);
  // Each redraw starts from the background saved by edit_repeaters, so nothing of an earlier
  // highlight or window position remains.
  copy_slot(slot::sub_window, slot::sub_window_under);
  draw_shadowed_box(slot::sub_window, x, y, f.width, f.height, windows_colour);
  put_centred_in_window(slot::sub_window, x, y + 1, f.width, "Repeater Information");
  put_hline_attr(slot::sub_window, x, y + 2, windows_colour, f.width, "\xC7\xC4\xB6");
  put_text(slot::sub_window, x + 2, y + 3, "Area Code     :");
  put_text(slot::sub_window, x + 2, y + 4, "Home Repeater :");
  if (fcc_model()) {
    put_text(slot::sub_window, x + 2, y + 6, "No  FCC  -12.5  TEL   No  FCC  -12.5  TEL");
  } else {
    put_text(slot::sub_window, x + 36, y + 3, radio_band_title());
    put_text(slot::sub_window, x + 7, y + 5, "Radio Frequency");
    put_text(slot::sub_window, x + 37, y + 5, "Radio Frequency");
    put_text(slot::sub_window, x + 2, y + 6, "No  Receive   Transmit  TEL   No  Receive   Transmit  TEL");
  }
  char text[8];
  std::snprintf(text, sizeof text, "%1d", area_code());
  put_text(slot::sub_window, x + value_col, y + 3, text);
  int home = home_repeater();
  // The stored values 0 and 31 appear as an empty field; edit_system_value makes the same
  // exception.
  if (home != 0 && home != 31) {
    std::snprintf(text, sizeof text, "%-2d", home);
    put_text(slot::sub_window, x + value_col, y + 4, text);
  }
  for (int k = 0; k < max_repeater_count; ++k) draw_repeater(x, y, k);

  int k = cursor_repeater();
  if (k < 0) {
    fill_attr(slot::sub_window, x + 2, y + 3 + editor.cursor_row, feature_highlight_colour, 13);
    set_help_line(slot::sub_window, help_input, "");
  } else {
    int row = y + window_row_of(k);
    int field = field_of_cursor();
    fill_attr(slot::sub_window, x + f.number_col[half_of(k)], row, feature_highlight_colour, 2);
    // These fields are switched by a key and not typed, so no input field marks them and the
    // highlight must. The condition has to match the one in act_on_field that leads to
    // edit_switch.
    bool switch_field = field == tel_field || (fcc_model() && field == 1);
    if (switch_field) fill_attr(slot::sub_window, x + f.field_col[half_of(k)][field], row, feature_highlight_colour, 3);
    if (fcc_model())
      show_frequency_status(slot::sub_window, x + 10, y + f.height - 1, status_fcc_number, k + 1, receive_word(k));
    if (switch_field)
      set_help_line(slot::sub_window, help_select, "F2:Select");
    else if (field == 1)
      set_help_line(slot::sub_window, help_transmit, "F6:Rx+3MHz");
    else
      set_help_line(slot::sub_window, help_input, "");
  }
  show_slot(slot::sub_window);
}

// Area Code (1 character) and Home Repeater (2 characters); a value out of range is brought to its limit
// with one beep.
void edit_system_value(int x, int y) {
  bool area = editor.cursor_row == area_code_row;
  char text[12] = "  ";
  if (area) {
    std::snprintf(text, sizeof text, "%1d", area_code());
  } else if (home_repeater() != 0 && home_repeater() != 31) {
    std::snprintf(text, sizeof text, "%-2d", home_repeater());
  }
  int length = edit_field(x + value_col, y + 3 + editor.cursor_row, windows_colour, {area ? 1 : 2, field_number}, text);
  // Only Enter stores; leaving with another key drops the typed text and keeps the old value.
  if (length == 255 || pending_command != cmd_enter) return;
  // The number at the start of the text, leading blanks skipped; 0 for none.
  int value = std::atoi(text);
  uint16_t flags = system_flags();
  if (area) {
    // A blank field reads as 0 and clears the bit without a beep; 2 or more becomes 1 with a beep.
    if (value > 1) {
      value = 1;
      beep(1);
    }
    flags = static_cast<uint16_t>(value ? (flags | trk_area_code_bit) : (flags & ~trk_area_code_bit));
  } else {
    // A blank field gives 0 and therefore becomes 1 with a beep, and 25 becomes 20. The empty
    // display of 0 or 31 thus cannot be stored again with Enter.
    if (value < 1 || value > max_repeater_count) {
      value = value < 1 ? 1 : max_repeater_count;
      beep(1);
    }
    // Only the home repeater bits are replaced; the area code and the other flags in the word
    // stay.
    flags = static_cast<uint16_t>((flags & ~trk_home_repeater_bits) | (value << trk_home_repeater_shift));
  }
  set_system_flags(flags);
}

// Creates repeater k when it is missing; true when it exists afterwards (the free area or the 20-repeater
// limit can refuse it). A refused repeater moves nothing.
bool make_repeater(int k) {
  if (entry_of(k) >= 0) return true;
  // Success is judged by looking for the entry again afterwards, not by a result of this call.
  add_repeater(editor.edited_system, k);
  show_free_area();
  if (entry_of(k) >= 0) return true;
  // Replaces the Enter that led here, so edit_repeaters only redraws and the cursor stays on the
  // refused field.
  pending_command = cmd_window_moved;
  return false;
}

// Callers first check that the entry exists.
void remove_repeater(int k) {
  delete_repeater(editor.edited_system, k);
  show_free_area();
}

// The FCC channel, first field of an 800/900 MHz repeater.
void edit_channel(int x, int y) {
  int k = cursor_repeater();
  char text[12];
  channel_field_text(receive_word(k), text, sizeof text);
  int length = edit_field(x + form().field_col[half_of(k)][0], y + window_row_of(k), windows_colour, three_digit_field, text);
  // Ctrl-F10 has put the old text back: nothing to do.
  if (length == 255 || pending_command == cmd_ctrl_f10) return;
  // Tested before the Enter check, so blanking the field and leaving with an arrow key removes the
  // repeater too, whereas digits need Enter.
  if (text_all_blank(text, length)) {
    if (entry_of(k) >= 0) remove_repeater(k);
    return;
  }
  if (pending_command != cmd_enter) return;
  // A partly filled channel is refused as it stands. This comes before make_repeater, so a refused
  // text never creates a repeater.
  if (text_has_blank(text, length)) {
    show_invalid_data();
    return;
  }
  if (!make_repeater(k)) return;
  // Looked up only now, because a repeater just created had no offset before.
  int entry = entry_of(k);
  store_typed_channel(entry + repeater_rx_at, entry + repeater_tx_at, text);
  // Channels have no raster.
  set_byte(entry + repeater_number_at, static_cast<uint8_t>(get_byte(entry + repeater_number_at) &
                                                            ~(repeater_rx_raster_bit | repeater_tx_raster_bit)));
}

// Receive or Transmit of a 400 MHz repeater.
void edit_frequency(int x, int y) {
  int k = cursor_repeater();
  // The value also serves as the field index into field_col below, so freq_receive and
  // freq_transmit must match fields 0 and 1.
  int which = field_of_cursor() == 0 ? freq_receive : freq_transmit;
  char text[9];
  show_frequency(editor.edited_system, k, which, place_repeater, text);
  int length = edit_field(x + form().field_col[half_of(k)][which], y + window_row_of(k), windows_colour, frequency_field, text);
  if (length == 255) {
    // The shift key ends the input with 255, so it is handled here before the return. Without a
    // receive frequency there is nothing to shift from and the key does nothing.
    if (which == freq_transmit && is_shift_transmit_key() && has_receive(k))
      shift_transmit(editor.edited_system, k, place_repeater);
    return;
  }
  if (pending_command == cmd_ctrl_f10) return;
  // A blanked frequency, Receive or Transmit, removes the repeater.
  if (text_all_blank(text, length)) {
    if (entry_of(k) >= 0) remove_repeater(k);
    return;
  }
  if (pending_command != cmd_enter) return;
  // This also covers a missing repeater, which reads as having no receive frequency. A transmit
  // frequency therefore never reaches the store below without an entry to hold it.
  if (which == freq_transmit && !has_receive(k)) {
    report_receive_first(slot::sub_window);
    return;
  }
  if (text_has_blank(text, length)) {
    show_invalid_data();
    return;
  }
  // Only a receive frequency can create a repeater; for Transmit the test above has already shown
  // that one exists.
  if (which == freq_receive && !make_repeater(k)) return;
  clamp_to_band(text);
  store_frequency(editor.edited_system, k, which, place_repeater, text);
  // Fills in a transmit frequency only where there is none, so changing Receive later leaves an
  // existing Transmit alone.
  if (which == freq_receive && !has_transmit(k))
    transmit_from_receive(editor.edited_system, k, place_repeater, f6_shift_mhz);
}

// "-12.5" (800/900 MHz) and TEL: F2, Space and Shift-F2 switch them on a repeater that exists.
void edit_switch() {
  get_command();
  // Other keys stay in pending_command and move the cursor or close the editor in the main loop.
  if (pending_command != cmd_select && pending_command != cmd_shift_f2) return;
  int entry = entry_of(cursor_repeater());
  // A switch does not create a repeater; that happens through the channel or receive field.
  if (entry < 0) {
    beep(1);
    return;
  }
  int rx_at = entry + repeater_rx_at;
  if (field_of_cursor() == tel_field) {
    // Flips the TEL flag alone; the channel or frequency in the same word is kept.
    set_word(rx_at, static_cast<uint16_t>(get_word(rx_at) ^ repeater_tel_bit));
  } else {
    toggle_channel_shift(rx_at, entry + repeater_tx_at);
  }
}

void act_on_field() {
  const Form& f = form();
  int x = f.place->col, y = f.place->row;
  if (cursor_repeater() < 0)
    edit_system_value(x, y);
  else if (field_of_cursor() == tel_field || (fcc_model() && field_of_cursor() == 1))
    edit_switch();
  else if (fcc_model())
    edit_channel(x, y);
  else
    edit_frequency(x, y);
}

// 88 Area Code, 89 Home Repeater, 90 FCC channel, 91 "-12.5", 92 Receive, 93 Transmit, 94 TEL.
uint16_t cursor_help_topic() {
  if (cursor_repeater() < 0) return static_cast<uint16_t>(88 + editor.cursor_row);
  // Tested first because in the FCC layout 90 + 2 would give 92, the topic of Receive.
  if (field_of_cursor() == tel_field) return 94;
  return static_cast<uint16_t>((fcc_model() ? 90 : 92) + field_of_cursor());
}

// ---- Moving ----

void move_down() {
  // Going from row 11 to 12 enters the right half, so the column rises by 3; wrapping from row 21
  // to 0 takes it back. The field is kept: row 11, column 1 leads to row 12, column 4.
  editor.cursor_row = (editor.cursor_row + 1) % cursor_rows;
  if (editor.cursor_row == first_repeater_row + repeaters_per_half) editor.cursor_col += fields_per_half;
  if (editor.cursor_row == area_code_row) editor.cursor_col -= fields_per_half;
}

void move_up() {
  // Adding cursor_rows before the modulo keeps the result from going negative: row 0 leads to row
  // 21, and column 1 there becomes 4.
  editor.cursor_row = (editor.cursor_row + cursor_rows - 1) % cursor_rows;
  if (editor.cursor_row == cursor_rows - 1) editor.cursor_col += fields_per_half;
  if (editor.cursor_row == first_repeater_row + repeaters_per_half - 1) editor.cursor_col -= fields_per_half;
}

void move_right() {
  if (cursor_repeater() < 0) return;
  // The row must follow the column into the other half. From TEL of repeater 3 (row 4, column 2)
  // the cursor goes to the first field of repeater 13 (row 14, column 3).
  if (editor.cursor_col == fields_per_half - 1) editor.cursor_row += repeaters_per_half;
  if (editor.cursor_col == 2 * fields_per_half - 1) editor.cursor_row -= repeaters_per_half;
  editor.cursor_col = (editor.cursor_col + 1) % (2 * fields_per_half);
}

void move_left() {
  if (cursor_repeater() < 0) return;
  // The reverse of move_right; column 0 wraps to column 5, the TEL field of the repeater beside it
  // in the right half.
  if (editor.cursor_col == fields_per_half) editor.cursor_row -= repeaters_per_half;
  if (editor.cursor_col == 0) editor.cursor_row += repeaters_per_half;
  editor.cursor_col = (editor.cursor_col + 2 * fields_per_half - 1) % (2 * fields_per_half);
}

void enter_move() {
  int k = cursor_repeater();
  if (k < 0) {
    // Area Code leads to Home Repeater, and that to the first field of repeater 1.
    ++editor.cursor_row;
    editor.cursor_col = 0;
    return;
  }
  int first = editor.cursor_col - field_of_cursor();
  switch (field_of_cursor()) {
    case 0:
      // A channel without a "-12.5" position (every 900 MHz channel) has nothing to switch there.
      editor.cursor_col = first + (fcc_model() && shift_class(receive_word(k)) == 2 ? tel_field : 1);
      break;
    case 1: editor.cursor_col = first + tel_field; break;
    default:
      // After TEL comes the first field of the next repeater. From repeater 10 (row 11, column 2)
      // move_down gives row 12, column 5, and taking off the field leaves column 3. After repeater
      // 20 the cursor returns to Area Code.
      move_down();
      editor.cursor_col -= field_of_cursor();
      break;
  }
}

// ---- Leaving ----

void draw_warning(bool ok) {
  constexpr int x = 24, y = 8, width = 31, height = 8;
  uint8_t a = general_message_colour;
  open_slot(slot::repeater_warning);
  copy_slot(slot::repeater_warning, slot::repeater_warning_under);
  draw_shadowed_box(slot::repeater_warning, x, y, width, height, a);
  const char* const lines[] = {"Warning !", "Home Repeater Number", "is not correct !!", "Are you sure?"};
  char line[32];
  for (int i = 0; i < 4; ++i) {
    center_text(lines[i], line, width - 2);
    put_text(slot::repeater_warning, x + 1, y + 1 + i, line);
  }
  constexpr int buttons_col = x + 5;
  put_text(slot::repeater_warning, buttons_col, y + 6, "[ Ok ]      [Cancel]");
  put_char_attr(slot::repeater_warning, buttons_col + 2, y + 6, a, 'O');
  put_char_attr(slot::repeater_warning, buttons_col + 13, y + 6, a, 'C');
  // The highlight covers the whole button: 6 characters of "[ Ok ]" at offset 0, or 8 of
  // "[Cancel]" at offset 12.
  if (ok)
    fill_attr(slot::repeater_warning, buttons_col, y + 6, feature_highlight_colour, 6);
  else
    fill_attr(slot::repeater_warning, buttons_col + 12, y + 6, feature_highlight_colour, 8);
  set_help_line(slot::repeater_warning, "Arrows:Move  Enter:Select  Esc:Cancel", "");
  show_slot(slot::repeater_warning);
}

// The warning that the home repeater is none of the system's repeaters: 1 Ok (leave), 0 Cancel. Esc and Alt
// cancel; an Exit confirmed meanwhile leaves.
int ask_leave_anyway() {
  beep(1);
  open_slot(slot::repeater_warning_under);
  bool ok = true;
  for (;;) {
    draw_warning(ok);
    get_command();
    // Ends the question whatever button is marked; the return value then tests exit_requested
    // again and lets the editor close.
    if (exit_requested) break;
    int16_t key = pending_command;
    // With two buttons, either direction simply changes to the other one; the letters O and C
    // below answer at once.
    if (key == cmd_select || key == cmd_left || key == cmd_right || key == cmd_del) {
      ok = !ok;
    } else if (key == cmd_letter_o || key == cmd_letter_c) {
      ok = key == cmd_letter_o;
      break;
    } else if (key == cmd_esc || key == cmd_alt) {
      ok = false;
      break;
    } else if (key == cmd_enter) {
      break;
    }
  }
  show_slot(slot::repeater_warning_under);
  return exit_requested || ok ? 1 : 0;
}

// Esc or Alt: whether the editor may close. Once Exit is confirmed nothing holds it open.
bool may_leave() {
  if (exit_requested) return true;
  int home = home_repeater();
  // The range is checked before the number is turned into an index, so the values shown as blank,
  // 0 and 31, fail here and bring up the warning.
  if (home >= 1 && home <= max_repeater_count && entry_of(home - 1) >= 0) return true;
  return ask_leave_anyway() == 1;
}

}  // namespace

void show_free_area() {
  // The saved backgrounds are updated as well as the visible window; otherwise the next redraw, or
  // closing the editor, would bring back the old figure.
  put_free_area_line({slot::editor_under, slot::sub_window_under, slot::sub_window, slot::editor_home});
}

void reset_repeater_editor_state() { editor = RepeaterEditorState{}; }

void edit_repeaters(int n) {
  // A system of another format has no trunking flags or repeater entries to edit, so nothing is
  // opened.
  if (system_format(n) != format_trunking) return;
  editor.edited_system = n;
  editor.cursor_row = area_code_row;
  editor.cursor_col = 0;
  // Must come before the first draw_window, which builds on this background; it is shown again at
  // the end to take the window away.
  open_slot(slot::sub_window_under);
  for (;;) {
    help_screen = 12310;
    // Set on each pass before the input waits, so that the help matches the field now under the
    // cursor.
    help_topic = cursor_help_topic();
    draw_window();
    act_on_field();
    const Form& f = form();
    move_window(slot::sub_window, *f.place, f.width, f.height);

    // Kept in a local because the warning in may_leave reads keys of its own into pending_command.
    int16_t key = pending_command;
    if (key == cmd_esc || key == cmd_alt) {
      if (may_leave()) {
        // Gives the caller the key that closed the editor, not the answer to the warning; a
        // confirmed Exit is passed on as Esc.
        pending_command = exit_requested ? int16_t{cmd_esc} : key;
        break;
      }
      continue;
    }
    switch (key) {
      case cmd_enter: enter_move(); break;
      case cmd_down: move_down(); break;
      case cmd_up: move_up(); break;
      case cmd_right: move_right(); break;
      case cmd_left: move_left(); break;
      default: break;   // 100 after an error box or a move, -99 after a hot key: redraw only
    }
  }
  show_slot(slot::sub_window_under);
}

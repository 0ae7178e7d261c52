/*
 * Draws and runs the pull-down menus from tables that hold each menu's text, entry rows, hot
 * letters and help topics. run_menu_bar walks between the menus, run_pull_down moves within one,
 * and run_entry hands the chosen index to the screen or action behind it. They talk through
 * pending_command: an action that leaves cmd_esc there closes the menus, while any other value
 * brings the pull-down back. Choosing another model or band also happens here, and as a rule it
 * erases the systems after a warning. The current menu and the last entry used in each are kept in
 * menu_bar between visits.
 */
#include "shell/menu_bar.h"

#include <cstring>
#include <iterator>

#include "editors/embedded_message.h"
#include "editors/feature_options.h"
#include "editors/test_frequencies.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "file_screens/file_dialogs.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "link/memory_map.h"
#include "link/radio_transfer.h"
#include "shell/companion_start.h"
#include "shell/dos_shell.h"
#include "shell/exit_dialog.h"
#include "shell/setup.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

MenuBar menu_bar;
const char menu_key_help[] = "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main";

namespace {

constexpr int band_width = 22;
// Four bands and the two border rows.
constexpr int band_height = 6;
constexpr int band_count = 4;

// The names stand two cells to the right of each pull-down's title_col, so an opened title falls
// exactly over its name: Edit is at column 15 and its title starts at 13.
const char bar_text[] = "  File  Model  Edit  Program  Setup                                   F1=Help   ";
const char bar_text_fix_call[] =
    "  File  Model  Edit  Program  Setup                     F10=Fix Call  F1=Help   ";

// An entry's position in its table is the number that the run_..._entry functions switch on, so
// reordering a table means reordering the cases too. The row is stored because separator lines
// take rows as well: Print is entry 5 but stands on row 8.
struct MenuEntry {
  uint8_t row;            // screen row of the entry
  uint8_t hot_col;        // column of its hot letter
  char hot;               // the hot letter, as key_char gives it
  uint16_t help_screen;
  uint16_t help_topic;
};

// Title and box have separate columns because the Help box is wider than its title and reaches out
// to the left: both end at column 78, but the box starts at 62 and the title at 68. The entry bar
// has a column and width of its own, so that it stays inside the box's sides.
struct PullDown {
  uint8_t title_col;
  const char* title;
  uint8_t lines_col;      // the lines start on row 1; the shadow follows their box
  const char* const* lines;
  uint8_t line_count;
  uint8_t bar_col;
  uint8_t bar_width;
  const MenuEntry* entries;
  uint8_t entry_count;
};

// The top line of each box joins it to the title above. Here the \xC1 stands at column 7, right
// under the title's closing side; a change to the title's width has to move it.
const char* const file_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 New        \xB3",
    "\xB3 Load       \xB3",
    "\xB3 Save(=F4)  \xB3",
    "\xB3 save As    \xB3",
    "\xB3 Delete     \xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3 Print(=F5) \xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3 Go to dos  \xB3",
    "\xB3 Exit (=F3) \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
const MenuEntry file_entries[] = {
    {2, 2, 'N', 10, 2},  {3, 2, 'L', 10, 3}, {4, 2, 'S', 10, 4},  {5, 7, 'A', 10, 5},
    {6, 2, 'D', 10, 6},  {8, 2, 'P', 10, 7}, {10, 2, 'G', 10, 8}, {11, 2, 'E', 10, 9},
};

const char* const model_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 1.HX-310[800MHz] \xB3",
    "\xB3 2.HX-320[900MHz] \xB3",
    "\xB3 3.HX-210[400MHz] \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
const MenuEntry model_entries[] = {{2, 8, '1', 11, 10}, {3, 8, '2', 11, 11}, {4, 8, '3', 11, 12}};

const char* const edit_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 Test frequency   \xB3",
    "\xB3 Feature option   \xB3",
    "\xB3 System merge     \xB3",
    "\xB3 system Info.     \xB3",
    "\xB3 Embedded message \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
const MenuEntry edit_entries[] = {
    {2, 15, 'T', 12, 13}, {3, 15, 'F', 121, 1000}, {4, 15, 'S', 12, 45}, {5, 22, 'I', 123, 46},
    {6, 15, 'E', 12, 47},
};

const char* const program_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 Read from radio \xB3",
    "\xB3 Write to radio  \xB3",
    "\xB3 Test mode       \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
// The same box with one more line. The first three entries keep their rows, so both variants can
// share program_entries.
const char* const program_eeprom_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 Read from radio \xB3",
    "\xB3 Write to radio  \xB3",
    "\xB3 Test mode       \xB3",
    "\xB3 Eeprom display  \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
// "Eeprom display" has to stay last: the plain menu uses just the first three entries of this
// table.
const MenuEntry program_entries[] = {
    {2, 21, 'R', 13, 104}, {3, 21, 'W', 13, 105}, {4, 21, 'T', 132, 1000}, {5, 21, 'E', 13, 1000},
};

const char* const setup_lines[] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 Communication port \xB3",
    "\xB3 Display color      \xB3",
    "\xB3 Help path          \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
const MenuEntry setup_entries[] = {{2, 30, 'C', 14, 120}, {3, 30, 'D', 141, 1000}, {4, 30, 'H', 14, 121}};

const char* const help_lines[] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3 General help  \xB3",
    "\xB3 Keyboard help \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
const MenuEntry help_entries[] = {{2, 64, 'G', 15, 125}, {3, 64, 'K', 15, 126}};

// Indexed by the menu numbers, so the order has to match the menu_ constants and the names on the
// bar from left to right.
const PullDown pull_downs[menu_count] = {
    {0, "\xB3 File \xB3", 0, file_lines, std::size(file_lines), 2, 10, file_entries, std::size(file_entries)},
    {6, "\xB3 Model \xB3", 6, model_lines, std::size(model_lines), 8, 16, model_entries, std::size(model_entries)},
    {13, "\xB3 Edit \xB3", 13, edit_lines, std::size(edit_lines), 15, 16, edit_entries, std::size(edit_entries)},
    // Without the "Eeprom display" entry.
    {19, "\xB3 Program \xB3", 19, program_lines, std::size(program_lines), 21, 15, program_entries, 3},
    {28, "\xB3 Setup \xB3", 28, setup_lines, std::size(setup_lines), 30, 18, setup_entries, std::size(setup_entries)},
    {68, "\xB3 F1=Help \xB3", 62, help_lines, std::size(help_lines), 64, 13, help_entries, std::size(help_entries)},
};
// The Program menu with the "Eeprom display" entry that the access code reveals.
const PullDown program_eeprom_pull_down = {
    19, "\xB3 Program \xB3", 19, program_eeprom_lines, std::size(program_eeprom_lines), 21, 15, program_entries,
    std::size(program_entries)};

// Drawing and key handling both get their table here, so they agree on whether the extra Program
// entry exists.
const PullDown& pull_down_of(int menu) {
  if (menu == menu_program && eeprom_display_enabled) return program_eeprom_pull_down;
  return pull_downs[menu];
}

void set_entry_help(const MenuEntry& e) {
  help_screen = e.help_screen;
  help_topic = e.help_topic;
}

// Builds the menu on a fresh copy of the base slot, which removes the previous bar or the
// neighbouring menu.
void show_pull_down(int menu, int selection) {
  open_slot(slot::menu);
  copy_slot(slot::menu, slot::base);
  draw_pull_down_menu(slot::menu, menu, selection, true);
  set_help_line(slot::menu, menu_key_help, "");
  show_slot(slot::menu);
}

// The two "Warning !!" questions of the model and band choice.
int confirm_data_cleared() {
  // The callers erase nothing until this has returned true.
  return ask_ok_cancel(slot::model_change_warning, general_message_colour, "Warning !!", "All data will be cleared.");
}

// The help entries open the help viewer as F1 would, on topic 125 or 126.
void open_help_entry() {
  // With no help viewer registered, or with help already open, the entry just closes the menus.
  // Which of the two topics is shown depends on the help context that run_pull_down set for the
  // entry.
  if (!hot_key_windows.help || hot_key_popup == 1) {
    pending_command = cmd_esc;
    return;
  }
  // As the F1 hot key: Esc in help goes on to the home screen, anything else redraws the menu.
  pending_command = cmd_f1;
  serve_hot_keys();
}

// An entry the menu does not have closes the menus.
void entry_not_available() { pending_command = cmd_esc; }

// The numbers are positions in file_entries, separators not counted.
void run_file_entry(int entry) {
  switch (entry) {
    case 0: new_data(); break;
    case 1: ask_drive_and_path(kind_load); break;
    case 2: ask_file_type(kind_save); break;
    case 3: ask_drive_and_path(kind_save_as); break;
    case 4: ask_drive_and_path(kind_delete); break;
    case 5: print_dialog(slot::print_dialog, print_job_edit_data, 0); break;
    case 6: run_dos_shell(); break;
    case 7:
      // Like F3, the Exit dialog opens only while no other hot-key window is open.
      if (hot_key_busy) break;
      // Held while the dialog runs, so that other hot-key windows see one already open. When it
      // was set before, the entry does nothing and the pull-down is drawn again, since
      // pending_command is still cmd_enter.
      hot_key_busy = 1;
      exit_dialog();
      hot_key_busy = 0;
      break;
    default: entry_not_available(); break;
  }
}

void run_edit_entry(int entry) {
  switch (entry) {
    case 0: edit_test_frequencies(); break;
    case 1: edit_feature_options(); break;
    case 2:
      // Only notes which screen is wanted. cmd_esc closes the menus, and the main loop then runs
      // the merge screen or the home screen according to merge_mode.
      merge_mode = 1;
      pending_command = cmd_esc;
      break;
    case 3:
      merge_mode = 0;
      pending_command = cmd_esc;
      break;
    case 4: edit_embedded_message(); break;
    default: entry_not_available(); break;
  }
}

void run_program_entry(int entry) {
  switch (entry) {
    case 0:
    // The entry number is passed on as the direction: 0 reads from the radio, 1 writes to it.
    case 1: radio_transfer(entry); break;
    case 2: start_companion(2); break;
    case 3: edit_memory_map(); break;
    default: entry_not_available(); break;
  }
}

void run_setup_entry(int entry) {
  switch (entry) {
    case 0: setup_com_port(); break;
    case 1: setup_display_colour(); break;
    case 2: setup_help_path(); break;
    default: entry_not_available(); break;
  }
}

// Whatever the action leaves in pending_command decides in run_pull_down whether the menus close.
void run_entry(int menu, int entry) {
  switch (menu) {
    case menu_file: run_file_entry(entry); break;
    case menu_model: choose_model(entry); break;
    case menu_edit: run_edit_entry(entry); break;
    case menu_program: run_program_entry(entry); break;
    case menu_setup: run_setup_entry(entry); break;
    case menu_help: open_help_entry(); break;
    default: entry_not_available(); break;
  }
}

// The Model menu entry of the loaded model: 0 for 800 MHz, 1 for 900 MHz, 2 for every 400 MHz band.
int loaded_model_entry() {
  if (model_type == model_800) return 0;
  if (model_type == model_900) return 1;
  return 2;
}

// After the image lost its systems: the new model's defaults and file names, and no merge source of
// another model.
void start_model_data() {
  // Both callers have erased the systems and set model_type by now; the order matters, as the
  // names belong to the new model and the free area is counted after the erasing.
  set_default_file_names();
  if (merge_source_loaded) clear_source_image();
  free_area_count = free_area_bytes();
}

// The band window's bar starts on the loaded band.
int loaded_band() { return band_index < band_count ? band_index : 0; }

// Reads the window's place anew on each call, so a window moved since the last pass appears at its
// new place on a clean backdrop.
void draw_band_window(int selection) {
  int c = window_places.band_window.col;
  int r = window_places.band_window.row;
  uint8_t a = windows_colour;
  static const char* const bands[band_count] = {" F1 : 450 - 488 MHz ", " F2 : 488 - 520 MHz ",
                                                " F3 : 403 - 430 MHz ", " Sp : 403 - 520 MHz "};
  open_slot(slot::band_window);
  copy_slot(slot::band_window, slot::band_backdrop);
  draw_box(slot::band_window, c, r, band_width, band_height, a);
  for (int i = 0; i < band_count; ++i) put_text_attr(slot::band_window, c + 1, r + 1 + i, a, bands[i]);
  for (int i = 0; i < 3; ++i) put_char_attr(slot::band_window, c + 3, r + 1 + i, a, static_cast<uint8_t>('1' + i));
  put_char_attr(slot::band_window, c + 2, r + 4, a, 'S');
  // The bar leaves one blank cell free at either side: the text fills c + 1 to c + 20, the bar c +
  // 2 to c + 19.
  fill_attr(slot::band_window, c + 2, r + 1 + selection, feature_highlight_colour, 18);
  draw_shadow(slot::band_window, c, r, band_width, band_height);
  set_help_line(slot::band_window, menu_key_help, "");
  show_slot(slot::band_window);
}

// Enter on a band (0 F1, 1 F2, 2 F3, 3 Sp). True when the window closes; false when the user cancelled
// the question.
bool accept_band(int band) {
  // Set in advance for the ways out that change nothing or ask nothing, so that the menus close
  // behind the band window.
  pending_command = cmd_esc;
  // Choosing the band already loaded keeps all data and asks nothing.
  if (model_type == model_of_400_band(band)) return true;
  // The wide-band variant covers every 400 MHz band: its data stays.
  if (is_400_mhz(model_type) && model_of_400_band(band) == model_400_sp) {
    model_type = model_400_sp;
    band_index = 3;
    set_option_flags(static_cast<uint16_t>(option_flags() & ~option_band_marker_bit));
    return true;
  }
  // From here on the data is lost, so a refusal has to leave before anything has been changed.
  if (!confirm_data_cleared()) return false;
  erase_systems();
  // Set again because the question has read keys of its own since the first time.
  pending_command = cmd_esc;
  model_type = model_of_400_band(band);
  // Band 3 shares the defaults of band 0. It gets this far only from a model outside the 400 MHz
  // group, as the change within the group has returned above.
  if (band == 1)
    set_test_frequency_defaults_f2();
  else if (band == 2)
    set_test_frequency_defaults_f3();
  else
    set_test_frequency_defaults_f1();
  band_index = static_cast<uint8_t>(band);
  start_model_data();
  // "Auto Tel" is no Aux switch function of the 400 MHz radios.
  if (aux_switch() == 3) set_aux_switch(7);
  return true;
}

}  // namespace

// entry is used as an index without a check and has to be below the menu's entry count.
void draw_pull_down_menu(int slot, int menu, int entry, bool hot_letters) {
  const PullDown& m = pull_down_of(menu);
  uint8_t a = windows_menu_colour;
  put_text_attr(slot, m.title_col, 0, a, m.title);
  for (int i = 0; i < m.line_count; ++i) put_text_attr(slot, m.lines_col, 1 + i, a, m.lines[i]);
  if (hot_letters)
    for (int i = 0; i < m.entry_count; ++i)
      put_char_attr(slot, m.entries[i].hot_col, m.entries[i].row, a, static_cast<uint8_t>(m.entries[i].hot));
  // Comes after the texts, which set the colour of the same cells and would paint over the bar.
  fill_attr(slot, m.bar_col, m.entries[entry].row, feature_highlight_colour, m.bar_width);
  // Each box character is one byte and one cell, so the length of the top line is the width of the
  // box: 14 for File.
  draw_shadow(slot, m.lines_col, 1, static_cast<int>(std::strlen(m.lines[0])), m.line_count);
}

void draw_menu_bar_line(int slot) {
  // The help context tells which screen is up, so it has to be set before the line is drawn for
  // F10 to appear.
  bool fix_call = aux_switch() == 1 && (help_screen == 1231 || help_screen == 1232);
  put_text_attr(slot, 0, 0, screen_border_colour, fix_call ? bar_text_fix_call : bar_text);
}

// Blanks the system table up to tot_tel_at and the free area behind the header; the rest of the
// image keeps its content. free_area_count is not touched, so the callers go on to
// start_model_data.
void erase_systems() {
  std::memset(radio_image + system_table_at, blank_byte, tot_tel_at - system_table_at);
  std::memset(radio_image + header_size, blank_byte, free_area_size);
}

void choose_model(int entry) {
  if (entry == 2) {
    run_band_window();
    return;
  }
  // Choosing the loaded model changes nothing and leaves pending_command alone, so the pull-down
  // stays open.
  if (entry == loaded_model_entry()) return;
  if (!confirm_data_cleared()) return;
  erase_systems();
  // The question has used pending_command for its own keys; cmd_esc now closes the menus over the
  // new model.
  pending_command = cmd_esc;
  if (entry == 0)
    set_test_frequency_defaults_800();
  else
    set_test_frequency_defaults_900();
  // Has to come before start_model_data, which sets up the new model's file names.
  model_type = entry == 0 ? model_800 : model_900;
  start_model_data();
}

void run_band_window() {
  int selection = loaded_band();
  // Keeps the screen as it was below the window, both for redrawing a moved window and for taking
  // it away at the end.
  open_slot(slot::band_backdrop);
  for (;;) {
    draw_band_window(selection);
    get_command();
    move_window(slot::band_window, window_places.band_window, band_width, band_height);
    int chosen = -1;
    // A digit or S picks its band at once, wherever the bar stands: '2' gives 1, the second band.
    if (key_char >= '1' && key_char <= '3')
      chosen = key_char - '1';
    else if (key_char == 'S')
      chosen = 3;
    switch (pending_command) {
      case cmd_esc:
      // pending_command goes back unchanged: after Esc the menus close as well, after Alt the
      // pull-down is drawn again.
      case cmd_alt: show_slot(slot::band_backdrop); return;
      case cmd_up: selection = (selection + band_count - 1) % band_count; break;
      case cmd_down: selection = (selection + 1) % band_count; break;
      case cmd_enter: chosen = selection; break;
      default: break;
    }
    // Arrows and unknown keys end here and only cause a redraw.
    if (chosen < 0) continue;
    if (accept_band(chosen)) {
      show_slot(slot::band_backdrop);
      return;
    }
    // After a refused question the bar returns to the band that is still loaded.
    selection = loaded_band();
  }
}

// Returns with the command that ended it in pending_command: left and right make run_menu_bar open
// the neighbour, Esc and Alt close the bar.
void run_pull_down(int menu) {
  const PullDown& m = pull_down_of(menu);
  // A reference into menu_bar, so each menu reopens on the entry used last.
  uint8_t& selection = menu_bar.menu_selection[menu];
  if (selection >= m.entry_count) selection = 0;
  for (;;) {
    // Set before waiting for a key, so that the help context follows the bar.
    set_entry_help(m.entries[selection]);
    show_pull_down(menu, selection);
    get_command();
    for (int i = 0; i < m.entry_count; ++i) {
      // key_char is 0 when no character was typed, and that must not count as a match.
      if (key_char != 0 && key_char == static_cast<uint8_t>(m.entries[i].hot)) {
        selection = static_cast<uint8_t>(i);
        // A hot letter turns into Enter on its entry, whatever command came with the key.
        pending_command = cmd_enter;
        // The entry's window runs with its own help context, as after Enter.
        set_entry_help(m.entries[i]);
        break;
      }
    }
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt:
      case cmd_left:
      case cmd_right: return;
      // Adding the count less one steps back without going negative: in File, with 8 entries, 0
      // becomes 7.
      case cmd_up: selection = static_cast<uint8_t>((selection + m.entry_count - 1) % m.entry_count); break;
      case cmd_down: selection = static_cast<uint8_t>((selection + 1) % m.entry_count); break;
      case cmd_enter:
        run_entry(menu, selection);
        // Any other command left by the action is dropped: the loop draws the menu again and waits
        // for a new one.
        if (pending_command == cmd_esc) return;
        break;
      default: break;
    }
  }
}

void run_menu_bar() {
  uint8_t& menu = menu_bar.current_menu;
  for (;;) {
    // Guards the index into menu_selection and pull_downs.
    if (menu >= menu_count) menu = 0;
    run_pull_down(menu);
    // Looked at before the command, so that a confirmed Exit does not open another menu.
    if (exit_requested) return;
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: return;
      // The menus form a ring: left from File leads to Help, and right from Help back to File.
      case cmd_left: menu = static_cast<uint8_t>((menu + menu_count - 1) % menu_count); break;
      case cmd_right: menu = static_cast<uint8_t>((menu + 1) % menu_count); break;
      default: break;
    }
  }
}

// The menu bar on row 0 and its six pull-down menus (File, Model, Edit, Program, Setup, F1=Help), with the
// choice of the radio model and of the 400 MHz band.
#pragma once

#include <cstdint>

constexpr int menu_count = 6;
enum MenuIndex : int { menu_file, menu_model, menu_edit, menu_program, menu_setup, menu_help };

// The key-help line of the pull-downs.
extern const char menu_key_help[];

// The bar's working state: kept between visits for the whole run, not carried over a hand-over.
struct MenuBar {
  // The menu the bar opens on: 0 File, 1 Model, 2 Edit, 3 Program, 4 Setup, 5 F1=Help.
  uint8_t current_menu = 0;
  // The selected entry of each menu.
  uint8_t menu_selection[menu_count] = {};
};
extern MenuBar menu_bar;

// Writes the menu bar text on row 0 of `slot`; the system editors show their "F10=Fix Call" variant.
void draw_menu_bar_line(int slot);
// Pull-down `menu` over what `slot` holds: its title, its lines (with `hot_letters`, each entry's hot letter
// in the hot-key colour), the bar on `entry` and the shadow; the Program menu has "Eeprom display" when the
// access code was given. The key-help line is the caller's. Screens that show a menu under their windows
// draw it with this.
void draw_pull_down_menu(int slot, int menu, int entry, bool hot_letters);
// The bar with its pull-downs over slot 0 (opened by the caller); returns on Esc or Alt, or when a menu
// action ends with pending_command 0.
void run_menu_bar();
// One pull-down; returns with the command that leaves it (0, -3, Left or Right) for the bar to act on.
void run_pull_down(int menu);
// The Model menu's Enter on entry 0 (800 MHz), 1 (900 MHz) or 2 (400 MHz, the band window).
void choose_model(int entry);
// The band window of the 400 MHz entry.
void run_band_window();
// Erases the systems of radio_image: the system table and counts (0x000-0x060) and the free area
// (0x100 to the end) become 0xFF; the feature settings, test frequencies and embedded message stay.
void erase_systems();

// src/state, the window places: where each movable window stands on the 80 x 25 screen, column and row of its
// top-left corner. The user moves a window with Ctrl-F10 (move_window, ui/move_window.h) and it stays where it
// was put for the rest of the run; a new run, or reset_window_places, puts every window back at its default.
// The places do not travel over the hand-over.
#pragma once

#include <cstdint>

struct WindowPlace {
  uint8_t col;
  uint8_t row;
  bool operator==(const WindowPlace&) const = default;
};

// One member per window, initialised with its default place.
struct WindowPlaces {
  // the home screen and the menu bar
  WindowPlace format_popup{28, 7};          // System Format pop-up, 24 x 7
  WindowPlace band_window{15, 5};           // the 400 MHz band window, 22 x 6
  // the File dialogs
  WindowPlace file_type{20, 10};            // "Which type of file", 47 x 6
  // the trunking editor and its windows
  WindowPlace group_table{2, 4};            // the group table, 75 x 16
  WindowPlace system_data{24, 4};           // System Data (F9)
  WindowPlace scan_list{24, 4};             // System Scan List, 34 x 13
  WindowPlace group_copy{29, 8};
  WindowPlace jump_group{25, 8};
  WindowPlace fixed_revert{29, 7};          // Fixed Revert Call (F10), 26 x 7
  WindowPlace fcc_repeater_window{19, 4};   // Repeater Information, 800/900 MHz form, 45 x 18
  WindowPlace uhf_repeater_window{9, 4};    // Repeater Information, 400 MHz form, 61 x 18
  // the conventional editor
  WindowPlace conventional_table{1, 4};
  WindowPlace conventional_data{24, 4};     // System Data (F9), 30 x 6
  // Feature Option and its windows
  WindowPlace feature_window{2, 5};         // 75 x 15
  WindowPlace signalling_window{22, 10};    // Option Signalling, 33 x 10
  WindowPlace mode_window{25, 10};          // Mode, 25 x 8
  WindowPlace data_window{25, 10};          // Data System/Group
  WindowPlace data_error_box{20, 7};        // the Data window's two error boxes and the data-group warning
  WindowPlace message_window{18, 7};        // Embedded message
  // Test Frequency
  WindowPlace fcc_test_window{18, 6};       // 800/900 MHz form, 45 x 14
  WindowPlace uhf_test_window{13, 6};       // 400 MHz form, 53 x 15
};

extern WindowPlaces window_places;

// Puts every window back at its default place.
void reset_window_places();

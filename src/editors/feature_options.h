// Edit > Feature Option: the radio-wide settings of the image, with the Option signalling, Mode and Data
// sub-windows.
#pragma once

#include <cstdint>

// Top-left corners of the windows; moved with Ctrl-F10, Ctrl-F1 and kept for the rest of the run.
extern uint8_t feature_window_col;      // 2, 75 x 15
extern uint8_t feature_window_row;      // 5
extern uint8_t signalling_window_col;   // 22, 33 x 10
extern uint8_t signalling_window_row;   // 10
extern uint8_t mode_window_col;         // 25, 25 x 8
extern uint8_t mode_window_row;         // 10

// Where the three-way cycles of Scan switch and Sys search stand: 0 "N/A" / "None", 1 "Fix sys scn" /
// "Manual", 2 "Scan list" / "Auto". Kept by the editor, not read back from the image: 0 at program start.
extern uint8_t scan_switch_position;
extern uint8_t sys_search_position;

// The Feature Option window over the screen as it stands; returns with Esc or Alt in pending_command.
void edit_feature_options();
// The sub-windows of "Option signalling..." and "Mode..."; each returns with Esc or Alt.
void edit_option_signalling();
void edit_mode();

// The "Data..." window of Feature Option: the data system/group (data_system, data_group) and the switch
// "Data PTT with QT/DQT". It does not close on an incomplete system/group or on one that names no
// programmed group; on closing it turns the named group's "Data" switch to "Yes".
#pragma once

#include <cstdint>

// Top-left corners, moved with Ctrl-F10, Ctrl-F1 and kept for the rest of the run: the window (33 x 7) and
// the two error boxes it shows when it cannot close (39 x 8 and 45 x 10, one place for both).
extern uint8_t data_window_col;      // 25
extern uint8_t data_window_row;      // 10
extern uint8_t data_error_box_col;   // 20
extern uint8_t data_error_box_row;   // 7

// Returns with Esc or Alt in pending_command once the window has closed.
void edit_data_window();

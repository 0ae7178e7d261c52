// The System Data window of a conventional system (F9 of the conventional editor): the system name and
// the system's lockout or scan-list setting, with the system scan list behind it.
#pragma once

#include <cstdint>

// Top-left corner of the window; move_window changes it for the rest of the run.
extern uint8_t conventional_data_col;
extern uint8_t conventional_data_row;

// Edits the record of conventional system n until Esc or Alt (which stay in pending_command).
void conventional_system_data_window(int n);

// The System Data window of a trunking system (F9 of the trunking editor): name, lockout or scan list, scan
// weight, Auto TEL Search, TA busy channel lockout, the fixed IDs with their options and the three ID blocks.
#pragma once

#include <cstdint>

// Top-left corner of the window; move_window changes it for the rest of the run.
extern uint8_t system_data_col;
extern uint8_t system_data_row;

// Edits the record of trunking system n until Esc or Alt (which stay in pending_command).
void system_data_window(int n);

// The System Data window of a conventional system (F9 of the conventional editor): the system name and
// the system's lockout or scan-list setting, with the system scan list behind it.
#pragma once

#include <cstdint>

// Edits the record of conventional system n until Esc or Alt (which stay in pending_command).
void conventional_system_data_window(int n);
// The window's working state (system, record, item) as at program start; the window sets it afresh on
// opening.
void reset_conventional_system_data_state();

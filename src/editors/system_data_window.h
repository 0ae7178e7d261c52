// The System Data window of a trunking system (F9 of the trunking editor): name, lockout or scan list, scan
// weight, Auto TEL Search, TA busy channel lockout, the fixed IDs with their options and the three ID blocks.
#pragma once

#include <cstdint>

// The window stands at window_places.system_data.

// Edits the record of trunking system n until Esc or Alt (which stay in pending_command).
void system_data_window(int n);
// The window's working state (system, record, item, column) as at program start; the window sets it afresh
// on opening.
void reset_system_data_window_state();

// ---- Shared with the conventional System Data window ----

// Whether the system lockout stands in the system table (Scan switch "Fix sys scn"), and whether the Scan
// switch is "N/A".
bool lockout_fixed();
bool scan_switch_na();
// The name of system n as the window shows it: blanks when it has none.
void system_name_text(int n, char* out);   // out holds 9 bytes
// The name field of system n at (col, row), whose record holds its name at image offset `name_at`; Enter
// stores what was typed.
void edit_system_name(int n, int name_at, int col, int row);
// The key-help line of the lockout or scan-list line.
void set_lockout_help_line(int slot);
// Space, F2 and Shift-F2 on that line: the lockout bit of the system table, or the scan-list bit of the
// flags word at image offset `flags_at`.
void toggle_system_lockout(int n, int flags_at);
// F10 on that line: the system scan list at image offset `list_at` while the system has one. True when Esc
// closed it, which closes the System Data window too.
bool scan_list_left_with_esc(int n, int list_at);

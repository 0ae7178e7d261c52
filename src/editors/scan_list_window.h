// The System Scan List window: which of the 32 systems a system scans, from its System Data window (F10).
#pragma once

#include <cstdint>

// The window stands at window_places.scan_list.

// Edits the four scan-list bytes of system n that start at image offset `list` (trunking record offset 12,
// conventional record offset 2): bit (j mod 8) of byte j div 8 is system j + 1, clear "Yes", set "No".
// Esc and Alt close it (and stay in pending_command).
void scan_list_window(int n, int list);

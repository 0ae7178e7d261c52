// The repeater information editor of a trunked system (F6 of the trunking editor): area code, home repeater
// and repeaters 1-20.
#pragma once

#include <cstdint>

// The two forms of the window stand at window_places.fcc_repeater_window (800/900 MHz, 45 x 18) and
// window_places.uhf_repeater_window (400 MHz, 61 x 18).

// Edits the repeaters of system index n (0-31), a trunking system, over the screen as it stands (kept in
// slot::sub_window_under). Returns with Esc or Alt in pending_command; nothing happens for a system that is
// not trunking.
void edit_repeaters(int n);
// The editor's working state (system, cursor) as at program start; the editor sets it afresh on opening.
void reset_repeater_editor_state();

// free_area_count from the records, and "Free Area  : %4d bytes" at column 3, row 3 of those of the slots
// editor_under, sub_window_under, sub_window and editor_home (ui/slots.h) that are open, so that every screen
// kept under the editor shows the new count.
void show_free_area();

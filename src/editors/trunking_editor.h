// The trunking system editor: the group table of one trunked system with its encode and decode IDs, names
// and options, and the windows it opens (system data, scan list, jump, group copy, fixed revert call).
// Also the few pieces both system editors and their windows use: the menu bar hook, the free-area line and
// the group record lookup (the rest they share is in editors/group_table.h).
#pragma once

#include <cstdint>

// Edits system index n (0-31). Returns 0 when the user leaves it, or the 1-based number of a conventional
// system to open next (F7/F8).
int trunking_editor(int n);
// The editor's working state (system, cursor, column) as at program start; the editor sets it afresh on
// opening.
void reset_trunking_editor_state();

// The group table stands at window_places.group_table.

// The menu bar line of the system editors (with its "F10=Fix Call" variant). The menu bar lives in a room
// above the editors, so the main program sets this at start; while it is not set the editors leave row 0
// as the home screen drew it.
extern void (*editor_menu_bar_line)(int slot);

// The free-area line of a system editor: free_area_count recomputed from the records and "Free Area  : %4d
// bytes" written at (3, 3) into slot::editor_under and slot::editor_home (the home screen kept behind the
// editor) and onto the screen through slot::editor_table.
void show_editor_free_area();


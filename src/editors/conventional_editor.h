// The conventional system editor: the channel table of one conventional system (FCC channels or receive
// and transmit frequencies, QT/DQT tones, names, options) in the 800/900 MHz and the 400 MHz layout.
#pragma once

#include <cstdint>

// Edits system index n (0-31). Returns 0 when the user leaves it, or the 1-based number of a trunking
// system to open next (F7/F8).
int conventional_editor(int n);
// The editor's working state (system, cursor, column) as at program start; the editor sets it afresh on
// opening.
void reset_conventional_editor_state();

// The channel table stands at window_places.conventional_table, one place for both layouts (77 and 75
// wide); it is drawn no further right than keeps its frame and shadow on the screen in the layout at hand.

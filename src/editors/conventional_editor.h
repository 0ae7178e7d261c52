// The conventional system editor: the channel table of one conventional system (FCC channels or receive
// and transmit frequencies, QT/DQT tones, names, options) in the 800/900 MHz and the 400 MHz layout.
#pragma once

// Edits system index n (0-31). Returns 0 when the user leaves it, or the 1-based number of a trunking
// system to open next (F7/F8).
int conventional_editor(int n);

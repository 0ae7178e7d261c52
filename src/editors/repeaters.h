// The repeater information editor of a trunked system (F6 of the trunking editor): area code, home repeater
// and repeaters 1-20.
#pragma once

// Edits the repeaters of system index n (0-31), a trunking system.
void edit_repeaters(int n);

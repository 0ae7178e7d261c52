// The trunking system editor: the group table of one trunked system with its encode and decode IDs, names
// and options, and the windows it opens (system data, scan list, jump, group copy, fixed revert call).
#pragma once

// Edits system index n (0-31). Returns 0 when the user leaves it, or the 1-based number of a conventional
// system to open next (F7/F8).
int trunking_editor(int n);

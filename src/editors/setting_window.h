// The frame and the keys of the windows of the feature settings (Feature Option and its sub-windows, Data,
// Embedded message), shared by their screens.
#pragma once

// The frame every window of the feature settings has: `slot` opened over a copy of `under`, a double box
// in the windows colour, `title` centred on its second line and a separator under it. The slot is left
// open for the window's lines, its shadow and show_slot.
void draw_titled_window(int slot, int under, int col, int row, int width, int height, const char* title);
// Space, F2 or Right (forward) and Shift-F2 or Left (back) on a selection field.
bool is_forward_key();
bool is_back_key();
// Whether pending_command changes a selection field: either of them.
bool is_toggle_key();
// A number field's value after pending_command: Right and F2 add one, Left and Shift-F2 take one away,
// wrapping through 0-`high`; a value beyond the range goes to the nearer end of the wrap. -1 for another key.
int stepped_value(int v, int high);

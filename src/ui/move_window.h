// The window-move operation that every movable window offers: Ctrl-F10 followed by Ctrl-F1, then the arrow
// keys move an outline of the window, and Esc, Enter or Alt put the window at the outline's place.
#pragma once

#include <cstdint>

#include "state/window_places.h"

// Called by a window right after it has read a key. Does nothing unless that key was Ctrl-F10; when the next
// key is not Ctrl-F1 it is handed back to the window in pending_command. In move mode `col` and `row` (the
// window's position bytes) follow the arrows; the mode ends with cmd_window_moved, so the window redraws
// itself at its new place (or with Esc when Exit was confirmed meanwhile, so every screen unwinds).
// Uses slot `slot` for the screen as it stands and `slot` + 1 for each outline: pass the window's own
// drawing slot, which is free between its redraws.
void move_window(int slot, uint8_t* col, uint8_t* row, int width, int height);
// The same for a window whose place is kept in the window places (state/window_places.h).
inline void move_window(int slot, WindowPlace& place, int width, int height) {
  move_window(slot, &place.col, &place.row, width, height);
}

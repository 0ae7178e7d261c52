// The Jump Group Number window (Shift-F7 of both system editors).
#pragma once

#include <cstdint>

// The window stands at window_places.jump_group.

// Asks for a group number 1-250 (0 gives 1, above 250 gives 250, with one beep). Returns its index on Enter;
// Esc and Alt return `current` unchanged (and stay in pending_command).
int jump_group_window(int current);

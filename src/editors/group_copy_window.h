// The Group Copy window (Shift-F3 of both system editors): copies one group's record onto other group
// numbers of the same system.
#pragma once

#include <cstdint>

// The window stands at window_places.group_copy.

// Copies group `source` of system n (either kind), only when it exists. The window stays open for further
// copies until Esc or Alt (which stay in pending_command). A copy onto an existing group replaces its record;
// onto a new number it inserts a record (refused with the overflow box when the free area is exhausted, and
// silently beyond 250 groups); the free-area line is redisplayed after each copy.
// `draw_table` draws the editor's table as the image now holds it into an open slot, so that the copies
// show behind the window.
void group_copy_window(int n, int source, void (*draw_table)(int slot));

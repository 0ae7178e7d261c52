// The merge screen: the main program's second home screen, shown instead of the system information screen
// while merge_mode is 1. It lists the 32 systems of the data image beside the 20 systems of the source
// image; the middle column assigns, row by row, which system of one side is copied onto which system of
// the other, and F7 copies all assignments of the current direction at once, whole systems with their
// repeater entries and groups. The companion draws the same screen as its backdrop.
#pragma once

#include <cstdint>

// The screen state, kept between visits while the program runs. A program start, and so the return from
// the companion, begins with direction 0, the data column and both lists at their first page. The
// assignments themselves (source_for_data, data_for_source) belong to the merge source set,
// image/source_image.h.
struct MergeScreenState {
  uint8_t merge_direction = 0;   // 0 source to data (source_for_data), 1 data to source (data_for_source)
  uint8_t merge_focus = 0;       // 0 data column, 1 assignment column, 2 source column
  uint8_t data_top = 0;          // 0-16: the rows show data systems data_top + 1 to data_top + 16
  uint8_t source_top = 0;        // 0-4: the rows show source systems source_top + 1 to source_top + 16
  uint8_t merge_row = 0;         // 0-15: the row of the assignment field
};
extern MergeScreenState merge_screen_state;
void reset_merge_screen_state();

// Writes the menu bar line on row 0 of a slot. The menu bar belongs to the shell, which sets this; while it
// is not set the merge screen leaves row 0 as it finds it.
extern void (*merge_menu_bar_line)(int slot);

// The whole screen into `slot` from the current state (frame, header, both lists, the middle column, the
// focus mark and the key-help line), without the clock and without showing it. The free area shown is
// free_area_count, so a caller other than merge_screen refreshes it first (free_area_bytes).
void draw_merge_screen(int slot);
// The screen's loop; returns when the user presses Alt (pending_command -3) or Exit has been confirmed.
void merge_screen();
// F7: after "Copy Merge System" (direction 0) or "Copy Data System" (direction 1) is answered with Ok,
// copies every assignment of the current direction. A copy into the data image that does not fit as a
// whole shows "Free Area Over Flow !  Press Any Key." and changes nothing; a copy that goes ahead ends with
// system_count recounted.
void copy_systems();

// What the trunking and the conventional system editor share: the cursor over the 250 groups of a system
// with its page of ten rows, the start of every row, the messages of their cells and the commands both take
// alike, leaving among them; and the frame of the windows they open. Their slots are ui/slots.h's
// editor_home, editor_under and editor_table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "image/image.h"

constexpr int group_page_rows = 10;
constexpr int last_group_index = max_group_count - 1;
constexpr int last_page_top = max_group_count - group_page_rows;   // the page 241-250

// The cursor of both editors: the group under it (group_index, 0-249) and its row on the page of ten the
// table shows (screen_row, 0-9). Both start at 0 each time an editor opens and when it steps to another
// system.
struct GroupCursor {
  int group_index = 0;
  int screen_row = 0;

  int page_top() const { return group_index - screen_row; }
  void start() { group_index = screen_row = 0; }
  // The page always lies within groups 1-250, whatever moved the cursor.
  void keep_page_in_range();
  void up();
  void down();
  // The step is taken first; the row then keeps its place unless the page would leave groups 1-250.
  void page_forward();
  void page_back();
  void jump(int k);
};

// Results of an editor's command besides its own (0 back to the home screen, or the 1-based number of a
// system of the other kind to open next).
constexpr int keep_editing = -1;
constexpr int not_shared = -2;   // shared_editor_command: a command of the editor's own

// The commands both editors take alike on system n: the cursor moves, F10 Fixed Revert Call, Shift-F3 Group
// Copy (which draws the copies with `draw_table_into`), Shift-F7 Group Jump, Esc and Alt. Returns
// keep_editing, the editor's result, or not_shared for any other command.
int shared_editor_command(int n, GroupCursor& cursor, void (*draw_table_into)(int slot));
// After a window of the editor: Esc there goes back to the home screen ("Esc:Main"), Alt stays here.
int after_editor_window();
// The system after n (direction +1) or before it (-1) that is used, wrapping from 32 to 1; -1 when no other
// system is used.
int next_used_system(int n, int direction);

// Opens the slot behind the editor with the home screen in it, when the system information screen keeps one.
void open_editor_under_slot();
// The start of the row of group k of system n from the window's column 2, the fixed-call mark and the group
// number; returns the characters written.
int row_start_text(int n, int k, char* out, size_t size);
// The data group always shows its "Data" switch "Yes": it is put back so in the flags word at `flags_at`
// (the same bit in both kinds of group record).
void keep_data_switch_yes(int n, int k, int flags_at);
// Data "No" on the data group is refused with the warning box; the key that closed the box is spent and
// pending_command becomes `then` (Esc once Exit has been confirmed).
void check_data_option(int n, int k, int16_t then);

// The frame of the editors' windows in an open slot: a box with its shadow in the windows colour, `title`
// (as wide as the inside) on its second line and a separator under it.
void draw_window_frame(int slot, int col, int row, int width, int height, const char* title);

// free_area_count recomputed from the records and "Free Area  : %4d bytes" written at (3, 3) into those of
// `slots` that are open, so that every screen kept under an editor shows the count as it now is.
void put_free_area_line(std::initializer_list<int> slots);

// An error line on row 24 in the screen border colour until a key, which moves nothing.
void show_editor_error_line(const char* line);

// The QT/DQT pick list: a window of ten rows of the three tone columns over the editor screen.
#include <algorithm>
#include <cstring>

#include "editors/tones.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int box_col = 59, box_row = 4, box_width = 19, box_height = 14;
constexpr int cells_left = 60, cells_right = 76;
constexpr int first_cell_row = 7;
constexpr int visible_rows = 10;
constexpr int last_cell_row = first_cell_row + visible_rows - 1;
constexpr int line_width = cells_right - cells_left + 1;
constexpr int cell_width = 5;
constexpr int cell_step = 6;     // five characters and a divider
constexpr int last_top = tone_list_cells - visible_rows;

// Code page 437 box characters of the lines that cross the box.
constexpr char title_line[] = "\xBA     QT/DQT      \xBA";
constexpr char separator[] = "\xC7\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xB6";
constexpr char frame_bottom[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBC";
constexpr char divider = '\xB3';

// The 17 characters of one list line: the three cells of `cell` between the dividers.
void list_line(int cell, char* line) {
  for (int c = 0; c < tone_list_columns; ++c) {
    std::memcpy(line + c * cell_step, tone_list_cell(c, cell), cell_width);
    if (c + 1 < tone_list_columns) line[c * cell_step + cell_width] = divider;
  }
  line[line_width] = 0;
}

// The box, then the lines that cross it; the cells go over its blanks.
void draw_frame_lines() {
  draw_box(slot::tone_list_draw, box_col, box_row, box_width, box_height, windows_colour);
  put_text_attr(slot::tone_list_draw, box_col, box_row + 1, windows_colour, title_line);
  put_text_attr(slot::tone_list_draw, box_col, box_row + 2, windows_colour, separator);
  put_text_attr(slot::tone_list_draw, box_col, box_row + box_height - 1, windows_colour, frame_bottom);
  draw_shadow(slot::tone_list_draw, box_col, box_row, box_width, box_height);
}

// Draws the list from `top` into the slot, which holds the window as it was drawn from `old_top` (-1: not
// drawn yet). A move of one line scrolls the rows and writes only the new line.
void draw_list(int top, int old_top, int row, int column) {
  open_slot(slot::tone_list_draw);
  if (old_top < 0) draw_frame_lines();
  char line[line_width + 1];
  if (old_top >= 0 && top == old_top + 1) {
    list_line(top + visible_rows - 1, line);
    scroll_up_line(slot::tone_list_draw, cells_left, first_cell_row, cells_right, last_cell_row, line);
  } else if (old_top >= 0 && top == old_top - 1) {
    list_line(top, line);
    scroll_down_line(slot::tone_list_draw, cells_left, first_cell_row, cells_right, last_cell_row, line);
  } else if (top != old_top) {
    for (int r = 0; r < visible_rows; ++r) {
      list_line(top + r, line);
      put_text(slot::tone_list_draw, cells_left, first_cell_row + r, line);
    }
  }
  // Scrolled rows carry the old cursor along: all rows go back to the window colour first.
  for (int r = first_cell_row; r <= last_cell_row; ++r)
    fill_attr(slot::tone_list_draw, cells_left, r, windows_colour, line_width);
  int cursor_col = cells_left + column * cell_step;
  fill_attr(slot::tone_list_draw, cursor_col, first_cell_row + row, feature_highlight_colour, cell_width);
  set_help_line(slot::tone_list_draw, "Arrows:Move  Alt:Abort  Enter:Input  Esc:Main", "");
  show_slot(slot::tone_list_draw);
}

}  // namespace

void pick_tone(char* text) {
  open_slot(slot::tone_list_under);
  int top = 0, row = 0, column = 0;
  int drawn_top = -1;
  for (;;) {
    draw_list(top, drawn_top, row, column);
    drawn_top = top;
    get_command();
    switch (pending_command) {
      case cmd_up:
        if (row > 0) --row;
        else top = std::max(top - 1, 0);
        break;
      case cmd_down:
        if (row < visible_rows - 1) ++row;
        else top = std::min(top + 1, last_top);
        break;
      case cmd_left: column = (column + tone_list_columns - 1) % tone_list_columns; break;
      case cmd_right: column = (column + 1) % tone_list_columns; break;
      case cmd_page_down:
      case cmd_f7:
        top = std::min(top + visible_rows, last_top);
        row = 0;
        break;
      case cmd_page_up:
      case cmd_f8:
        top = std::max(top - visible_rows, 0);
        row = 0;
        break;
      case cmd_home: top = row = 0; break;
      case cmd_end:
        top = last_top;
        row = visible_rows - 1;
        break;
      case cmd_enter:
        std::memcpy(text, tone_list_cell(column, top + row), cell_width);
        show_slot(slot::tone_list_under);
        return;
      case cmd_esc:
        show_slot(slot::tone_list_under);
        return;
      case cmd_alt:
        // An ordinary key for the editor below, so that it stays open.
        pending_command = cmd_letter;
        show_slot(slot::tone_list_under);
        return;
      case cmd_redraw: drawn_top = -1; break;   // a hot-key window was over the list
      default: break;
    }
  }
}

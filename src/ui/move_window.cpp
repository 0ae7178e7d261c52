#include "ui/move_window.h"

#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// Rows above 4 belong to the menu bar and the file lines; the shadow needs the column and row after the box.
constexpr int first_row = 4;
constexpr int last_row_end = 23;
constexpr int last_col_end = 79;

// One step of a position that wraps within lo..hi; when the window is too big for any step it stays.
int wrap_step(int value, int step, int lo, int hi) {
  if (hi < lo) return value;
  value += step;
  if (value < lo) return hi;
  if (value > hi) return lo;
  return value;
}

void draw_outline(int slot, int col, int row, int width, int height) {
  int n = slot + 1;
  open_slot(n);
  copy_slot(n, slot);
  draw_shadowed_box(n, col, row, width, height, windows_colour);
  constexpr int label_len = 10;
  if (width >= label_len + 2) put_text(n, col + (width - label_len) / 2, row + height / 2, "Move  Mode");
  show_slot(n);
}

}  // namespace

void move_window(int slot, uint8_t* col, uint8_t* row, int width, int height) {
  if (pending_command != cmd_ctrl_f10) return;
  // Terminals that report each Ctrl key with its own press and release put a Ctrl release between the two.
  do get_command();
  while (pending_command == cmd_ctrl_released);
  if (pending_command != cmd_ctrl_f1) return;

  if (width > 80) width = 80;
  if (height > 24) height = 24;
  int c = *col;
  int r = *row;
  open_slot(slot);
  for (bool moving = true; moving;) {
    draw_outline(slot, c, r, width, height);
    get_command();
    switch (pending_command) {
      case cmd_up: r = wrap_step(r, -1, first_row, last_row_end - height); break;
      case cmd_down: r = wrap_step(r, 1, first_row, last_row_end - height); break;
      case cmd_left: c = wrap_step(c, -1, 0, last_col_end - width); break;
      case cmd_right: c = wrap_step(c, 1, 0, last_col_end - width); break;
      case cmd_esc:
      case cmd_enter:
      case cmd_alt: moving = false; break;
      default: break;
    }
  }
  discard_slot(slot);
  *col = static_cast<uint8_t>(c);
  *row = static_cast<uint8_t>(r);
  // Exit confirmed through F3 meanwhile: keep Esc so that every screen unwinds.
  pending_command = exit_requested ? cmd_esc : cmd_window_moved;
}

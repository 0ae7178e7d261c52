#include "editors/data_window.h"

#include <cstdio>
#include <cstdlib>

#include "editors/setting_window.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr int window_width = 33, window_height = 7;
constexpr int id_row = 4, ptt_row = 5;   // window rows
constexpr int ptt_value_col = 27;
constexpr uint8_t none = 255;

// System and Group: 1-based numbers, 255 none.
struct IdField {
  int offset;
  int high;
  int value_col;
  int label_col, label_cells;
};
const IdField id_fields[2] = {
    {data_system_at, system_slots, 12, 2, 6},
    {data_group_at, max_group_count, 27, 18, 5},
};

const char id_help[] = "\x18\x19:Move  Enter:Input  <-:Down  ->:Up  Tab:<- ->  Alt:Abort  Esc:Main";
const char ptt_help[] = "\x18\x19:Move  <-,->,Space,F2:Select  Alt:Abort  Esc:Main";
const char shift_help[] = "F2:Select";
const char box_help[] = "Enter:Select  Alt:Abort  Esc:Main";

struct ErrorBox {
  int width, height;
  const char* const* lines;
  int count;
};
const char* const incomplete_lines[] = {"Error !!", "", "Enter both System and Group number.", "", "[ Ok ]"};
const char* const unknown_lines[] = {"Error !!",
                                     "",
                                     "Enter both System and Group number.",
                                     "Data System/Group must be selected",
                                     "from the programmed System/Group's.",
                                     "",
                                     "[ Ok ]"};
const ErrorBox incomplete_box{39, 8, incomplete_lines, 5};
const ErrorBox unknown_box{45, 10, unknown_lines, 7};

void id_text(uint8_t v, char* out, int size) {
  if (v == none)
    out[0] = 0;
  else
    std::snprintf(out, static_cast<size_t>(size), "%3d", v);
}

void draw_data_window(int row, int field) {
  int c = window_places.data_window.col;
  int r = window_places.data_window.row;
  uint8_t a = windows_colour;
  int s = slot::inner_window;
  draw_titled_window(s, slot::inner_window_under, c, r, window_width, window_height, "Data");
  put_text_attr(s, c + 2, r + 3, a, "Data System/Group");
  put_text_attr(s, c + 2, r + id_row, a, "System : [   ]  Group : [   ]");
  put_text_attr(s, c + 2, r + ptt_row, a, "Data PTT with QT/DQT  : [   ]");
  for (const IdField& f : id_fields) {
    char text[8];
    id_text(get_byte(f.offset), text, sizeof text);
    put_text_attr(s, c + f.value_col, r + id_row, a, text);
  }
  put_text_attr(s, c + ptt_value_col, r + ptt_row, a, option_flags() & option_data_ptt_bit ? "Yes" : "No ");
  if (row == 0) {
    const IdField& f = id_fields[field];
    fill_attr(s, c + f.label_col, r + id_row, feature_highlight_colour, f.label_cells);
  } else {
    fill_attr(s, c + 2, r + ptt_row, feature_highlight_colour, 20);
    fill_attr(s, c + ptt_value_col - 1, r + ptt_row, feature_highlight_colour, 5);
  }
  draw_shadow(s, c, r, window_width, window_height);
  set_help_line(s, row == 0 ? id_help : ptt_help, shift_help);
  show_slot(s);
}

// The number typed into System or Group, or -1 when it is refused (with a beep).
int typed_id(const IdField& f, const char* text) {
  bool typed = false;
  bool blank = false;
  for (int i = 0; i < 3 && text[i] != 0; ++i) {
    if (text[i] == ' ')
      blank = true;
    else
      typed = true;
  }
  if (!typed) return none;
  if (blank) {
    beep(1);
    return -1;
  }
  int n = std::atoi(text);
  if (n > f.high) {
    beep(1);
    n = f.high;
  }
  return n == 0 ? none : n;
}

void edit_id(const IdField& f) {
  char text[8];
  id_text(get_byte(f.offset), text, sizeof text);
  const WindowPlace& place = window_places.data_window;
  if (edit_field(place.col + f.value_col, place.row + id_row, windows_colour, three_digit_field, text) == 255) return;
  // Ctrl-F10 put the old text back.
  if (pending_command == cmd_ctrl_f10) return;
  int v = typed_id(f, text);
  if (v >= 0) set_byte(f.offset, static_cast<uint8_t>(v));
}

// Right and F2 add one, Left and Shift-F2 take one away; none counts as 0 and the count wraps through it.
void step_id(const IdField& f) {
  uint8_t stored = get_byte(f.offset);
  int v = stepped_value(stored == none ? 0 : stored, f.high);
  if (v >= 0) set_byte(f.offset, static_cast<uint8_t>(v == 0 ? none : v));
}

void offer_move() {
  move_window(slot::inner_window, window_places.data_window, window_width, window_height);
}

// The box stays wholly on the screen whichever of the two was moved last.
void draw_error_box(const ErrorBox& b) {
  int c = window_places.data_error_box.col;
  int r = window_places.data_error_box.row;
  if (c > 79 - b.width) c = 79 - b.width;
  if (r > 23 - b.height) r = 23 - b.height;
  uint8_t a = general_message_colour;
  int s = slot::data_error_box;
  open_slot(s);
  copy_slot(s, slot::data_error_under);
  draw_box(s, c, r, b.width, b.height, a);
  char line[81];
  for (int i = 0; i < b.count; ++i) {
    center_text(b.lines[i], line, b.width - 2);
    put_text_attr(s, c + 1, r + 1 + i, a, line);
  }
  // "Ok" inside the centred "[ Ok ]".
  fill_attr(s, c + 1 + (b.width - 2 - 6) / 2 + 2, r + b.count, feature_highlight_colour, 2);
  draw_shadow(s, c, r, b.width, b.height);
  set_help_line(s, box_help, "");
  show_slot(s);
}

// Shows the box until Esc, Enter or Alt, which it returns; the box can be moved meanwhile.
int16_t run_error_box(const ErrorBox& b) {
  beep(1);
  open_slot(slot::data_error_under);
  for (;;) {
    draw_error_box(b);
    get_command();
    move_window(slot::data_error_box, window_places.data_error_box, b.width, b.height);
    int16_t key = pending_command;
    if (key == cmd_esc || key == cmd_enter || key == cmd_alt) {
      show_slot(slot::data_error_under);
      return key;
    }
  }
}

// Whether the window may close. It stays after an error box closed with Enter or Alt (pending_command
// 100, so the window only redraws); Esc there empties the system/group and closes with Esc.
bool may_close() {
  // Once Exit has been confirmed every screen unwinds: nothing may hold the window open.
  if (exit_requested) return true;
  uint8_t system = get_byte(data_system_at);
  uint8_t group = get_byte(data_group_at);
  if (system == none && group == none) return true;
  int flags_at = system == none || group == none ? -1 : group_flags_offset(system - 1, group - 1);
  if (flags_at >= 0) {
    // The data group must be one whose "Data" switch is "Yes".
    set_word(flags_at, static_cast<uint16_t>(get_word(flags_at) & ~trk_group_data_bit));
    return true;
  }
  int16_t key = run_error_box(system == none || group == none ? incomplete_box : unknown_box);
  if (key != cmd_esc) {
    pending_command = cmd_window_moved;
    return false;
  }
  // Exit confirmed in the box leaves the image as it was.
  if (!exit_requested) {
    set_byte(data_system_at, none);
    set_byte(data_group_at, none);
  }
  return true;
}

}  // namespace

void edit_data_window() {
  open_slot(slot::inner_window_under);
  int row = 0;
  int field = 0;
  for (;;) {
    help_screen = 1212;
    help_topic = row == 0 ? 43 : 44;
    draw_data_window(row, field);
    if (row == 0) {
      edit_id(id_fields[field]);
      offer_move();
      step_id(id_fields[field]);
    } else {
      get_command();
      offer_move();
      if (is_toggle_key()) set_option_flags(static_cast<uint16_t>(option_flags() ^ option_data_ptt_bit));
    }
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt:
        if (may_close()) {
          show_slot(slot::inner_window_under);
          return;
        }
        break;
      case cmd_enter:
        if (row == 0 && field == 0) {
          field = 1;
        } else {
          row ^= 1;
          field = 0;
        }
        break;
      case cmd_up:
      case cmd_down: row ^= 1; break;
      case cmd_tab:
      case cmd_shift_tab:
        if (row == 0) field ^= 1;
        break;
      default: break;
    }
  }
}

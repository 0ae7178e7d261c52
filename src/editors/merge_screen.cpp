#include "editors/merge_screen.h"

#include <cstdio>
#include <cstring>

#include "editors/field_text.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

MergeScreenState merge_screen_state;
void (*merge_menu_bar_line)(int slot) = nullptr;

namespace {

// The screen state, by a short name.
MergeScreenState& screen = merge_screen_state;

constexpr int rows_shown = 16;
constexpr int first_row = 7;
constexpr int last_row = first_row + rows_shown - 1;   // 22
constexpr int list_width = 27;
constexpr int data_col = 3;
constexpr int source_col = 50;
constexpr int middle_col = 31;
constexpr int data_top_max = merge_data_rows - rows_shown;   // 16
constexpr int source_top_max = source_slots - rows_shown;    // 4

const char merge_help[] = "Arrow:Move  Alt Menu  Tab:Change  F7:Copy  ";
const char merge_input_help[] = "Arrow:Move  Alt Menu  Enter:Input  Tab:Change  F7:Copy  ";
const char header_line[] = "     [ Data File ]                                  [ Source File ]";
const char heading_line[] = "Sys  Format       Sys Name                     Sys  Format       Sys Name";
const char* const format_texts[3] = {"Not Used     ", "Trunking     ", "Conventional "};

// The two lists. Direction 0 edits the data side's assignments, direction 1 the source side's.
enum Side { data_side = 0, source_side = 1 };

uint8_t& top_of(int side) { return side == data_side ? screen.data_top : screen.source_top; }
int top_max(int side) { return side == data_side ? data_top_max : source_top_max; }
int edited_side() { return screen.merge_direction == 0 ? data_side : source_side; }
int assignment_col() { return screen.merge_direction == 0 ? 45 : 41; }
uint8_t* assignment_at(int row) {
  if (screen.merge_direction == 0) return &source_for_data[screen.data_top + row];
  return &data_for_source[screen.source_top + row];
}

// "%2d : ", the format in 13 characters and, for a used system, its 8 name bytes. A Not Used source
// system gets 8 blanks, a Not Used data system nothing more.
void list_line(int side, int index, char* out, int size) {
  int format = side == data_side ? system_format(index) : source_system_format(index);
  if (format < format_not_used || format > format_conventional) format = format_not_used;
  uint8_t raw[name_size];
  int unnamed = format == format_not_used || (side == data_side ? get_system_name(index, raw) : get_source_system_name(index, raw));
  if (unnamed) std::memset(raw, ' ', sizeof raw);
  char name[name_size + 1];
  name_for_screen(raw, name);
  if (side == data_side && format == format_not_used) name[0] = 0;
  std::snprintf(out, static_cast<size_t>(size), "%2d : %s%s", index + 1, format_texts[format], name);
}

int list_col(int side) { return side == data_side ? data_col : source_col; }

void write_list_row(int slot, int side, int row) {
  char line[48];
  list_line(side, top_of(side) + row, line, sizeof line);
  put_text_width(slot, list_col(side), first_row + row, list_width, line);
}

void write_list(int slot, int side) {
  for (int row = 0; row < rows_shown; ++row) write_list_row(slot, side, row);
}

// One row up or down in a list, as far as it goes: the other rows move and only the newly shown line is
// written.
void scroll_list(int side, int delta) {
  uint8_t& top = top_of(side);
  if ((delta < 0 && top == 0) || (delta > 0 && top >= top_max(side))) return;
  top = static_cast<uint8_t>(top + delta);
  char line[48];
  int left = list_col(side);
  int right = left + list_width - 1;
  open_slot(slot::merge_screen);
  if (delta < 0) {
    list_line(side, top, line, sizeof line);
    scroll_down_line(slot::merge_screen, left, first_row, right, last_row, line);
  } else {
    list_line(side, top + rows_shown - 1, line, sizeof line);
    scroll_up_line(slot::merge_screen, left, first_row, right, last_row, line);
  }
  show_slot(slot::merge_screen);
}

// Home and End: a list from its new top.
void set_list_top(int side, int top) {
  top_of(side) = static_cast<uint8_t>(top);
  open_slot(slot::merge_screen);
  write_list(slot::merge_screen, side);
  show_slot(slot::merge_screen);
}

// The part that changes with every key: the middle column of the current direction, its assignments, the
// focus mark on the header row and the key-help line.
void draw_merge_state(int slot) {
  uint8_t a = display_back_colour;
  const char* middle = screen.merge_direction == 0 ? "\xB3<-Source Sys.  \xB3" : "\xB3" "Data Sys.  ->  \xB3";
  for (int row = 0; row < rows_shown; ++row) {
    put_text_attr(slot, middle_col, first_row + row, a, middle);
    uint8_t value = *assignment_at(row);
    char text[4] = "  ";
    if (value != 0) std::snprintf(text, sizeof text, "%2d", value);
    put_text_attr(slot, assignment_col(), first_row + row, a, text);
  }
  put_text_attr(slot, 3, 5, a, header_line);
  if (screen.merge_focus == 0) fill_attr(slot, 9, 5, feature_highlight_colour, 11);
  if (screen.merge_focus == 2) fill_attr(slot, 56, 5, feature_highlight_colour, 13);
  set_help_line(slot, screen.merge_focus == 1 ? merge_input_help : merge_help, "");
}

void show_merge_state() {
  open_slot(slot::merge_screen);
  draw_merge_state(slot::merge_screen);
  show_slot(slot::merge_screen);
}

void draw_whole_screen() {
  open_slot(slot::merge_screen);
  draw_merge_screen(slot::merge_screen);
  update_clock(0);
  show_slot(slot::merge_screen);
}

// The typed assignment: two blanks (or nothing) store 0, anything else its number brought into 1-20
// (direction 0) or 1-32 (direction 1) with one beep.
void store_assignment(const char* field) {
  int value = 0;
  bool typed = false;
  for (int i = 0; i < 2 && field[i]; ++i) {
    if (field[i] < '0' || field[i] > '9') continue;
    value = value * 10 + (field[i] - '0');
    typed = true;
  }
  int limit = screen.merge_direction == 0 ? source_slots : merge_data_rows;
  if (typed && value < 1) {
    value = 1;
    beep(1);
  } else if (value > limit) {
    value = limit;
    beep(1);
  }
  *assignment_at(screen.merge_row) = static_cast<uint8_t>(value);
}

// The middle column's field; only Enter stores what was typed.
void edit_assignment() {
  char field[4] = "  ";
  uint8_t value = *assignment_at(screen.merge_row);
  if (value != 0) std::snprintf(field, sizeof field, "%2d", value);
  uint8_t result =
      edit_field(assignment_col(), first_row + screen.merge_row, display_back_colour, {2, field_number}, field);
  if (result != 255 && pending_command == cmd_enter) store_assignment(field);
}

void show_copy_message(const char* text) {
  open_slot(slot::merge_message);
  show_error_box(text);
  wait_key();
  show_slot(slot::merge_message);
}

// The bytes of data system n's storage block (0 when it is not used), or -1 when the block is not one
// whole system as a source file must hold it: records past the end of the image, or numbers out of order.
// Such a block would make the library refused when it is loaded again.
int data_block_size(int n) {
  static CheckReport report;
  int at = readable_record(n);
  if (at < 0) return 0;
  int size = system_size(n);
  if (size > image_size - at) return -1;
  clear_report(&report);
  return check_source_block(n + 1, radio_image + at, size, radio_image[group_count_at + n], &report) == 0 ? size : -1;
}

// The bytes of source system s (1-20) that a copy inserts; 0 for nothing.
int source_bytes(int s) {
  if (s < 1 || s > source_slots || !source_block[s - 1]) return 0;
  return source_size[s - 1];
}

// Data to source: each assigned source system is replaced by a copy of its data system; a Not Used data
// system leaves it Not Used. A data system that is no whole system is not copied ("Invalid Data. Press any
// key."). Stops where memory runs out ("Out Of Memory. Press Any key." is shown by the allocation, which
// leaves that system Not Used).
void copy_data_to_source() {
  for (int s = 0; s < source_slots; ++s) {
    int d = data_for_source[s];
    if (d < 1 || d > merge_data_rows) continue;
    int n = d - 1;
    int size = data_block_size(n);
    if (size < 0) {
      show_copy_message("Invalid Data. Press any key.");
      continue;
    }
    uint8_t* block = allocate_source_block(s, static_cast<uint16_t>(size));
    if (size == 0) continue;
    if (!block) return;
    std::memcpy(block, radio_image + readable_record(n), static_cast<size_t>(size));
    source_group_count[s] = radio_image[group_count_at + n];
    // The set now holds systems of this model: a change of model must empty it as after a load.
    merge_source_loaded = 1;
  }
}

// Source to data. Every assigned data system is removed first, so the copies have the free area plus the
// storage of all systems they overwrite; the whole copy is measured against that before anything changes.
// Returns false when it was refused and the image is as it was.
bool copy_source_to_data() {
  long needed = 0;
  long freed = 0;
  for (int i = 0; i < merge_data_rows; ++i) {
    int s = source_for_data[i];
    if (s == 0) continue;
    needed += source_bytes(s);
    freed += system_size(i);
  }
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  if (needed > free_area_count + freed) {
    show_copy_message("Free Area Over Flow !  Press Any Key.");
    return false;
  }

  // An insert that storage still refuses (only an inconsistent image can make one) puts the image back.
  static uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  uint16_t count_before = free_area_count;

  for (int i = 0; i < merge_data_rows; ++i)
    if (source_for_data[i] != 0) set_system_format(i, format_not_used);
  for (int i = 0; i < merge_data_rows; ++i) {
    int s = source_for_data[i];
    int size = source_bytes(s);
    if (size == 0) continue;
    if (insert_system_block(i, source_block[s - 1], size, source_group_count[s - 1]) != 0) {
      std::memcpy(radio_image, image_before, image_size);
      free_area_count = count_before;
      return false;
    }
  }
  return true;
}

}  // namespace

void reset_merge_screen_state() { merge_screen_state = MergeScreenState{}; }

void draw_merge_screen(int slot) {
  uint8_t a = display_back_colour;
  char line[81];
  std::memset(line, ' ', 80);
  line[80] = 0;
  for (int row = 1; row < 25; ++row) put_text_attr(slot, 0, row, a, line);
  if (merge_menu_bar_line) merge_menu_bar_line(slot);
  draw_frame(slot, 1, 23);
  put_hline_attr(slot, 0, 4, a, 80, "\xC7\xC4\xB6");

  std::snprintf(line, sizeof line, "Model Type : %s", model_name(model_type));
  put_text_attr(slot, 3, 2, a, line);
  std::snprintf(line, sizeof line, "Free Area  : %4u bytes", static_cast<unsigned>(free_area_count));
  put_text_attr(slot, 3, 3, a, line);
  std::snprintf(line, sizeof line, "Data File   : %-12.12s", data_file_name);
  put_text_attr(slot, 50, 2, a, line);
  std::snprintf(line, sizeof line, "Source File : %-12.12s", source_file_name);
  put_text_attr(slot, 50, 3, a, line);
  put_text_attr(slot, 29, 4, a, "< Merge Information >");
  put_text_attr(slot, 3, 6, a, heading_line);
  write_list(slot, data_side);
  write_list(slot, source_side);
  draw_merge_state(slot);
}

void copy_systems() {
  const char* question = screen.merge_direction == 1 ? "Copy Data System" : "Copy Merge System";
  if (!ask_ok_cancel(slot::merge_question, windows_colour, question, "")) return;
  if (screen.merge_direction == 1)
    copy_data_to_source();
  else if (!copy_source_to_data())
    return;
  count_systems();
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

void merge_screen() {
  help_screen = 12;
  help_topic = 45;
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  bool whole = true;
  for (;;) {
    if (whole) draw_whole_screen();
    whole = false;
    show_merge_state();
    if (exit_requested) return;

    if (screen.merge_focus == 1) {
      edit_assignment();
      if (pending_command == cmd_enter) pending_command = cmd_down;
    } else {
      get_command();
    }

    int side = screen.merge_focus == 0 ? data_side : screen.merge_focus == 2 ? source_side : edited_side();
    switch (pending_command) {
      case cmd_up:
        if (screen.merge_focus == 1 && screen.merge_row > 0)
          --screen.merge_row;
        else
          scroll_list(side, -1);
        break;
      case cmd_down:
        if (screen.merge_focus == 1 && screen.merge_row < rows_shown - 1)
          ++screen.merge_row;
        else
          scroll_list(side, 1);
        break;
      case cmd_home:
        if (screen.merge_focus == 1) screen.merge_row = 0;
        set_list_top(side, 0);
        break;
      case cmd_end:
        if (screen.merge_focus == 1) screen.merge_row = rows_shown - 1;
        set_list_top(side, top_max(side));
        break;
      case cmd_left: screen.merge_focus = static_cast<uint8_t>((screen.merge_focus + 2) % 3); break;
      case cmd_right: screen.merge_focus = static_cast<uint8_t>((screen.merge_focus + 1) % 3); break;
      case cmd_tab: screen.merge_direction ^= 1; break;
      case cmd_f7:
        copy_systems();
        whole = true;
        break;
      case cmd_ctrl_f10: clear_assignment_maps(); break;
      case cmd_alt:
        // Written once more so that the field's colours do not stay behind for the screen shown next.
        show_merge_state();
        return;
      case cmd_redraw:
        // A hot-key window was on the screen, and a Save may have renamed the source file.
        whole = true;
        break;
      default: break;
    }
  }
}

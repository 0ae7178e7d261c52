#include "file_screens/directory_browser.h"

#include <cstdio>
#include <cstring>

#include "file_screens/file_action.h"
#include "files/data_file.h"
#include "image/model.h"
#include "pc/dos.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

DirectoryList directory_list;

namespace {

constexpr uint8_t up_arrow_char = 30;
constexpr uint8_t down_arrow_char = 31;
constexpr int divider_col = 72;
constexpr int scroll_col = 73;
constexpr int name_width = 12;
const char browse_help[] = "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main";

// The one-column list: ten names.
constexpr int list_col = 57, list_row = 6, list_width = 18, list_height = 14;
constexpr int list_rows = 10;
constexpr int list_first_row = 9;
constexpr int list_name_col = 59;

// The four-column list: ten rows of four names.
constexpr int wide_col = 15, wide_row = 8, wide_width = 60, wide_height = 14;
constexpr int wide_per_row = 4;
constexpr int wide_shown = 40;
constexpr int wide_first_row = 11;
constexpr int wide_name_col = 17;
constexpr int wide_step = 14;

// Appends the names find-first gives for `extension`. false after a disk error (already reported).
bool add_matches(const char* extension) {
  char wildcard[8];
  std::snprintf(wildcard, sizeof wildcard, "*%s", extension);
  char pattern[max_path_size];
  build_file_path(pattern, sizeof pattern, wildcard, name_in_data_dir);
  pc::FindData found;
  disk_error = 0;
  int more = pc::dos_find_first(pattern, 0, &found);
  if (disk_error) {
    report_disk_error();
    return false;
  }
  for (; more == 0 && directory_list.dir_count < max_dir_names; more = pc::dos_find_next(&found))
    if (is_plain_file_name(found.name)) set_text(directory_list.dir_names[directory_list.dir_count++], found.name);
  return true;
}

// Each name goes to the place given by the number of names before it in byte order.
void sort_names() {
  static char sorted[max_dir_names][dir_name_size];
  for (int i = 0; i < directory_list.dir_count; ++i) {
    int place = 0;
    for (int j = 0; j < directory_list.dir_count; ++j) {
      int order = std::strcmp(directory_list.dir_names[j], directory_list.dir_names[i]);
      if (order < 0 || (order == 0 && j < i)) ++place;
    }
    std::memcpy(sorted[place], directory_list.dir_names[i], dir_name_size);
  }
  std::memcpy(directory_list.dir_names, sorted, sizeof sorted[0] * static_cast<size_t>(directory_list.dir_count));
}

// The frame both browsers share: double box, title on its second line, a single separator under it with a
// divider before the scroll column, the divider down to the bottom line.
void draw_browser_frame(int col, int row, int width, int height) {
  uint8_t a = windows_colour;
  draw_box(slot::browser, col, row, width, height, a);
  char title[81];
  center_text("Directory", title, width - 2);
  put_text_attr(slot::browser, col + 1, row + 1, a, title);
  put_hline_attr(slot::browser, col, row + 2, a, width, "\xC7\xC4\xB6");
  put_char_attr(slot::browser, divider_col, row + 2, a, 0xC2);
  for (int r = row + 3; r < row + height - 1; ++r) put_char_attr(slot::browser, divider_col, r, a, 0xB3);
  put_char_attr(slot::browser, divider_col, row + height - 1, a, 0xCF);
}

// The arrows of the scroll column: names above the window, names below it.
void draw_scroll_marks(int first_row, int last_row, bool above, bool below) {
  put_char_attr(slot::browser, scroll_col, first_row, windows_colour, above ? up_arrow_char : ' ');
  put_char_attr(slot::browser, scroll_col, last_row, windows_colour, below ? down_arrow_char : ' ');
}

void begin_window() {
  open_slot(slot::browser);
  copy_slot(slot::browser, slot::browser_under);
}

void end_window(int col, int row, int width, int height) {
  draw_shadow(slot::browser, col, row, width, height);
  set_help_line(slot::browser, browse_help, "");
  show_slot(slot::browser);
}

void draw_list(int cursor, int top) {
  begin_window();
  draw_browser_frame(list_col, list_row, list_width, list_height);
  char text[16];
  for (int r = 0; r < list_rows && top + r < directory_list.dir_count; ++r) {
    std::snprintf(text, sizeof text, "%-12s", directory_list.dir_names[top + r]);
    put_text_attr(slot::browser, list_name_col, list_first_row + r, windows_colour, text);
  }
  fill_attr(slot::browser, list_name_col, list_first_row + cursor - top, feature_highlight_colour, name_width);
  draw_scroll_marks(list_first_row, list_first_row + list_rows - 1, top > 0, top + list_rows < directory_list.dir_count);
  end_window(list_col, list_row, list_width, list_height);
}

void draw_wide(int cursor, int top) {
  begin_window();
  draw_browser_frame(wide_col, wide_row, wide_width, wide_height);
  char text[64];
  for (int r = 0; r < wide_shown / wide_per_row; ++r) {
    const char* names[wide_per_row];
    for (int i = 0; i < wide_per_row; ++i) {
      int at = top + r * wide_per_row + i;
      names[i] = at < directory_list.dir_count ? directory_list.dir_names[at] : "";
    }
    std::snprintf(text, sizeof text, "%12s  %12s  %12s  %12s", names[0], names[1], names[2], names[3]);
    put_text_attr(slot::browser, wide_name_col, wide_first_row + r, windows_colour, text);
  }
  int offset = cursor - top;
  fill_attr(slot::browser, wide_name_col + wide_step * (offset % wide_per_row), wide_first_row + offset / wide_per_row,
            feature_highlight_colour, name_width);
  draw_scroll_marks(wide_first_row, wide_first_row + wide_shown / wide_per_row - 1, top > 0,
                    top + wide_shown < directory_list.dir_count);
  end_window(wide_col, wide_row, wide_width, wide_height);
}

// PgDn in the list: ten names on, or the last ten names with the cursor on the last when fewer than
// twenty lie from the cursor to the end.
void list_page_down(int* cursor, int* top) {
  if (directory_list.dir_count <= list_rows) return;
  if (directory_list.dir_count < *cursor + 2 * list_rows) {
    *top = directory_list.dir_count - list_rows;
    *cursor = directory_list.dir_count - 1;
  } else {
    *top += list_rows;
    *cursor += list_rows;
  }
}

// The wide view scrolls by whole rows so that the cursor stays among the forty names shown.
void keep_in_wide_view(int cursor, int* top) {
  int row_start = cursor - cursor % wide_per_row;
  if (cursor < *top) *top = row_start;
  if (cursor >= *top + wide_shown) *top = row_start - (wide_shown - wide_per_row);
}

enum class Pick { stay, close, rescanned };

// Enter on the cursor name. Save As only takes the name; Load and Delete confirm and act on it. A
// cancelled or failed action keeps the browser on the same name; a Delete with names left goes on with
// the new list.
Pick pick_name(int kind, int cursor) {
  set_text(file_dialog.chosen_name, directory_list.dir_names[cursor]);
  if (kind == kind_save_as) return Pick::close;
  int listed = directory_list.dir_count;
  if (confirm_file_action(kind) != 0) return Pick::stay;
  if (kind == kind_delete && pending_command != cmd_esc && listed >= 2 && scan_directory()) return Pick::rescanned;
  pending_command = cmd_esc;
  return Pick::close;
}

}  // namespace

bool scan_directory() {
  directory_list.dir_count = 0;
  // ".910", ".810", ".410", then the source extensions, whatever the current model.
  for (bool source : {false, true})
    for (ModelType model : {model_900, model_800, model_400_f1})   // the 400 MHz models share one extension
      if (!add_matches(extension_of(model, source))) return false;
  if (directory_list.dir_count == 0) {
    error_file_not_found();
    wait_key();
    return false;
  }
  sort_names();
  return true;
}

namespace {

// Arrows and pages of the one-column list.
void move_in_list(int* cursor, int* top) {
  switch (pending_command) {
    case cmd_up:
    case cmd_left:
      if (*cursor > 0) --*cursor;
      if (*cursor < *top) *top = *cursor;
      break;
    case cmd_down:
    case cmd_right:
      if (*cursor < directory_list.dir_count - 1) ++*cursor;
      if (*cursor >= *top + list_rows) *top = *cursor - (list_rows - 1);
      break;
    case cmd_page_up:
      if (*cursor >= list_rows && *top >= list_rows) {
        *cursor -= list_rows;
        *top -= list_rows;
      } else {
        *cursor = *top = 0;
      }
      break;
    case cmd_home: *cursor = *top = 0; break;
    case cmd_page_down: list_page_down(cursor, top); break;
    case cmd_end:
      *top = directory_list.dir_count < list_rows ? 0 : directory_list.dir_count - list_rows;
      *cursor = directory_list.dir_count - 1;
      break;
    default: break;
  }
}

// Arrows and pages of the four-column list.
void move_in_wide(int* cursor, int* top) {
  switch (pending_command) {
    case cmd_up:
      if (*cursor >= wide_per_row) *cursor -= wide_per_row;
      break;
    case cmd_down:
      if (*cursor + wide_per_row < directory_list.dir_count) *cursor += wide_per_row;
      break;
    case cmd_left:
      if (*cursor > 0) --*cursor;
      break;
    case cmd_right:
      if (*cursor < directory_list.dir_count - 1) ++*cursor;
      break;
    case cmd_page_up:
    case cmd_page_down:
    case cmd_home: *cursor = 0; break;
    case cmd_end: *cursor = directory_list.dir_count - 1; break;
    default: break;
  }
  keep_in_wide_view(*cursor, top);
}

// The loop both browsers share; only the one-column list widens on Shift+F9.
int browse(int kind, void (*draw)(int cursor, int top), void (*move)(int* cursor, int* top), bool widens) {
  if (!scan_directory()) {
    pending_command = cmd_alt;
    return 0;
  }
  int cursor = 0;
  int top = 0;
  open_slot(slot::browser_under);
  for (;;) {
    draw(cursor, top);
    get_command();
    switch (pending_command) {
      case cmd_shift_f9:
        if (!widens) break;
        show_slot(slot::browser_under);
        return browse_wide(kind);
      case cmd_esc:
      case cmd_alt: show_slot(slot::browser_under); return 0;
      case cmd_enter:
        switch (pick_name(kind, cursor)) {
          case Pick::stay: break;
          case Pick::rescanned: cursor = top = 0; break;
          case Pick::close: show_slot(slot::browser_under); return kind == kind_save_as ? 1 : 0;
        }
        break;
      default: move(&cursor, &top); break;
    }
  }
}

}  // namespace

int browse_list(int kind) { return browse(kind, draw_list, move_in_list, true); }

int browse_wide(int kind) { return browse(kind, draw_wide, move_in_wide, false); }

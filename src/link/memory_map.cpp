#include "link/memory_map.h"

#include <cstdio>

#include "image/image.h"
#include "link/radio_transfer.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

int memory_map_cursor = 0;   // the image offset of the cursor byte, 0-6143
int memory_map_top = 0;      // the offset of the page's bottom-left byte, a multiple of 16, at most 5888

constexpr int map_slot = 57;
constexpr int box_col = 10;
constexpr int box_row = 1;
constexpr int box_width = 58;
constexpr int box_height = 22;
constexpr int divider_col = 17;        // the single line between the row labels and the bytes
constexpr int mark_col = 11;           // "[E600]": the radio address of the cursor byte
constexpr int header_row = 4;
constexpr int rows_col = 12;
constexpr int rows_cells = 54;
constexpr int first_byte_col = 19;
constexpr int top_row = 6;             // the row of page top + 240
constexpr int bottom_row = 21;         // the row of page top

constexpr int row_bytes = 16;
constexpr int page_bytes = 256;
constexpr int last_offset = image_size - 1;

const char map_help[] = "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main";

int row_start(int n) { return n - n % row_bytes; }
int page_start(int n) { return n - n % page_bytes; }

// A byte of the staging copy; the window never shows more than the image holds.
uint8_t byte_at(int offset) { return offset >= 0 && offset < image_size ? transfer_image[offset] : blank_byte; }

// "E60_ │ " and the 16 bytes from `start`, ascending.
void format_byte_row(int start, char* text, size_t size) {
  int len = std::snprintf(text, size, "%03X_ \xB3 ", (radio_address_base + start) >> 4);
  for (int i = 0; i < row_bytes && len > 0 && static_cast<size_t>(len) < size; ++i)
    len += std::snprintf(text + len, size - static_cast<size_t>(len), "%02X ", byte_at(start + i));
}

void put_byte_row(int slot, int screen_row, int start) {
  char text[80];
  format_byte_row(start, text, sizeof text);
  put_text_width(slot, rows_col, screen_row, rows_cells, text);
}

void put_all_rows(int slot) {
  for (int i = 0; i < page_bytes / row_bytes; ++i) put_byte_row(slot, bottom_row - i, memory_map_top + i * row_bytes);
}

void put_address_mark(int slot) {
  char mark[8];
  std::snprintf(mark, sizeof mark, "[%04X]", radio_address_base + memory_map_cursor);
  put_text(slot, mark_col, header_row, mark);
}

int cell_col(int n) { return first_byte_col + 3 * ((n - memory_map_top) % row_bytes); }
int cell_row(int n) { return bottom_row - (n - memory_map_top) / row_bytes; }

void draw_window(int slot) {
  uint8_t a = windows_colour;
  char line[box_width];
  draw_shadowed_box(slot, box_col, box_row, box_width, box_height, a);
  center_text("Memory Map", line, box_width - 2);
  put_text(slot, box_col + 1, box_row + 1, line);
  put_hline(slot, box_col, box_row + 2, box_width, "\xC7\xC4\xB6");
  put_text(slot, first_byte_col, header_row, "_0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F");
  put_hline(slot, box_col, header_row + 1, box_width, "\xC7\xC4\xB6");
  put_text(slot, divider_col, header_row + 1, "\xC2");
  put_text(slot, divider_col, box_row + box_height - 1, "\xCF");
  put_address_mark(slot);
  put_all_rows(slot);
  set_help_line(slot, map_help, "");
}

// The cursor byte's cell in `attr`, holding `value`.
void show_cursor_cell(uint8_t value, uint8_t attr) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  open_slot(map_slot);
  put_text_attr(map_slot, cell_col(memory_map_cursor), cell_row(memory_map_cursor), attr, text);
  show_slot(map_slot);
}

int hex_digit(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

bool ends_byte_edit(int16_t code) {
  switch (code) {
    case cmd_esc:
    case cmd_alt:
    case cmd_up:
    case cmd_down:
    case cmd_left:
    case cmd_right:
    case cmd_page_up:
    case cmd_page_down:
    case cmd_home:
    case cmd_end: return true;
    default: return false;
  }
}

// The byte at the cursor, typed in hexadecimal: each digit shifts into the value, Enter stores it in the
// staging copy, a cursor key or Esc or Alt leaves it as it was. Returns the key that ended the edit.
int16_t edit_byte() {
  uint8_t value = byte_at(memory_map_cursor);
  for (;;) {
    show_cursor_cell(value, feature_highlight_colour);
    get_command();
    int16_t code = pending_command;
    int digit = hex_digit(key_char);
    if (digit >= 0) {
      value = static_cast<uint8_t>(value * 16 + digit);
      continue;
    }
    if (code == cmd_enter) {
      transfer_image[memory_map_cursor] = value;
      break;
    }
    if (ends_byte_edit(code)) break;
  }
  show_cursor_cell(byte_at(memory_map_cursor), windows_colour);
  return pending_command;
}

// Where a cursor key takes the cursor from `n`.
int moved_cursor(int16_t code, int n) {
  switch (code) {
    case cmd_right:
    case cmd_enter: return n < last_offset ? n + 1 : n;
    case cmd_left: return n > 0 ? n - 1 : n;
    case cmd_up: return n < image_size - row_bytes ? n + row_bytes : n;
    case cmd_down: return n >= row_bytes ? n - row_bytes : n;
    case cmd_page_up: return n <= image_size - page_bytes - 1 ? page_start(n) + page_bytes : n;
    case cmd_page_down: return n >= page_bytes ? page_start(n) - page_bytes : n;
    case cmd_home: return 0;
    case cmd_end: return last_offset;
    default: return n;
  }
}

// The page follows the cursor: a row that comes into view one step below or above the page scrolls the
// rows by one line; a cursor further away, or `full`, redraws every row.
void follow_cursor(int n, bool full) {
  int old_top = memory_map_top;
  int scroll = 0;   // -1: the rows move up and a new bottom row comes in; 1: they move down, a new top row
  if (n < old_top) {
    memory_map_top = row_start(n);
    if (old_top - n <= row_bytes) scroll = -1;
    else full = true;
  } else if (n >= old_top + page_bytes) {
    memory_map_top = row_start(n) - (page_bytes - row_bytes);
    if (n - old_top < page_bytes + row_bytes) scroll = 1;
    else full = true;
  }
  memory_map_cursor = n;
  open_slot(map_slot);
  if (full) {
    put_all_rows(map_slot);
  } else if (scroll != 0) {
    char text[80];
    format_byte_row(scroll < 0 ? memory_map_top : memory_map_top + page_bytes - row_bytes, text, sizeof text);
    if (scroll < 0)
      scroll_up_line(map_slot, rows_col, top_row, rows_col + rows_cells - 1, bottom_row, text);
    else
      scroll_down_line(map_slot, rows_col, top_row, rows_col + rows_cells - 1, bottom_row, text);
  }
  put_address_mark(map_slot);
  show_slot(map_slot);
}

}  // namespace

void edit_memory_map() {
  copy_image_to_transfer();
  memory_map_cursor = 0;
  memory_map_top = 0;
  open_slot(map_slot);
  draw_window(map_slot);
  show_slot(map_slot);
  for (;;) {
    int16_t code = edit_byte();
    if (code == cmd_esc || code == cmd_alt) {
      // Leaving by either key applies what was typed.
      copy_transfer_to_image();
      pending_command = code;
      return;
    }
    follow_cursor(moved_cursor(code, memory_map_cursor), code == cmd_page_up);
  }
}

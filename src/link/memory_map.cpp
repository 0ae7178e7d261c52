#include "link/memory_map.h"

#include <cstdio>

#include "image/image.h"
#include "link/radio_transfer.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

// The window's working state, set afresh at every entry.
struct MemoryMapScreen {
  int memory_map_cursor = 0;   // the image offset of the cursor byte, 0-6143
  int memory_map_top = 0;      // the offset of the page's bottom-left byte, a multiple of 16, at most 5888
};
MemoryMapScreen memory_map_screen;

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
void put_byte_row(int slot, int screen_row, int start) {
  char text[80];
  int len = std::snprintf(text, sizeof text, "%03X_ \xB3 ", (radio_address_base + start) >> 4);
  for (int i = 0; i < row_bytes && len > 0 && static_cast<size_t>(len) < sizeof text; ++i)
    len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "%02X ", byte_at(start + i));
  put_text_width(slot, rows_col, screen_row, rows_cells, text);
}

void put_all_rows(int slot) {
  int top = memory_map_screen.memory_map_top;
  for (int i = 0; i < page_bytes / row_bytes; ++i) put_byte_row(slot, bottom_row - i, top + i * row_bytes);
}

void put_address_mark(int slot) {
  char mark[8];
  std::snprintf(mark, sizeof mark, "[%04X]", radio_address_base + memory_map_screen.memory_map_cursor);
  put_text(slot, mark_col, header_row, mark);
}

int cell_col(int n) { return first_byte_col + 3 * ((n - memory_map_screen.memory_map_top) % row_bytes); }
int cell_row(int n) { return bottom_row - (n - memory_map_screen.memory_map_top) / row_bytes; }

void draw_window(int slot) {
  uint8_t a = windows_colour;
  draw_shadowed_box(slot, box_col, box_row, box_width, box_height, a);
  put_text_centred(slot, box_col + 1, box_row + 1, box_width - 2, a, "Memory Map");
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
  open_slot(slot::memory_map);
  int n = memory_map_screen.memory_map_cursor;
  put_text_attr(slot::memory_map, cell_col(n), cell_row(n), attr, text);
  show_slot(slot::memory_map);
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
  uint8_t value = byte_at(memory_map_screen.memory_map_cursor);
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
      transfer_image[memory_map_screen.memory_map_cursor] = value;
      break;
    }
    if (ends_byte_edit(code)) break;
  }
  show_cursor_cell(byte_at(memory_map_screen.memory_map_cursor), windows_colour);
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

// The page follows the cursor: a cursor below the page makes its row the bottom row, one at or beyond the
// page's end its row the top row. Whenever the page moves every row is written again; the terminal is sent
// only the cells that changed, so a page moved by one row costs what a one-line scroll would.
void follow_cursor(int n) {
  int old_top = memory_map_screen.memory_map_top;
  if (n < old_top)
    memory_map_screen.memory_map_top = row_start(n);
  else if (n >= old_top + page_bytes)
    memory_map_screen.memory_map_top = row_start(n) - (page_bytes - row_bytes);
  memory_map_screen.memory_map_cursor = n;
  open_slot(slot::memory_map);
  if (memory_map_screen.memory_map_top != old_top) put_all_rows(slot::memory_map);
  put_address_mark(slot::memory_map);
  show_slot(slot::memory_map);
}

}  // namespace

void edit_memory_map() {
  copy_image_to_transfer();
  memory_map_screen = MemoryMapScreen{};
  open_slot(slot::memory_map);
  draw_window(slot::memory_map);
  show_slot(slot::memory_map);
  for (;;) {
    int16_t code = edit_byte();
    if (code == cmd_esc || code == cmd_alt) {
      // Leaving by either key applies what was typed.
      copy_transfer_to_image();
      pending_command = code;
      return;
    }
    follow_cursor(moved_cursor(code, memory_map_screen.memory_map_cursor));
  }
}

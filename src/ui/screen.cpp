/*
 * Composes text screens off-screen in numbered slots. open_slot copies video memory into a slot,
 * the writers change the copy, and show_slot puts it back on the screen in one go and closes the
 * slot, while discard_slot drops it. A slot opened before a dialog and shown after it therefore
 * brings back the screen underneath. Drawing calls must fall between the open and the close;
 * outside that they beep, print an error and wait for a key. The clock and the two direct writers
 * also touch video memory without a slot, and the colour roles are variables that callers read
 * when they draw.
 */
#include "ui/screen.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "state/state.h"

// ---- Colour roles ----
uint8_t display_back_colour = 0x1F;
// As in the other roles, the high digit is the background and the low one the foreground, so 0x6F
// is colour 15 on colour 6.
uint8_t input_data_colour = 0x6F;
uint8_t feature_highlight_colour = 0x5F;
uint8_t screen_border_colour = 0x2F;
uint8_t windows_menu_colour = 0x3F;
uint8_t general_message_colour = 0x4E;
uint8_t windows_colour = 0x7F;
uint8_t help_window_colour = 0x7F;
uint8_t hot_key_colour = 0x0E;
uint8_t shadow_colour = 0x01;
// The ten roles as one block, in the order of the roles table. A change here reaches the role
// variables only through apply_colour_block.
uint8_t colour_block[10] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};

char clock_text[30];

namespace {

// The roles in the order of colour_block.
uint8_t* const roles[10] = {&display_back_colour, &input_data_colour,      &feature_highlight_colour,
                            &screen_border_colour, &windows_menu_colour,   &general_message_colour,
                            &windows_colour,       &help_window_colour,    &hot_key_colour,
                            &shadow_colour};
constexpr uint8_t colour_defaults[10] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};
// Same order as colour_block; a value out of place would land in another role.
constexpr uint8_t mono_colours[10] = {0x0F, 0x70, 0x70, 0x70, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x00};

// A fixed pool: a slot is open while its flag is set, so an allocation never fails.
uint8_t slot_pool[slot_count][slot_bytes];
// Closing a slot only clears its flag and leaves the old cells in the pool, which is why open_slot
// must fill the slot afresh.
bool slot_open[slot_count];

// The second last drawn; -1 matches no real second, so the first update_clock(1) draws at once.
int clock_second = -1;

bool in_range(int n) { return n >= 0 && n < slot_count; }

// A row is 80 cells of two bytes, the character first and its attribute after it: column 30, row
// 23 gives 3680 + 60 = 3740. Columns are not checked, so a column of 80 or more lands on a later
// row.
int cell_offset(int col, int row) { return row * 160 + col * 2; }

// A programming error on the bare screen: beeps, the message at the cursor, a key.
void report_misuse(int beeps, bool home_cursor, const char* message) {
  beep(beeps);
  if (home_cursor) pc::set_cursor_position(1, 1);
  pc::write_stdout_text(message);
  pc::read_key();
}

// Opening an open slot, showing or discarding a closed one: "Error: Can not <verb>(n)..."; returns 1.
int refuse(int n, const char* verb) {
  char message[48];
  std::snprintf(message, sizeof message, "Error: Can not %s(%d)...", verb, n);
  report_misuse(5, false, message);
  return 1;
}

// The guard of every writer: the slot is open and `bytes` bytes from `offset` stay inside it. Returns the
// slot's buffer, nullptr after reporting the misuse.
uint8_t* writable(int n, int offset, int bytes) {
  char message[64];
  if (!in_range(n) || !slot_open[n]) {
    std::snprintf(message, sizeof message, "Error: Unsaving %d ", n);
    report_misuse(3, true, message);
    return nullptr;
  }
  // Only the slot's ends are guarded, not the row's: text running past column 79 goes on in column
  // 0 of the next row.
  if (offset < 0 || bytes < 0 || offset + bytes > slot_bytes) {
    std::snprintf(message, sizeof message, "Error: Overflow %d(%d) ", offset + bytes, n);
    report_misuse(3, true, message);
    return nullptr;
  }
  return slot_pool[n];
}

// Length of a text up to its NUL or newline.
int line_length(const char* text) {
  // A null text counts as empty, so the writers draw nothing for it.
  int len = 0;
  if (text)
    while (text[len] && text[len] != '\n') ++len;
  return len;
}

// Writes the characters (and the attribute unless `keep_attr`) of `len` cells; returns the column after.
int write_cells(int n, int col, int row, const char* text, int len, bool keep_attr, uint8_t attr) {
  int at = cell_offset(col, row);
  uint8_t* buf = writable(n, at, len * 2);
  // A refused write returns the starting column unchanged, so a caller chaining on the result does
  // not advance.
  if (!buf) return col;
  for (int i = 0; i < len; ++i) {
    buf[at + i * 2] = static_cast<uint8_t>(text[i]);
    if (!keep_attr) buf[at + i * 2 + 1] = attr;
  }
  return col + len;
}

// The cells of one line of `text` laid out in `width` cells (tabs to the next offset 8k + 1, NUL after the
// end); returns the position in `text` after the line.
const char* layout_line(const char* text, int width, uint8_t* cells) {
  // Cells the text does not reach stay 0, so writing the whole width also wipes what an earlier,
  // longer line left there.
  std::memset(cells, 0, static_cast<size_t>(width));
  const char* p = text ? text : "";
  int pos = 0;
  while (*p && *p != '\n') {
    if (*p == '\t') {
      // From offset 0 a tab goes to 1, from 1 to 8 it goes to 9, and from 9 to 17. The skipped
      // cells keep their 0.
      pos = (pos + 7) / 8 * 8 + 1;
    } else if (pos < width) {
      // Characters beyond the width are dropped but still read, so the returned position is the
      // start of the next line and not the middle of this one.
      cells[pos++] = static_cast<uint8_t>(*p);
    }
    ++p;
  }
  if (*p == '\n') ++p;
  return p;
}

void put_cells_width(int n, int col, int row, int width, const uint8_t* cells) {
  int at = cell_offset(col, row);
  uint8_t* buf = writable(n, at, width * 2);
  if (!buf) return;
  for (int i = 0; i < width; ++i) buf[at + i * 2] = cells[i];
}

// Writes through the pointers in roles, so the values must follow that table's order.
void copy_roles(const uint8_t* values) {
  for (int i = 0; i < 10; ++i) *roles[i] = values[i];
}

}  // namespace

// The quiet test: a bad or closed slot gives nullptr without the beeps and key wait of writable.
uint8_t* slot_buffer(int n) { return in_range(n) && slot_open[n] ? slot_pool[n] : nullptr; }
bool slot_is_open(int n) { return slot_buffer(n) != nullptr; }

// Bits 4 and 5 of the BIOS equipment word hold the initial video mode; 3 there means the
// monochrome adapter.
void detect_display() { mono_display = ((pc::equipment_word() >> 4) & 3) == 3 ? 1 : 0; }

// The cursor is hidden even when the slot is then refused. A number out of range returns 1
// silently, while an already open slot is reported, since copying the screen again would lose its
// unsaved drawing.
int open_slot(int n) {
  hide_cursor();
  if (!in_range(n)) return 1;
  if (slot_open[n]) return refuse(n, "save");
  std::memcpy(slot_pool[n], pc::video_memory, slot_bytes);
  // Must be set before put_text, which refuses a closed slot.
  slot_open[n] = true;
  // The copied screen may carry an older time, so the current clock text goes over it.
  put_text(n, 30, 23, clock_text);
  return 0;
}

int show_slot(int n) {
  hide_cursor();
  if (!in_range(n)) return 1;
  if (!slot_open[n]) return refuse(n, "load");
  // The slot closes with this copy; drawing into it again needs a new open_slot, which starts from
  // the screen as it is then.
  std::memcpy(pc::video_memory, slot_pool[n], slot_bytes);
  slot_open[n] = false;
  return 0;
}

// Leaves the screen and the cursor as they are.
int discard_slot(int n) {
  if (!in_range(n)) return 1;
  if (!slot_open[n]) return refuse(n, "cancel");
  slot_open[n] = false;
  return 0;
}

// Both slots must be open, and the source stays open. move_window relies on this to start every
// outline from the same untouched picture. Failures return 1 without a message.
int copy_slot(int dst, int src) {
  if (!in_range(dst) || !in_range(src)) return 1;
  if (!slot_open[dst] || !slot_open[src]) return 1;
  if (dst != src) std::memcpy(slot_pool[dst], slot_pool[src], slot_bytes);
  return 0;
}

void free_all_slots() {
  for (int n = 0; n < 120; ++n) slot_open[n] = false;
}

void fill_slot_chars(int n, uint8_t ch) {
  uint8_t* buf = writable(n, 0, slot_bytes);
  if (!buf) return;
  for (int i = 0; i < slot_bytes; i += 2) buf[i] = ch;
}

void fill_slot_attrs(int n, uint8_t attr) {
  uint8_t* buf = writable(n, 0, slot_bytes);
  if (!buf) return;
  for (int i = 1; i < slot_bytes; i += 2) buf[i] = attr;
}

int put_text(int n, int col, int row, const char* text) {
  return write_cells(n, col, row, text, line_length(text), true, 0);
}

int put_text_attr(int n, int col, int row, uint8_t attr, const char* text) {
  return write_cells(n, col, row, text, line_length(text), false, attr);
}

const char* put_text_width(int n, int col, int row, int width, const char* text) {
  if (width < 0) width = 0;
  // Bounds the width to the local cell buffer.
  if (width > slot_bytes / 2) width = slot_bytes / 2;
  uint8_t cells[slot_bytes / 2];
  // The layout comes before the slot check, so the caller gets the next line's position even when
  // the write is refused.
  const char* next = layout_line(text, width, cells);
  put_cells_width(n, col, row, width, cells);
  return next;
}

void put_char_attr(int n, int col, int row, uint8_t attr, uint8_t ch) {
  uint8_t foreground = hot_key_colour;
  // A hot key in the text's own colour would not stand out, so it takes colour 2, or 1 on a
  // background of 2. With hot_key_colour 0x0E, attribute 0x7F gives 0x7E, 0x4E gives 0x42 and 0x2E
  // gives 0x21.
  if ((hot_key_colour & 0x0F) == (attr & 0x0F)) foreground = (attr >> 4) == 2 ? 1 : 2;
  char text[1] = {static_cast<char>(ch)};
  write_cells(n, col, row, text, 1, false, static_cast<uint8_t>((attr & 0xF0) + foreground));
}

void fill_attr(int n, int col, int row, uint8_t attr, int count) {
  int at = cell_offset(col, row);
  uint8_t* buf = writable(n, at, count * 2);
  if (!buf) return;
  for (int i = 0; i < count; ++i) buf[at + i * 2 + 1] = attr;
}

namespace {
void hline(int n, int col, int row, int width, const char* three, bool keep_attr, uint8_t attr) {
  // `three` holds the left end, the repeated middle and the right end; a shorter string draws
  // nothing.
  if (width <= 0 || !three || std::strlen(three) < 3) return;
  char line[slot_bytes / 2];
  if (width > slot_bytes / 2) width = slot_bytes / 2;
  line[0] = three[0];
  for (int i = 1; i < width - 1; ++i) line[i] = three[1];
  if (width > 1) line[width - 1] = three[2];
  // `line` has no NUL at its end, so the length is passed instead of being measured. A width of 1
  // shows just the left end.
  write_cells(n, col, row, line, width, keep_attr, attr);
}
}  // namespace

void put_hline(int n, int col, int row, int width, const char* three) { hline(n, col, row, width, three, true, 0); }

void put_hline_attr(int n, int col, int row, uint8_t attr, int width, const char* three) {
  hline(n, col, row, width, three, false, attr);
}

// Keeps the attributes already in the slot and leaves the cells inside the frame alone, unlike
// draw_box.
void draw_frame(int n, int top, int bottom) {
  put_hline(n, 0, top, 80, "\xC9\xCD\xBB");
  for (int row = top + 1; row < bottom; ++row) {
    put_text(n, 0, row, "\xBA");
    put_text(n, 79, row, "\xBA");
  }
  put_hline(n, 0, bottom, 80, "\xC8\xCD\xBC");
}

void draw_box(int n, int col, int row, int width, int height, uint8_t attr) {
  put_hline_attr(n, col, row, attr, width, "\xC9\xCD\xBB");
  // The blank middle clears the inside of the box, so whatever was under it does not show through.
  for (int r = row + 1; r < row + height - 1; ++r) put_hline_attr(n, col, r, attr, width, "\xBA \xBA");
  if (height > 1) put_hline_attr(n, col, row + height - 1, attr, width, "\xC8\xCD\xBC");
}

void draw_shadowed_box(int n, int col, int row, int width, int height, uint8_t attr) {
  draw_box(n, col, row, width, height, attr);
  draw_shadow(n, col, row, width, height);
}

// The parts of a shadow that fall off the screen are left out rather than wrapped onto the next row.
void draw_shadow(int n, int col, int row, int width, int height) {
  // Only attributes change, so the text under the shadow stays readable. A box at column 20, row
  // 8, 40 wide and 9 high shades row 17 from column 21 to 59 and column 60 from row 9 to 17; the
  // corner belongs to the right-hand strip.
  int bottom = row + height;
  if (bottom >= 0 && bottom < 25) {
    int first = col + 1 < 0 ? 0 : col + 1;
    int last = col + width;  // exclusive
    if (last > 80) last = 80;
    if (last > first) fill_attr(n, first, bottom, shadow_colour, last - first);
  }
  int right = col + width;
  if (right >= 0 && right < 80)
    for (int r = row + 1; r < row + 1 + height; ++r)
      if (r >= 0 && r < 25) fill_attr(n, right, r, shadow_colour, 1);
}

namespace {
// Copies the cells of columns left..right from row `from` to row `to`.
void move_row(uint8_t* buf, int left, int right, int from, int to) {
  std::memmove(buf + cell_offset(left, to), buf + cell_offset(left, from), static_cast<size_t>((right - left + 1) * 2));
}

bool scroll_area_ok(int n, int left, int top, int right, int bottom) {
  if (left > right || top > bottom) return false;
  // One check of the span from the first to the last cell covers the rows between, and it also
  // proves the slot open, so the scrollers may then use slot_pool directly.
  int first = cell_offset(left, top);
  int end = cell_offset(right, bottom) + 2;
  return writable(n, first, end - first) != nullptr;
}
}  // namespace

void scroll_up_line(int n, int left, int top, int right, int bottom, const char* text) {
  if (!scroll_area_ok(n, left, top, right, bottom)) return;
  uint8_t* buf = slot_pool[n];
  // Runs from the top down so that a row is copied before it is overwritten. Attributes move along
  // with the characters, but the new bottom line keeps the attributes already there.
  for (int row = top; row < bottom; ++row) move_row(buf, left, right, row + 1, row);
  put_text_width(n, left, bottom, right - left + 1, text);
}

void scroll_down_line(int n, int left, int top, int right, int bottom, const char* text) {
  if (!scroll_area_ok(n, left, top, right, bottom)) return;
  uint8_t* buf = slot_pool[n];
  // The reverse order of scroll_up_line: going downwards here would copy the top row over the
  // whole area.
  for (int row = bottom; row > top; --row) move_row(buf, left, right, row - 1, row);
  put_text_width(n, left, top, right - left + 1, text);
}

// `dst` needs width + 1 bytes. A text longer than `width` gives an empty string instead of a cut
// one. Only the left side is padded: 7 characters in 38 get 15 blanks in front.
void center_text(const char* src, char* dst, int width) {
  if (!dst || width < 0) return;
  std::memset(dst, 0, static_cast<size_t>(width) + 1);
  int len = line_length(src);
  if (len > width) return;
  int at = (width - len) / 2;
  std::memset(dst, ' ', static_cast<size_t>(at));
  std::memcpy(dst + at, src, static_cast<size_t>(len));
}

void put_text_centred(int n, int col, int row, int width, uint8_t attr, const char* text) {
  char line[pc::screen_cols + 1] = {};
  center_text(text, line, width < pc::screen_cols ? width : pc::screen_cols);
  put_text_attr(n, col, row, attr, line);
}

// Changes characters only and bypasses the slots, so a later show_slot overwrites it unless its
// slot holds the same text.
void put_text_direct(int col, int row, const char* text) {
  int at = cell_offset(col, row);
  int len = line_length(text);
  for (int i = 0; i < len; ++i) {
    int p = at + i * 2;
    if (p < 0 || p >= pc::screen_cols * pc::screen_rows * 2) break;
    pc::video_memory[p] = static_cast<uint8_t>(text[i]);
  }
}

void fill_char_direct(int col, int row, uint8_t ch, int count) {
  int at = cell_offset(col, row);
  for (int i = 0; i < count; ++i) {
    int p = at + i * 2;
    if (p < 0 || p >= pc::screen_cols * pc::screen_rows * 2) break;
    pc::video_memory[p] = ch;
  }
}

void update_clock(int mode) {
  pc::LocalTime t = pc::local_time();
  // Mode 1 is cheap to call repeatedly, as it draws once per second; other modes draw regardless.
  if (mode == 1 && t.second == clock_second) return;
  clock_second = t.second;
  std::snprintf(clock_text, sizeof clock_text, "[ %02d/%02d/%4d %02d%c%02d ]", t.month, t.day, t.year, t.hour,
                t.second % 2 ? ':' : ' ', t.minute);
  // Mode 2 leaves the screen alone and refreshes only the slots.
  if (mode != 2) put_text_direct(30, 23, clock_text);
  // Open slots get the new time too, or showing one would bring back an old clock.
  for (int n = 0; n < 100; ++n)
    if (slot_open[n]) put_text(n, 30, 23, clock_text);
}

void reset_screen_state() {
  for (bool& open : slot_open) open = false;
  clock_text[0] = 0;
  clock_second = -1;
}

// colour_block is left as it was, so apply_colour_block can bring the colours back.
void apply_monochrome() { copy_roles(mono_colours); }
void apply_colour_block() { copy_roles(colour_block); }
void set_colour_defaults() {
  copy_roles(colour_defaults);
  std::memcpy(colour_block, colour_defaults, sizeof colour_block);
}

// ---- The bell and the cursor ----

void beep(int n) {
  for (int i = 0; i < n; ++i) pc::bell();
}

namespace {
// What restore_cursor_shape sets if save_cursor_shape has not run.
uint8_t startup_cursor_start = 6;
uint8_t startup_cursor_end = 7;
}  // namespace

// Must run before the first open_slot or show_slot: both hide the cursor, and the hidden shape
// would be saved as the one to restore.
void save_cursor_shape() { pc::get_cursor_shape(&startup_cursor_start, &startup_cursor_end); }
void restore_cursor_shape() { pc::set_cursor_shape(startup_cursor_start, startup_cursor_end); }
void show_cursor() { pc::set_cursor_shape(0, 7); }
// The start line lies after the end line, which leaves no cursor lines to draw.
void hide_cursor() { pc::set_cursor_shape(15, 0); }
void set_cursor(int col, int row) { pc::set_cursor_position(col, row); }

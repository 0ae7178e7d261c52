// src/ui, the text-mode toolkit of both programs: screen slots and text output, keys and command codes, the
// field editor, window moves, dialogs and message boxes; it uses only the rooms below it (the stand-in PC, the
// working state, the image, files, print output and the radio line).
//
// Screen slots and text output: numbered off-screen copies of the 80 x 25 text screen. A window is drawn by
// taking a snapshot of the screen into a free slot (open_slot), writing into the slot and copying it back in
// one move (show_slot), which also frees it. Also the colour roles, the clock line, the
// boxes and shadows windows are drawn with, the bell and the cursor.
#pragma once

#include <cstdint>

constexpr int slot_count = 121;
constexpr int slot_bytes = 4010;   // 2000 cells of (character, attribute) and 10 spare bytes

// The buffer of an open slot, nullptr when closed (for tests and for code that reads a snapshot).
uint8_t* slot_buffer(int n);
bool slot_is_open(int n);

void detect_display();
int open_slot(int n);
int show_slot(int n);
int discard_slot(int n);
int copy_slot(int dst, int src);
void free_all_slots();
void fill_slot_chars(int n, uint8_t ch);
void fill_slot_attrs(int n, uint8_t attr);
// Characters only; returns the column just after the text's end.
int put_text(int n, int col, int row, const char* text);
int put_text_attr(int n, int col, int row, uint8_t attr, const char* text);
// Exactly `width` cells: tabs advance to the next field offset 8k + 1, NUL cells after the end of the text.
// Returns the position in `text` just after the line's end (past the newline, or at the NUL).
const char* put_text_width(int n, int col, int row, int width, const char* text);
void put_char_attr(int n, int col, int row, uint8_t attr, uint8_t ch);
void fill_attr(int n, int col, int row, uint8_t attr, int count);
void put_hline(int n, int col, int row, int width, const char* three);
void put_hline_attr(int n, int col, int row, uint8_t attr, int width, const char* three);
void draw_frame(int n, int top, int bottom);
void draw_shadow(int n, int col, int row, int width, int height);
void scroll_up_line(int n, int left, int top, int right, int bottom, const char* text);
void scroll_down_line(int n, int left, int top, int right, int bottom, const char* text);
// `dst` holds width + 1 bytes: the centred text is NUL-terminated.
void center_text(const char* src, char* dst, int width);
// `text` centred in the `width` cells (at most 80) from `col`: the blanks before it and the text are
// written, the cells after it stay. Nothing is written when the text is wider.
void put_text_centred(int n, int col, int row, int width, uint8_t attr, const char* text);
void put_text_direct(int col, int row, const char* text);
void fill_char_direct(int col, int row, uint8_t ch, int count);
void update_clock(int mode);
// Closes every slot and forgets the last clock line (a new program run in the same process, the tests).
void reset_screen_state();

// Draws a double-line box (top C9 CD.. BB, sides BA with blanks between, bottom C8 CD.. BC) of `width` x
// `height` cells at (col, row) in `attr`.
void draw_box(int n, int col, int row, int width, int height, uint8_t attr);
// draw_box and then its shadow: the look of every window.
void draw_shadowed_box(int n, int col, int row, int width, int height, uint8_t attr);

// ---- Colour roles ----
extern uint8_t display_back_colour;
extern uint8_t input_data_colour;
extern uint8_t feature_highlight_colour;
extern uint8_t screen_border_colour;
extern uint8_t windows_menu_colour;
extern uint8_t general_message_colour;
extern uint8_t windows_colour;
extern uint8_t help_window_colour;
extern uint8_t hot_key_colour;
extern uint8_t shadow_colour;
extern uint8_t colour_block[10];     // the user's choice: eight roles, hot-key colour, shadow colour

void apply_monochrome();
void apply_colour_block();
void set_colour_defaults();

// The last formatted clock line, and the second at which it was formatted.
extern char clock_text[30];

// ---- The bell and the cursor ----
void beep(int n);
// The cursor shape of the start (kept so that insert mode and the exit can restore it).
void save_cursor_shape();
void restore_cursor_shape();
void show_cursor();
void hide_cursor();
void set_cursor(int col, int row);

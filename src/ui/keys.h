// Keyboard, command codes and field input: get_command turns the keyboard into command codes and serves the
// global hot keys; edit_field is the line editor of every typed field.
#pragma once

#include <cstdint>

extern int16_t pending_command;   // the command code of the last key, or a decision passed up between screens
extern uint16_t key_char;         // the character of the last key, letters in upper case; 0 for none
extern uint8_t key_is_letter;
extern uint8_t shift_state;       // 0 idle, 1 Alt down, 2 Ctrl down, 3 Shift down, 10 a shift key ended a wait
extern uint8_t hot_key_busy;
extern uint16_t help_screen;
extern uint16_t help_topic;

// Command codes with a name of their own.
enum : int16_t {
  cmd_esc = 0,
  cmd_select = 2,
  cmd_enter = 20,
  cmd_up = 41, cmd_down = 42, cmd_left = 43, cmd_right = 44,
  cmd_page_up = 45, cmd_page_down = 46, cmd_home = 47, cmd_end = 48,
  cmd_dot = 50,
  cmd_digit = 98, cmd_letter = 99,
  cmd_other = -100,
  cmd_ins = -1, cmd_del = -2, cmd_alt = -3, cmd_ctrl_released = -5,
  cmd_tab = -6, cmd_shift_tab = -7, cmd_shift = -10,
  cmd_redraw = -99,
  cmd_none = 1000,
};

void get_command();
void wait_key();
void wait_any_key();
int no_key_waiting();
void set_help_line(int slot, const char* text, const char* shift_text);
void redraw_help_line(int slot);
uint8_t edit_field(int col, int row, uint8_t attr, int width, int type, char* buf);
int char_allowed(int type);

// edit_field shows every character of a type-8 field as "*" while this is set (password fields).
extern uint8_t edit_field_masked;

// The windows the global hot keys open. Each program fills in the ones it has; a hot key whose window is
// not there is delivered as -99 (redraw).
struct HotKeyWindows {
  void (*help)() = nullptr;    // F1: the help viewer
  void (*exit)() = nullptr;    // F3: the Exit dialog
  void (*save)() = nullptr;    // F4: the File menu's Save
  void (*print)() = nullptr;   // F5: the print dialog of the edit data
};
extern HotKeyWindows hot_key_windows;

// Back to the state of a fresh start: no command, no shift key, no hot-key window, no key-help text, no
// keys held back by a Ctrl freeze (a new program run in the same process, the tests).
void reset_keyboard_state();

// Set in the companion program: F3 opens nothing and is turned into -99; Ok/Cancel also starts on Ok for
// help topic 46; the serial line uses the short time-out.
extern uint8_t is_companion;

// Keyboard, command codes and field input: get_command turns the keyboard into command codes and serves the
// global hot keys; edit_field is the line editor of every typed field.
#pragma once

#include <cstdint>
#include <string>

#include "state/state.h"   // is_companion

extern int16_t pending_command;   // the command code of the last key, or a decision passed up between screens
extern uint16_t key_char;         // the character of the last key, letters in upper case; 0 for none
extern uint8_t key_is_letter;
extern uint8_t shift_state;       // a ShiftState, kept between calls of get_command
extern uint8_t hot_key_busy;
extern uint16_t help_screen;
extern uint16_t help_topic;

// What get_command remembers of the shift keys (shift_state).
enum ShiftState : uint8_t {
  shift_idle = 0,
  shift_alt_down = 1,
  shift_ctrl_down = 2,     // the screen is frozen until Ctrl is released
  shift_shift_down = 3,    // the key-help line shows its Shift text
  shift_ended_wait = 10,   // a shift key was pressed during wait_key: its release does not act as well
};

// The command codes. The letter keys Y N H L R A B C D O have codes of their own (60-69); every other
// letter is cmd_letter, every digit cmd_digit.
enum : int16_t {
  cmd_esc = 0,
  cmd_f1 = 1, cmd_f2 = 2, cmd_f3 = 3, cmd_f4 = 4, cmd_f5 = 5,
  cmd_f6 = 6, cmd_f7 = 7, cmd_f8 = 8, cmd_f9 = 9, cmd_f10 = 10,
  cmd_select = 2,   // Space or F2
  cmd_enter = 20,
  cmd_up = 41, cmd_down = 42, cmd_left = 43, cmd_right = 44,
  cmd_page_up = 45, cmd_page_down = 46, cmd_home = 47, cmd_end = 48,
  cmd_dot = 50,
  cmd_letter_y = 60, cmd_letter_n = 61, cmd_letter_h = 62, cmd_letter_l = 63, cmd_letter_r = 64,
  cmd_letter_a = 65, cmd_letter_b = 66, cmd_letter_c = 67, cmd_letter_d = 68, cmd_letter_o = 69,
  cmd_digit = 98, cmd_letter = 99,
  cmd_window_moved = 100,   // left by move_window: the window redraws itself at its new place
  cmd_other = -100,
  cmd_ins = -1, cmd_del = -2, cmd_alt = -3, cmd_ctrl_released = -5,
  cmd_tab = -6, cmd_shift_tab = -7, cmd_shift = -10,
  cmd_shift_f1 = -11, cmd_shift_f2 = -12, cmd_shift_f3 = -13, cmd_shift_f4 = -14, cmd_shift_f5 = -15,
  cmd_shift_f6 = -16, cmd_shift_f7 = -17, cmd_shift_f8 = -18, cmd_shift_f9 = -19, cmd_shift_f10 = -20,
  cmd_ctrl_f1 = -21, cmd_ctrl_f2 = -22, cmd_ctrl_f3 = -23, cmd_ctrl_f4 = -24, cmd_ctrl_f5 = -25,
  cmd_ctrl_f6 = -26, cmd_ctrl_f7 = -27, cmd_ctrl_f8 = -28, cmd_ctrl_f9 = -29, cmd_ctrl_f10 = -30,
  cmd_alt_f1 = -31, cmd_alt_f2 = -32, cmd_alt_f3 = -33, cmd_alt_f4 = -34, cmd_alt_f5 = -35,
  cmd_alt_f6 = -36, cmd_alt_f7 = -37, cmd_alt_f8 = -38, cmd_alt_f9 = -39, cmd_alt_f10 = -40,
  cmd_redraw = -99,
  cmd_none = 1000,
};

void get_command();
// What get_command does after reading F1, F3, F4 or F5 (in pending_command): the hot key's window, as the
// windows already open allow, then Esc when Exit was confirmed, else -99 (redraw) unless the window left
// Esc. Other codes stay. Entries that open a hot-key window from a menu call it too.
void serve_hot_keys();
void wait_key();
void wait_any_key();
int no_key_waiting();
// The key-help line of a slot, and its Shift text. Where the keyboard cannot report Alt pressed alone, the
// key that stands for it is named in place of "Alt" ("F12:Menu", "Esc,F12:Cancel").
void set_help_line(int slot, const char* text, const char* shift_text);
// `text` with the Alt stand-in `stand_in` named in place of "Alt"; `text` itself when `stand_in` is empty.
std::string help_line_with_stand_in(const char* text, const std::string& stand_in);
void redraw_help_line(int slot);

// The field types of edit_field: which keys start editing and which characters a field takes.
enum FieldType : uint8_t {
  field_number = 0,       // digits, ".", blank
  field_decimal = 1,      // digits, blank and one "." after the first character
  field_phone = 2,        // digits, blank, A-D, "#", "*"
  field_name = 3,         // letters, digits, blank, "@#$%()*+,-/=\_|"; inserts move only the first 8
  field_file_name = 4,    // letters, digits, "@!#$%&'()-^_{}~"; F9 hands the field back; idle colour on leaving
  field_path = 5,         // any printable character; Right starts editing; idle colour on leaving
  field_tone = 6,         // QT and DQT tone codes ("67.0", "D023N"); F2 hands the field back
  field_file_chars = 7,   // the characters of field_file_name, without its keys
  field_any = 8,          // any printable character (message lines, the password)
};
// A field's width in cells and its type. A type above field_any starts editing on any key, the text kept.
struct FieldSpec {
  int width;
  FieldType type;
};
constexpr FieldSpec three_digit_field{3, field_number};   // IDs, channels, counts
constexpr FieldSpec frequency_field{8, field_decimal};    // "450.1250"
constexpr FieldSpec name_field{8, field_name};            // system and group names
constexpr FieldSpec tone_field{5, field_tone};            // "D023N", "103.5"

uint8_t edit_field(int col, int row, uint8_t attr, FieldSpec field, char* buf);
int char_allowed(int type);

// edit_field shows every character of a field_any field as "*" while this is set (password fields).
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


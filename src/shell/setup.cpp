#include "shell/setup.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

const char editor_help[] = "Arrows:Move  Space,F2:Change  F10:Default  Alt:Abort  Esc:Main";
const char editor_shift_help[] = "F2:Change";
const char path_help[] = "Enter:Input  Alt:Abort  Esc:Main";

// ---- The two-choice boxes: 36 x 7 at row 4, the title on row 6, the choices on row 8 ----

struct ChoiceBox {
  int col;
  const char* title;
  const char* choices;
  int choices_col;
  int hot_col[2];
  int bar_col[2];
  int bar_cells[2];
};

constexpr int choice_row = 4;
constexpr int choice_width = 36;
constexpr int choice_height = 7;

constexpr ChoiceBox port_box{30, "Setup Communication Port", "[ COM1 ]    [ COM2 ]", 37, {42, 54}, {38, 50}, {6, 6}};
constexpr ChoiceBox mode_box{20, "Display Color Mode", "[ Color ]   [ Black & White ]", 24, {26, 38}, {25, 37},
                             {7, 15}};

void draw_choice_box(int slot, const ChoiceBox& b, int selection) {
  uint8_t a = windows_colour;
  draw_shadowed_box(slot, b.col, choice_row, choice_width, choice_height, a);
  put_text_centred(slot, b.col + 1, choice_row + 2, choice_width - 2, a, b.title);
  put_text_attr(slot, b.choices_col, choice_row + 4, a, b.choices);
  for (int i = 0; i < 2; ++i)
    put_char_attr(slot, b.hot_col[i], choice_row + 4, a, static_cast<uint8_t>(b.choices[b.hot_col[i] - b.choices_col]));
  fill_attr(slot, b.bar_col[selection], choice_row + 4, feature_highlight_colour, b.bar_cells[selection]);
  set_help_line(slot, menu_key_help, "");
}

// One redraw: the box over the kept screen, shown.
void show_choice_box(int box_slot, int kept_slot, const ChoiceBox& b, int selection) {
  open_slot(box_slot);
  copy_slot(box_slot, kept_slot);
  draw_choice_box(box_slot, b, selection);
  show_slot(box_slot);
}

// ---- The colour editor ----

constexpr int role_count = 8;
constexpr int hot_key_entry = 8;
constexpr int shadow_entry = 9;

const char* const role_names[role_count] = {
    "display back color", "input data color",      "feature highlight color", "screen border info. color",
    "windows menu color", "general message color", "windows color",           "help window color"};
// The hot letter of each role and its column: the first letter, "M" of "menu" for the windows menu color.
const char role_letters[role_count] = {'D', 'I', 'F', 'S', 'M', 'G', 'W', 'H'};
const int role_letter_cols[role_count] = {27, 27, 27, 27, 35, 27, 27, 27};
// By background colour 0-7.
const char* const colour_names[8] = {"Black    ", "Blue     ", "Green    ", "Cyan     ",
                                     "Red      ", "Magenta  ", "Brown    ", "lightgray"};

constexpr int editor_col = 24;
constexpr int editor_row = 4;
constexpr int editor_width = 42;
constexpr int editor_height = 12;
constexpr int first_role_row = 7;
constexpr int role_col = 27;
constexpr int role_bar_cells = 25;
constexpr int colour_name_col = 55;
constexpr int display_colour_entry = 1;   // of the Setup menu

// The Setup pull-down with "Display color" selected, so that the menu under the dialogs shows a colour
// change at once.
void draw_setup_menu(int slot) { draw_pull_down_menu(slot, menu_setup, display_colour_entry, true); }

// The screen under the menus in the colours now in force: every attribute the display back color, the
// menu bar (row 0) and the key-help line (row 24) the screen border info. color.
void repaint_base_screen() {
  if (!slot_is_open(slot::base)) return;
  fill_slot_attrs(slot::base, display_back_colour);
  fill_attr(slot::base, 0, 0, screen_border_colour, 80);
  fill_attr(slot::base, 0, 24, screen_border_colour, 80);
}

// The colour block in force everywhere the editor's change should be seen: the roles, the screen under the
// menus, and the Setup menu and the mode box that the editor and the mode dialog are drawn over.
void apply_colour_change() {
  apply_colour_block();
  repaint_base_screen();
  if (colour_mode == 1 || !slot_is_open(slot::base)) return;
  if (slot_is_open(slot::colour_kept)) {
    copy_slot(slot::colour_kept, slot::base);
    draw_setup_menu(slot::colour_kept);
  }
  if (slot_is_open(slot::colour_mode_box)) {
    copy_slot(slot::colour_mode_box, slot::base);
    draw_setup_menu(slot::colour_mode_box);
    draw_choice_box(slot::colour_mode_box, mode_box, 0);
  }
}

void draw_colour_editor(int row) {
  uint8_t a = windows_colour;
  char line[editor_width];
  open_slot(slot::colour_editor);
  copy_slot(slot::colour_editor, slot::colour_mode_box);
  draw_shadowed_box(slot::colour_editor, editor_col, editor_row, editor_width, editor_height, a);
  put_text_centred(slot::colour_editor, editor_col + 1, editor_row + 1, editor_width - 2, a, "Setup Display Color");
  put_hline_attr(slot::colour_editor, editor_col, editor_row + 2, a, editor_width, "\xC7\xC4\xB6");
  for (int i = 0; i < role_count; ++i) {
    int r = first_role_row + i;
    std::snprintf(line, sizeof line, "%-*s : ", role_bar_cells, role_names[i]);
    put_text_attr(slot::colour_editor, role_col, r, a, line);
    put_char_attr(slot::colour_editor, role_letter_cols[i], r, a, static_cast<uint8_t>(role_letters[i]));
    put_text_attr(slot::colour_editor, colour_name_col, r, colour_block[i], colour_names[(colour_block[i] >> 4) & 7]);
  }
  fill_attr(slot::colour_editor, role_col, first_role_row + row, feature_highlight_colour, role_bar_cells);
  set_help_line(slot::colour_editor, editor_help, editor_shift_help);
  show_slot(slot::colour_editor);
}

// The role whose hot letter `c` is, or -1.
int role_of_letter(unsigned c) {
  for (int i = 0; i < role_count; ++i)
    if (c == static_cast<unsigned>(role_letters[i])) return i;
  return -1;
}

uint8_t background_step(uint8_t value, int step) { return static_cast<uint8_t>((value + 16 * step) & 0x7F); }
uint8_t foreground_step(uint8_t value, int step) {
  return static_cast<uint8_t>((value & 0xF0) | (((value & 0x0F) + 16 + step) & 0x0F));
}

// A key of the editor that changes a colour: true when it did.
bool change_colour(int16_t code, int row) {
  uint8_t& role = colour_block[row];
  uint8_t& hot = colour_block[hot_key_entry];
  uint8_t& shadow = colour_block[shadow_entry];
  switch (code) {
    case cmd_select:
    case cmd_right: role = background_step(role, 1); return true;
    case cmd_left:
    case cmd_shift_f2: role = background_step(role, -1); return true;
    case cmd_tab: role = foreground_step(role, 1); return true;
    case cmd_shift_tab: role = foreground_step(role, -1); return true;
    case cmd_f10: set_colour_defaults(); return true;
    case cmd_alt_f7: hot = static_cast<uint8_t>((hot + 1) & 0x0F); return true;
    case cmd_alt_f8: hot = static_cast<uint8_t>(hot + 16); return true;
    case cmd_alt_f9: shadow = static_cast<uint8_t>((shadow + 1) & 0x0F); return true;
    case cmd_alt_f10: shadow = static_cast<uint8_t>(shadow + 16); return true;
    default: return false;
  }
}

bool is_alt_function_key(int16_t code) { return code >= cmd_alt_f10 && code <= cmd_alt_f7; }

// ---- The help path box ----

void draw_path_box(const char* path) {
  uint8_t a = windows_colour;
  open_slot(slot::path_setup_box);
  copy_slot(slot::path_setup_box, slot::path_kept);
  draw_shadowed_box(slot::path_setup_box, 12, 7, 55, 5, a);
  put_text_attr(slot::path_setup_box, 18, 9, a, "Drive & Path :");
  put_text_attr(slot::path_setup_box, 33, 9, a, path);
  set_help_line(slot::path_setup_box, path_help, "");
  show_slot(slot::path_setup_box);
}

void show_monochrome_refusal() {
  open_slot(slot::colour_kept);
  beep(2);
  open_slot(slot::colour_mode_box);
  uint8_t a = general_message_colour;
  draw_shadowed_box(slot::colour_mode_box, 20, 8, 40, 10, a);
  const struct {
    int row;
    const char* text;
  } lines[] = {{10, "ERROR !"}, {12, "Can not Setup Color."}, {13, "This Display is Monochrome CRT."},
               {15, "Press any key."}};
  for (const auto& l : lines) put_text_centred(slot::colour_mode_box, 21, l.row, 38, a, l.text);
  show_slot(slot::colour_mode_box);
  wait_key();
  show_slot(slot::colour_kept);
}

}  // namespace

bool second_serial_port_exists() { return ((pc::equipment_word() >> 9) & 7) > 1; }

void setup_com_port() {
  if (!second_serial_port_exists()) {
    com_port = 0;
    show_no_com2_box();
    get_command();
    return;
  }
  int selection = com_port == 1 ? 1 : 0;
  open_slot(slot::port_kept);
  for (;;) {
    show_choice_box(slot::port_box, slot::port_kept, port_box, selection);
    get_command();
    int16_t code = pending_command;
    if (code == cmd_esc || code == cmd_alt) break;
    if (code == cmd_left || code == cmd_right) {
      selection ^= 1;
    } else if (code == cmd_f10) {
      selection = 0;
    } else if (code == cmd_enter || key_char == '1' || key_char == '2') {
      if (code != cmd_enter) selection = key_char - '1';
      com_port = static_cast<uint8_t>(selection);
      // The box stays with the choice until the menus close.
      show_choice_box(slot::port_box, slot::port_kept, port_box, selection);
      pending_command = cmd_esc;
      break;
    }
  }
  discard_slot(slot::port_kept);
}

void setup_display_colour() {
  if (mono_display) {
    show_monochrome_refusal();
    pending_command = cmd_esc;
    colour_mode = 1;
    return;
  }
  int selection = colour_mode == 0 ? 0 : 1;
  open_slot(slot::colour_kept);
  for (;;) {
    help_screen = 141;
    help_topic = 1000;
    show_choice_box(slot::colour_mode_box, slot::colour_kept, mode_box, selection);
    get_command();
    int16_t code = pending_command;
    if (leave_on_esc_or_alt(slot::colour_kept)) return;
    if (code == cmd_left || code == cmd_right) {
      selection ^= 1;
      continue;
    }
    if (key_char == 'C')
      selection = 0;
    else if (key_char == 'B')
      selection = 1;
    else if (code != cmd_enter)
      continue;

    if (selection == 1) {
      colour_mode = 1;
      apply_monochrome();
      repaint_base_screen();
      pending_command = cmd_esc;
      discard_slot(slot::colour_kept);
      return;
    }
    colour_mode = 0;
    // The editor keeps the screen with this box, Color selected, under it.
    show_choice_box(slot::colour_mode_box, slot::colour_kept, mode_box, 0);
    edit_colours();
    if (pending_command != cmd_alt) {
      discard_slot(slot::colour_kept);
      return;
    }
  }
}

void edit_colours() {
  int row = 0;
  bool after_alt_key = false;
  open_slot(slot::colour_mode_box);
  apply_colour_change();
  for (;;) {
    help_screen = 141;
    help_topic = static_cast<uint16_t>(96 + row);
    draw_colour_editor(row);
    get_command();
    int16_t code = pending_command;
    // Alt-F7 ... Alt-F10 come with the Alt key held, and its release follows them: that release is part of
    // the key, not the user leaving the editor.
    if (code == cmd_alt && after_alt_key) {
      after_alt_key = false;
      continue;
    }
    after_alt_key = is_alt_function_key(code);
    if (leave_on_esc_or_alt(slot::colour_mode_box)) return;
    int picked = role_of_letter(key_char);
    if (picked >= 0) {
      row = picked;
    } else if (code == cmd_down || code == cmd_enter) {
      row = (row + 1) % role_count;
    } else if (code == cmd_up) {
      row = (row + role_count - 1) % role_count;
    } else if (change_colour(code, row)) {
      apply_colour_change();
    }
  }
}

void setup_help_path() {
  open_slot(slot::path_kept);
  for (;;) {
    // The field edits a copy: help_path changes only when the folder holds the help file.
    char path[dir_size];
    std::memcpy(path, help_path, sizeof path);
    path[dir_size - 2] = 0;
    path[dir_size - 1] = 0;
    draw_path_box(path);
    edit_field(33, 9, windows_colour, {28, field_path}, path);
    if (leave_on_esc_or_alt(slot::path_kept)) return;
    if (pending_command != cmd_enter) continue;
    int found = check_path(path, help_file_name);
    if (found == 0) {
      set_text(help_path, path);
      pending_command = cmd_esc;
      discard_slot(slot::path_kept);
      return;
    }
    if (found == 1) {
      error_file_not_found();
      wait_key();
    }
  }
}

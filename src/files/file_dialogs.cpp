#include "files/file_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editors/move_window.h"
#include "editors/source_image.h"
#include "files/data_file.h"
#include "files/directory_browser.h"
#include "pc/dos.h"
#include "shell/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

char chosen_name[chosen_name_size];
uint8_t file_type_col = 20;
uint8_t file_type_row = 10;

namespace {

constexpr int path_under_slot = 20, path_slot = 21;
constexpr int name_under_slot = 24, name_slot = 25;
constexpr int type_under_slot = 26, type_slot = 27;
constexpr int confirm_slot = 28;
constexpr int save_confirm_slot = 90;   // Save can open over a dialog that holds slot 28

constexpr int path_col = 13, path_row = 3, path_width = 53, path_height = 5;
constexpr int path_field_col = 33, path_field_row = 5, path_field_width = 28;
constexpr int name_col = 27, name_row = 6, name_width = 34, name_height = 5;
constexpr int name_field_col = 48, name_field_row = 8, name_field_width = 8;
constexpr int type_width = 47, type_height = 6;

constexpr int path_field_type = 5;   // path characters
constexpr int name_field_type = 4;   // file-name characters
constexpr int16_t cmd_f9 = 9;

// The free space a new data file needs.
constexpr int32_t data_file_space = 6143;
constexpr int base_name_length = 8;

const char input_help[] = "Enter:Input  Alt:Abort  Esc:Main";

// chosen_name := `name` up to its first "." (and at most the eight characters of a DOS name).
void set_base_name(const char* name) {
  char base[chosen_name_size] = {};
  std::memcpy(base, name, strnlen(name, chosen_name_size - 1));
  cut_extension(base);
  base[base_name_length] = 0;
  set_text(chosen_name, base);
}

// check_path on data_dir and chosen_name: 0 the file exists, 1 it does not, negative reported.
int chosen_file_state() {
  char dir[dir_size];
  set_text(dir, data_dir);
  return check_path(dir, chosen_name);
}

void report(void (*box)()) {
  box();
  wait_key();
}

// The frame the three boxes share: `slot` over a copy of `under`, a double box, then (close_box) the
// shadow and the help line.
void open_box(int slot, int under, int col, int row, int width, int height) {
  open_slot(slot);
  copy_slot(slot, under);
  draw_box(slot, col, row, width, height, windows_colour);
}

void close_box(int slot, int col, int row, int width, int height, const char* help) {
  draw_shadow(slot, col, row, width, height);
  set_help_line(slot, help, "");
  show_slot(slot);
}

void draw_path_box(const char* path) {
  uint8_t a = windows_colour;
  open_box(path_slot, path_under_slot, path_col, path_row, path_width, path_height);
  put_text_attr(path_slot, 18, path_field_row, a, "Drive & Path :");
  put_text_attr(path_slot, path_field_col, path_field_row, a, path);
  close_box(path_slot, path_col, path_row, path_width, path_height, input_help);
}

void draw_name_box() {
  uint8_t a = windows_colour;
  open_box(name_slot, name_under_slot, name_col, name_row, name_width, name_height);
  put_text_attr(name_slot, 31, name_field_row, a, "Save File Name :");
  put_text_attr(name_slot, name_field_col, name_field_row, a, chosen_name);
  close_box(name_slot, name_col, name_row, name_width, name_height, "Enter:Input  F9:Directory  Alt:Abort  Esc:Main");
}

void draw_type_box() {
  uint8_t a = windows_colour;
  int c = file_type_col;
  int r = file_type_row;
  open_box(type_slot, type_under_slot, c, r, type_width, type_height);
  put_text_attr(type_slot, c + 1, r + 1, a, "Which type of file do you want to save as ?");
  put_hline_attr(type_slot, c, r + 2, a, type_width, "\xC7\xC4\xB6");
  put_text_attr(type_slot, c + 11, r + 3, a, "[ Data File            ]");
  put_text_attr(type_slot, c + 11, r + 4, a, "[ Source File of Merge ]");
  fill_attr(type_slot, c + 11, r + 3 + (save_as_source ? 1 : 0), feature_highlight_colour, 24);
  close_box(type_slot, c, r, type_width, type_height, input_help);
}

// Esc or Alt in a field ends its dialog: Esc drops the screen saved under the box, Alt shows it again.
// true for either.
bool field_left(int under) {
  if (pending_command == cmd_esc) {
    discard_slot(under);
    return true;
  }
  if (pending_command == cmd_alt) {
    show_slot(under);
    return true;
  }
  return false;
}

// The load, save or delete itself, behind its wait box. 0 done, 1 failed or cancelled.
int run_file_action(int kind) {
  int result;
  if (kind == kind_load) {
    // A source set of another model takes the image with it.
    if (source_model_mismatch(chosen_name) && !new_data()) return pending_command == cmd_esc ? 0 : 1;
    show_wait_box("Please wait for loading", "the data from disk.");
    result = is_source_name(chosen_name) ? load_source_file(chosen_name, 0) : load_data_file(chosen_name, 0);
    // The file went between the check and the open.
    if (result == 2) report(error_file_not_found);
  } else if (kind == kind_delete) {
    show_wait_box("Please wait for deleting", "the data from disk.");
    result = delete_data_file(chosen_name, 0);
  } else {
    show_wait_box("Please wait for saving", "the data to disk.");
    result = save_as_source ? save_source_file(chosen_name, 0) : save_data_file(chosen_name, 0);
    // A file DOS could not create without a critical error: no room for it.
    if (result == 2) report(error_disk_full);
  }
  return result == 0 ? 0 : 1;
}

}  // namespace

bool is_plain_file_name(const char* name) {
  return pc::is_dos_name(std::string(name, strnlen(name, chosen_name_size)));
}

void ask_drive_and_path(int kind) {
  char path[dir_size];
  set_text(path, data_dir);
  open_slot(path_under_slot);
  for (;;) {
    draw_path_box(path);
    edit_field(path_field_col, path_field_row, windows_colour, path_field_width, path_field_type, path);
    if (field_left(path_under_slot)) return;
    // A refused path stays in the field to be corrected.
    if (pending_command != cmd_enter || check_path(path, "") != 0) continue;
    set_text(data_dir, path);
    draw_path_box(data_dir);
    if (kind == kind_save_as)
      ask_save_name();
    else
      browse_list(kind);
    if (pending_command == cmd_esc) {
      discard_slot(path_under_slot);
      return;
    }
    set_text(path, data_dir);
  }
}

void ask_save_name() {
  set_base_name(data_file_name);
  open_slot(name_under_slot);
  for (;;) {
    draw_name_box();
    edit_field(name_field_col, name_field_row, windows_colour, name_field_width, name_field_type, chosen_name);
    if (field_left(name_under_slot)) return;
    int16_t code = pending_command;
    if (code == cmd_f9) {
      if (browse_list(kind_save_as)) {
        char picked[chosen_name_size];
        std::memcpy(picked, chosen_name, sizeof picked);
        set_base_name(picked);
      }
      if (pending_command == cmd_esc) {
        discard_slot(name_under_slot);
        return;
      }
      continue;
    }
    if (code != cmd_enter) continue;
    // A file needs a name before its extension.
    if (chosen_name[0] == 0) {
      beep(1);
      continue;
    }
    if (ask_file_type(kind_save_as) == 1) {
      set_base_name(data_file_name);
      continue;
    }
    discard_slot(name_under_slot);
    pending_command = cmd_esc;
    return;
  }
}

int ask_file_type(int kind) {
  // F4 while a Save dialog is open would open a second one over the same slots.
  if (slot_is_open(type_under_slot)) return 1;
  open_slot(type_under_slot);
  for (;;) {
    draw_type_box();
    get_command();
    move_window(type_slot, &file_type_col, &file_type_row, type_width, type_height);
    switch (pending_command) {
      case cmd_up:
      case cmd_down:
      case cmd_left:
      case cmd_right: save_as_source = save_as_source ? 0 : 1; break;
      case cmd_esc: discard_slot(type_under_slot); return 0;
      case cmd_alt: show_slot(type_under_slot); return 1;
      case cmd_enter:
        append_extension(chosen_name);
        if (confirm_file_action(kind) == 0) {
          discard_slot(type_under_slot);
          return 0;
        }
        cut_extension(chosen_name);
        break;
      default: break;
    }
  }
}

int confirm_file_action(int kind) {
  if (kind == kind_save) {
    set_base_name(save_as_source ? source_file_name : data_file_name);
    append_extension(chosen_name);
  }
  // The name is joined to data_dir: it must not name anything outside it.
  if (!is_plain_file_name(chosen_name)) {
    show_path_not_found_box(chosen_name);
    wait_key();
    return 1;
  }
  int state = chosen_file_state();
  if (state < 0) return 1;

  char line1[41] = "";
  char line2[41] = "";
  uint8_t attr = windows_colour;
  if (kind == kind_load || kind == kind_delete) {
    if (state == 1) {
      report(error_file_not_found);
      return 1;
    }
    std::snprintf(line1, sizeof line1, "%s file name : %s", kind == kind_load ? "Load" : "Delete", chosen_name);
  } else if (state == 1) {
    int32_t needed = save_as_source ? source_file_size() : data_file_space;
    if (check_free_space(data_dir[0], needed) != 0) return 1;
    std::snprintf(line1, sizeof line1, "Save file name : %s", chosen_name);
  } else {
    beep(1);
    attr = general_message_colour;
    std::snprintf(line1, sizeof line1, "Warning Over Write !!");
    std::snprintf(line2, sizeof line2, "Save file name : %s", chosen_name);
  }

  if (!ask_ok_cancel(kind == kind_save ? save_confirm_slot : confirm_slot, attr, line1, line2)) {
    if (pending_command == cmd_esc) return 0;   // Esc: nothing done, back to the main screen
    cut_extension(chosen_name);
    return 1;
  }
  return run_file_action(kind);
}

void save_current_file() {
  // F4 can open over a dialog that still works on chosen_name (the Load or Delete question, the Save As
  // name being typed): that dialog must go on with its own name, not the one saved here.
  char kept[chosen_name_size];
  std::memcpy(kept, chosen_name, sizeof kept);
  ask_file_type(kind_save);
  std::memcpy(chosen_name, kept, sizeof kept);
}

void install_file_hot_keys() { hot_key_windows.save = save_current_file; }

/*
 * Runs the File menu's dialogs as nested key loops: the path field leads to the browser or the
 * Save As name field, the name field to the type choice, and that to confirm_file_action. The
 * loops talk through pending_command and the shared chosen_name: an Esc left by an inner dialog
 * closes the ones around it, while other commands bring the outer field back. Each dialog opens
 * its "under" slot once, then redraws its box over a copy of it on every pass.
 */
#include "file_screens/file_dialogs.h"

#include <cstring>

#include "file_screens/directory_browser.h"
#include "file_screens/file_action.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "pc/dos.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"


namespace {


constexpr int path_col = 13, path_row = 3, path_width = 53, path_height = 5;
constexpr int path_field_col = 33, path_field_row = 5;
constexpr int name_col = 27, name_row = 6, name_width = 34, name_height = 5;
constexpr int name_field_col = 48, name_field_row = 8;
constexpr int type_width = 47, type_height = 6;

constexpr FieldSpec path_field{28, field_path};
// Eight characters, the base name alone. With a four-character extension and the NUL it fills the
// 13 bytes of chosen_name.
constexpr FieldSpec file_name_field{8, field_file_name};

const char input_help[] = "Enter:Input  Alt:Abort  Esc:Main";

// The frame the three boxes share: `slot` over a copy of `under`, a double box, then (close_box) the
// shadow and the help line.
void open_box(int slot, int under, int col, int row, int width, int height) {
  open_slot(slot);
  // Starting from a fresh copy of `under` wipes the previous pass's box, which matters when the
  // box has moved or its text has become shorter.
  copy_slot(slot, under);
  draw_box(slot, col, row, width, height, windows_colour);
}

void close_box(int slot, int col, int row, int width, int height, const char* help) {
  draw_shadow(slot, col, row, width, height);
  set_help_line(slot, help, "");
  // Shown last, when shadow and help line are already in the slot.
  show_slot(slot);
}

void draw_path_box(const char* path) {
  uint8_t a = windows_colour;
  open_box(slot::path_box, slot::path_under, path_col, path_row, path_width, path_height);
  put_text_attr(slot::path_box, 18, path_field_row, a, "Drive & Path :");
  put_text_attr(slot::path_box, path_field_col, path_field_row, a, path);
  close_box(slot::path_box, path_col, path_row, path_width, path_height, input_help);
}

void draw_name_box() {
  uint8_t a = windows_colour;
  open_box(slot::file_name_box, slot::file_name_under, name_col, name_row, name_width, name_height);
  put_text_attr(slot::file_name_box, 31, name_field_row, a, "Save File Name :");
  put_text_attr(slot::file_name_box, name_field_col, name_field_row, a, file_dialog.chosen_name);
  close_box(slot::file_name_box, name_col, name_row, name_width, name_height, "Enter:Input  F9:Directory  Alt:Abort  Esc:Main");
}

void draw_type_box() {
  uint8_t a = windows_colour;
  // Read again at every draw, because move_window in ask_file_type works on this same place.
  int c = window_places.file_type.col;
  int r = window_places.file_type.row;
  open_box(slot::file_type_box, slot::file_type_under, c, r, type_width, type_height);
  put_text_attr(slot::file_type_box, c + 1, r + 1, a, "Which type of file do you want to save as ?");
  put_hline_attr(slot::file_type_box, c, r + 2, a, type_width, "\xC7\xC4\xB6");
  put_text_attr(slot::file_type_box, c + 11, r + 3, a, "[ Data File            ]");
  put_text_attr(slot::file_type_box, c + 11, r + 4, a, "[ Source File of Merge ]");
  // Both choices are 24 characters wide, so one bar fits either: row r + 3 for the data file, r +
  // 4 for the source file.
  fill_attr(slot::file_type_box, c + 11, r + 3 + (save_as_source ? 1 : 0), feature_highlight_colour, 24);
  close_box(slot::file_type_box, c, r, type_width, type_height, input_help);
}

}  // namespace

// Edits a copy, so data_dir stays as it was until check_path has accepted the new path; leaving
// the field before that changes nothing.
void ask_drive_and_path(int kind) {
  char path[dir_size];
  set_text(path, data_dir);
  open_slot(slot::path_under);
  for (;;) {
    draw_path_box(path);
    edit_field(path_field_col, path_field_row, windows_colour, path_field, path);
    if (leave_on_esc_or_alt(slot::path_under)) return;
    // A refused path stays in the field to be corrected.
    if (pending_command != cmd_enter || check_path(path, "") != 0) continue;
    set_text(data_dir, path);
    draw_path_box(data_dir);
    if (kind == kind_save_as)
      ask_save_name();
    else
      browse_list(kind);
    // Esc means the inner dialog did its work or the user left for the main screen. After anything
    // else the loop shows the path field again, refilled from data_dir.
    if (pending_command == cmd_esc) {
      discard_slot(slot::path_under);
      return;
    }
    set_text(path, data_dir);
  }
}

// The field holds a base name only: a data_file_name of "TEST.910" starts it as "TEST".
// ask_file_type adds the extension once the type is chosen.
void ask_save_name() {
  set_base_name(data_file_name);
  open_slot(slot::file_name_under);
  for (;;) {
    draw_name_box();
    edit_field(name_field_col, name_field_row, windows_colour, file_name_field, file_dialog.chosen_name);
    if (leave_on_esc_or_alt(slot::file_name_under)) return;
    int16_t code = pending_command;
    if (code == cmd_f9) {
      if (browse_list(kind_save_as)) {
        char picked[chosen_name_size];
        std::memcpy(picked, file_dialog.chosen_name, sizeof picked);
        // The browser picks a full name with its extension, which must go before the name returns
        // to the field.
        set_base_name(picked);
      }
      if (pending_command == cmd_esc) {
        discard_slot(slot::file_name_under);
        return;
      }
      continue;
    }
    if (code != cmd_enter) continue;
    // A file needs a name before its extension.
    if (file_dialog.chosen_name[0] == 0) {
      beep(1);
      continue;
    }
    // A 1 comes back to the field, which then starts again from data_file_name and not from the
    // name that was typed.
    if (ask_file_type(kind_save_as) == 1) {
      set_base_name(data_file_name);
      continue;
    }
    discard_slot(slot::file_name_under);
    // Set whatever the type box left behind, so that ask_drive_and_path closes too instead of
    // asking for the path again.
    pending_command = cmd_esc;
    return;
  }
}

int ask_file_type(int kind) {
  // F4 while a Save dialog is open would open a second one over the same slots.
  if (slot_is_open(slot::file_type_under)) return 1;
  open_slot(slot::file_type_under);
  for (;;) {
    draw_type_box();
    get_command();
    move_window(slot::file_type_box, window_places.file_type, type_width, type_height);
    switch (pending_command) {
      case cmd_up:
      case cmd_down:
      case cmd_left:
      // With two choices, each arrow simply flips to the other. The choice lives in the global
      // save_as_source, which confirm_file_action reads to pick the writer, so leaving with Alt
      // does not undo it.
      case cmd_right: save_as_source = save_as_source ? 0 : 1; break;
      case cmd_esc: discard_slot(slot::file_type_under); return 0;
      case cmd_alt: show_slot(slot::file_type_under); return 1;
      case cmd_enter:
        // This name counts for Save As. For kind_save, confirm_file_action rebuilds chosen_name
        // from the current source or data file name.
        append_extension(file_dialog.chosen_name);
        if (confirm_file_action(kind) == 0) {
          discard_slot(slot::file_type_under);
          return 0;
        }
        // The box stays open after a cancel or failure, and the next Enter appends an extension
        // again, so the name must be back to its base. confirm_file_action cuts it only after a
        // Cancel, not after a failed save.
        cut_extension(file_dialog.chosen_name);
        break;
      default: break;
    }
  }
}

void save_current_file() {
  // F4 can open over a dialog that still works on chosen_name (the Load or Delete question, the Save As
  // name being typed): that dialog must go on with its own name, not the one saved here.
  char kept[chosen_name_size];
  std::memcpy(kept, file_dialog.chosen_name, sizeof kept);
  ask_file_type(kind_save);
  std::memcpy(file_dialog.chosen_name, kept, sizeof kept);
}

void install_file_hot_keys() { hot_key_windows.save = save_current_file; }

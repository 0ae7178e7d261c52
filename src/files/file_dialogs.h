// The File menu's dialogs: the drive-and-path field, the Save As name field, the choice between a data
// file and a source file, and the Ok/Cancel confirmation that finally loads, saves or deletes. The two
// directory browsers are in files/directory_browser.h.
#pragma once

#include <cstdint>

// What a dialog is for.
enum FileKind : int { kind_load = 0, kind_save_as = 1, kind_delete = 2, kind_save = 3 };

constexpr int chosen_name_size = 13;

// The name the browsers and the name field fill and the confirmation uses: "NAME.EXT", NUL-padded.
extern char chosen_name[chosen_name_size];

// Top-left corner of the file-type box; move_window changes it for the rest of the run.
extern uint8_t file_type_col;
extern uint8_t file_type_row;

// File menu Load (kind 0), save As (kind 1) and Delete (kind 2): edits data_dir, then opens the browser
// or the Save As name field. Ends with pending_command Esc when the work is done or the user left to the
// main screen, Alt when the user aborted in the path field.
void ask_drive_and_path(int kind);
// The "Save File Name :" field of Save As.
void ask_save_name();
// "Which type of file do you want to save as ?" for Save As (kind 1) and Save (kind 3). 0 when it ended
// (saved, or Esc), 1 on Alt.
int ask_file_type(int kind);
// The Ok/Cancel question and then the load, save or delete of chosen_name in data_dir. 0 done (or Esc
// with nothing done, pending_command Esc), 1 cancelled or failed.
int confirm_file_action(int kind);

// The File menu's Save(=F4) and the F4 hot key: saves under the current data or source file name, and
// leaves chosen_name as it was for the dialog that F4 may have opened over.
void save_current_file();
// Puts save_current_file behind the F4 hot key.
void install_file_hot_keys();

// Whether `name` may be used as a file name inside data_dir: a DOS name with no path in it.
bool is_plain_file_name(const char* name);

// The File menu's dialogs: the drive-and-path field, the Save As name field, the choice between a data
// file and a source file, and the Ok/Cancel confirmation that finally loads, saves or deletes. The two
// directory browsers are in file_screens/directory_browser.h.
#pragma once

#include "file_screens/file_action.h"

// File menu Load (kind 0), save As (kind 1) and Delete (kind 2): edits data_dir, then opens the browser
// or the Save As name field. Ends with pending_command Esc when the work is done or the user left to the
// main screen, Alt when the user aborted in the path field.
void ask_drive_and_path(int kind);
// The "Save File Name :" field of Save As.
void ask_save_name();
// "Which type of file do you want to save as ?" for Save As (kind 1) and Save (kind 3). 0 when it ended
// (saved, or Esc), 1 on Alt.
int ask_file_type(int kind);
// The File menu's Save(=F4) and the F4 hot key: saves under the current data or source file name, and
// leaves chosen_name as it was for the dialog that F4 may have opened over.
void save_current_file();
// Puts save_current_file behind the F4 hot key.
void install_file_hot_keys();

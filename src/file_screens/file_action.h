// The end of every File dialog: chosen_name, the Ok/Cancel question, and the load, save or delete of
// chosen_name in data_dir that it starts.
#pragma once

#include <cstdint>

// What a dialog is for.
enum FileKind : int { kind_load = 0, kind_save_as = 1, kind_delete = 2, kind_save = 3 };

constexpr int chosen_name_size = 13;

// The name the browsers and the name field fill and the confirmation uses: "NAME.EXT", NUL-padded.
struct FileDialogState {
  char chosen_name[chosen_name_size] = {};
};
extern FileDialogState file_dialog;

// The File screens' state as at program start: the chosen name and the directory list.
void reset_file_screens_state();

// chosen_name := `name` up to its first "." (and at most the eight characters of a DOS name).
void set_base_name(const char* name);
// The Ok/Cancel question and then the load, save or delete of chosen_name in data_dir. 0 done (or Esc
// with nothing done, pending_command Esc), 1 cancelled or failed.
int confirm_file_action(int kind);
// Whether `name` may be used as a file name inside data_dir: a DOS name with no path in it.
bool is_plain_file_name(const char* name);

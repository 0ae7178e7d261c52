#include "file_screens/file_action.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "file_screens/directory_browser.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "pc/dos.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

FileDialogState file_dialog;

void reset_file_screens_state() {
  file_dialog = FileDialogState{};
  directory_list = DirectoryList{};
}

namespace {


// The free space a new data file needs.
constexpr int32_t data_file_space = 6143;
constexpr int base_name_length = 8;

void report_box(void (*box)()) {
  box();
  wait_key();
}

// check_path on data_dir and chosen_name: 0 the file exists, 1 it does not, negative reported.
int chosen_file_state() {
  char dir[dir_size];
  set_text(dir, data_dir);
  return check_path(dir, file_dialog.chosen_name);
}

// The load, save or delete itself, behind its wait box. 0 done, 1 failed or cancelled.
int run_file_action(int kind) {
  int result;
  if (kind == kind_load) {
    // A source set of another model takes the image with it.
    if (source_model_mismatch(file_dialog.chosen_name) && !new_data()) return pending_command == cmd_esc ? 0 : 1;
    show_wait_box("Please wait for loading", "the data from disk.");
    result = is_source_name(file_dialog.chosen_name) ? load_source_file(file_dialog.chosen_name, name_in_data_dir) : load_data_file(file_dialog.chosen_name, name_in_data_dir);
    // The file went between the check and the open.
    if (result == 2) report_box(error_file_not_found);
  } else if (kind == kind_delete) {
    show_wait_box("Please wait for deleting", "the data from disk.");
    result = delete_data_file(file_dialog.chosen_name, name_in_data_dir);
  } else {
    show_wait_box("Please wait for saving", "the data to disk.");
    result = save_as_source ? save_source_file(file_dialog.chosen_name, name_in_data_dir) : save_data_file(file_dialog.chosen_name, name_in_data_dir);
    // A file DOS could not create without a critical error: no room for it.
    if (result == 2) report_box(error_disk_full);
  }
  return result == 0 ? 0 : 1;
}

}  // namespace

// chosen_name := `name` up to its first "." (and at most the eight characters of a DOS name).
void set_base_name(const char* name) {
  char base[chosen_name_size] = {};
  std::memcpy(base, name, strnlen(name, chosen_name_size - 1));
  cut_extension(base);
  base[base_name_length] = 0;
  set_text(file_dialog.chosen_name, base);
}

bool is_plain_file_name(const char* name) {
  return pc::is_dos_name(std::string(name, strnlen(name, chosen_name_size)));
}

int confirm_file_action(int kind) {
  if (kind == kind_save) {
    set_base_name(save_as_source ? source_file_name : data_file_name);
    append_extension(file_dialog.chosen_name);
  }
  // The name is joined to data_dir: it must not name anything outside it.
  if (!is_plain_file_name(file_dialog.chosen_name)) {
    show_path_not_found_box(file_dialog.chosen_name);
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
      report_box(error_file_not_found);
      return 1;
    }
    std::snprintf(line1, sizeof line1, "%s file name : %s", kind == kind_load ? "Load" : "Delete", file_dialog.chosen_name);
  } else if (state == 1) {
    int32_t needed = save_as_source ? source_file_size() : data_file_space;
    if (check_free_space(data_dir[0], needed) != 0) return 1;
    std::snprintf(line1, sizeof line1, "Save file name : %s", file_dialog.chosen_name);
  } else {
    beep(1);
    attr = general_message_colour;
    std::snprintf(line1, sizeof line1, "Warning Over Write !!");
    std::snprintf(line2, sizeof line2, "Save file name : %s", file_dialog.chosen_name);
  }

  if (!ask_ok_cancel(kind == kind_save ? slot::save_confirm : slot::file_confirm, attr, line1, line2)) {
    if (pending_command == cmd_esc) return 0;   // Esc: nothing done, back to the main screen
    cut_extension(file_dialog.chosen_name);
    return 1;
  }
  return run_file_action(kind);
}

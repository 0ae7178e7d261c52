/*
 * Wraps the reads, writes and deletes of files/ for the screens: each operation's FileResult goes
 * through report_file_result, which shows the box it calls for and turns it into 0, 1 or 2. A
 * finished load or save then sets pending_command, which the dialog loops read to decide whether
 * to close.
 */
#include "file_screens/file_operations.h"

#include "files/data_file.h"
#include "files/source_file.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

bool ask_to_clear_data() { return new_data() != 0; }

// After a load or save that is done: the screen the user goes back to.
void after_load() { pending_command = cmd_esc; }
// A save from popup 4 lies over another screen, where Esc would be taken as leaving that one too.
void after_save() { pending_command = hot_key_popup == 4 ? cmd_redraw : cmd_esc; }

}  // namespace

int report_file_result(FileResult result) {
  switch (result) {
    case FileResult::done: return 0;
    case FileResult::not_opened: return 2;
    case FileResult::kept: return 1;
    case FileResult::disk_error: report_disk_error(); return 1;
    case FileResult::disk_full:
      error_disk_full();
      wait_key();
      return 1;
    case FileResult::invalid_data: report_invalid_data(); return 1;
  }
  // A result without a case counts as a failure, with no box.
  return 1;
}

int new_data() {
  // On a refusal pending_command stays as the question left it; run_file_action reads it to tell
  // Esc from Cancel.
  if (!ask_ok_cancel(slot::file_confirm, general_message_colour, "Warning !!", "All data will be cleared.")) return 0;
  clear_data();
  pending_command = cmd_esc;
  return 1;
}

int load_data_file(const char* name, NameMode mode) {
  int result = report_file_result(read_data_file(name, mode));
  if (result == 0) after_load();
  return result;
}

int save_data_file(const char* name, NameMode mode) {
  int result = report_file_result(write_data_file(name, mode));
  if (result == 0) after_save();
  return result;
}

int delete_data_file(const char* name, NameMode mode) {
  // A delete that DOS refused without a critical error fails without a box.
  int result = report_file_result(remove_data_file(name, mode));
  // Folds 2 into 1, so callers see only done or failed.
  return result == 0 ? 0 : 1;
}

int load_source_file(const char* name, NameMode mode) {
  int result = report_file_result(read_source_file(name, mode, ask_to_clear_data));
  if (result == 0) after_load();
  return result;
}

int save_source_file(const char* name, NameMode mode) {
  int result = report_file_result(write_source_file(name, mode));
  if (result == 0) after_save();
  return result;
}

int resume_from_temporary_files() {
  // The source set goes first and its result is dropped, so a missing "qdxs.tmp" does not keep
  // "qdx.tmp" from loading.
  load_source_file("qdxs.tmp", name_as_given);
  return load_data_file("qdx.tmp", name_as_given);
}

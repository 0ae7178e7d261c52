#include "companion/companion.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "companion/companion_jobs.h"
#include "companion/test_mode.h"
#include "companion/tuning.h"
#include "editors/merge_screen.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include "shell/companion_start.h"
#include "shell/home_screen.h"
#include "shell/main_program.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

CompanionRun companion_run;

namespace {

const char main_program_file[] = "qdx71r.exe";

constexpr int systems_per_column = 16;

const char home_help[] = "Arrows:Move  Space,F2:Select  Alt:Menu";
const char home_shift_help[] = "F2:Select";
const char merge_help[] = "Arrow:Move  Alt Menu  Tab:Change  F7:Copy  Alt:Menu";
const char lockout_heading[] = "No.  Format        Name     LockOut";

// ---- start-up ----

// Loads a temporary file with `load` when it is there: the load's result, a disk error (2) reported; -1
// when the file is not there.
int load_temporary_file(const char* name, int (*load)(const char* name, NameMode mode)) {
  disk_error = 0;
  if (!pc::dos_exists(name)) return -1;
  int result = load(name, name_as_given);
  if (result == 2) show_message_box("Temporary file not read.", "Press any key.");
  return result;
}

// The temporary files as the main program reads them when it resumes: "qdxs.tmp" first (its load names
// the source file after itself and fits the data file name to the model, which "qdx.tmp" then restores),
// then "qdx.tmp". A file that is there but is not read whole is reported and kept for the hand back.
void read_temporary_files() {
  char data_name[file_name_size], source_name[file_name_size];
  std::memcpy(data_name, data_file_name, sizeof data_name);
  std::memcpy(source_name, source_file_name, sizeof source_name);

  companion_run.source_temp_rewritten = 1;
  int result = load_temporary_file(temp_source_file, load_source_file);
  if (result >= 0) {
    // A system that got no memory is missing from the set: the file holds more than was read.
    long read = identifier_size + source_file_size();
    companion_run.source_temp_rewritten = result == 0 && pc::dos_file_size(temp_source_file) == read ? 1 : 0;
  }
  std::memcpy(data_file_name, data_name, sizeof data_name);
  std::memcpy(source_file_name, source_name, sizeof source_name);

  result = load_temporary_file(temp_data_file, load_data_file);
  companion_run.data_temp_rewritten = result <= 0 ? 1 : 0;
  disk_error = 0;
}

// The system information contents as the companion shows them: LockOut headings and the lockout mode line
// whatever the scan switch, and each used system's lockout bit in its third column.
void draw_companion_information(int slot) {
  uint8_t a = display_back_colour;
  draw_system_information(slot);
  put_text_attr(slot, 5, 5, a, aux_switch() != 0 ? "< LockOut = Fixed >     " : "< LockOut = Selectable >");
  put_text_attr(slot, 3, 6, a, lockout_heading);
  put_text_attr(slot, 43, 6, a, lockout_heading);
  for (int n = 0; n < 2 * systems_per_column; ++n) {
    int format = system_format(n);
    if (format != format_trunking && format != format_conventional) continue;
    bool no = (get_word(system_table_at + 2 * n) & table_lockout_bit) != 0;
    // Column 25 of the system text: after format, name and three blanks.
    put_text(slot, 8 + 40 * (n / systems_per_column) + 25, 7 + n % systems_per_column, no ? "No " : "Yes");
  }
}

// ---- hand back ----

void show_not_found_box() {
  constexpr int col = 25, row = 9, width = 28, height = 6;
  uint8_t a = general_message_colour;
  open_slot(slot::not_found);
  draw_box(slot::not_found, col, row, width, height, a);
  put_text_attr(slot::not_found, col + 1, row + 1, a, "      File not found.     ");
  put_text_attr(slot::not_found, col + 1, row + 2, a, "    Insert Another Disk.  ");
  put_text_attr(slot::not_found, col + 1, row + 4, a, "       Press any key.     ");
  draw_shadow(slot::not_found, col, row, width, height);
  set_help_line(slot::not_found, "Esc:Quit", "");
  show_slot(slot::not_found);
}

// Step 1: "File not found." and a key until the main program is there (true), or Esc (false). Only F1 is
// served meanwhile: the box is no place to save or print.
bool wait_for_main_program() {
  bool found = true;
  uint8_t busy = hot_key_busy;
  hot_key_busy = 1;
  while (!pc::program_exists(main_program_file)) {
    open_slot(slot::kept_screen);
    show_not_found_box();
    get_command();
    show_slot(slot::kept_screen);
    if (pending_command == cmd_esc) {
      found = false;
      break;
    }
  }
  hot_key_busy = busy;
  return found;
}

// Step 2, both saves checked; a file that was not read whole stays as it is. True when nothing failed.
bool write_back_temporary_files() {
  if (!companion_run.data_temp_rewritten) return true;
  int result = save_data_file(temp_data_file, name_as_given);
  if (result == 0 && companion_run.source_temp_rewritten) result = save_source_file(temp_source_file, name_as_given);
  if (result == 2) show_message_box("Temporary file not written.", "Press any key.");
  return result == 0;
}

// The host folder of the current directory, where the temporary files are.
std::string work_folder() {
  std::string path = pc::host_path(temp_data_file);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "the current folder";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The companion ends without the main program: what it tells on standard error. Nonzero, the exit status.
int end_without_main_program(const char* what, bool written) {
  std::string folder = work_folder();
  // Lines that fit the 80 columns of the terminal, the folder on one of its own.
  char* message = companion_run.companion_exit_message;
  std::snprintf(message, sizeof companion_run.companion_exit_message, "qdxprn: %s.\n%s\n  %s\n%s\n", what,
                written ? "The work is kept in qdx.tmp and qdxs.tmp in this folder:"
                        : "qdx.tmp and qdxs.tmp are kept as the main program wrote them, in this folder:",
                folder.c_str(),
                written ? "Starting qdx71r there resumes it." : "Starting qdx71r there resumes the work from them.");
  return 1;
}

}  // namespace

void companion_start_up(int argc, char** argv) {
  is_companion = 1;
  companion_run.companion_exit_message[0] = 0;
  init_program();
  install_companion_print_jobs();
  // The help buffer is the help viewer's: it loads the help file when help is first used.
  eeprom_display_enabled = (argc > 1 && is_access_code(argv[1])) ? 1 : 0;
  load_settings();
  read_temporary_files();
  draw_home_frame();
  open_slot(slot::home);
  draw_companion_information(slot::home);
  show_slot(slot::home);
  pending_command = cmd_esc;
  clear_assignment_maps();
}

void reset_companion_state() {
  companion_run = CompanionRun{};
  test_mode = TestModeState{};
  tuning = TuningState{};
}

void draw_companion_backdrop() {
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  if (merge_mode == 1) {
    help_screen = 12;
    help_topic = 45;
    // The companion's own merge screen state: data to source, the data column, the first pages, nothing
    // assigned.
    reset_merge_screen_state();
    merge_screen_state.merge_direction = 1;
    clear_assignment_maps();
    merge_menu_bar_line = draw_menu_bar_line;
    open_slot(slot::home);
    draw_merge_screen(slot::home);
    set_help_line(slot::home, merge_help, "");
    update_clock(0);
    show_slot(slot::home);
    return;
  }
  open_slot(slot::base);
  draw_companion_information(slot::base);
  show_slot(slot::base);
  open_slot(slot::home);
  set_help_line(slot::home, home_help, home_shift_help);
  fill_attr(slot::home, 3, 7, feature_highlight_colour, 35);
  show_slot(slot::home);
  help_screen = 123;
  help_topic = 46;
}

void run_companion_job() {
  // The defaults of a "qdx.tmp" that could not be read are nobody's work.
  if (!companion_run.data_temp_rewritten) return;
  if (companion_job == 2) {
    run_test_mode();
    return;
  }
  // Job 0 prints the help topic of state block D, job 1 the edit data.
  if (!print_job_registered(companion_job) || !wait_for_printer(slot::print_dialog)) return;
  run_print_job(companion_job, companion_help_topic);
}

int hand_back() {
  bool found = wait_for_main_program();
  bool written = write_back_temporary_files();
  // Every job ends itself; one left open must not be lost with the replacement, which skips exit handlers.
  pc::printer_end_job(nullptr);
  // The companion's line stands one column further right than the main program's; no hand-over screen when
  // the main program will not follow.
  prepare_replacement(found && written ? "          Now Loading Program.        " : nullptr);
  if (!written) return end_without_main_program("the work could not be written back to qdx.tmp and qdxs.tmp", false);
  if (!found) return end_without_main_program("the main program qdx71r was not found", true);
  int failed = pc::exec_program(main_program_file);
  if (failed == 0) return 0;
  char what[160];
  std::snprintf(what, sizeof what, "the main program qdx71r could not be started (%s)", std::strerror(failed));
  return end_without_main_program(what, true);
}

int companion_program(int argc, char** argv) {
  companion_start_up(argc, argv);
  draw_companion_backdrop();
  run_companion_job();
  return hand_back();
}

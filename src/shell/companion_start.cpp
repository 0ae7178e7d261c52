#include "shell/companion_start.h"

#include <cstdint>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "shell/home_screen.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

const char companion_program[] = "qdxprn.exe";

constexpr int drive_c = 2;

bool on_drive_c() { return pc::current_drive() == drive_c; }

void show_not_found_box() {
  constexpr int col = 25, row = 9, width = 28;
  bool other_disk = !on_drive_c();
  int height = other_disk ? 7 : 6;
  uint8_t a = general_message_colour;
  open_slot(slot::not_found);
  draw_box(slot::not_found, col, row, width, height, a);
  int line = row + 2;
  put_text_centred(slot::not_found, col + 1, line++, width - 2, a, "File not found.");
  if (other_disk) put_text_centred(slot::not_found, col + 1, line++, width - 2, a, "Insert Another Disk.");
  put_text_centred(slot::not_found, col + 1, line, width - 2, a, "Press any key.");
  draw_shadow(slot::not_found, col, row, width, height);
  set_help_line(slot::not_found, "Esc,Alt:Cancel", "");
  show_slot(slot::not_found);
}

// A blank screen in `slot`: NUL characters in light grey on black.
void blank_slot_screen(int slot) {
  fill_slot_chars(slot, 0);
  fill_slot_attrs(slot, 7);
}

void remove_temporary_files() {
  disk_error = 0;
  pc::dos_delete(temp_data_file);
  pc::dos_delete(temp_source_file);
  disk_error = 0;
}

// The companion did not start: take back what the hand-over gave away, show the home screen and say so.
// The slots that were open are opened again over the home screen, so the screens that hold them can show
// or discard them on their way back.
void resume_after_failed_exec(const bool* was_open) {
  install_disk_error_handler();
  hook_timer_tick();
  hide_cursor();
  remove_temporary_files();
  draw_home_frame();
  show_message_box("qdxprn.exe could not be started.", "Press any key.");
  draw_home_frame();
  for (int n = 0; n < slot::first_kept_by_free_all; ++n)
    if (was_open[n]) open_slot(n);
}

// The screen while either program replaces itself with the other: blank (slot 90), and off drive C the
// "Now Loading Program." box in slot 70 with `loading_line` on its middle row.
void show_hand_over_screen(const char* loading_line) {
  open_slot(slot::blank);
  blank_slot_screen(slot::blank);
  show_slot(slot::blank);
  if (on_drive_c()) return;
  constexpr int col = 20, row = 10, width = 40, height = 5;
  open_slot(slot::loading);
  blank_slot_screen(slot::loading);
  draw_box(slot::loading, col, row, width, height, windows_colour);
  put_text_attr(slot::loading, col + 1, row + 2, windows_colour, loading_line);
  show_slot(slot::loading);
}

}  // namespace

void prepare_replacement(const char* loading_line) {
  release_for_exit();
  if (loading_line) show_hand_over_screen(loading_line);
  restore_cursor_shape();
  unhook_timer_tick();
  set_cursor(0, 0);
}

int find_companion_program() {
  while (!pc::program_exists(companion_program)) {
    open_slot(slot::kept_screen);
    beep(1);
    show_not_found_box();
    get_command();
    show_slot(slot::kept_screen);
    if (pending_command == cmd_esc || pending_command == cmd_alt) return 0;
  }
  return 1;
}

void hand_over_to_companion(int job) {
  uint8_t job_before = companion_job;
  companion_job = static_cast<uint8_t>(job);
  int result = save_data_file(temp_data_file, name_as_given);
  if (result == 0) result = save_source_file(temp_source_file, name_as_given);
  if (result != 0) {
    // A companion started from half-written files would restore a wrong state; the program runs on.
    companion_job = job_before;
    remove_temporary_files();
    if (result == 2) show_message_box("Temporary file not written.", "Press any key.");
    pending_command = cmd_esc;
    return;
  }

  bool was_open[slot::first_kept_by_free_all];
  for (int n = 0; n < slot::first_kept_by_free_all; ++n) was_open[n] = slot_is_open(n);
  // Centred in the box's 38 columns.
  prepare_replacement("         Now Loading Program.");
  pc::exec_program(companion_program);

  companion_job = job_before;
  resume_after_failed_exec(was_open);
  pending_command = cmd_esc;
}

void start_companion(int job) {
  if (!find_companion_program()) return;
  hand_over_to_companion(job);
}

void install_edit_data_print_job() {
  // The main program prints nothing itself: the job is handed over whole.
  print_jobs.edit_data = [] {
    start_companion(1);
    return 0;
  };
}

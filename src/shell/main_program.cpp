#include "shell/main_program.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "editors/merge_screen.h"
#include "editors/trunking_editor.h"
#include "file_screens/file_dialogs.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "help/help_viewer.h"
#include "image/image.h"
#include "pc/config.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/terminal_handover.h"
#include "radio/serial_line.h"
#include "shell/companion_start.h"
#include "shell/exit_dialog.h"
#include "shell/home_screen.h"
#include "shell/menu_bar.h"
#include "shell/setup.h"
#include "shell/title_screen.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

const char settings_file_name[] = "QDX71R.BK";

void enable_blink() { pc::set_blink(true); }

void timer_tick() { tick_count = static_cast<uint16_t>(tick_count + 1); }
void hook_timer_tick() { pc::set_tick_handler(timer_tick); }
void unhook_timer_tick() { pc::set_tick_handler(nullptr); }

void install_disk_error_handler() { pc::set_critical_error_handler(disk_error_handler); }
void remove_disk_error_handler() { pc::set_critical_error_handler(nullptr); }

bool is_access_code(const char* argument) {
  if (!argument) return false;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%s", argument);
  return strcasecmp(buffer, pc::machine.access_code.c_str()) == 0;
}

void init_program() {
  enable_blink();
  save_cursor_shape();
  install_disk_error_handler();
  detect_display();
  set_text(data_dir, "A:\\QDX71R\\DATA");
  set_text(data_file_name, "QDX71R.810");
  set_text(source_file_name, "QDX71R.81S");
  set_text(help_path, "A:\\QDX71R");
  set_text(help_file_name, "QDX71R.HLP");
  com_port = 0;
  exit_requested = 0;
  colour_mode = 1;
  // The colour block keeps the colour defaults; the screen starts in black and white.
  set_colour_defaults();
  apply_monochrome();
  hook_timer_tick();
  hide_cursor();
  merge_source_loaded = 0;
  set_image_defaults();
  set_test_frequency_defaults_800();
  set_text(data_file_name, "QDX71R.810");
  set_text(source_file_name, "QDX71R.81S");
  build_extension_table();
  install_refusal_boxes();
  install_exit_hot_key();
  install_file_hot_keys();
  install_help_hot_key();
  install_print_hot_key();
  install_edit_data_print_job();
  merge_menu_bar_line = draw_menu_bar_line;
  editor_menu_bar_line = draw_menu_bar_line;
}

void load_settings() {
  uint8_t record[settings_record_size];
  std::memset(record, 0x0F, sizeof record);
  disk_error = 0;
  int handle = pc::dos_open(settings_file_name, pc::OpenMode::read);
  if (disk_error) {
    if (handle >= 0) pc::dos_close(handle);
    error_disk(disk_error);
    disk_error = 0;
    return;
  }
  if (handle < 0) return;
  long got = pc::dos_read(handle, record, settings_record_size);
  pc::dos_close(handle);
  if (got != settings_record_size) return;

  std::memcpy(colour_block, record, 10);
  colour_mode = record[10];
  com_port = record[11];
  // COM2 stored on a PC with one serial port falls back to COM1 without a message.
  if (com_port != 0 && !second_serial_port_exists()) com_port = 0;
  std::memset(data_dir, 0, sizeof data_dir);
  std::memcpy(data_dir, record + 12, 28);
  std::memset(help_path, 0, sizeof help_path);
  std::memcpy(help_path, record + 40, 28);
  if (mono_display) {
    colour_mode = 1;
    apply_monochrome();
  } else if (colour_mode != 1) {
    apply_colour_block();
  } else {
    apply_monochrome();
  }
}

void save_settings() {
  uint8_t record[settings_record_size] = {};
  std::memcpy(record, colour_block, 10);
  record[10] = colour_mode;
  record[11] = com_port;
  std::memcpy(record + 12, data_dir, 28);
  std::memcpy(record + 40, help_path, 28);
  disk_error = 0;
  bool short_write = false;
  int handle = pc::dos_open(settings_file_name, pc::OpenMode::write);
  if (handle >= 0) {
    short_write = pc::dos_write(handle, record, settings_record_size) != settings_record_size;
    if (!short_write) disk_error = 0;
    // The content reaches the disk (and replaces the old file) only when the file is closed.
    if (short_write)
      pc::dos_abandon(handle);
    else if (pc::dos_close(handle) != 0 && !disk_error)
      short_write = true;
  }
  if (disk_error) {
    error_disk(disk_error);
    wait_key();
  } else if (short_write) {
    error_disk_full();
    wait_key();
  }
  disk_error = 0;
}

void reset_shell_state() {
  home_screen = HomeScreen{};
  menu_bar = MenuBar{};
}

void release_for_exit() {
  free_all_slots();
  save_settings();
  remove_disk_error_handler();
}

int main_program(int argc, char** argv) {
  init_program();
  eeprom_display_enabled = (argc > 1 && is_access_code(argv[1])) ? 1 : 0;
  load_settings();
  // Temporary files of a save that was cut off, in the data folder; a program writing one holds it.
  std::string data_folder = pc::host_path(data_dir);
  if (!data_folder.empty()) pc::remove_stale_temporary_files(data_folder);

  disk_error = 0;
  bool resume = pc::dos_exists(temp_data_file);
  disk_error = 0;
  if (!resume) {
    show_title_screen();
    wait_any_key();
  } else {
    resume_from_temporary_files();
  }
  draw_home_frame();
  hot_key_popup = 0;

  bool at_home = true;
  // The merge screen starts where a hand-over leaves it: direction 0, the data column, the first pages.
  reset_merge_screen_state();
  for (;;) {
    if (at_home) {
      // The merge screen takes the home screen's place while merge_mode is 1.
      if (merge_mode == 1)
        merge_screen();
      else
        run_home_screen();
    } else {
      open_slot(slot::base);
      run_menu_bar();
      update_clock(2);
      show_slot(slot::base);
    }
    if (exit_requested) break;
    at_home = !at_home;
  }

  release_for_exit();
  open_slot(slot::base);
  fill_slot_chars(slot::base, 0);
  fill_slot_attrs(slot::base, 7);
  show_slot(slot::base);
  restore_cursor_shape();
  unhook_timer_tick();
  set_cursor(0, 0);
  return 0;
}

std::string another_program_message(const char* program, long holder) {
  char folder[4096];
  std::string text = program;
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about a literal + a string.
  text.append(": another qdx71r or qdxprn");
  if (holder > 0) text.append(" (pid ").append(std::to_string(holder)).append(")");
  text.append(" is working in this folder:\n  ").append(getcwd(folder, sizeof folder) ? folder : ".");
  text.append("\nIts work (qdx.tmp, qdxs.tmp, QDX71R.BK) is left alone; end it first, or start ");
  text.append(program).append(" in another folder.\n");
  return text;
}

int run_on_terminal(ProgramName name, int (*program)(int argc, char** argv), int argc, char** argv) {
  if (const char* answer = command_line_answer(name, argc > 1 ? argv[1] : nullptr)) {
    std::fputs(answer, stdout);
    return 0;
  }
  const char* program_name = name == ProgramName::main_program ? "qdx71r" : "qdxprn";
  // One program at a time works on a folder's state; a second one touches nothing of it.
  long holder = 0;
  std::string lock_problem;
  pc::FolderLock lock = pc::lock_working_folder(&holder, &lock_problem);
  if (lock == pc::FolderLock::held) {
    std::fputs(another_program_message(program_name, holder).c_str(), stderr);
    return 1;
  }
  // Temporary files of a save or a hand-over that was cut off; a program writing one holds it.
  if (lock == pc::FolderLock::taken) pc::remove_stale_temporary_files(".");
  std::string problems;
  pc::load_machine_config(&problems);
  // Started by the other program, a program finds its configuration reported already.
  if (!problems.empty() && !pc::terminal_handed_on()) std::fputs(problems.c_str(), stderr);
  pc::prepare_first_start();
  std::string why;
  if (!pc::start_program_terminal(&why)) {
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
    return 1;
  }
  int result = program(argc, argv);
  pc::stop_program_terminal();
  report_port_problem(stderr, name == ProgramName::main_program ? "qdx71r" : "qdxprn");
  return result;
}

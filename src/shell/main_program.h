// src/shell, the main program qdx71r: start-up, settings, the main loop, the home screen, the menus, setup
// and exit; it may use every room below it.
//
// The main program: start-up, the working state's defaults, the settings file, the main loop and the exit
// sequence.
#pragma once

#include <cstdint>
#include <string>

#include "files/disk_error.h"
#include "help/command_line.h"

constexpr int settings_record_size = 80;
extern const char settings_file_name[];   // "QDX71R.BK", in the current directory

void init_program();
int main_program(int argc, char** argv);

// What qdx71r and qdxprn do around their `program`: --help and --version answered on standard output
// before the terminal is taken, the machine configuration loaded (its problems told unless the program
// before told them), the terminal taken and given back. Returns the program's result, or 1 when there is
// no usable terminal.
int run_on_terminal(ProgramName name, int (*program)(int argc, char** argv), int argc, char** argv);
// What `program` says on standard error when another program (process number `holder`, 0 when unknown)
// holds the current folder's lock: it ends at once, touching nothing.
std::string another_program_message(const char* program, long holder);

void load_settings();
void save_settings();

void enable_blink();
void hook_timer_tick();
void unhook_timer_tick();
void timer_tick();
void install_disk_error_handler();
void remove_disk_error_handler();
// install_disk_error_handler registers disk_error_handler (files/disk_error.h).

// Whether `argument` is the access code that reveals the Program menu's "Eeprom display" entry.
bool is_access_code(const char* argument);

// What the main program and the hand-over to the companion both do on the way out: free the buffers and
// slots, save the settings, give back the critical-error handler.
void release_for_exit();

// The working state of this room's screens as at program start: the home screen (home_screen.h) and the
// menu bar (menu_bar.h). The window places have their own reset (state/window_places.h).
void reset_shell_state();

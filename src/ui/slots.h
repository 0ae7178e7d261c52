// src/ui, the fixed screen slots: every slot number a screen opens, with the screens that own it.
//
// A slot is one off-screen copy of the 80 x 25 screen (ui/screen.h). Screens that can be open at the same
// time must use different slots; screens that never overlap share a number (the editors' sub-windows all use
// 13 and 14, since only one of them is open at a time). Every screen names its slots from this list, so a new
// window finds a free number here and a clash shows as two live owners on one line.
//
// The numbers are the screens' own: a slot kept over a hand-over or seen by a test keeps its number.
#pragma once

namespace slot {

// 0-1: the screen itself and the pull-downs.
constexpr int base = 0;              // the screen under the menus: title, home screen repaint, Setup, exit
constexpr int menu = 1;              // a pull-down of the menu bar, redrawn over a copy of slot 0

// 4-9: the toolkit.
constexpr int editor_home = 4;       // the home screen, held by the system information screen under an editor
constexpr int message_box = 5;       // message and error boxes, the wait box, the print-job box
constexpr int out_of_memory = 6;     // the out-of-memory box of the image; hot-key windows F1, F5 over the screen;
                                     // the merge screen's messages
constexpr int merge_message = 6;     // the merge screen's "Free Area Over Flow" and "Invalid Data" boxes
constexpr int hot_key_help = 7;      // the screen under a hot key's window
constexpr int ctrl_view = 8;         // the screen shown while Ctrl is held (a copy of slot 9)
constexpr int ctrl_kept = 9;         // the screen before Ctrl went down, put back when it is released

// 10-19: the home screen, the menus' windows and the editors.
constexpr int home = 10;             // the home screen's frame; the merge screen; the band window's backdrop
constexpr int merge_screen = 10;     // the merge screen, drawn whole or a list row at a time
constexpr int home_popup = 11;       // the System Format pop-up; the band window; the merge question; the
                                     // home screen behind an editor (editor_under)
constexpr int editor_under = 11;     // the home screen behind a system editor, shown again when it closes
constexpr int merge_question = 11;   // the merge screen's "Copy Merge System" / "Copy Data System" question
constexpr int editor_table = 12;     // a system editor's table; the companion's kept screen; the screen
                                     // under the Data window's error boxes (data_error_under)
constexpr int kept_screen = 12;      // the screen kept while "File not found" is shown at the hand-over
constexpr int data_error_under = 12;
constexpr int sub_window_under = 13; // the screen under an editor's sub-window; home screen questions;
                                     // the data-group warning; the Data window's error boxes; "File not
                                     // found" at the hand-over
constexpr int data_group_warning = 13;
constexpr int data_error_box = 13;
constexpr int sub_window = 14;       // an editor's sub-window (System Data of either kind, group copy, jump,
                                     // fixed revert, repeaters)
constexpr int scan_list_under = 15;  // the screen under the scan list window
constexpr int scan_list = 16;        // the scan list window; the repeaters' warning backdrop
constexpr int repeater_warning_under = 16;
constexpr int repeater_warning = 17; // the repeaters' home-repeater warning; the screen under the data-group warning
constexpr int data_group_warning_under = 17;
constexpr int tone_list_draw = 18;   // the QT/DQT pick list, redrawn each key
constexpr int tone_list_under = 19;  // the editor under the pick list

// 20-28: the File dialogs.
constexpr int path_under = 20, path_box = 21;            // Drive & Path
constexpr int browser_under = 22, browser = 23;          // the directory browser; "File not found"
constexpr int file_name_under = 24, file_name_box = 25;  // Save File Name
constexpr int file_type_under = 26, file_type_box = 27;  // Which type of file
constexpr int file_confirm = 28;                         // New, Load and overwrite questions; the menu bar's warning

// 40-49: the windows over an editor or over the companion's backdrop.
constexpr int window_under = 40;     // Feature Option, Test Frequency, test mode: the screen under the window
constexpr int window = 41;
constexpr int inner_window_under = 42;   // Option Signalling, Mode, Data, Embedded message; the tuning menu
constexpr int inner_window = 43;
constexpr int tuning_adjust_under = 46, tuning_adjust = 47;
constexpr int test_mode_backdrop = 49;

// 50-59: radio Read/Write and the memory map.
constexpr int transfer_confirm = 50;     // "Confirm radio ready"
constexpr int transfer_window = 51;      // the progress window
constexpr int transfer_retry = 52;       // Retry/Cancel; the test mode's question
constexpr int test_mode_question = 52;
constexpr int password_box = 54;
constexpr int transfer_screen = 55;      // the screen the transfer started from
constexpr int memory_map = 57;
constexpr int need_password = 59;        // "Do you need a password ?"

// 60-72: Setup, the DOS shell, the Exit dialog, the hand-over.
constexpr int colour_kept = 60, colour_mode_box = 61;    // Display Color Mode; kept under the colour editor
constexpr int port_kept = 62, port_box = 63;             // Setup Communication Port
constexpr int colour_editor = 62;                        // Setup Display Color
constexpr int path_kept = 67, path_setup_box = 68;       // Setup Drive & Path of the help file
constexpr int dos_shell = 70;                            // the DOS shell's banner; "Now Loading Program."
constexpr int loading = 70;
constexpr int exit_box = 71, exit_kept = 72;             // Return to DOS

// 80-100: help, printing, the model warning, the hand-over's blank screen.
constexpr int model_warning = 80;        // Write: "Model Type" warning
constexpr int full_help_under = 80, full_help = 81;
constexpr int help_under = 84, help_index = 85, help_topic = 86, help_loading = 87;
constexpr int blank = 90;                // the blanked screen at the hand-over; Save's question over a dialog
constexpr int save_confirm = 90;
constexpr int companion_job = 93;        // the companion's report and tuning print box
constexpr int print_backdrop = 98;       // the screen under a print job's box
constexpr int help_print = 100;

// free_all_slots frees 0-119; 120 is never freed by it.
constexpr int first_kept_by_free_all = 120;

}  // namespace slot

// src/ui, the fixed screen slots: every slot number a screen opens, with the screens that own it.
//
// A slot is one off-screen copy of the 80 x 25 screen (ui/screen.h). Screens that can be open at the same
// time must use different slots; screens that never overlap share a number (the editors' sub-windows all use
// 13 and 14, since only one of them is open at a time). Every screen names its slots from this list, so a new
// window finds a free number here and a clash shows as two live owners on one line.
//
// The numbers are the screens' own: a slot kept over a hand-over or seen by a test keeps its number.
// A question box (ask_ok_cancel, ask_yes_no, ask_retry_cancel, ui/dialogs.h) and wait_for_printer at slot s
// also use s + 1, the print dialog at s uses s to s + 2.
#pragma once

namespace slot {

// 0-1: the screen itself and the pull-downs.
constexpr int base = 0;              // the screen itself: the title screen, the home screen's repaint, the screen
                                     // under the menu bar (Setup redraws it), the blank screen at the exit; the
                                     // companion's backdrop
constexpr int menu = 1;              // a pull-down of the menu bar, redrawn over a copy of slot 0

// 4-9: the toolkit.
constexpr int editor_home = 4;       // the home screen, held by the system information screen under an editor
constexpr int message_box = 5;       // message and error boxes, the wait box, the print job's failure box
constexpr int out_of_memory = 6;     // the image's refusal boxes ("Free Area Over Flow", "Out Of Memory") over the
                                     // screen; edit_field's field and key-help line (field_redraw); the merge
                                     // screen's messages (merge_message). Three unrelated users, never open at
                                     // one time.
constexpr int field_redraw = 6;
constexpr int merge_message = 6;     // the merge screen's "Free Area Over Flow" and "Invalid Data" boxes
constexpr int hot_key_help = 7;      // the screen under a hot key's window (F1 help, F3 Exit, F4 Save, F5 Print)
constexpr int ctrl_view = 8;         // the screen shown while Ctrl is held (a copy of slot 9)
constexpr int ctrl_kept = 9;         // the screen before Ctrl went down, put back when it is released

// 10-19: the home screen, the menus' windows and the editors.
constexpr int home = 10;             // the home screen's frame (also the companion's); the merge screen
                                     // (merge_screen); the screen under the band window (band_backdrop)
constexpr int band_backdrop = 10;
constexpr int merge_screen = 10;     // the merge screen, drawn whole or a list row at a time
constexpr int home_popup = 11;       // the System Format pop-up; the band window (band_window); the merge
                                     // question (merge_question); the home screen behind an editor (editor_under)
constexpr int band_window = 11;
constexpr int editor_under = 11;     // the home screen behind a system editor, shown again when it closes
constexpr int merge_question = 11;   // the merge screen's "Copy Merge System" / "Copy Data System" question
constexpr int editor_table = 12;     // a system editor's table window; the screen under the Data window's
                                     // error boxes (data_error_under)
constexpr int data_error_under = 12;
constexpr int kept_screen = 12;      // the screen kept while "File not found" is shown at the hand-over (both
                                     // programs); unrelated to the editors' use
constexpr int sub_window_under = 13; // the screen under an editor's sub-window; the data-group warning
                                     // (data_group_warning); the Data window's error boxes (data_error_box);
                                     // the home screen's question (home_question); "File not found" at the
                                     // hand-over, both programs (not_found)
constexpr int data_group_warning = 13;
constexpr int data_error_box = 13;
constexpr int home_question = 13;
constexpr int not_found = 13;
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
constexpr int model_change_warning = 28;                 // the Model menu's "All data will be cleared." (28-29)

// 40-49: the windows over an editor or over the companion's backdrop.
constexpr int window_under = 40;     // Feature Option, Test Frequency, test mode: the screen under the window
constexpr int window = 41;
constexpr int test_window_under = 40, test_window = 41;  // the companion's test-mode window
constexpr int inner_window_under = 42;   // Option Signalling, Mode, Data, Embedded message; the tuning menu
constexpr int inner_window = 43;
constexpr int tuning_menu_under = 42, tuning_menu = 43;  // the companion's tuning menu
constexpr int tuning_adjust_under = 46, tuning_adjust = 47;   // the tuning adjustment window
constexpr int test_mode_backdrop = 49;   // the Program menu drawn under the test-mode window

// 50-59: radio Read/Write and the memory map.
constexpr int transfer_confirm = 50;     // "Confirm radio ready"
constexpr int transfer_window = 51;      // the progress window
constexpr int transfer_retry = 52;       // Retry/Cancel of Read/Write; the test mode's "Check Connection." in the
                                         // companion (test_mode_question)
constexpr int test_mode_question = 52;
constexpr int password_box = 54;         // the password field
constexpr int transfer_screen = 55;      // the screen the transfer started from
constexpr int memory_map = 57;           // the Eeprom display window
constexpr int need_password = 59;        // "Do you need a password ?" (59-60; 60 is also colour_kept, never open then)

// 60-77: Setup, the DOS shell, the Exit dialog, the hand-over, Write's model warning.
constexpr int colour_kept = 60, colour_mode_box = 61;    // Display Color Mode; kept under the colour editor
constexpr int port_kept = 62, port_box = 63;             // Setup Communication Port
constexpr int colour_editor = 62;                        // Setup Display Color (not open with the port dialog)
constexpr int path_kept = 67, path_setup_box = 68;       // Setup Drive & Path of the help file
constexpr int dos_shell = 70;                            // the DOS shell's banner; "Now Loading Program." at the
constexpr int loading = 70;                              // hand-over (loading): two unrelated users
constexpr int exit_box = 71, exit_kept = 72;             // Return to DOS
constexpr int model_warning = 76;                        // Write: "Model Type is wrong. Overwrite ?" (76-77); F1
                                                         // there may go on to the full-screen help (80-81)

// 80-102: help, printing, the hand-over's blank screen.
constexpr int full_help_under = 80, full_help = 81;      // the full-screen help viewer (General, Keyboard help)
constexpr int help_under = 84;           // the screen under the help windows
constexpr int help_index_window = 85, help_topic_window = 86;
constexpr int help_loading = 87;         // the screen under the wait box while the help file loads
constexpr int blank = 90;                // the blanked screen at the hand-over; Save's question over a dialog
constexpr int save_confirm = 90;
constexpr int print_dialog = 93;         // the print dialog (93-95) of File > Print, F5 and the tuning menu; the
                                         // companion's "Printer not ready." before its report (93-94)
constexpr int print_backdrop = 98;       // the screen under a print job's box
constexpr int help_print = 100;          // the print dialog of the full-screen help viewer (100-102)

// free_all_slots frees 0-119; 120 is never freed by it.
constexpr int first_kept_by_free_all = 120;

}  // namespace slot

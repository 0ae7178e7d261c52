// The hand-over to the companion program "qdxprn.exe": the working state goes into the temporary files
// "qdx.tmp" and "qdxs.tmp", and the program replaces itself with the companion, which hands back the same
// way.
#pragma once

// The temporary files of the hand-over, in the current directory.
inline constexpr char temp_data_file[] = "qdx.tmp";
inline constexpr char temp_source_file[] = "qdxs.tmp";

// job 1 prints the edit data, 2 runs test mode. Returns only when the hand-over did not take place: the
// user cancelled the "File not found." box (pending_command Esc or Alt), or the companion could not be
// started (a message was shown, the home screen is back and pending_command is Esc).
void start_companion(int job);

// Looks for the companion program and, while it is missing, shows the "File not found." box until it is
// there (1) or the user cancels with Esc or Alt (0).
int find_companion_program();

// Writes the temporary files, gives back what the companion takes over and replaces the program. Returns
// only when that failed, with the program running on at the home screen.
void hand_over_to_companion(int job);

// Makes the print dialog's edit data (F5, File > Print) a job of the companion program: "Edit data print
// out." with Ok and a ready printer hands over with job 1.
void install_edit_data_print_job();

// What either program does just before it replaces itself with the other: release_for_exit, the hand-over
// screen (blank: slot 90, NUL characters, attribute 7; off drive C also the "Now Loading Program." box in
// slot 70 with `loading_line` on its middle row; no screen for nullptr), then the cursor shape and the timer
// tick given back and the cursor at (0, 0).
void prepare_replacement(const char* loading_line);

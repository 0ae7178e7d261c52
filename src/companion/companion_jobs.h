// The companion's jobs: the edit-data report and test mode with tuning.
#pragma once

// Prints the edit data, the job of "Edit data print out.". The caller has found the printer ready and ends
// the job afterwards (finish_print_job). Until the report is built it prints the first page's header.
void print_edit_data();
// Test mode and tuning with the radio on the serial line (companion_job 2). Leaves at once until it is
// built.
void run_test_mode();
// Makes the print dialog's edit data (F5 in the companion) print here rather than hand over again.
void install_companion_print_jobs();

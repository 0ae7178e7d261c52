// The companion's jobs: the edit-data report and test mode with tuning.
#pragma once

// print_edit_data, the job of "Edit data print out.": the caller has found the printer ready and ends the
// job afterwards (finish_print_job).
#include "print/report.h"
// run_test_mode, test mode and tuning with the radio on the serial line (companion_job 2).
#include "companion/test_mode.h"

// Makes the print dialog's edit data (F5 in the companion) print here rather than hand over again.
void install_companion_print_jobs();

// The print dialog of both programs, the jobs it starts, and the boxes of a printer that is not ready and of
// a job's end. What a job sends to LPT1 (lines, form feeds, page headers) is print/print_output.h.
//
// The bytes printed since the last end form one job of the stand-in PC's printer; finish_print_job ends it
// and tells the user how it went.
#pragma once

#include <cstdint>

#include "print/print_output.h"

// The print job types of the print dialog (the companion's job byte names the first two the same way).
enum PrintJobType : uint8_t {
  print_job_help_text = 0,     // "Help file print out."
  print_job_edit_data = 1,     // "Edit data print out."
  print_job_tuning_data = 2,   // "Tuning data print out."
};

// The jobs the print dialog starts. The toolkit knows none of them: each program registers those it has.
// A job returns 1 when it printed (the dialog then ends the job and reports how it went) or 0 when it
// printed nothing (it has told the user why, or handed the job to the companion program). For a job that is
// not registered the print dialog asks nothing and leaves as with Esc.
struct PrintJobs {
  int (*help_text)(int help_page) = nullptr;   // print_job_help_text: the help file (the help viewer)
  int (*edit_data)() = nullptr;                // print_job_edit_data: the edit data
  int (*tuning_data)() = nullptr;              // print_job_tuning_data: the tuning data (the tuning menu)
};
extern PrintJobs print_jobs;
// Whether this program has the job of print dialog type `type` (a PrintJobType).
bool print_job_registered(int type);
// The job of `type` once the printer is ready: the wait box ("Please wait for printing"), the job and, when
// it printed, its end reported (finish_print_job). A job that is not registered prints nothing.
void run_print_job(int type, int help_page);

// The print dialog for a PrintJobType; help_page goes to the help printing.
// Uses slots s, s + 1 and s + 2.
void print_dialog(int s, int type, int help_page);
// Puts the print dialog of the edit data behind the F5 hot key.
void install_print_hot_key();

// While LPT1 is not ready: a beep and "Error !!" / "Printer not ready." (slots s and s + 1) with Ok to look
// again. 1 once it is ready, 0 when the user cancelled.
int wait_for_printer(int s);
// Ends the job printed since the last end and says how it went: "Print Out Complete." / "Press any key.",
// or, when the job could not be delivered whole (a full disk, a print command that failed), "Print Out
// Failed." with the reason. Waits for a key. 0 delivered, 1 failed. `backdrop_slot` (or -1) holds the screen
// under the wait box, shown again before the message.
int finish_print_job(int backdrop_slot);

// src/companion, the companion program qdxprn: start-up from the temporary files, the backdrop, the jobs (the
// edit-data report, test mode and tuning) and the hand back to qdx71r; it may use every room below it.
//
// The companion's start-up and hand back. The main program hands its working state over in "qdx.tmp" and
// "qdxs.tmp" and replaces itself with the companion; the companion reads them, paints the main program's
// home screen again as a backdrop, runs the job companion_job names, writes both files back and replaces
// itself with the main program, which resumes from them.
#pragma once

#include <cstdint>

// The companion's run: what its start-up found and what it says at its end.
struct CompanionRun {
  // What the companion says on standard error, once the terminal is given back, when it ends without
  // handing back to the main program: why, and where the work is kept. Empty otherwise.
  char companion_exit_message[512] = {};
  // Whether each temporary file may be written back at the hand back: it was read whole, or it was not
  // there. A file that was there but could not be read whole is left as it is, so that the defaults (or a
  // part of the source set) never replace the user's work.
  uint8_t data_temp_rewritten = 1;
  uint8_t source_temp_rewritten = 1;
};
extern CompanionRun companion_run;

// The companion's working state as at program start: its run, test mode (test_mode.h) and the tuning menu
// (tuning.h).
void reset_companion_state();

// The whole program: start-up, backdrop, job and hand back. Returns only when the main program does not take
// over: nonzero with companion_exit_message set (it could not be found and the user pressed Esc, it could
// not be started, or the work could not be written back); 0 only where a replacement returns on success (a
// test's stand-in PC).
int companion_program(int argc, char** argv);

// Initialises as the main program does, compares the access code, loads the settings and reads the
// temporary files ("qdxs.tmp", then "qdx.tmp", as the main program resumes), then draws the home frame.
void companion_start_up(int argc, char** argv);
// The main program's home screen again, in the companion's variant: the merge screen while merge_mode is
// 1, else the system information screen with system 1 highlighted.
void draw_companion_backdrop();
// The job of companion_job: 1 the edit data, 2 test mode, 0 the help topic of state block D. Nothing runs
// on a "qdx.tmp" that was there but could not be read.
void run_companion_job();
// Writes the temporary files back and replaces the companion with "qdx71r.exe". Returns only as
// companion_program does.
int hand_back();

// The temporary files of a hand-over as the main program writes them, for end-to-end tests that start a
// program to resume the work from them, and the program a hand-over starts.
#pragma once

#include <string>

namespace testpc {

// The working state into `folder`/qdx.tmp with no job, no ticks and no state blocks kept, so that the
// program started there resumes at the home screen (`merge` 0) or the merge screen (1); the bytes written.
std::string put_temp_data_file(const std::string& folder, int merge);
// `folder`/qdxs.tmp with a source set of the current model, empty but for source system `source` (0-19)
// holding a copy of data system `system`; no source system with `source` -1.
void put_temp_source_file(const std::string& folder, int source = -1, int system = 0);

// An executable stand-in for the program a hand-over replaces the running one with (the stand-in PC looks
// for it in the program folder): `folder`/`name`, a shell script that does nothing.
void put_stand_in_program(const std::string& folder, const char* name);

}  // namespace testpc

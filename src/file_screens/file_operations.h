// src/file_screens, the screens of the files: the File dialogs, the directory browsers and the file
// operations as the screens run them; above the toolkit, beside the editors.
//
// The file operations of files/ as the screens run them: the operation, then the box of what it met (the
// disk error, "Disk Full. Press any key.", "Invalid Data. Press any key.") and a key, and pending_command
// set for the screen after it. The results are those the callers have always seen: 0 done, 1 failure
// already reported (or the user kept the data), 2 the file did not open (not found, or could not be
// created) with nothing shown.
#pragma once

#include "files/data_file.h"

// The box of `result` with its key (nothing for done, not_opened and kept); the result as a number above.
int report_file_result(FileResult result);

// File New: "Warning !!" / "All data will be cleared." and, on Ok, the data cleared (clear_data) and
// pending_command Esc. 1 cleared, 0 kept.
int new_data();
// read_data_file, write_data_file and remove_data_file with their boxes. A load or save that is done sets
// pending_command to Esc (a save from the F4 hot key's popup 4 to -99, redraw).
int load_data_file(const char* name, NameMode mode);
int save_data_file(const char* name, NameMode mode);
int delete_data_file(const char* name, NameMode mode);
// read_source_file (asking with new_data before a model change clears the data) and write_source_file with
// their boxes; pending_command as for the data files.
int load_source_file(const char* name, NameMode mode);
int save_source_file(const char* name, NameMode mode);
// Resumes the working state left in "qdxs.tmp" and "qdx.tmp"; the result is that of loading "qdx.tmp".
int resume_from_temporary_files();

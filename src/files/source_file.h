// Source files of the system merge: a library of up to 20 whole systems, loaded into and saved from the
// source image.
#pragma once

#include <cstdint>

// 0 loaded, 1 failure already reported, 2 the file did not open.
int load_source_file(const char* name, int mode);
// 0 saved, 1 failure already reported, 2 the file could not be created.
int save_source_file(const char* name, int mode);
// Resumes the working state left in "qdxs.tmp" and "qdx.tmp"; the result is that of loading "qdx.tmp".
int resume_from_temporary_files();
// The free space a source file needs: 60 plus the sizes of the 20 systems.
int32_t source_file_size();

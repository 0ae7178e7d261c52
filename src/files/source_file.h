// Source files of the system merge: a library of up to 20 whole systems, loaded into and saved from the
// source image.
#pragma once

#include <cstdint>

#include "files/data_file.h"

// 0 loaded, 1 failure already reported (or the user kept the data image), 2 the file did not open.
// The file is checked whole before anything changes: a table or block beyond the end of the file, a size
// larger than an image's free area, or a block that is not one system record with exactly the repeater
// entries and groups its counts name, numbered in ascending order, is refused with "Invalid Data. Press any
// key." and the source set stays as it was. By name_in_data_dir, a file whose identifier names another model
// than the loaded one (the 400 MHz bands share ".41S") asks "All data will be cleared." first unless the extension already made
// the File dialog ask; F1, F2 and F3 data go on as Sp data without asking. The data image gets the
// model's test frequencies only when the model changes. When memory runs out the systems before are
// loaded and the one that got no buffer and all after it read Not Used.
int load_source_file(const char* name, NameMode mode);
// 0 saved, 1 failure already reported, 2 the file could not be created.
int save_source_file(const char* name, NameMode mode);
// Resumes the working state left in "qdxs.tmp" and "qdx.tmp"; the result is that of loading "qdx.tmp".
int resume_from_temporary_files();
// The free space a source file needs: 60 plus the sizes of the 20 systems.
int32_t source_file_size();

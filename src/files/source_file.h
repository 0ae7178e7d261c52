// Source files of the system merge: a library of up to 20 whole systems, loaded into and saved from the
// source image.
#pragma once

#include <cstdint>

#include "files/data_file.h"

// Reads the source file `name` into the source set: done; disk_error or not_opened when it did not open;
// kept when `clear_data` kept the data image.
// The file is checked whole before anything changes: a table or block beyond the end of the file, a size
// larger than an image's free area, or a block that is not one system record with exactly the repeater
// entries and groups its counts name, numbered in ascending order, is refused as invalid_data (disk_error
// when a critical error came first) and the source set stays as it was. By name_in_data_dir, a file whose
// identifier names another model than the loaded one (the 400 MHz bands share ".41S") calls `clear_data`
// first unless the extension already made the File dialog ask: the screens ask "All data will be cleared.",
// and false keeps the data and ends the load; a null `clear_data` clears without asking (clear_data of
// files/data_file.h). F1, F2 and F3 data go on as Sp data without asking. The data image gets the model's
// test frequencies only when the model changes. When memory runs out the systems before are loaded and the
// one that got no buffer and all after it read Not Used.
FileResult read_source_file(const char* name, NameMode mode, bool (*clear_data)());
// done, or disk_error, disk_full, not_opened (the file could not be created).
FileResult write_source_file(const char* name, NameMode mode);
// The free space a source file needs: 60 plus the sizes of the 20 systems.
int32_t source_file_size();

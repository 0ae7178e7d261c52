// Host files outside the PC's drives: folders and files of the user's data area that the system keeps for
// itself (the backups of radio Reads and the log of radios written). Every write is whole or not at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

// Creates `path` and the folders above it that are missing. 0, or the errno of the failure.
int make_folders(const std::string& path);

// Writes `size` bytes as the new file `path`: first into a temporary file beside it, flushed to the disk,
// then put in place under its name only if no file of that name is there. 0 when written; EEXIST when a file
// of that name is there (nothing changed); another errno when the bytes could not be written whole (no
// part of them is left in the folder).
int write_new_file(const std::string& path, const void* bytes, size_t size);

// Appends `line` (which ends with its line feed) to `path`, created when missing, in one write: 0, or the
// errno when it could not go in whole (the file is then cut back to its length before).
int append_whole_line(const std::string& path, const std::string& line);

// The names of the plain files in `folder`, unsorted; false when it cannot be listed.
bool list_files(const std::string& folder, std::vector<std::string>* names);

// Removes a file; 0 or the errno.
int remove_file(const std::string& path);

// A short text for an errno ("No space left on device").
std::string errno_text(int err);

}  // namespace pc

// DOS file and drive services of the stand-in PC.
//
// Drives are host folders from the machine configuration (pc/config.h). Paths are DOS paths
// ("A:\QDX71R\DATA\RADIO1.810", "QDX71R.BK", "DATA\X.810"): a path without a drive is on the current drive, a path without a
// leading backslash is relative to the current directory. Every component is matched without regard to case,
// as DOS does; a component that does not exist yet keeps the spelling given. Components "." and ".." are
// never followed outside the drive's folder.
//
// Critical errors are derived from the failing call and passed to the registered critical-error handler
// (INT 24h) with DI = 0 (write protected: a read-only file system, or a write refused for permission),
// DI = 2 (drive not ready: a drive that is not configured or whose folder is missing, or a path on a current
// directory that was removed) or DI = 0x0C (any other I/O error). A missing file in an existing folder is no
// critical error: the call just fails.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

using CriticalErrorHandler = int (*)(uint16_t ax, uint16_t di);
// The DI code of the critical error that a failed host call with this errno stands for in a write, create
// or delete (0 write protected, 0x0C any other), or -1 when the call just fails (a missing file, a full disk).
int critical_code_for_errno(int err);
void set_critical_error_handler(CriticalErrorHandler handler);
CriticalErrorHandler critical_error_handler();

enum class OpenMode { read, write, read_write };

// Opens a file. `write` creates or truncates; what is written goes to a temporary file in the same folder,
// which replaces the file at dos_close only when every write went through whole, so a failed save leaves the
// previous file as it was. Returns a handle >= 0, or -1.
int dos_open(const char* path, OpenMode mode);
// Bytes read (0 at the end), -1 on error.
long dos_read(int handle, void* buffer, long count);
// Bytes written; fewer than `count` means the disk is full (or an error, reported as a critical error).
long dos_write(int handle, const void* buffer, long count);
// Moves the file position (whence 0 start, 1 current, 2 end); returns the new position, -1 on error.
long dos_seek(int handle, long offset, int whence);
// Closes the file; for a file opened for writing this is where the new content replaces the old. 0 on
// success; nonzero when the content could not be put in place (the old file then stays as it was).
int dos_close(int handle);
// Closes a file opened for writing without putting its content in place (the old file stays).
void dos_abandon(int handle);

// Whether the file or folder exists (DOS access test). A missing drive is a critical error.
bool dos_exists(const char* path);
bool dos_is_directory(const char* path);
// Deletes a file. 0 on success.
int dos_delete(const char* path);
// Size of a file in bytes, -1 when it does not exist.
long dos_file_size(const char* path);

// find-first / find-next over the names that fit 8.3 (other names are not seen). `pattern` is a DOS path
// whose last component may hold * and ? ("A:\QDX71R\DATA\*.810"). attribute 0x10 also finds folders.
struct FindData {
  char name[13];          // "NAME.EXT", as spelled on the disk
  uint8_t attributes;     // 0x10 folder, 0x20 archive (files)
  uint32_t size;
  // state of the search
  std::string folder;
  std::string pattern;
  uint8_t wanted;
  long next;
};
int dos_find_first(const char* pattern, uint8_t attributes, FindData* data);  // 0 when one was found
int dos_find_next(FindData* data);                                          // 0 when one more was found

// Free space of a drive (INT 21h AH=36h): drive 0 is the current drive, 1 A:, 2 B:, ... Returns 0 and the
// three figures, whose product is the free bytes (never more than 2 GiB - 1); -1 for a drive that is not
// there (after the critical error).
int dos_free_space(int drive, uint32_t* available_clusters, uint32_t* sectors_per_cluster,
                   uint32_t* bytes_per_sector);
// A free-space figure for the tests (a full disk without filling one); negative for the real figure.
extern long long free_space_override;

// Current drive: 0 = A, 1 = B, 2 = C ...; the drive whose folder holds the process's current directory.
int current_drive();
// Current directory of the current drive as DOS shows it, without drive and leading backslash ("QDX71R").
std::string current_directory();

// The host path a DOS path stands for, resolved without regard to case; empty when the drive is absent.
std::string host_path(const char* dos_path);

// Whether a name is one DOS could hold: 1-8 characters, optionally "." and 1-3 more, none of them a
// separator, blank, control character or one of " * + , / : ; < = > ? [ \ ] |.
bool is_dos_name(const std::string& name);

// ---- the program's temporary files and the working folder's lock ---------------------------------------
// A file opened for writing goes to a hidden temporary file beside it (".NAME.XXXXXX"), held with an
// advisory lock while it is written. Removes the temporary files this program is writing now, for the
// ending signals: async-signal-safe.
void remove_own_temporary_files();
// A temporary file of the program's own made outside the DOS files (the PDF printer's): made by mkostemp
// from `templ` (its name is left there), held with the advisory lock and noted for removal at an ending
// signal. The descriptor, or -1 with errno; `*slot` is the note, for forget_own_temporary once the file has
// been renamed or removed.
int make_own_temporary(char* templ, int* slot);
void forget_own_temporary(int slot);
// Removes the temporary files in the host folder `folder` that nobody holds (left behind by a program that
// was ended while it wrote them); the number removed.
int remove_stale_temporary_files(const std::string& folder);

// The working state of a folder (the temporary files of the hand-over, the settings file) belongs to one
// program at a time: the one that holds the advisory lock of the lock file in it, from its start until its
// end, across the replacements of the main program and the companion (the descriptor goes on to the
// program that comes, its number in QDX71R_FOLDER_LOCK).
constexpr char folder_lock_file[] = ".qdx71r.lock";
enum class FolderLock { taken, held, failed };
// Takes the lock of the current folder, or the one handed on. held: another program holds it (its process
// number in `holder` when the lock file tells, else 0). failed: the lock file cannot be had (`why`).
FolderLock lock_working_folder(long* holder, std::string* why);
bool working_folder_locked();
// Before a program replacement (true): the lock goes on to the program that comes; after one that failed
// (false): it stays with this one alone. exec_program does both.
void hand_on_folder_lock(bool on);
// Gives the lock up (tests).
void release_folder_lock();

}  // namespace pc

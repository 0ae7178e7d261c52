// src/files, the files of the system: data, source and temporary files, the backups, their checks; below the
// toolkit. Nothing here draws or waits for a key: an operation says in its FileResult what it met, and the
// screens (file_screens/file_operations.h) show the box of it.
//
// Data, source and temporary files: the byte layouts (with the model identifiers and extensions of
// image/model.h), and the operations New, Load, Save and Delete of data files and of the temporary data file
// "qdx.tmp".
//
// A name mode (NameMode) says where a file name lies and which form a data file has.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "image/model.h"

// Where the file of a name lies, and for data files which form they have.
enum NameMode : uint8_t {
  name_in_data_dir = 0,     // a bare name in data_dir; a data file of identifier and image
  name_as_given = 1,        // the name as given (temporary files, the current directory); with the names and state
  name_for_test_mode = 2,   // as name_as_given, for the temporary data file written for test mode
};

// What a file operation met. The screens show each but `done`, `not_opened` and `kept` in a box and wait for
// a key: the disk error recorded in disk_error, "Disk Full. Press any key.", "Invalid Data. Press any key.".
enum class FileResult : uint8_t {
  done = 0,
  not_opened,     // the file did not open, without a critical error (not found, or could not be created)
  disk_error,     // a critical error, recorded in disk_error (it stays set for the box)
  disk_full,      // a write that did not go through whole, without a critical error
  invalid_data,   // the file's bytes are not the whole form
  kept,           // asked whether the data may be cleared, the user kept it: nothing changed
};

constexpr int header_scan_size = 10;           // the identifier scan looks at this many header bytes
constexpr int data_file_bytes = identifier_size + image_size;            // 6152, new form
constexpr int temp_names_offset = identifier_size;                           // 8
constexpr int temp_state_offset = temp_names_offset + 2 * 15;                // 38
constexpr int state_blocks_size = 16;                                        // blocks A, B, C, D
constexpr int temp_image_offset = temp_state_offset + state_blocks_size;     // 54
constexpr int temp_file_bytes = temp_image_offset + image_size;         // 6198
constexpr int source_table_size = 60;                                        // 20 sizes, 20 group counts
constexpr int max_path_size = 80;

// The file-type choice of the Save dialogs (0 data file, 1 source file of merge); it survives between
// dialogs and selects the extension that append_extension appends.
extern uint8_t save_as_source;

// The bytes of the temporary file's state blocks as last read (A at 0, B at 4, C at 8, D at 12). The bytes
// no variable of the main program holds are written back exactly as they were read.
extern uint8_t state_blocks_kept[state_blocks_size];
// State block D byte 0: the help topic that the companion prints for its job 0.
extern uint8_t companion_help_topic;

// The model of an old-form file from the path as opened: the character after its first "."; -1 to keep.
int path_model(const char* path);

// Where the parts of a data or temporary file lie in its bytes.
struct DataFileView {
  bool new_form;
  int model;                 // from the identifier or the path; -1 keeps the model
  int band;                  // band_index that goes with a 400 MHz identifier; -1 keeps it
  const uint8_t* names;      // data_file_name and source_file_name, 15 bytes each; nullptr unless name_as_given
  const uint8_t* state;      // the four state blocks; nullptr unless name_as_given
  const uint8_t* image;      // the 6144-byte image
};
// Parses the first `length` bytes of a file named `path` read by name mode `mode` (a NameMode). 0 when they
// hold the whole form, 1 when the file is shorter than its form.
int parse_data_file(const uint8_t* bytes, long length, int mode, const char* path, DataFileView* view);
// Writes the file that save_data_file writes by `mode` (a NameMode) from the current working state into
// `out` (temp_file_bytes at least); returns its length. name_for_test_mode first sets companion_job to 2.
int build_data_file(uint8_t* out, int mode);

// Where the parts of a source file lie.
struct SourceFileView {
  bool new_form;
  int model;
  int band;
  uint16_t sizes[20];
  uint8_t group_counts[20];
  long blocks_offset;        // where the block of the first non-empty system starts
  long blocks_bytes;         // the sum of the sizes
};
// Parses the header and tables from the first `length` bytes of a source file. 0 when they are whole and
// every size can be a system of an image's free area; 1 otherwise.
int parse_source_header(const uint8_t* bytes, long length, const char* path, SourceFileView* view);
// The size of the source file form: header, tables and blocks.
inline long source_form_bytes(const SourceFileView& view) { return view.blocks_offset + view.blocks_bytes; }

// Builds the DOS path of `name` by the name mode into `path`.
void build_file_path(char* path, int size, const char* name, NameMode mode);

// The data image, the test frequencies and the file names back to the defaults of the current model (File
// New once the user agreed).
void clear_data();
// Reads the data file `name` into transfer_image and, when it is whole, over radio_image with its model (and
// by name_as_given its names and state blocks); by name_in_data_dir data_file_name becomes `name`.
FileResult read_data_file(const char* name, NameMode mode);
// Writes the data file of the working state (build_data_file); by name_in_data_dir data_file_name becomes
// `name`. A write that fails leaves the file before in place.
FileResult write_data_file(const char* name, NameMode mode);
// not_opened: DOS refused without a critical error.
FileResult remove_data_file(const char* name, NameMode mode);

// Applies the model of a loaded file: when it differs from the model before, the source set is emptied,
// except from F1, F2 or F3 to Sp.
void apply_loaded_model(int model, int band);

// Appends the data or source extension of the current model (by save_as_source) to `name`.
void append_extension(char* name, int size);
template <int N>
inline void append_extension(char (&name)[N]) { append_extension(name, N); }
void append_data_extension(char* name, int size);
// Replaces everything from the first "." of the first 12 characters on by NUL.
void cut_extension(char* name);
bool is_source_name(const char* name);
bool source_model_mismatch(const char* name);

// ---- helpers shared by the file operations ----
// Clears disk_error and opens `path`. -2 after a critical error (left in disk_error), -1 when the file did
// not open otherwise.
int open_checked(const char* path, bool for_writing);
// Reads up to `count` bytes; returns the bytes read.
long read_fully(int handle, void* buffer, long count);
// Writes `count` bytes unless an earlier write already failed (*ok false); clears *ok on a short write.
void write_part(int handle, const void* buffer, long count, bool* ok);
// Puts a written file in place, or abandons it (the old file stays): done, disk_error (a close that could
// not put the content in place records 3) or disk_full.
FileResult finish_write(int handle, bool ok);

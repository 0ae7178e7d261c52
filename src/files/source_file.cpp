#include "files/source_file.h"

#include <cstring>

#include "files/data_file.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "state/state.h"

namespace {

// A read that failed: the disk error when there was one, else the file's bytes were wrong.
FileResult read_failure() { return disk_error ? FileResult::disk_error : FileResult::invalid_data; }

// Whether every non-empty block of the file is one whole system: its record with exactly the repeater
// entries and groups its counts name, numbered in ascending order as an image stores them (the check that
// qdxtool makes). The blocks are looked at in a buffer of their own; nothing is loaded yet.
bool blocks_are_systems(int handle, const SourceFileView& view) {
  static uint8_t block[free_area_size];
  static CheckReport report;
  long at = view.blocks_offset;
  for (int s = 0; s < source_slots; ++s) {
    long size = view.sizes[s];
    if (size == 0) continue;
    if (size > free_area_size || pc::dos_seek(handle, at, 0) != at) return false;
    if (read_fully(handle, block, size) != size || disk_error) return false;
    clear_report(&report);
    if (check_source_block(s + 1, block, size, view.group_counts[s], &report) != 0) return false;
    at += size;
  }
  return true;
}

// A source file of a model other than the loaded one takes the data image with it: "All data will be
// cleared." first, as for a data file of another model. The File dialog has already asked when the name's
// extension names the other model; the 400 MHz bands share ".41S", so only the identifier tells them apart.
// The wide-band Sp variant reads the data of F1, F2 and F3.
bool needs_data_cleared(int file_model, const char* name) {
  if (file_model < 0 || file_model == model_type) return false;
  if (model_change_keeps_data(model_type, file_model)) return false;
  return !source_model_mismatch(name);
}

// The load stopped at source system `s`: it and every later one read Not Used, so the set never mixes
// the file's systems with those of the set before.
void release_from(int s) {
  for (int t = s; t < source_slots; ++t) release_source_block(t);
}

}  // namespace

int32_t source_file_size() {
  int32_t total = source_table_size;
  for (int s = 0; s < source_slots; ++s) total += source_size[s];
  return total;
}

FileResult read_source_file(const char* name, NameMode mode, bool (*clear_data)()) {
  merge_source_loaded = 1;
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, false);
  if (handle == -2) return FileResult::disk_error;
  if (handle < 0) return FileResult::not_opened;

  // A source file is outside input: it is looked at whole before the source set changes at all.
  uint8_t header[identifier_size + source_table_size] = {};
  long got = read_fully(handle, header, sizeof header);
  SourceFileView view;
  bool whole = parse_source_header(header, got, path, &view) == 0;
  if (whole) whole = pc::dos_seek(handle, 0, 2) >= source_form_bytes(view);
  if (whole) whole = blocks_are_systems(handle, view);
  if (whole) whole = pc::dos_seek(handle, view.blocks_offset, 0) == view.blocks_offset;
  if (disk_error || !whole) {
    pc::dos_close(handle);
    return read_failure();
  }
  // The temporary file at start-up belongs with "qdx.tmp", which sets the model after it.
  if (mode == name_in_data_dir && needs_data_cleared(view.model, name)) {
    bool cleared = true;
    if (clear_data)
      cleared = clear_data();
    else
      ::clear_data();
    if (!cleared) {
      pc::dos_close(handle);
      return FileResult::kept;
    }
  }

  bool failed = false;
  for (int s = 0; s < source_slots; ++s) {
    if (view.sizes[s] == 0) {
      release_source_block(s);
      source_group_count[s] = view.group_counts[s];
      continue;
    }
    uint8_t* block = allocate_source_block(s, view.sizes[s]);
    if (!block) {
      // Out of memory, already shown: the systems before it are loaded.
      release_from(s);
      break;
    }
    if (read_fully(handle, block, view.sizes[s]) != view.sizes[s] || disk_error) {
      failed = true;
      break;
    }
    source_group_count[s] = view.group_counts[s];
  }
  pc::dos_close(handle);
  if (failed) {
    // Part of the file is in and part of the old set is gone: keep neither under any name.
    FileResult result = read_failure();
    clear_source_image();
    return result;
  }

  uint8_t model_before = model_type;
  take_file_model(view.model, view.band);
  // The data image keeps the user's test frequencies unless the model changed with the source file.
  if (model_type != model_before) set_model_test_frequencies();
  set_text(source_file_name, name);
  clear_assignment_maps();
  // The data file name follows the model; it is a data file's name, whatever the last Save chose.
  cut_extension(data_file_name);
  append_data_extension(data_file_name, file_name_size);
  return FileResult::done;
}

FileResult write_source_file(const char* name, NameMode mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, true);
  if (handle == -2) return FileResult::disk_error;
  if (handle < 0) return FileResult::not_opened;
  uint8_t header[identifier_size + source_table_size];
  std::memcpy(header, model_identifier(), identifier_size);
  for (int s = 0; s < source_slots; ++s) {
    uint16_t size = source_block[s] ? source_size[s] : 0;
    header[identifier_size + 2 * s] = static_cast<uint8_t>(size & 0xFF);
    header[identifier_size + 2 * s + 1] = static_cast<uint8_t>(size >> 8);
    header[identifier_size + 40 + s] = source_group_count[s];
  }
  bool ok = true;
  write_part(handle, header, sizeof header, &ok);
  for (int s = 0; s < source_slots; ++s)
    if (source_block[s]) write_part(handle, source_block[s], source_size[s], &ok);
  FileResult result = finish_write(handle, ok);
  if (result != FileResult::done) return result;
  set_text(source_file_name, name);
  return FileResult::done;
}


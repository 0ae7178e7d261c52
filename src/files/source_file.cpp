#include "files/source_file.h"

#include <cstring>

#include "files/data_file.h"
#include "image/model.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

namespace {

// A read that failed: the disk error when there was one, else the file's bytes were wrong.
void report_read_failure() {
  if (disk_error)
    report_disk_error();
  else
    report_invalid_data();
}

}  // namespace

int32_t source_file_size() {
  int32_t total = source_table_size;
  for (int s = 0; s < source_slots; ++s) total += source_size[s];
  return total;
}

int load_source_file(const char* name, int mode) {
  merge_source_loaded = 1;
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, false);
  if (handle == -2) return 1;
  if (handle < 0) return 2;

  uint8_t header[identifier_size + source_table_size] = {};
  long got = read_fully(handle, header, sizeof header);
  SourceFileView view;
  bool whole = parse_source_header(header, got, path, &view) == 0;
  // The blocks must all be in the file before anything is replaced.
  if (whole) whole = pc::dos_seek(handle, 0, 2) >= source_form_bytes(view);
  if (whole) whole = pc::dos_seek(handle, view.blocks_offset, 0) == view.blocks_offset;
  if (disk_error || !whole) {
    pc::dos_close(handle);
    report_read_failure();
    return 1;
  }

  bool failed = false;
  for (int s = 0; s < source_slots; ++s) {
    if (view.sizes[s] == 0) {
      release_source_block(s);
      source_group_count[s] = view.group_counts[s];
      continue;
    }
    uint8_t* block = allocate_source_block(s, view.sizes[s]);
    if (!block) break;   // out of memory: the later systems stay as they were
    if (read_fully(handle, block, view.sizes[s]) != view.sizes[s] || disk_error) {
      release_source_block(s);
      failed = true;
      break;
    }
    source_group_count[s] = view.group_counts[s];
  }
  pc::dos_close(handle);
  if (failed) {
    report_read_failure();
    return 1;
  }

  take_file_model(view.model, view.band);
  set_model_test_frequencies();
  set_text(source_file_name, name);
  pending_command = cmd_esc;
  clear_assignment_maps();
  // The data file name follows the model; it is a data file's name, whatever the last Save chose.
  cut_extension(data_file_name);
  append_data_extension(data_file_name, file_name_size);
  return 0;
}

int save_source_file(const char* name, int mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, true);
  if (handle == -2) return 1;
  if (handle < 0) return 2;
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
  if (finish_write(handle, ok) != 0) return 1;
  set_text(source_file_name, name);
  pending_command = hot_key_popup == 4 ? cmd_redraw : cmd_esc;
  return 0;
}

int resume_from_temporary_files() {
  load_source_file("qdxs.tmp", 1);
  return load_data_file("qdx.tmp", 1);
}

#include "editors/source_image.h"

#include <cstdlib>
#include <cstring>

#include "files/data_file.h"
#include "pc/dos.h"
#include "shell/state.h"
#include "ui/keys.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

uint16_t source_size[source_slots];
uint8_t source_group_count[source_slots];
uint8_t* source_block[source_slots];
uint8_t source_for_data[merge_data_rows];
uint8_t data_for_source[source_slots];
long source_memory_limit = -1;

namespace {

long source_bytes_in_use() {
  long total = 0;
  for (int s = 0; s < source_slots; ++s)
    if (source_block[s]) total += source_size[s];
  return total;
}

void clear_assignment_maps() {
  std::memset(source_for_data, 0, sizeof source_for_data);
  std::memset(data_for_source, 0, sizeof data_for_source);
}

// A read that failed: the disk error when there was one, else the file's bytes were wrong.
void report_read_failure() {
  if (disk_error)
    report_disk_error();
  else
    report_invalid_data();
}

// The box stays on the screen until the caller redraws; slot 6 is given back at once.
void show_out_of_memory() {
  open_slot(6);
  show_error_box("Out Of Memory. Press Any key.");
  wait_key();
  discard_slot(6);
}

}  // namespace

void release_source_block(int s) {
  std::free(source_block[s]);
  source_block[s] = nullptr;
  source_size[s] = 0;
  source_group_count[s] = 0;
}

uint8_t* allocate_source_block(int s, uint16_t size) {
  release_source_block(s);
  if (size == 0) return nullptr;
  uint8_t* block = nullptr;
  if (source_memory_limit < 0 || source_bytes_in_use() + size <= source_memory_limit)
    block = static_cast<uint8_t*>(std::malloc(size));
  if (!block) {
    // A system that got no buffer claims no data: it reads Not Used.
    show_out_of_memory();
    return nullptr;
  }
  source_block[s] = block;
  source_size[s] = size;
  return block;
}

int32_t source_file_size() {
  int32_t total = source_table_size;
  for (int s = 0; s < source_slots; ++s) total += source_size[s];
  return total;
}

void clear_source_image() {
  for (int s = 0; s < source_slots; ++s) release_source_block(s);
  clear_assignment_maps();
  set_default_source_name();
}

void free_source_image() {
  for (int s = 0; s < source_slots; ++s) release_source_block(s);
}

int source_system_format(int s) {
  if (s < 0 || s >= source_slots || source_size[s] == 0 || !source_block[s]) return 0;
  return (source_block[s][0] & 1) ? 1 : 2;
}

int get_source_system_name(int s, uint8_t* out) {
  int format = source_system_format(s);
  if (format == 0) return 1;
  int at = format == 1 ? trk_system_name_at : conv_system_name_at;
  if (source_size[s] < at + name_size) return 1;
  std::memcpy(out, source_block[s] + at, name_size);
  return 0;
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

#include "files/data_file.h"

#include <cctype>
#include <cstring>

#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "state/state.h"

uint8_t save_as_source = 0;
uint8_t state_blocks_kept[state_blocks_size];
uint8_t companion_help_topic = 0;

namespace {

bool starts_with_qdx(const uint8_t* bytes, long length) {
  return length >= 3 && bytes[0] == 'Q' && bytes[1] == 'D' && bytes[2] == 'X';
}

// The header buffer holds the bytes read; the scan's two bytes beyond an 8-byte header are NUL.
int model_of_header(const uint8_t* bytes, long length, int* band) {
  uint8_t header[header_scan_size] = {};
  std::memcpy(header, bytes, static_cast<size_t>(length < identifier_size ? length : identifier_size));
  return identifier_model(header, header_scan_size, band);
}

}  // namespace

int path_model(const char* path) {
  const char* dot = std::strchr(path, '.');
  if (!dot) return -1;
  if (dot[1] == '8') return 1;
  if (dot[1] == '9') return 0;
  return -1;
}

int parse_data_file(const uint8_t* bytes, long length, int mode, const char* path, DataFileView* view) {
  view->new_form = starts_with_qdx(bytes, length);
  view->names = nullptr;
  view->state = nullptr;
  view->band = -1;
  long image_offset = 0;
  if (view->new_form) {
    view->model = model_of_header(bytes, length, &view->band);
    image_offset = identifier_size;
    if (mode == name_as_given) {
      image_offset = temp_image_offset;
      if (length >= temp_image_offset) {
        view->names = bytes + temp_names_offset;
        view->state = bytes + temp_state_offset;
      }
    }
  } else {
    view->model = path_model(path);
  }
  view->image = length >= image_offset + image_size ? bytes + image_offset : nullptr;
  return view->image ? 0 : 1;
}

int build_data_file(uint8_t* out, int mode) {
  std::memcpy(out, model_identifier(), identifier_size);
  int at = identifier_size;
  if (mode == name_as_given || mode == name_for_test_mode) {
    if (mode == name_for_test_mode) companion_job = 2;
    std::memcpy(out + at, data_file_name, file_name_size);
    std::memcpy(out + at + file_name_size, source_file_name, file_name_size);
    at += 2 * file_name_size;
    uint8_t* blocks = out + at;
    std::memcpy(blocks, state_blocks_kept, state_blocks_size);
    blocks[0] = eeprom_display_enabled;
    blocks[1] = hot_key_popup;
    write_le_word(blocks + 2, tick_count);
    blocks[4] = merge_mode;
    write_le_word(blocks + 6, trunking_record_size);
    blocks[8] = companion_job;
    write_le_word(blocks + 10, repeater_entry_size);
    blocks[12] = companion_help_topic;
    at += state_blocks_size;
  }
  std::memcpy(out + at, radio_image, image_size);
  return at + image_size;
}

int parse_source_header(const uint8_t* bytes, long length, const char* path, SourceFileView* view) {
  view->new_form = starts_with_qdx(bytes, length);
  view->band = -1;
  long table = 0;
  if (view->new_form) {
    view->model = model_of_header(bytes, length, &view->band);
    table = identifier_size;
  } else {
    view->model = path_model(path);
  }
  view->blocks_offset = table + source_table_size;
  view->blocks_bytes = 0;
  if (length < view->blocks_offset) return 1;
  bool sound = true;
  for (int s = 0; s < source_slots; ++s) {
    view->sizes[s] = read_le_word(bytes + table + 2 * s);
    view->group_counts[s] = bytes[table + 40 + s];
    view->blocks_bytes += view->sizes[s];
    // No system of an image holds more than the whole free area.
    if (view->sizes[s] > free_area_size) sound = false;
  }
  return sound ? 0 : 1;
}

void build_file_path(char* path, int size, const char* name, NameMode mode) {
  std::memset(path, 0, static_cast<size_t>(size));
  if (mode != name_in_data_dir) {
    std::strncpy(path, name, static_cast<size_t>(size - 1));
    return;
  }
  size_t dir_length = strnlen(data_dir, dir_size);
  // A drive root such as "A:\" already ends in the separator.
  bool root = dir_length > 0 && data_dir[dir_length - 1] == '\\';
  size_t at = 0;
  auto add = [&](const char* text, size_t n) {
    for (size_t i = 0; i < n && text[i] && at + 1 < static_cast<size_t>(size); ++i) path[at++] = text[i];
  };
  add(data_dir, dir_length);
  if (!root) add("\\", 1);
  add(name, strnlen(name, file_name_size));
}

// ---- helpers ----

int open_checked(const char* path, bool for_writing) {
  disk_error = 0;
  int handle = pc::dos_open(path, for_writing ? pc::OpenMode::write : pc::OpenMode::read);
  if (disk_error) {
    if (handle >= 0) {
      if (for_writing)
        pc::dos_abandon(handle);
      else
        pc::dos_close(handle);
    }
    return -2;
  }
  return handle >= 0 ? handle : -1;
}

long read_fully(int handle, void* buffer, long count) {
  long got = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (got < count) {
    long n = pc::dos_read(handle, bytes + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

void write_part(int handle, const void* buffer, long count, bool* ok) {
  if (!*ok || count == 0) return;
  if (pc::dos_write(handle, buffer, count) != count || disk_error) *ok = false;
}

FileResult finish_write(int handle, bool ok) {
  if (ok && !disk_error) {
    if (pc::dos_close(handle) == 0 && !disk_error) return FileResult::done;
    if (!disk_error) disk_error = 3;   // the new content could not be put in place
  } else {
    pc::dos_abandon(handle);
  }
  return disk_error ? FileResult::disk_error : FileResult::disk_full;
}

// ---- model and names ----

void apply_loaded_model(int model, int band) {
  uint8_t before = model_type;
  take_file_model(model, band);
  if (model_type == before) return;
  if (model_change_keeps_data(before, model_type)) return;   // the Sp variant reads F1-F3 sources
  clear_source_image();
}

namespace {
// Appends `extension` (".810") behind the text in `name`, moved back so that it ends inside the buffer.
void append_text(char* name, int size, const char* extension) {
  if (size < 5) return;
  size_t length = strnlen(name, static_cast<size_t>(size));
  size_t room = static_cast<size_t>(size) - 5;
  std::memcpy(name + (length < room ? length : room), extension, 5);
}
}  // namespace

void append_data_extension(char* name, int size) { append_text(name, size, extension_of(current_model(), false)); }

void append_extension(char* name, int size) {
  append_text(name, size, extension_of(current_model(), save_as_source != 0));
}

void cut_extension(char* name) {
  for (int i = 0; i < 12 && name[i]; ++i) {
    if (name[i] == '.') {
      std::memset(name + i, 0, static_cast<size_t>(12 - i));
      return;
    }
  }
}

bool is_source_name(const char* name) {
  size_t length = strnlen(name, file_name_size);
  for (size_t i = 0; i < length && i < 12; ++i)
    if (name[i] == '.' && i + 3 < length && std::toupper(static_cast<unsigned char>(name[i + 3])) == 'S')
      return true;
  return false;
}

bool source_model_mismatch(const char* name) {
  if (!is_source_name(name)) return false;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return false;
  char wanted = model_type == model_900 ? '9' : (model_type == model_800 ? '8' : '4');
  return dot[1] != wanted;
}

// ---- the operations ----

void clear_data() {
  set_image_defaults();
  set_model_test_frequencies();
  set_default_file_names();
}

FileResult read_data_file(const char* name, NameMode mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, false);
  if (handle == -2) return FileResult::disk_error;
  if (handle < 0) return FileResult::not_opened;
  // Longer files are read as far as their form goes.
  uint8_t bytes[temp_file_bytes];
  long length = read_fully(handle, bytes, mode == name_as_given ? temp_file_bytes : data_file_bytes);
  pc::dos_close(handle);
  if (disk_error) return FileResult::disk_error;
  DataFileView view;
  // A file shorter than its form would mix with the staging copy's old bytes: refuse it whole.
  if (parse_data_file(bytes, length, mode, path, &view) != 0) return FileResult::invalid_data;
  std::memcpy(transfer_image, view.image, image_size);
  copy_transfer_to_image();
  if (view.names) {
    std::memcpy(data_file_name, view.names, file_name_size);
    std::memcpy(source_file_name, view.names + file_name_size, file_name_size);
    // The names are texts: keep the last byte a terminator whatever the file held.
    data_file_name[file_name_size - 1] = 0;
    source_file_name[file_name_size - 1] = 0;
    std::memcpy(state_blocks_kept, view.state, state_blocks_size);
    eeprom_display_enabled = view.state[0];
    hot_key_popup = view.state[1];
    tick_count = read_le_word(view.state + 2);
    merge_mode = view.state[4];
    companion_job = view.state[8];
    companion_help_topic = view.state[12];
  }
  if (mode == name_in_data_dir) {
    set_text(data_file_name, name);
    apply_loaded_model(view.model, view.band);
  } else {
    // The temporary file's names and state belong with "qdxs.tmp", which travels on its own: a program
    // that resumes with another model at hand must not lose the source file name to the change rule.
    take_file_model(view.model, view.band);
  }
  return FileResult::done;
}

FileResult write_data_file(const char* name, NameMode mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, true);
  if (handle == -2) return FileResult::disk_error;
  if (handle < 0) return FileResult::not_opened;
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, mode);
  bool ok = true;
  write_part(handle, bytes, length, &ok);
  FileResult result = finish_write(handle, ok);
  if (result != FileResult::done) return result;
  if (mode == name_in_data_dir) set_text(data_file_name, name);
  return FileResult::done;
}

FileResult remove_data_file(const char* name, NameMode mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  disk_error = 0;
  if (pc::dos_delete(path) == 0 && !disk_error) return FileResult::done;
  return disk_error ? FileResult::disk_error : FileResult::not_opened;
}

#include "files/data_file.h"

#include <cctype>
#include <cstring>

#include "editors/source_image.h"
#include "image/image.h"
#include "pc/dos.h"
#include "shell/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

const char* const model_identifiers[model_count] = {"QDX71-91", "QDX71-81", "QDX71-41",
                                                     "QDX71-42", "QDX71-43", "QDX71-4S"};
char data_extensions[model_count][5];
char source_extensions[model_count][5];
uint8_t save_as_source = 0;
uint8_t state_blocks_kept[state_blocks_size];
uint8_t companion_help_topic = 0;

namespace {

int current_model() { return model_type < model_count ? model_type : 1; }

void put_word(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t word_le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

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

void build_extension_table() {
  // The extension follows the identifier's band digit: "QDX71-81" -> ".810" / ".81S".
  for (int m = 0; m < model_count; ++m) {
    char band = model_identifiers[m][6];
    const char data[5] = {'.', band, '1', '0', 0};
    const char source[5] = {'.', band, '1', 'S', 0};
    std::memcpy(data_extensions[m], data, 5);
    std::memcpy(source_extensions[m], source, 5);
  }
}

namespace {
const char* extension_of(int model, bool source) {
  if (data_extensions[0][0] == 0) build_extension_table();
  return source ? source_extensions[model] : data_extensions[model];
}
}  // namespace

const char* model_identifier() { return model_identifiers[current_model()]; }

int identifier_model(const uint8_t* header, int length, int* band) {
  *band = -1;
  for (int i = 0; i + 1 < length; ++i) {
    if (header[i] != '-') continue;
    switch (header[i + 1]) {
      case '8': return 1;
      case '9': return 0;
      case '4':
        if (i + 2 >= length) return -1;
        switch (header[i + 2]) {
          case '1': *band = 0; return 2;
          case '2': *band = 1; return 3;
          case '3': *band = 2; return 4;
          case 'S': *band = 3; return 5;
          default: return -1;   // "-4" and another character: the model stays
        }
      default: break;           // another "-": the scan goes on
    }
  }
  return -1;
}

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
    if (mode == 1) {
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
  if (mode == 1 || mode == 2) {
    if (mode == 2) companion_job = 2;
    std::memcpy(out + at, data_file_name, file_name_size);
    std::memcpy(out + at + file_name_size, source_file_name, file_name_size);
    at += 2 * file_name_size;
    uint8_t* blocks = out + at;
    std::memcpy(blocks, state_blocks_kept, state_blocks_size);
    blocks[0] = eeprom_display_enabled;
    blocks[1] = hot_key_popup;
    put_word(blocks + 2, tick_count);
    blocks[4] = merge_mode;
    put_word(blocks + 6, trunking_record_size);
    blocks[8] = companion_job;
    put_word(blocks + 10, repeater_entry_size);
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
    view->sizes[s] = word_le(bytes + table + 2 * s);
    view->group_counts[s] = bytes[table + 40 + s];
    view->blocks_bytes += view->sizes[s];
    // No system of an image holds more than the whole free area.
    if (view->sizes[s] > free_area_size) sound = false;
  }
  return sound ? 0 : 1;
}

void build_file_path(char* path, int size, const char* name, int mode) {
  std::memset(path, 0, static_cast<size_t>(size));
  if (mode != 0) {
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
    report_disk_error();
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

int finish_write(int handle, bool ok) {
  if (ok && !disk_error) {
    if (pc::dos_close(handle) == 0 && !disk_error) return 0;
    if (!disk_error) disk_error = 3;   // the new content could not be put in place
  } else {
    pc::dos_abandon(handle);
  }
  if (disk_error) {
    report_disk_error();
  } else {
    error_disk_full();
    wait_key();
  }
  return 1;
}

void report_invalid_data() {
  error_invalid_data();
  wait_key();
}

// ---- model and names ----

void set_model_test_frequencies() {
  switch (current_model()) {
    case 0: set_test_frequency_defaults_900(); break;
    case 1: set_test_frequency_defaults_800(); break;
    case 3: set_test_frequency_defaults_f2(); break;
    case 4: set_test_frequency_defaults_f3(); break;
    default: set_test_frequency_defaults_f1(); break;   // F1 and Sp
  }
}

void set_default_source_name() {
  set_text(source_file_name, "QDX71R");
  std::strcat(source_file_name, extension_of(current_model(), true));
}

void set_default_file_names() {
  set_text(data_file_name, "QDX71R");
  std::strcat(data_file_name, extension_of(current_model(), false));
  set_default_source_name();
}

void take_file_model(int model, int band) {
  if (model >= 0) model_type = static_cast<uint8_t>(model);
  if (band >= 0) band_index = static_cast<uint8_t>(band);
}

void apply_loaded_model(int model, int band) {
  uint8_t before = model_type;
  take_file_model(model, band);
  if (model_type == before) return;
  if (model_type == 5 && before >= 2 && before <= 4) return;   // the Sp variant reads F1-F3 sources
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
  char wanted = model_type == 0 ? '9' : (model_type == 1 ? '8' : '4');
  return dot[1] != wanted;
}

// ---- the operations ----

int new_data() {
  if (!ask_ok_cancel(28, general_message_colour, "Warning !!", "All data will be cleared.")) return 0;
  set_image_defaults();
  set_model_test_frequencies();
  set_default_file_names();
  pending_command = cmd_esc;
  return 1;
}

int load_data_file(const char* name, int mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, false);
  if (handle == -2) return 1;
  if (handle < 0) return 2;
  // Longer files are read as far as their form goes.
  uint8_t bytes[temp_file_bytes];
  long length = read_fully(handle, bytes, mode == 1 ? temp_file_bytes : data_file_bytes);
  pc::dos_close(handle);
  if (disk_error) {
    report_disk_error();
    return 1;
  }
  DataFileView view;
  if (parse_data_file(bytes, length, mode, path, &view) != 0) {
    // A file shorter than its form would mix with the staging copy's old bytes: refuse it whole.
    report_invalid_data();
    return 1;
  }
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
    tick_count = word_le(view.state + 2);
    merge_mode = view.state[4];
    companion_job = view.state[8];
    companion_help_topic = view.state[12];
  }
  if (mode == 0) {
    set_text(data_file_name, name);
    apply_loaded_model(view.model, view.band);
  } else {
    // The temporary file's names and state belong with "qdxs.tmp", which travels on its own: a program
    // that resumes with another model at hand must not lose the source file name to the change rule.
    take_file_model(view.model, view.band);
  }
  pending_command = cmd_esc;
  return 0;
}

int save_data_file(const char* name, int mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  int handle = open_checked(path, true);
  if (handle == -2) return 1;
  if (handle < 0) return 2;
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, mode);
  bool ok = true;
  write_part(handle, bytes, length, &ok);
  if (finish_write(handle, ok) != 0) return 1;
  if (mode == 0) set_text(data_file_name, name);
  pending_command = hot_key_popup == 4 ? cmd_redraw : cmd_esc;
  return 0;
}

int delete_data_file(const char* name, int mode) {
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  disk_error = 0;
  if (pc::dos_delete(path) == 0 && !disk_error) return 0;
  if (disk_error) report_disk_error();
  return 1;
}

int resume_from_temporary_files() {
  load_source_file("qdxs.tmp", 1);
  return load_data_file("qdx.tmp", 1);
}

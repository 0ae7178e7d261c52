// src/tool, the command-line tool qdxtool: a program room, it may use every room of the system.
//
// qdxtool: creates, summarizes and checks data and source files from the command line, with the file
// formats and checks of the main program and without its screens. Host files are reached through the
// stand-in PC's DOS services on a one-drive machine whose A: is the file's folder.
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/source_image.h"
#include "pc/config.h"
#include "pc/dos.h"
#include "shell/main_program.h"
#include "state/state.h"

namespace {

constexpr int exit_problems = 1;
constexpr int exit_unreadable = 2;
constexpr int exit_usage = 64;

// The MODEL words of the command line, by model_type.
const char* const model_words[model_count] = {"900", "800", "400-F1", "400-F2", "400-F3", "400-Sp"};

const char usage_all[] =
    "usage: qdxtool new MODEL FILE     write a fresh data file for MODEL\n"
    "       qdxtool info FILE          show the model, form, free area and systems of a file\n"
    "       qdxtool check FILE         check the structure of a file\n"
    "       qdxtool COMMAND --help     help on one command\n"
    "MODEL is one of 800, 900, 400-F1, 400-F2, 400-F3, 400-Sp.\n"
    "A name whose extension ends in S (.81S) or qdxs.tmp is a source file, qdx.tmp a temporary data file,\n"
    "any other name a data file.\n";

const char usage_new[] =
    "usage: qdxtool new MODEL FILE\n"
    "Writes a fresh data file (new form) for MODEL, as the main program's New followed by Save would.\n"
    "MODEL is one of 800, 900, 400-F1, 400-F2, 400-F3, 400-Sp. An existing FILE is replaced.\n"
    "Exit status: 0 written, 1 not written, 64 wrong arguments.\n";

const char usage_info[] =
    "usage: qdxtool info FILE\n"
    "Shows the model, the form (new or old, data or source), the free area and one line per used system:\n"
    "number, format, name, group and repeater counts.\n"
    "Exit status: 0 shown, 2 the file cannot be read, 64 wrong arguments.\n";

const char usage_check[] =
    "usage: qdxtool check FILE\n"
    "Checks the structure: system table against the packed order of the records, counts against the\n"
    "records, group and repeater numbers ascending and in range, the free area's tail erased (0xFF).\n"
    "Prints each problem found.\n"
    "Exit status: 0 consistent, 1 problems found, 2 the file cannot be read, 64 wrong arguments.\n";

enum class FileKind { data, temporary, source };

struct LoadedFile {
  std::string host;          // as given
  std::string dos_path;      // "A:\NAME"
  std::string name;          // the last component
  FileKind kind;
  std::vector<uint8_t> bytes;
};

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "qdxtool: %s\n", message.c_str());
  return status;
}

bool is_help(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

FileKind kind_of(const std::string& name) {
  if (strcasecmp(name.c_str(), "qdx.tmp") == 0) return FileKind::temporary;
  if (strcasecmp(name.c_str(), "qdxs.tmp") == 0) return FileKind::source;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 4 == name.size() && (name[dot + 3] == 'S' || name[dot + 3] == 's'))
    return FileKind::source;
  return FileKind::data;
}

// A machine with one drive, A:, whose folder is the file's folder; false when that folder is not there.
bool mount_folder_of(const std::string& host, LoadedFile* file) {
  size_t slash = host.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  file->host = host;
  file->name = slash == std::string::npos ? host : host.substr(slash + 1);
  char resolved[PATH_MAX];
  if (file->name.empty() || !realpath(folder.c_str(), resolved)) return false;
  pc::machine = pc::MachineConfig{};
  pc::machine.drives[0] = resolved;
  file->dos_path = "A:\\" + file->name;
  file->kind = kind_of(file->name);
  return true;
}

std::string disk_message() {
  if (disk_error == 1) return "write protected";
  if (disk_error == 2) return "folder not there";
  return "input/output error";
}

// Reads the whole file; an empty string, else what went wrong.
std::string read_file(LoadedFile* file) {
  if (!mount_folder_of(file->host, file)) return "no such folder";
  disk_error = 0;
  int handle = pc::dos_open(file->dos_path.c_str(), pc::OpenMode::read);
  if (handle < 0) return disk_error ? disk_message() : "cannot open the file";
  uint8_t chunk[4096];
  long n;
  while ((n = pc::dos_read(handle, chunk, sizeof chunk)) > 0) file->bytes.insert(file->bytes.end(), chunk, chunk + n);
  pc::dos_close(handle);
  if (n < 0 || disk_error) return disk_error ? disk_message() : "read error";
  return "";
}

const char* form_text(const LoadedFile& file, bool new_form) {
  switch (file.kind) {
    case FileKind::temporary: return new_form ? "new form, temporary data file" : "old form, temporary data file";
    case FileKind::source: return new_form ? "new form, source file" : "old form, source file";
    default: return new_form ? "new form, data file" : "old form, data file";
  }
}

// A file that names no model is loaded as the model already selected.
void print_model(int model, bool new_form) {
  if (model >= 0) {
    std::string name = model_name(model);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::printf("Model     : %s %s\n", model_words[model], name.c_str());
  } else if (new_form) {
    std::printf("Model     : not named by its identifier\n");
  } else {
    std::printf("Model     : not recorded (old form)\n");
  }
}

void print_systems(const SystemSummary* systems, int count) {
  if (count == 0) {
    std::printf("No system used\n");
    return;
  }
  std::printf("Sys  Format        Name      Groups  Repeaters\n");
  for (int i = 0; i < count; ++i) {
    const SystemSummary& s = systems[i];
    char repeaters[12];
    if (s.repeaters < 0)
      std::snprintf(repeaters, sizeof repeaters, "-");
    else
      std::snprintf(repeaters, sizeof repeaters, "%d", s.repeaters);
    std::printf("%3d  %-12s  %-8s  %6d  %9s\n", s.number, s.format == 1 ? "Trunking" : "Conventional", s.name,
                s.groups, repeaters);
  }
}

// The parsed file, or the reason it cannot be used (an empty reason when it parsed whole).
struct Parsed {
  std::string refused;
  DataFileView data;
  SourceFileView source;
};

Parsed parse(const LoadedFile& file) {
  Parsed p;
  long length = static_cast<long>(file.bytes.size());
  const uint8_t* bytes = file.bytes.data();
  if (file.kind == FileKind::source) {
    if (parse_source_header(bytes, length, file.name.c_str(), &p.source) != 0) {
      if (length < p.source.blocks_offset)
        p.refused = "too short for a source file (" + std::to_string(length) + " bytes)";
      else
        p.refused = "a system size is larger than the free area of an image";
    } else if (length < source_form_bytes(p.source)) {
      p.refused = "shorter than its form (" + std::to_string(length) + " of " +
                  std::to_string(source_form_bytes(p.source)) + " bytes)";
    }
    return p;
  }
  int mode = file.kind == FileKind::temporary ? 1 : 0;
  if (parse_data_file(bytes, length, mode, file.name.c_str(), &p.data) != 0) {
    long form = !p.data.new_form ? image_size : (mode == 1 ? temp_file_bytes : data_file_bytes);
    p.refused = "shorter than its form (" + std::to_string(length) + " of " + std::to_string(form) + " bytes)";
  }
  return p;
}

int read_and_parse(const char* host, LoadedFile* file, Parsed* parsed) {
  file->host = host;
  std::string problem = read_file(file);
  if (!problem.empty()) return fail(exit_unreadable, std::string(host) + ": " + problem);
  *parsed = parse(*file);
  if (!parsed->refused.empty()) return fail(exit_unreadable, std::string(host) + ": " + parsed->refused);
  return 0;
}

int command_info(const char* host) {
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  std::printf("File      : %s\n", host);
  SystemSummary systems[32];
  int count = 0;
  if (file.kind == FileKind::source) {
    print_model(p.source.model, p.source.new_form);
    std::printf("Form      : %s\n", form_text(file, p.source.new_form));
    std::printf("Free area : %ld bytes of systems, %ld bytes needed to save\n", p.source.blocks_bytes,
                p.source.blocks_bytes + source_table_size);
    const uint8_t* at = file.bytes.data() + p.source.blocks_offset;
    for (int s = 0; s < source_slots; ++s) {
      if (p.source.sizes[s] == 0) continue;
      if (summarize_source_block(s + 1, at, p.source.sizes[s], p.source.group_counts[s], &systems[count])) ++count;
      at += p.source.sizes[s];
    }
  } else {
    print_model(p.data.model, p.data.new_form);
    std::printf("Form      : %s\n", form_text(file, p.data.new_form));
    if (p.data.names) {
      char names[2][file_name_size + 1] = {};
      std::memcpy(names[0], p.data.names, file_name_size);
      std::memcpy(names[1], p.data.names + file_name_size, file_name_size);
      std::printf("Data file : %s\nSource    : %s\n", names[0], names[1]);
    }
    std::printf("Free area : %d bytes\n", image_free_bytes(p.data.image));
    count = summarize_image(p.data.image, systems);
  }
  print_systems(systems, count);
  return 0;
}

int command_check(const char* host) {
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  static CheckReport report;
  clear_report(&report);
  if (file.kind == FileKind::source) {
    const uint8_t* at = file.bytes.data() + p.source.blocks_offset;
    for (int s = 0; s < source_slots; ++s) {
      if (p.source.sizes[s] == 0) continue;
      check_source_block(s + 1, at, p.source.sizes[s], p.source.group_counts[s], &report);
      at += p.source.sizes[s];
    }
  } else {
    check_image(p.data.image, &report);
  }
  for (int i = 0; i < report.count && i < check_lines_kept; ++i) std::printf("%s: %s\n", host, report.lines[i]);
  if (report.count > check_lines_kept)
    std::printf("%s: %d more problems\n", host, report.count - check_lines_kept);
  if (report.count == 0) {
    std::printf("%s: consistent\n", host);
    return 0;
  }
  return exit_problems;
}

int command_new(const char* word, const char* host) {
  int model = -1;
  for (int m = 0; m < model_count; ++m)
    if (strcasecmp(word, model_words[m]) == 0) model = m;
  if (model < 0)
    return fail(exit_usage, std::string("unknown model ") + word + " (800, 900, 400-F1, 400-F2, 400-F3, 400-Sp)");
  LoadedFile file;
  if (!mount_folder_of(host, &file)) return fail(exit_problems, std::string(host) + ": no such folder");
  // New: the image defaults of the model; Save: the identifier and the image.
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
  set_image_defaults();
  set_model_test_frequencies();
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, 0);
  std::string failed = std::string(host) + ": ";
  disk_error = 0;
  int handle = pc::dos_open(file.dos_path.c_str(), pc::OpenMode::write);
  if (handle < 0) return fail(exit_problems, failed + (disk_error ? disk_message() : "cannot create the file"));
  if (pc::dos_write(handle, bytes, length) != length || disk_error) {
    pc::dos_abandon(handle);
    return fail(exit_problems, failed + (disk_error ? disk_message() : "disk full"));
  }
  if (pc::dos_close(handle) != 0 || disk_error)
    return fail(exit_problems, failed + (disk_error ? disk_message() : "cannot put the file in place"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  pc::set_critical_error_handler(disk_error_handler);
  build_extension_table();
  if (argc < 2) {
    std::fputs(usage_all, stderr);
    return exit_usage;
  }
  std::string command = argv[1];
  if (is_help(argv[1]) || command == "help") {
    std::fputs(usage_all, stdout);
    return 0;
  }
  struct Command {
    const char* name;
    const char* usage;
    int arguments;
  };
  static const Command commands[] = {{"new", usage_new, 2}, {"info", usage_info, 1}, {"check", usage_check, 1}};
  for (const Command& c : commands) {
    if (command != c.name) continue;
    for (int i = 2; i < argc; ++i)
      if (is_help(argv[i])) {
        std::fputs(c.usage, stdout);
        return 0;
      }
    if (argc - 2 != c.arguments) {
      std::fputs(c.usage, stderr);
      return exit_usage;
    }
    if (command == "new") return command_new(argv[2], argv[3]);
    if (command == "info") return command_info(argv[2]);
    return command_check(argv[2]);
  }
  std::fprintf(stderr, "qdxtool: unknown command %s\n", argv[1]);
  std::fputs(usage_all, stderr);
  return exit_usage;
}

// src/tool: what every qdxtool command shares (tool/tool_common.h).
#include "tool/tool_common.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "files/data_file.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "state/state.h"

namespace tool {

// ---- the command table ----

namespace {

int status_of_command = exit_ok;

// Options a command refuses, and why (refuse_option).
struct Refusal {
  const CLI::App* command;
  const CLI::Option* option;
  std::string message;
};
std::vector<Refusal>& refusals() {
  static std::vector<Refusal> all;
  return all;
}

// The help of qdxtool and of each command: the texts the commands were added with.
class UsageFormatter : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    if (app->get_parent() == nullptr) return overall_usage(*app);
    return app->get_footer();
  }
};

}  // namespace

CLI::App* add_command(CLI::App& app, const char* name, const char* synopsis, const char* usage) {
  static const auto formatter = std::make_shared<UsageFormatter>();
  app.formatter(formatter);
  CLI::App* command = app.add_subcommand(name, synopsis);
  command->formatter(formatter);
  command->footer(usage);
  command->set_help_flag("--help,-h", "help on this command");
  return command;
}

void on_run(CLI::App* command, std::function<int()> body) {
  command->callback([command, body = std::move(body)] {
    for (const Refusal& r : refusals())
      if (r.command == command && r.option->count() > 0) throw UsageError(r.message);
    status_of_command = body();
  });
}

int command_status() { return status_of_command; }

CLI::Option* add_file_argument(CLI::App* command, std::string* file) {
  return command->add_option("FILE", *file)->required();
}

void refuse_option(CLI::App* command, const std::string& name, const std::string& message, bool takes_value) {
  CLI::Option* option = takes_value ? command->add_option(name)->expected(0, 1) : command->add_flag(name);
  option->group("");
  refusals().push_back({command, option, message});
}

std::string overall_usage(const CLI::App& app) {
  std::string text;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); }))
    text += (text.empty() ? "usage: qdxtool " : "       qdxtool ") + command->get_description() + "\n";
  text +=
      "       qdxtool COMMAND --help     help on one command\n"
      "       qdxtool --version          show the version\n"
      "MODEL is one of 800, 900, 400-F1, 400-F2, 400-F3, 400-Sp.\n"
      "A name whose extension ends in S (.81S) or qdxs.tmp is a source file, qdx.tmp a temporary data file,\n"
      "any other name a data file.\n";
  return text;
}

// ---- messages ----

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "qdxtool: %s\n", message.c_str());
  return status;
}

// ---- models ----

const char* const model_words[model_count] = {"900", "800", "400-F1", "400-F2", "400-F3", "400-Sp"};

int model_of_word(const std::string& word) {
  for (int m = 0; m < model_count; ++m)
    if (strcasecmp(word.c_str(), model_words[m]) == 0) return m;
  return -1;
}

std::string trimmed_model_name(int model) {
  std::string name = model_name(model);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void select_model(int model) {
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(is_400_mhz(model) ? band_of_400_model(model) : 0);
}

// ---- files ----

FileKind kind_of(const std::string& name) {
  if (strcasecmp(name.c_str(), "qdx.tmp") == 0) return FileKind::temporary;
  if (strcasecmp(name.c_str(), "qdxs.tmp") == 0) return FileKind::source;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 4 == name.size() && (name[dot + 3] == 'S' || name[dot + 3] == 's'))
    return FileKind::source;
  return FileKind::data;
}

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

namespace {

// What kind of thing other than a regular file `host` is ("a FIFO", ...); empty for a regular file or
// for a name that is not there (the DOS open tells). Opened without blocking: a FIFO nobody writes to
// or a device would hold a plain open or read forever.
std::string not_a_regular_file(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  bool known = fd >= 0 ? fstat(fd, &st) == 0 : stat(host.c_str(), &st) == 0;
  if (fd >= 0) close(fd);
  if (!known || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a file";
}

}  // namespace

std::string read_file(LoadedFile* file) {
  if (!mount_folder_of(file->host, file)) return "no such folder";
  std::string kind = not_a_regular_file(file->host);
  if (!kind.empty()) return "not a regular file (" + kind + "): qdxtool reads data and source files only";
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

int read_and_parse(const std::string& host, LoadedFile* file, Parsed* parsed) {
  file->host = host;
  std::string problem = read_file(file);
  if (!problem.empty()) return fail(exit_unreadable, host + ": " + problem);
  *parsed = parse(*file);
  if (!parsed->refused.empty()) return fail(exit_unreadable, host + ": " + parsed->refused);
  return 0;
}

namespace {

// The length of the form a parsed file has.
long form_bytes(const LoadedFile& file, const Parsed& p) {
  if (file.kind == FileKind::source) return source_form_bytes(p.source);
  if (!p.data.new_form) return image_size;
  return file.kind == FileKind::temporary ? temp_file_bytes : data_file_bytes;
}

std::string hex_bytes(const uint8_t* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", bytes[i]);
    text += b;
  }
  return text;
}

}  // namespace

bool is_stored_password(const uint8_t* bytes) {
  int typed = 0;
  while (typed < radio_password_size && bytes[typed] != 0xFF) {
    uint8_t c = bytes[typed];
    if (c < 0x20 || c > 0x7E || (c >= 'a' && c <= 'z')) return false;
    ++typed;
  }
  for (int i = typed; i < radio_password_size; ++i)
    if (bytes[i] != 0xFF) return false;
  return true;
}

Findings check_file(const LoadedFile& file, const Parsed& p) {
  Findings found;
  auto add = [&found](const std::string& line) {
    if (found.lines.size() < static_cast<size_t>(check_lines_kept)) found.lines.push_back(line);
    ++found.count;
  };
  long length = static_cast<long>(file.bytes.size());
  long form = form_bytes(file, p);
  if (length > form)
    add(std::to_string(length) + " bytes, " + std::to_string(length - form) + " beyond its form (" +
        std::to_string(form) + " bytes)");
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
  for (int i = 0; i < report.count; ++i) {
    if (i < check_lines_kept)
      add(report.lines[i]);
    else
      ++found.count;
  }
  if (file.kind != FileKind::source && !is_stored_password(p.data.image + radio_password_at))
    add("password: the bytes " + hex_bytes(p.data.image + radio_password_at, radio_password_size) +
        " at 0x070 are no password that can be typed (up to 10 characters, blank to \"~\" with letters in "
        "capitals, then FFh; FFh throughout for none)");
  return found;
}

std::string save_image_file(const LoadedFile& file) {
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, 0);
  disk_error = 0;
  int handle = pc::dos_open(file.dos_path.c_str(), pc::OpenMode::write);
  if (handle < 0) return disk_error ? disk_message() : "cannot create the file";
  if (pc::dos_write(handle, bytes, length) != length || disk_error) {
    pc::dos_abandon(handle);
    return disk_error ? disk_message() : "disk full";
  }
  if (pc::dos_close(handle) != 0 || disk_error) return disk_error ? disk_message() : "cannot put the file in place";
  return "";
}

pc::MachineConfig machine_config(bool quiet) {
  std::string problems;
  pc::load_machine_config(&problems);
  size_t start = 0;
  while (!quiet && start < problems.size()) {
    size_t end = problems.find('\n', start);
    if (end == std::string::npos) end = problems.size();
    std::fprintf(stderr, "qdxtool: machine configuration: %s\n", problems.substr(start, end - start).c_str());
    start = end + 1;
  }
  pc::MachineConfig config = pc::machine;
  pc::machine = pc::MachineConfig{};
  return config;
}

}  // namespace tool

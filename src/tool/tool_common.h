// src/tool: what every qdxtool command shares: the exit statuses, the MODEL words, the command table's
// registration (CLI11), and host files reached through the stand-in PC's DOS services on a one-drive
// machine whose A: is the file's folder.
//
// A command is one file, cmd_NAME.cpp, with `void register_NAME(CLI::App& app)` (listed in tool/commands.h):
// it adds its subcommand with add_command(), its options with CLI11, and its body with on_run(). A usage
// error (exit 64) is thrown as UsageError from the body before it does anything; everything else returns
// its exit status.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/model.h"
#include "pc/config.h"

namespace tool {

constexpr int exit_ok = 0;
constexpr int exit_problems = 1;      // check: problems found; read, write, clone: the radio refused or failed
constexpr int exit_unreadable = 2;    // a file that cannot be read, written or used
constexpr int exit_usage = 64;        // wrong arguments
constexpr int exit_interrupted = 130; // Ctrl-C, as a shell reports a program that SIGINT ended

// ---- the command table ----

// A wrong command line: "qdxtool: COMMAND: MESSAGE" and a pointer to the command's --help, exit 64.
struct UsageError : CLI::ParseError {
  explicit UsageError(const std::string& message) : CLI::ParseError("UsageError", message, exit_usage) {}
};

// Adds the command `name` to qdxtool. `synopsis` is its line in `qdxtool --help` (after "qdxtool "),
// `usage` the whole text of `qdxtool NAME --help`.
CLI::App* add_command(CLI::App& app, const char* name, const char* synopsis, const char* usage);

// What the command does once its command line parsed: the exit status (or a UsageError thrown).
void on_run(CLI::App* command, std::function<int()> body);

// The exit status of the command that ran.
int command_status();

// The FILE argument every file command takes, as a required positional.
CLI::Option* add_file_argument(CLI::App* command, std::string* file);

// An option that the command does not take but a user may try: refused with `message` (exit 64).
// `takes_value`: the option would take a value (which is then not taken for FILE).
void refuse_option(CLI::App* command, const std::string& name, const std::string& message, bool takes_value);

// The text of `qdxtool --help`, from the commands added.
std::string overall_usage(const CLI::App& app);

// ---- messages ----

// "qdxtool: MESSAGE" on standard error; returns `status`.
int fail(int status, const std::string& message);

// ---- models ----

// The MODEL words of the command line, by model_type.
extern const char* const model_words[model_count];
// The model of a MODEL word (any case), -1 for none.
int model_of_word(const std::string& word);
// "HX-310[800MHz]" without its trailing blanks.
std::string trimmed_model_name(int model);
// The model and band of the working state.
void select_model(int model);

// ---- files ----

enum class FileKind { data, temporary, source };

// A name whose extension ends in S (.81S) or qdxs.tmp is a source file, qdx.tmp a temporary data file,
// any other name a data file.
FileKind kind_of(const std::string& name);

struct LoadedFile {
  std::string host;          // as given
  std::string dos_path;      // "A:\NAME"
  std::string name;          // the last component
  FileKind kind;
  std::vector<uint8_t> bytes;
};

// A machine with one drive, A:, whose folder is the file's folder; false when that folder is not there.
bool mount_folder_of(const std::string& host, LoadedFile* file);

// What the last DOS error on the drive means.
std::string disk_message();

// Reads the whole file; an empty string, else what went wrong.
std::string read_file(LoadedFile* file);

// The parsed file, or the reason it cannot be used (an empty reason when it parsed whole).
struct Parsed {
  std::string refused;
  DataFileView data;
  SourceFileView source;
};
Parsed parse(const LoadedFile& file);

// Reads `host` and parses it: 0, or the exit status with the message shown.
int read_and_parse(const std::string& host, LoadedFile* file, Parsed* parsed);

// What `qdxtool check` finds in a file read and parsed whole: the structure of the image or of the source
// blocks, the password bytes of an image, and bytes beyond the file's form. `lines` holds the first
// check_lines_kept findings, `count` counts them all.
struct Findings {
  std::vector<std::string> lines;
  int count = 0;
};
Findings check_file(const LoadedFile& file, const Parsed& parsed);

// Whether the 10 password bytes of an image are a password the screens store: 1 to 10 characters that
// can be typed (blank to "~", letters in capitals) followed by FFh, or FFh throughout (no password).
bool is_stored_password(const uint8_t* bytes);

// Writes the image of the working state as a new-form data file (the identifier of model_type first),
// through a temporary file that replaces `file` only when it was written whole. An empty string, else
// what went wrong.
std::string save_image_file(const LoadedFile& file);

// The machine configuration (for its COM1, serial trace and paper), its problems shown once unless
// `quiet`. The machine is left without drives: the file's folder is mounted afterwards.
pc::MachineConfig machine_config(bool quiet);

}  // namespace tool

// src/tool, the command-line tool qdxtool: a program room, it may use every room of the system.
//
// qdxtool: creates, summarizes and checks data and source files from the command line, with the file
// formats and checks of the main program and without its screens; reads, writes and clones radios over
// the serial line with the main program's own exchange (link/radio_exchange.h). Host files are reached
// through the stand-in PC's DOS services on a one-drive machine whose A: is the file's folder.
#include <signal.h>
#include <string.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companion/report.h"
#include "files/data_file.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/source_image.h"
#include "link/radio_exchange.h"
#include "link/serial_line.h"
#include "pc/config.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include "pc/serial.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "ui/keys.h"

namespace {

constexpr int exit_problems = 1;      // check: problems found; read, write, clone: the radio refused or failed
constexpr int exit_unreadable = 2;
constexpr int exit_usage = 64;
constexpr int exit_interrupted = 130; // Ctrl-C, as a shell reports a program that SIGINT ended

// The MODEL words of the command line, by model_type.
const char* const model_words[model_count] = {"900", "800", "400-F1", "400-F2", "400-F3", "400-Sp"};

const char usage_all[] =
    "usage: qdxtool new MODEL FILE     write a fresh data file for MODEL\n"
    "       qdxtool info FILE          show the model, form, free area and systems of a file\n"
    "       qdxtool check FILE         check the structure of a file\n"
    "       qdxtool report FILE [--pdf OUT.pdf] [--date \"YYYY-MM-DD HH:MM\"]   print the edit-data report\n"
    "       qdxtool read [--port DEVICE] FILE     read the radio into a data file\n"
    "       qdxtool write [--port DEVICE] FILE [--verify]   write a data file to the radio\n"
    "       qdxtool clone [--port DEVICE] FILE [--count N]  write a data file to radio after radio\n"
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

const char usage_report[] =
    "usage: qdxtool report FILE [--pdf OUT.pdf] [--date \"YYYY-MM-DD HH:MM\"]\n"
    "Prints the edit-data report of the data file FILE, the report that File > Print (F5) of the main\n"
    "program prints: feature options, test frequencies and the list of systems, then the system data,\n"
    "repeaters and group table of every used system. It goes to standard output as the printer's text\n"
    "(lines end with a line feed, pages with a form feed).\n"
    "  --pdf OUT.pdf         write it as the PDF OUT.pdf instead (replaced when it is there), a page per\n"
    "                        printed page, as the PDF printer of LPT1 makes it, on the paper of the\n"
    "                        machine configuration ([printer] paper in machine.ini)\n"
    "  --date \"YYYY-MM-DD HH:MM\"   the date and time of the page headers instead of the current ones\n"
    "The File Name line shows the name of FILE; a temporary data file (qdx.tmp) shows the data file name\n"
    "it holds. A file that does not name its model is taken by its extension.\n"
    "Exit status: 0 printed, 2 FILE cannot be read or is no data file, or OUT.pdf cannot be written,\n"
    "64 wrong arguments.\n";

// What the three radio commands share.
#define RADIO_OPTIONS_HELP                                                                                    \
  "  --port DEVICE         the serial device of the programming cable (default: COM1 of the machine\n"        \
  "                        configuration, [serial] COM1 in machine.ini)\n"                                     \
  "  --password-file FILE  the radio's read password, on the first line of FILE, for a radio that asks\n"    \
  "                        for one; without it the password is asked for on the terminal (not shown)\n"      \
  "  --quiet, -q           no progress and no notes, only errors\n"                                          \
  "Progress goes to standard error: a bar when it is a terminal, plain lines otherwise.\n"

const char usage_read[] =
    "usage: qdxtool read [--port DEVICE] [--password-file FILE] [--quiet] FILE\n"
    "Reads the radio's 6144-byte memory, as the main program's Program > Read does, into the data file\n"
    "FILE (new form, with the model identifier of the radio's model and band). FILE's extension must be the\n"
    "radio's: .810 for an HX-310, .910 for an HX-320, .410 for an HX-210; it is written only when the\n"
    "whole read went through, and replaces an existing FILE in one step.\n" RADIO_OPTIONS_HELP
    "Ctrl-C ends the read at the next block and sends the radio the end command; FILE stays as it was.\n"
    "A second Ctrl-C gives up at once.\n"
    "Exit status: 0 read, 1 the radio refused or failed (the message names the step and the radio's\n"
    "answer), 2 FILE cannot be written or does not fit the radio, 64 wrong arguments, 130 interrupted.\n";

const char usage_write[] =
    "usage: qdxtool write [--port DEVICE] [--verify] [--password-file FILE] [--quiet] FILE\n"
    "Writes the data file FILE to the radio, as the main program's Program > Write does, with FILE's\n"
    "password bytes as they are. The model of FILE must be the one the radio answers with; otherwise\n"
    "nothing is sent. An old-form .410 file names no band and is not written.\n"
    "  --verify              read the radio back afterwards and compare all 6144 bytes; a radio that\n"
    "                        asks for its password is given the one FILE holds (then --password-file's)\n"
    RADIO_OPTIONS_HELP
    "Ctrl-C ends the write at the next block and sends the radio the end command; a radio written part\n"
    "of the way holds part of FILE: write it again. A second Ctrl-C gives up at once.\n"
    "Exit status: 0 written (and verified), 1 the radio refused, failed or differs, 2 FILE cannot be\n"
    "read, 64 wrong arguments, 130 interrupted.\n";

const char usage_clone[] =
    "usage: qdxtool clone [--port DEVICE] [--count N] [--password-file FILE] [--quiet] FILE\n"
    "Writes the data file FILE to one radio after another and reads each back to verify it (as write\n"
    "--verify does). After each radio it asks on the terminal to connect the next one and press Enter\n"
    "(q and Enter, or Ctrl-D, ends), and stops after N radios when --count is given. Without a terminal\n"
    "on standard input --count is needed: it then waits until the radio is taken off the cable and the\n"
    "next one answers. A summary on standard output closes the run: radios written, verified and\n"
    "failed, with why.\n"
    "  --count N             stop after N radios (1-9999)\n" RADIO_OPTIONS_HELP
    "Ctrl-C ends the radio in hand at the next block (with the end command) and the run, with the summary.\n"
    "Exit status: 0 every radio written and verified, 1 a radio refused, failed or differs, 2 FILE cannot\n"
    "be read, 64 wrong arguments, 130 interrupted.\n";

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

std::string trimmed_model_name(int model) {
  std::string name = model_name(model);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The model and band of the working state.
void select_model(int model) {
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
}

// A file that names no model is loaded as the model already selected.
void print_model(int model, bool new_form) {
  if (model >= 0) {
    std::printf("Model     : %s %s\n", model_words[model], trimmed_model_name(model).c_str());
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

// Writes the image of the working state as a new-form data file (the identifier of model_type first),
// through a temporary file that replaces `file` only when it was written whole. An empty string, else
// what went wrong.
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

int command_new(const char* word, const char* host) {
  int model = -1;
  for (int m = 0; m < model_count; ++m)
    if (strcasecmp(word, model_words[m]) == 0) model = m;
  if (model < 0)
    return fail(exit_usage, std::string("unknown model ") + word + " (800, 900, 400-F1, 400-F2, 400-F3, 400-Sp)");
  LoadedFile file;
  if (!mount_folder_of(host, &file)) return fail(exit_problems, std::string(host) + ": no such folder");
  // New: the image defaults of the model; Save: the identifier and the image.
  select_model(model);
  set_image_defaults();
  set_model_test_frequencies();
  std::string problem = save_image_file(file);
  if (!problem.empty()) return fail(exit_problems, std::string(host) + ": " + problem);
  return 0;
}

// ---- the radio commands -----------------------------------------------------------------------------------

struct RadioOptions {
  const char* file = nullptr;
  const char* port = nullptr;
  const char* password_file = nullptr;
  bool verify = false;
  bool quiet = false;
  int count = 0;   // clone: 0 until stopped
};

// What one radio command works with: the file's image, the mode of the exchange that runs and what the
// exchange's hooks found out.
enum RadioMode { mode_read, mode_write, mode_verify };
constexpr int wrong_answer_retries = 2;   // a garbled answer is tried again, as a user would press Retry

struct RadioRun {
  RadioMode mode;
  bool quiet;
  std::string device;
  LoadedFile file;
  uint8_t image[image_size];       // write and clone: the file's image
  int file_model;
  uint8_t password[password_size]; // from --password-file
  bool have_password;
  bool wait_for_radio;             // clone without a terminal: a wake-up nobody answers is sent again
  int retries_left;
  int passwords_given;
  std::string refusal;             // why the hooks stopped the exchange
  int refusal_status;
  // progress
  bool bar;                        // standard error is a terminal
  bool bar_open;                   // the bar is on its line, without the line end
  uint64_t blocks_start_us;
};
RadioRun radio_run;

// The stand-in PC without a screen: the host's clocks, and sleeps that a signal cuts short.
pc::HostBackend line_pc;

void on_stop_signal(int) {
  // The first stops at the next block, the second at once.
  if (exchange_stop_requested) serial_abort = 1;
  exchange_stop_requested = 1;
}

void take_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;   // no restart: a sleep or a read of the terminal ends at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void close_bar() {
  if (!radio_run.bar_open) return;
  std::fputc('\n', stderr);
  radio_run.bar_open = false;
}

// A note on standard error, unless --quiet.
void note(const std::string& text) {
  if (radio_run.quiet) return;
  close_bar();
  std::fprintf(stderr, "qdxtool: %s\n", text.c_str());
}

const char* mode_label() {
  switch (radio_run.mode) {
    case mode_read: return "Reading";
    case mode_write: return "Writing";
    default: return "Verifying";
  }
}

// The transfer after `done` blocks: a bar redrawn in place on a terminal, else a plain line at every
// quarter.
void show_blocks(int done) {
  if (radio_run.quiet) return;
  double seconds = static_cast<double>(line_pc.now_us() - radio_run.blocks_start_us) / 1e6;
  int rate = seconds > 0 ? static_cast<int>(done * radio_block_length / seconds) : 0;
  int left = (done > 0 && done < radio_block_count)
                 ? static_cast<int>(seconds * (radio_block_count - done) / done + 0.5)
                 : 0;
  if (radio_run.bar) {
    char bar[25];
    int full = done * 24 / radio_block_count;
    for (int i = 0; i < 24; ++i) bar[i] = i < full ? '#' : '.';
    bar[24] = 0;
    std::fprintf(stderr, "\r%-9s [%s] %2d/%d blocks %6d bytes/s %3d:%02d left", mode_label(), bar, done,
                 radio_block_count, rate, left / 60, left % 60);
    radio_run.bar_open = true;
  } else if (done > 0 && done % (radio_block_count / 4) == 0) {
    std::fprintf(stderr, "qdxtool: %s: %d of %d blocks, %d bytes/s, %d:%02d left\n", mode_label(), done,
                 radio_block_count, rate, left / 60, left % 60);
  }
  std::fflush(stderr);
}

// "M310B band 1 (HX-310, 800 MHz)" for a model reply.
std::string radio_text(const uint8_t* reply) {
  if (reply[0] == 0) return "a radio that gave no model reply";
  const RadioModel* m = accepted_model(reply);
  std::string text = std::string(reinterpret_cast<const char*>(reply), 5) + " band " + static_cast<char>(reply[5]);
  if (!m) return text;
  return text + (m->read_model == 0 ? " (HX-320, 900 MHz)" : m->read_model == 1 ? " (HX-310, 800 MHz)"
                                                                                  : " (HX-210, 400 MHz)");
}

std::string fault_text() {
  char text[200];
  return describe_exchange_fault(exchange_fault, text, sizeof text);
}

// Asks with `prompt` on standard error for a line typed on standard input (a terminal), echoed or not:
// false at the end of the input or when a stop signal came. `length` gets the length typed, also beyond
// what `out` holds.
bool read_terminal_line(const char* prompt, char* out, int size, bool echo, int* length) {
  termios saved{};
  bool hidden = !echo && tcgetattr(0, &saved) == 0;
  if (hidden) {
    // Before the prompt shows, so that nothing typed at once is echoed.
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(0, TCSANOW, &t);
  }
  close_bar();
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  int n = 0;
  bool line = false;
  for (;;) {
    char c;
    ssize_t got = read(0, &c, 1);
    if (got == 1) {
      if (c == '\n') {
        line = true;
        break;
      }
      if (n < size - 1) out[n] = c;
      ++n;
      continue;
    }
    if (got < 0 && errno == EINTR && !exchange_stop_requested) continue;
    break;
  }
  out[n < size - 1 ? n : size - 1] = 0;
  if (hidden) {
    tcsetattr(0, TCSANOW, &saved);
    std::fputc('\n', stderr);
  }
  *length = n;
  return line;
}

// The password as the main program sends what is typed: letters in capitals, 0xFF where none was typed.
// False when it is no password (empty, longer than 10, or a character that cannot be typed).
bool take_password(const char* text, int length, uint8_t* password) {
  if (length < 1 || length > password_size) return false;
  for (int i = 0; i < password_size; ++i) {
    if (i >= length) {
      password[i] = 0xFF;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126) return false;
    password[i] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return true;
}

// The first line of the password file. 0, or the exit status with the message shown.
int read_password_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return fail(exit_unreadable, std::string(path) + ": " + std::strerror(errno));
  char line[64];
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  size_t length = std::strcspn(line, "\r\n");
  bool ok = take_password(line, static_cast<int>(length), radio_run.password);
  explicit_bzero(line, sizeof line);
  if (!ok)
    return fail(exit_unreadable, std::string(path) +
                                     ": the first line is no radio password (1 to 10 characters a dealer can type)");
  radio_run.have_password = true;
  return 0;
}

// ---- the command line tool as the user of the exchange ----

int tool_retry(int question) {
  if (exchange_stop_requested || question == question_check_radio_type) return 0;
  // Only a Write waits for a radio to be put on; the read-back must find the radio just written.
  if (exchange_fault.step == step_wake_up) return (radio_run.wait_for_radio && radio_run.mode == mode_write) ? 1 : 0;
  // A radio that fell silent or a line that takes nothing is not helped by asking again at once; a
  // garbled answer is.
  if (exchange_fault.timed_out || exchange_fault.not_sent || radio_run.retries_left <= 0) return 0;
  --radio_run.retries_left;
  note(fault_text() + "; trying again from the model query");
  return 1;
}

int tool_accept_model(int /*direction*/, const uint8_t* reply, bool fits) {
  if (radio_run.mode == mode_verify) return 1;
  note("the radio answers " + radio_text(reply) + (password_protected ? ", with a read password" : ""));
  const std::string& name = radio_run.file.name;
  if (radio_run.mode == mode_write && !fits) {
    radio_run.refusal = name + " holds data for the " + model_words[radio_run.file_model] + " (" +
                        trimmed_model_name(radio_run.file_model) + "), the radio is " + radio_text(reply) +
                        ": nothing was sent to it";
    radio_run.refusal_status = exit_problems;
    return 0;
  }
  if (radio_run.mode == mode_read) {
    const char* extension = extension_of(model_type, false);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || strcasecmp(name.c_str() + dot, extension) != 0) {
      radio_run.refusal = name + " does not fit the radio: it is " + radio_text(reply) + ", whose data files end in " +
                          extension + "; nothing was read";
      radio_run.refusal_status = exit_unreadable;
      return 0;
    }
  }
  return 1;
}

int tool_give_password(uint8_t* password) {
  int given = radio_run.passwords_given++;
  if (radio_run.mode == mode_verify) {
    // The Write has just given the radio the password the file holds.
    if (given == 0) {
      std::memcpy(password, radio_run.image + radio_password_at, password_size);
      return 1;
    }
    if (given == 1 && radio_run.have_password) {
      std::memcpy(password, radio_run.password, password_size);
      return 1;
    }
    return 0;
  }
  if (radio_run.have_password) {
    if (given > 0) return 0;
    std::memcpy(password, radio_run.password, password_size);
    return 1;
  }
  if (!isatty(0)) {
    radio_run.refusal = "the radio has a read password: give it with --password-file FILE";
    return 0;
  }
  for (;;) {
    char typed[32];
    int length = 0;
    bool line = read_terminal_line("qdxtool: the radio's read password: ", typed, sizeof typed, false, &length);
    bool ok = line && take_password(typed, length, password);
    explicit_bzero(typed, sizeof typed);
    if (ok) return 1;
    if (!line || length == 0) {
      radio_run.refusal = "no password was given";
      return 0;
    }
    std::fputs("qdxtool: a password has 1 to 10 characters\n", stderr);
  }
}

void tool_password_refused() { note("the radio refused the password"); }

void tool_blocks_start(int /*direction*/) {
  radio_run.blocks_start_us = line_pc.now_us();
  show_blocks(0);
}

void tool_block_done(int /*direction*/, int block) { show_blocks(block + 1); }

void tool_transfer_done(int /*direction*/) { close_bar(); }

const ExchangeUser tool_user = {
    tool_retry,      nullptr,           tool_accept_model, tool_give_password, tool_password_refused,
    nullptr,         tool_blocks_start, tool_block_done,   tool_transfer_done,
};

// One exchange of the run in `mode`, to its end: the exit status, with why for anything but 0.
int run_exchange(RadioMode mode, int direction, std::string* why) {
  radio_run.mode = mode;
  radio_run.retries_left = wrong_answer_retries;
  radio_run.passwords_given = 0;
  radio_run.refusal.clear();
  int result = radio_exchange(direction, &tool_user);
  close_bar();
  switch (result) {
    case exchange_done: return 0;
    case exchange_interrupted:
      *why = exchange_end_acknowledged ? "interrupted; the radio took the end command"
                                       : "interrupted in the middle of a step";
      return exit_interrupted;
    case exchange_refused:
      *why = radio_run.refusal;
      return radio_run.refusal_status;
    case exchange_no_password:
      *why = !radio_run.refusal.empty() ? radio_run.refusal : fault_text() + ": the password was refused";
      return exit_problems;
    default:
      *why = fault_text();
      if (exchange_fault.step >= step_block && !exchange_end_acknowledged)
        *why += " (the radio may still be in programming mode: switch it off and on)";
      return exit_problems;
  }
}

// The machine configuration (for its COM1 and serial trace), its problems shown once. The machine is
// left without drives: the file's folder is mounted afterwards.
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

// The line to the radio on COM1: the --port device, else COM1 of the machine configuration. 0, or the
// exit status with the message shown. Call after the file's folder is mounted.
int open_line(const RadioOptions& o, const pc::MachineConfig& config) {
  radio_run.device = o.port ? o.port : config.com[0];
  if (radio_run.device.empty())
    return fail(exit_usage, "no serial port: give --port DEVICE, or COM1 in the machine configuration");
  pc::machine.com[0] = radio_run.device;
  pc::machine.serial_trace = config.serial_trace;
  pc::set_backend(&line_pc);
  com_port = 0;
  is_companion = 0;
  password_protected = 0;
  exchange_stop_requested = 0;
  serial_abort = 0;
  take_stop_signals();
  radio_run.bar = isatty(2) != 0;
  return 0;
}

// The data file to write: its image and model. 0, or the exit status with the message shown.
int load_write_file(const RadioOptions& o) {
  Parsed p;
  if (int status = read_and_parse(o.file, &radio_run.file, &p)) return status;
  if (radio_run.file.kind != FileKind::data)
    return fail(exit_unreadable, std::string(o.file) + ": not a data file (a source or temporary file)");
  if (p.data.model < 0)
    return fail(exit_unreadable, std::string(o.file) +
                                     ": the file does not name its model (an old-form .410 file names no band): "
                                     "load it in qdx71r and save it to give it one");
  std::memcpy(radio_run.image, p.data.image, image_size);
  radio_run.file_model = p.data.model;
  return 0;
}

// Writes the file's image to the radio and, with `verify`, reads it back and compares. The exit status,
// with why for anything but 0; `written` tells whether the Write itself went through.
int write_radio(bool verify, bool* written, std::string* why) {
  *written = false;
  select_model(radio_run.file_model);
  std::memcpy(radio_image, radio_run.image, image_size);
  if (int status = run_exchange(mode_write, 1, why)) return status;
  *written = true;
  if (!verify) return 0;
  int status = run_exchange(mode_verify, 0, why);
  // The image of the working state is the file's again, whatever the read-back brought.
  model_type = static_cast<uint8_t>(radio_run.file_model);
  std::memcpy(radio_image, radio_run.image, image_size);
  if (status) {
    *why = "reading it back: " + *why;
    return status;
  }
  // The staging copy holds the bytes as the radio sent them.
  int differ = 0, first = -1;
  for (int i = 0; i < image_size; ++i)
    if (transfer_image[i] != radio_run.image[i] && differ++ == 0) first = i;
  if (differ == 0) return 0;
  char text[200];
  std::snprintf(text, sizeof text,
                "the radio read back differs in %d bytes, the first at image offset 0x%04X (radio address %04X): "
                "the radio holds %02X, the file %02X",
                differ, first, radio_address_base + first, transfer_image[first], radio_run.image[first]);
  *why = text;
  return exit_problems;
}

int command_read(const RadioOptions& o) {
  pc::MachineConfig config = machine_config(o.quiet);
  std::string host = o.file;
  if (!mount_folder_of(host, &radio_run.file)) return fail(exit_unreadable, host + ": no such folder");
  if (radio_run.file.kind != FileKind::data)
    return fail(exit_unreadable, host + ": not a data file name");
  size_t dot = radio_run.file.name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : radio_run.file.name.substr(dot);
  bool known = false;
  for (int m = 0; m < model_count; ++m) known = known || strcasecmp(extension.c_str(), extension_of(m, false)) == 0;
  if (!known) return fail(exit_unreadable, host + ": a data file's name ends in .810, .910 or .410");
  if (int status = open_line(o, config)) return status;
  note("reading the radio on " + radio_run.device);
  std::string why;
  if (int status = run_exchange(mode_read, 0, &why))
    return fail(status, "read from " + radio_run.device + " failed: " + why + "; " + host + " was not written");
  std::string problem = save_image_file(radio_run.file);
  if (!problem.empty()) return fail(exit_unreadable, host + ": " + problem);
  if (!o.quiet)
    std::printf("%s: read from the radio, %s %s, %d bytes\n", host.c_str(), model_words[model_type],
                trimmed_model_name(model_type).c_str(), data_file_bytes);
  return 0;
}

int command_write(const RadioOptions& o) {
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = open_line(o, config)) return status;
  note(std::string("writing ") + o.file + " to the radio on " + radio_run.device);
  bool written;
  std::string why;
  int status = write_radio(o.verify, &written, &why);
  if (status)
    return fail(status, std::string(o.file) + (written ? ": written to the radio, but " : ": not written: ") + why);
  if (!o.quiet)
    std::printf("%s: written to the radio, %s%s\n", o.file, radio_text(last_model_reply).c_str(),
                o.verify ? ", and verified" : "");
  return 0;
}

// Clone with a terminal: the next radio is connected when the user presses Enter; false to stop.
bool next_radio_by_enter(int n) {
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "qdxtool: connect radio %d and press Enter (q and Enter to stop): ", n);
  char typed[16];
  int length = 0;
  if (!read_terminal_line(prompt, typed, sizeof typed, true, &length)) {
    std::fputc('\n', stderr);
    return false;
  }
  return !(length == 1 && (typed[0] == 'q' || typed[0] == 'Q'));
}

// Clone without a terminal: waits until the radio no longer answers (it was taken off the cable); false
// when a stop signal came first.
bool radio_taken_off(int n) {
  note("radio " + std::to_string(n) + " done: waiting for it to be taken off the cable");
  while (!exchange_stop_requested) {
    if (!radio_answers()) return true;
    pc::idle(1000, false);
  }
  return false;
}

int command_clone(const RadioOptions& o) {
  bool terminal = isatty(0) != 0;
  if (!terminal && o.count == 0)
    return fail(exit_usage, "clone: standard input is not a terminal, so no Enter can announce the next radio: "
                            "give --count N");
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = open_line(o, config)) return status;
  radio_run.wait_for_radio = !terminal;

  struct Outcome {
    bool written;
    bool verified;
    std::string radio;
    std::string why;
  };
  std::vector<Outcome> radios;
  bool interrupted = false;
  bool ask = false;   // with a terminal: the next radio is announced with Enter
  while (o.count == 0 || static_cast<int>(radios.size()) < o.count) {
    int n = static_cast<int>(radios.size()) + 1;
    if (terminal && ask && !next_radio_by_enter(n)) {
      interrupted = exchange_stop_requested != 0;
      break;
    }
    if (!terminal && n > 1 && !radio_taken_off(n - 1)) {
      interrupted = true;
      break;
    }
    ask = true;
    note("writing " + radio_run.file.name + " to radio " + std::to_string(n) + " on " + radio_run.device +
         (terminal ? "" : " (waiting for it to answer)"));
    Outcome out{};
    int status = write_radio(true, &out.written, &out.why);
    if (status == exit_interrupted) {
      if (out.written) radios.push_back({true, false, radio_text(last_model_reply), out.why});
      interrupted = true;
      break;
    }
    if (terminal && status && exchange_fault.step == step_wake_up) {
      // Nothing answered: no radio was there to count.
      note("no radio answered the wake-up: " + fault_text());
      continue;
    }
    out.verified = status == 0;
    out.radio = radio_text(last_model_reply);
    note("radio " + std::to_string(n) + ": " + (out.verified ? "written and verified" : out.why));
    radios.push_back(out);
  }

  int written = 0, verified = 0;
  for (const Outcome& r : radios) {
    written += r.written;
    verified += r.verified;
  }
  int failed = static_cast<int>(radios.size()) - verified;
  std::printf("Clone of %s: %zu radios, %d written, %d verified, %d failed%s\n", o.file, radios.size(), written,
              verified, failed, interrupted ? " (interrupted)" : "");
  for (size_t i = 0; i < radios.size(); ++i) {
    const Outcome& r = radios[i];
    if (r.verified)
      std::printf("  radio %zu: written and verified (%s)\n", i + 1, r.radio.c_str());
    else
      std::printf("  radio %zu: failed: %s\n", i + 1, r.why.c_str());
  }
  if (interrupted) return exit_interrupted;
  return (failed > 0 || radios.empty()) ? exit_problems : 0;
}

// An argument that is no option the command knows: its FILE, given once. Empty when taken, else what is
// wrong with it.
std::string take_file_argument(const char* argument, const char** file) {
  if (argument[0] == '-' && argument[1]) return std::string("unknown option ") + argument;
  if (*file) return "one FILE only";
  *file = argument;
  return "";
}

// The options of a radio command; 0, or the exit status with the message shown.
int parse_radio_options(const char* command, int argc, char** argv, RadioOptions* o) {
  auto wrong = [&](const std::string& message) {
    std::fprintf(stderr, "qdxtool: %s: %s\nTry 'qdxtool %s --help'.\n", command, message.c_str(), command);
    return exit_usage;
  };
  bool is_write = std::strcmp(command, "write") == 0;
  bool is_clone = std::strcmp(command, "clone") == 0;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--port" || a == "--password-file" || a == "--count") {
      if (!next) return wrong(a + " needs a value");
      ++i;
      if (a == "--port") o->port = next;
      if (a == "--password-file") o->password_file = next;
      if (a == "--count") {
        if (!is_clone) return wrong("--count goes with clone only");
        char* end = nullptr;
        long n = std::strtol(next, &end, 10);
        if (!next[0] || *end || n < 1 || n > 9999) return wrong("--count takes a number of radios, 1-9999");
        o->count = static_cast<int>(n);
      }
    } else if (a == "--password") {
      return wrong("a password is never given on the command line: use --password-file FILE or type it when asked");
    } else if (a == "--verify") {
      if (!is_write) return wrong(is_clone ? "clone verifies every radio anyway" : "--verify goes with write only");
      o->verify = true;
    } else if (a == "--quiet" || a == "-q") {
      o->quiet = true;
    } else if (std::string why = take_file_argument(argv[i], &o->file); !why.empty()) {
      return wrong(why);
    }
  }
  if (!o->file) return wrong("FILE is missing");
  if (o->port && !o->port[0]) return wrong("--port needs a device");
  radio_run.quiet = o->quiet;
  if (o->password_file) return read_password_file(o->password_file);
  return 0;
}

// ---- the report ---------------------------------------------------------------------------------------------

// The clock of the page headers: the real one, or the --date given.
class ReportPc : public pc::HostBackend {
 public:
  pc::LocalTime local_time() override { return fixed ? date : HostBackend::local_time(); }
  bool fixed = false;
  pc::LocalTime date{};
};
ReportPc report_pc;

struct ReportOptions {
  const char* file = nullptr;
  const char* pdf = nullptr;
};

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "YYYY-MM-DD HH:MM", a date DOS can hold (1980-2107); false for anything else.
bool parse_report_date(const char* text, pc::LocalTime* t) {
  static const char form[] = "dddd-dd-dd dd:dd";
  if (std::strlen(text) != sizeof form - 1) return false;
  for (size_t i = 0; form[i]; ++i)
    if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
  auto number = [text](int at, int digits) {
    int n = 0;
    for (int i = 0; i < digits; ++i) n = n * 10 + (text[at + i] - '0');
    return n;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2);
  static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || hour > 23 || minute > 59) return false;
  int days = month_days[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  if (day < 1 || day > days) return false;
  *t = {year, month, day, hour, minute, 0, 0};
  return true;
}

bool ends_with_pdf(const char* name) {
  size_t n = std::strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".pdf") == 0;
}

int parse_report_options(int argc, char** argv, ReportOptions* o) {
  auto wrong = [](const std::string& message) {
    std::fprintf(stderr, "qdxtool: report: %s\nTry 'qdxtool report --help'.\n", message.c_str());
    return exit_usage;
  };
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--pdf" || a == "--date") {
      if (!next) return wrong(a + " needs a value");
      ++i;
      if (a == "--pdf") {
        if (!ends_with_pdf(next)) return wrong("--pdf takes a file name ending in .pdf");
        // The printer fills strftime fields of a PDF name; this one is written as it is given.
        if (std::strchr(next, '%')) return wrong("--pdf takes a name without %");
        o->pdf = next;
      } else {
        if (!parse_report_date(next, &report_pc.date))
          return wrong(std::string("--date takes \"YYYY-MM-DD HH:MM\", a date from 1980 to 2107, not \"") + next +
                       "\"");
        report_pc.fixed = true;
      }
    } else if (std::string why = take_file_argument(argv[i], &o->file); !why.empty()) {
      return wrong(why);
    }
  }
  if (!o->file) return wrong("FILE is missing");
  return 0;
}

// The model of a file that names none: by its extension (".810", ".910", ".41x"); -1 when it tells none.
int model_of_extension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return -1;
  switch (name[dot + 1]) {
    case '8': return 1;
    case '9': return 0;
    case '4': return 2;
    default: return -1;
  }
}

// Standard output as the printer's text: the line ends (LF CR) as line feeds, form feeds as they are.
int write_report_text(const std::string& printed) {
  std::string text;
  text.reserve(printed.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    text += printed[i];
    if (printed[i] == '\n' && i + 1 < printed.size() && printed[i + 1] == '\r') ++i;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return fail(exit_unreadable, std::string("standard output: ") + std::strerror(errno));
  return 0;
}

int command_report(const ReportOptions& o) {
  pc::MachineConfig config;
  if (o.pdf) config = machine_config(false);
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(o.file, &file, &p)) return status;
  if (file.kind == FileKind::source)
    return fail(exit_unreadable, std::string(o.file) + ": a source file holds systems, not a radio's image: " +
                                     "the report is of a data file");
  int model = p.data.model >= 0 ? p.data.model : model_of_extension(file.name);
  if (model < 0) return fail(exit_unreadable, std::string(o.file) + ": the file does not name its model");
  select_model(model);
  std::memcpy(radio_image, p.data.image, image_size);
  if (p.data.names) {
    std::memcpy(data_file_name, p.data.names, file_name_size);
    data_file_name[file_name_size - 1] = 0;
  } else {
    set_text(data_file_name, file.name.c_str());
  }
  pc::set_backend(&report_pc);

  if (!o.pdf) {
    std::string printed;
    pc::printer_capture = &printed;
    print_edit_data();
    pc::printer_end_job(nullptr);
    pc::printer_capture = nullptr;
    return write_report_text(printed);
  }
  pc::machine.paper = config.paper;
  pc::attach_printer(o.pdf);
  if (!(pc::printer_status() & pc::printer_not_busy))
    return fail(exit_unreadable, std::string(o.pdf) + ": its folder is not there or cannot be written");
  print_edit_data();
  std::string why;
  if (pc::printer_end_job(&why) != 0) return fail(exit_unreadable, std::string(o.pdf) + ": " + why);
  return 0;
}

// ---- the commands ---------------------------------------------------------------------------------------

int run_new(int argc, char** argv) { return argc == 2 ? command_new(argv[0], argv[1]) : -1; }
int run_info(int argc, char** argv) { return argc == 1 ? command_info(argv[0]) : -1; }
int run_check(int argc, char** argv) { return argc == 1 ? command_check(argv[0]) : -1; }
int run_report(int argc, char** argv) {
  ReportOptions o;
  if (int status = parse_report_options(argc, argv, &o)) return status;
  return command_report(o);
}

int run_radio(const char* command, int (*body)(const RadioOptions&), int argc, char** argv) {
  RadioOptions o;
  if (int status = parse_radio_options(command, argc, argv, &o)) return status;
  int status = body(o);
  explicit_bzero(radio_run.password, sizeof radio_run.password);
  pc::serial_reset();
  return status;
}
int run_read(int argc, char** argv) { return run_radio("read", command_read, argc, argv); }
int run_write(int argc, char** argv) { return run_radio("write", command_write, argc, argv); }
int run_clone(int argc, char** argv) { return run_radio("clone", command_clone, argc, argv); }

struct Command {
  const char* name;
  const char* usage;
  // The command's arguments (after its name): the exit status, or -1 for a wrong number of them.
  int (*run)(int argc, char** argv);
};
const Command commands[] = {
    {"new", usage_new, run_new},       {"info", usage_info, run_info},    {"check", usage_check, run_check},
    {"read", usage_read, run_read},    {"write", usage_write, run_write}, {"clone", usage_clone, run_clone},
    {"report", usage_report, run_report},
};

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
  for (const Command& c : commands) {
    if (command != c.name) continue;
    for (int i = 2; i < argc; ++i)
      if (is_help(argv[i])) {
        std::fputs(c.usage, stdout);
        return 0;
      }
    int status = c.run(argc - 2, argv + 2);
    if (status < 0) {
      std::fputs(c.usage, stderr);
      return exit_usage;
    }
    return status;
  }
  std::fprintf(stderr, "qdxtool: unknown command %s\n", argv[1]);
  std::fputs(usage_all, stderr);
  return exit_usage;
}

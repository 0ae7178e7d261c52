// src/tool: what the radio commands of qdxtool share (tool/tool_radio.h).
#include "tool/tool_plan.h"
#include "tool/tool_radio.h"

#include <signal.h>
#include <string.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/backups.h"
#include "files/data_file.h"
#include "files/sha256.h"
#include "pc/pc.h"
#include "pc/serial.h"
#include "radio/radio_exchange.h"
#include "radio/serial_line.h"
#include "state/state.h"
#include "tool/cable_runner.h"

namespace tool {

RadioRun radio_run;


namespace {

constexpr int wrong_answer_retries = 2;   // a garbled answer is tried again, as a user would press Retry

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

}  // namespace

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

namespace {

const char* mode_label() {
  switch (radio_run.mode) {
    case mode_read: return "Reading";
    case mode_write: return "Writing";
    case mode_backup: return "Backup";
    default: return "Verifying";
  }
}

// The transfer after `done` blocks: a bar redrawn in place on a terminal, else a plain line at every
// quarter.
void show_blocks(int done) {
  if (cable_reporter) {
    cable_reporter->blocks(done);
    return;
  }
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

}  // namespace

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

namespace {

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
  // A port held by another program, refused or no serial port is not waited for: the reason is the answer.
  // A device that is missing (a USB cable being plugged in) is waited for as a radio is.
  if (exchange_fault.port_problem && exchange_fault.port_problem != pc::port_missing &&
      exchange_fault.port_problem != pc::port_failed)
    return 0;
  // Only a Write waits for a radio to be put on; the read-back must find the radio just written.
  if (exchange_fault.step == step_wake_up)
    return (radio_run.wait_for_radio && (radio_run.mode == mode_write || radio_run.mode == mode_backup)) ? 1 : 0;
  // A radio that fell silent or a line that takes nothing is not helped by asking again at once; a
  // garbled answer is.
  if (exchange_fault.timed_out || exchange_fault.not_sent || radio_run.retries_left <= 0) return 0;
  --radio_run.retries_left;
  note(fault_text() + "; trying again from the model query");
  return 1;
}

int tool_accept_model(int /*direction*/, const uint8_t* reply, bool fits) {
  if (radio_run.mode == mode_verify) return 1;
  if (cable_reporter) cable_reporter->model(screen_model_text(reply));
  note("the radio answers " + radio_text(reply) + (password_protected ? ", with a read password" : ""));
  const std::string& name = radio_run.file.name;
  // The radio a backup is read from must be one the file can be written to.
  if (radio_run.mode == mode_backup) fits = reply_fits_model(reply, radio_run.file_model);
  if ((radio_run.mode == mode_write || radio_run.mode == mode_backup) && !fits) {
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
  if (cable_reporter) {
    static const char* const phases[] = {"reading", "writing", "verifying", "backup"};
    cable_reporter->phase(phases[radio_run.mode]);
  }
  show_blocks(0);
}

void tool_block_done(int /*direction*/, int block) {
  if (radio_run.mode == mode_write && block + 1 > radio_run.blocks_written) radio_run.blocks_written = block + 1;
  show_blocks(block + 1);
}

void tool_transfer_done(int /*direction*/) { close_bar(); }

const ExchangeUser tool_user = {
    tool_retry,      nullptr,           tool_accept_model, tool_give_password, tool_password_refused,
    nullptr,         tool_blocks_start, tool_block_done,   tool_transfer_done,
};

}  // namespace

// One exchange of the run in `mode`, to its end: the exit status, with why for anything but 0.
int run_exchange(RadioMode mode, int direction, std::string* why) {
  radio_run.mode = mode;
  radio_run.retries_left = wrong_answer_retries;
  radio_run.passwords_given = 0;
  radio_run.blocks_written = 0;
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

// The line to the radio on COM1: the --port device, else COM1 of the machine configuration. 0, or the
// exit status with the message shown. Call after the file's folder is mounted.
int open_line(const RadioOptions& o, const pc::MachineConfig& config) {
  radio_run.device = o.port_given ? o.port : config.com[0];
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

int load_password_file(const std::string& path) { return read_password_file(path.c_str()); }

// The data file to write: its image and model. 0, or the exit status with the message shown.
int load_write_file(const RadioOptions& o) {
  if (is_plan_name(o.file)) {
    // A plan: the image it makes, with the password of --password-file where it says "set".
    if (!mount_folder_of(o.file, &radio_run.file)) return fail(exit_unreadable, o.file + ": no such folder");
    return load_plan_image(o.file, radio_run.have_password ? radio_run.password : nullptr, radio_run.image,
                           &radio_run.file_model, true);
  }
  Parsed p;
  if (int status = read_and_parse(o.file, &radio_run.file, &p)) return status;
  if (radio_run.file.kind != FileKind::data)
    return fail(exit_unreadable, o.file + ": not a data file (a source or temporary file)");
  if (p.data.model < 0)
    return fail(exit_unreadable, o.file +
                                     ": the file does not name its model (an old-form .410 file names no band): "
                                     "load it in qdx71r and save it to give it one");
  // A file that check refuses is not sent: nothing of it goes out, the radio is not even woken.
  Findings found = check_file(radio_run.file, p);
  if (found.count > 0) {
    for (const std::string& line : found.lines) fail(exit_unreadable, o.file + ": " + line);
    if (found.count > static_cast<int>(found.lines.size()))
      fail(exit_unreadable, o.file + ": " + std::to_string(found.count - static_cast<int>(found.lines.size())) +
                                " more problems");
    return fail(exit_unreadable, o.file + ": not written: qdxtool check finds " + std::to_string(found.count) +
                                     (found.count == 1 ? " problem" : " problems") +
                                     " in it; nothing was sent to the radio");
  }
  std::memcpy(radio_run.image, p.data.image, image_size);
  radio_run.file_model = p.data.model;
  return 0;
}

namespace {

// What a Write that stopped holds in the radio, after the reason; empty when no block went in.
std::string partial_write_text() {
  int n = radio_run.blocks_written;
  if (n == 0) return "";
  if (n == radio_block_count)
    return "; all " + std::to_string(n) + " blocks written, but the radio did not take the end command: write it "
           "again to be sure";
  std::string blocks = n == 1 ? "block 0" : "blocks 0-" + std::to_string(n - 1);
  return "; " + blocks + " of " + std::to_string(radio_block_count) + " written: the radio holds part of " +
         radio_run.file.name + " and part of what it held; write it again to finish";
}

}  // namespace

// Writes the file's image to the radio and, with `verify`, reads it back and compares. The exit status,
// with why for anything but 0; `written` tells whether the Write itself went through.
int write_radio(bool verify, bool* written, std::string* why) {
  *written = false;
  select_model(radio_run.file_model);
  std::memcpy(radio_image, radio_run.image, image_size);
  if (int status = run_exchange(mode_write, 1, why)) {
    *why += partial_write_text();
    return status;
  }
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


std::string screen_model_text(const uint8_t* reply) {
  const RadioModel* m = accepted_model(reply);
  if (!m) return "";
  int model = m->read_model;
  if (model < 0) {
    // The band digit tells F2 and F3; F1 and Sp share "1" and only the memory tells them apart.
    if (reply[5] == '1') return "HX-210[400MHz F1 or Sp]";
    model = reply[5] == '2' ? 3 : 4;
  }
  return trimmed_model_name(model);
}

std::string keep_read_backup(std::string* problem) {
  problem->clear();
  if (radio_run.backups.empty()) return "";
  BackupOutcome b = keep_radio_backup(radio_run.backups, model_type, transfer_image, pc::local_time());
  if (b.kept) return b.name;
  *problem = b.problem;
  std::fprintf(stderr, "qdxtool: the backup copy of the radio was not written: %s\n", b.problem.c_str());
  return "";
}

namespace {

// The log's line for a radio written.
void log_radio_written(const std::string& port, const RadioOutcome& out, bool verify) {
  if (radio_run.log.empty()) return;
  char absolute[PATH_MAX];
  std::string file = realpath(radio_run.file.host.c_str(), absolute) ? absolute : radio_run.file.host;
  std::string verified = !verify ? "not verified" : out.verified ? "verified" : "failed: " + out.why;
  std::string line = "{\"time\":" + json_string(log_time_text(pc::local_time())) + ",\"port\":" + json_string(port) +
                     ",\"model\":" + json_string(trimmed_model_name(radio_run.file_model)) +
                     ",\"radio\":" + json_string(out.radio) + ",\"file\":" + json_string(file) +
                     ",\"sha256\":" + json_string(sha256_hex(radio_run.file.bytes.data(), radio_run.file.bytes.size())) +
                     ",\"backup\":" + (out.backup.empty() ? std::string("null") : json_string(out.backup)) +
                     ",\"verify\":" + json_string(verified) + "}";
  std::string problem = append_log_line(radio_run.log, line);
  if (!problem.empty()) std::fprintf(stderr, "qdxtool: the log of radios written was not written: %s\n", problem.c_str());
}

}  // namespace

int program_radio(bool verify, bool backup, const std::string& port, RadioOutcome* out) {
  *out = RadioOutcome{};
  if (backup) {
    std::string why;
    int status = run_exchange(mode_backup, 0, &why);
    out->radio = radio_text(last_model_reply);
    if (status) {
      out->why = "reading the backup: " + why + "; the radio was not written";
      return status;
    }
    std::string problem;
    out->backup = keep_read_backup(&problem);
    if (out->backup.empty()) {
      out->why = "the backup copy could not be written (" + problem + "); the radio was not written";
      return exit_problems;
    }
    note("the radio's memory is kept in " + radio_run.backups + "/" + out->backup);
  }
  int status = write_radio(verify, &out->written, &out->why);
  out->radio = radio_text(last_model_reply);
  out->verified = out->written && verify && status == 0;
  if (out->written) log_radio_written(port, *out, verify);
  return status;
}

int take_backup_options(const RadioOptions& o, const pc::MachineConfig& config) {
  radio_run.backups = config.backups;
  if (o.backup && radio_run.backups.empty())
    return fail(exit_usage, "--backup needs the backups folder, which the machine configuration turns off "
                            "([backups] folder = none)");
  radio_run.log = o.log_given ? o.log : (config.backups.empty() ? "" : config.backups + "/" + backup_log_name);
  return 0;
}

// ---- the options ----

void add_radio_options(CLI::App* command, RadioOptions* o) {
  command->add_option("--port", o->ports)->each([o](const std::string& device) {
    o->port_given = true;
    o->port = device;
  });
  command->add_option("--password-file", o->password_file)->each([o](const std::string&) { o->password_file_given = true; });
  command->add_flag("--quiet,-q", o->quiet);
  refuse_option(command, "--password",
                "a password is never given on the command line: use --password-file FILE or type it when asked",
                true);
  add_file_argument(command, &o->file);
}

int take_radio_options(RadioOptions* o) {
  if (o->port_given && o->port.empty()) throw UsageError("--port needs a device");
  for (const std::string& device : o->ports)
    if (device.empty()) throw UsageError("--port needs a device");
  if (o->ports.size() > 1 && !o->many_ports) throw UsageError("--port goes once (clone programs several cables)");
  if (o->log_given && o->log.empty()) throw UsageError("--log needs a file");
  radio_run.quiet = o->quiet;
  if (o->password_file_given) return read_password_file(o->password_file.c_str());
  return 0;
}

int run_radio_command(RadioOptions* o, int (*body)(const RadioOptions&)) {
  if (int status = take_radio_options(o)) return status;
  int status = body(*o);
  explicit_bzero(radio_run.password, sizeof radio_run.password);
  pc::serial_reset();
  return status;
}

}  // namespace tool

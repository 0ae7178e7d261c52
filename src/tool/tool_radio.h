// src/tool: what the radio commands of qdxtool share (read, write, clone): their common options, the line
// to the radio, the main program's exchange (radio/radio_exchange.h) with qdxtool as its user, the password
// prompt and the progress on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "pc/config.h"
#include "radio/radio_exchange.h"
#include "tool/tool_common.h"

// What the help texts of the radio commands share.
#define QDXTOOL_RADIO_OPTIONS_HELP                                                                                    \
  "  --port DEVICE         the serial device of the programming cable (default: COM1 of the machine\n"        \
  "                        configuration, [serial] COM1 in machine.ini)\n"                                     \
  "  --password-file FILE  the radio's read password, on the first line of FILE, for a radio that asks\n"    \
  "                        for one; without it the password is asked for on the terminal (not shown)\n"      \
  "  --quiet, -q           no progress and no notes, only errors\n"                                          \
  "Progress goes to standard error: a bar when it is a terminal, plain lines otherwise.\n"

// The backups folder, for the help of read, write and clone.
#define QDXTOOL_BACKUPS_HELP                                                                                  \
  "The backups folder is [backups] folder of machine.ini, else $XDG_DATA_HOME/qdx71r/backups\n"               \
  "(~/.local/share/qdx71r/backups); folder = none turns the copies off. A copy is a data file named\n"       \
  "YYYYMMDD-HHMMSS-MODEL.EXT (HX-310, HX-320, HX-210-F1 .. HX-210-Sp; -2, -3 ... before the extension for\n" \
  "more in one second), never overwritten; the folder keeps its newest 1000 copies. A copy that cannot\n"    \
  "be written is told on standard error.\n"

// The log of radios written, for the help of write and clone.
#define QDXTOOL_LOG_HELP                                                                                      \
  "  --backup              read the radio into the backups folder first; a radio whose backup cannot be\n"  \
  "                        read or kept is not written\n"                                                    \
  "  --log FILE            the log of radios written (default: written.jsonl in the backups folder): a\n"   \
  "                        JSON object a line with time, port, model, radio, file, sha256 (of FILE),\n"     \
  "                        backup (its name, or null) and verify\n"

namespace tool {

struct RadioOptions {
  std::string file;
  std::string port;            // empty: COM1 of the machine configuration
  bool port_given = false;
  std::vector<std::string> ports;   // every --port given, in order (clone: one cable each)
  bool many_ports = false;     // the command takes several --port
  std::string password_file;
  bool password_file_given = false;
  bool verify = false;         // write
  bool quiet = false;
  std::string count;           // clone: --count as given
  bool count_given = false;
  int radios = 0;              // clone: the radios to write (on each cable), 0 until stopped
  bool backup = false;         // write, clone: read the radio into the backups folder first
  std::string log;             // write, clone: --log FILE; empty: written.jsonl of the backups folder
  bool log_given = false;
  std::string ports_glob;      // clone: --ports GLOB
  bool ports_glob_given = false;
};

// The options every radio command takes (--port, --password-file, --quiet) and its FILE, with the
// refusal of a password on the command line.
void add_radio_options(CLI::App* command, RadioOptions* o);

// The checks of the common options after the command line parsed (a UsageError), then the password file
// when one is given: 0, or the exit status with the message shown.
int take_radio_options(RadioOptions* o);

// Runs `body` as a radio command: its options taken, then the body, then the password forgotten and the
// serial port closed. The exit status.
int run_radio_command(RadioOptions* o, int (*body)(const RadioOptions&));

// What one radio command works with: the file's image, the mode of the exchange that runs and what the
// exchange's hooks found out.
enum RadioMode { mode_read, mode_write, mode_verify, mode_backup };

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
  int blocks_written;              // Write: the blocks the radio acknowledged, the most of any try
  std::string refusal;             // why the hooks stopped the exchange
  int refusal_status;
  // progress
  bool bar;                        // standard error is a terminal
  bool bar_open;                   // the bar is on its line, without the line end
  uint64_t blocks_start_us;
  // the backups folder and the log of radios written
  std::string backups;             // empty: backups turned off
  std::string log;                 // empty: no log
};
extern RadioRun radio_run;

// A note on standard error, unless --quiet.
void note(const std::string& text);

// Ends the progress bar's line when it is open.
void close_bar();

// "M310B band 1 (HX-310, 800 MHz)" for a model reply.
std::string radio_text(const uint8_t* reply);

// The exchange's last fault in words.
std::string fault_text();

// Asks with `prompt` on standard error for a line typed on standard input (a terminal), echoed or not:
// false at the end of the input or when a stop signal came. `length` gets the length typed, also beyond
// what `out` holds.
bool read_terminal_line(const char* prompt, char* out, int size, bool echo, int* length);

// One exchange of the run in `mode`, to its end: the exit status, with why for anything but 0.
int run_exchange(RadioMode mode, int direction, std::string* why);

// The line to the radio on COM1: the --port device, else COM1 of the machine configuration. 0, or the
// exit status with the message shown. Call after the file's folder is mounted.
int open_line(const RadioOptions& o, const pc::MachineConfig& config);

// Reads the password of --password-file into radio_run.password (have_password set): 0, or the exit
// status with the message shown.
int load_password_file(const std::string& path);

// The data file (or the plan, .yaml) to write: its image and model. 0, or the exit status with the message shown.
int load_write_file(const RadioOptions& o);

// Keeps the radio's memory as the last Read brought it in the backups folder; a copy that cannot be
// written is told on standard error. The name of the copy, empty when none was kept; `problem` gets why
// when one could not be written.
std::string keep_read_backup(std::string* problem);

// What became of one radio that was to be written.
struct RadioOutcome {
  bool written = false;        // the Write went through
  bool verified = false;       // and the read-back is the file
  std::string radio;           // the radio's model reply in words
  std::string backup;          // the backup's name, empty when none was taken
  std::string why;             // anything but success: why
};

// One radio of write or clone: its backup first when asked for (a radio whose backup read or copy fails
// is not written), the Write, the read-back with `verify`, and the line of the log for a radio written.
// The exit status; `out` tells what happened.
int program_radio(bool verify, bool backup, const std::string& port, RadioOutcome* out);

// The folder of the backups and the log of the run from the machine configuration and the options:
// 0, or the exit status with the message shown (--backup without a backups folder).
int take_backup_options(const RadioOptions& o, const pc::MachineConfig& config);

// The screens' name of the model the radio answered with ("HX-210[400MHz F2]"); empty for no reply.
std::string screen_model_text(const uint8_t* reply);

// Writes the file's image to the radio and, with `verify`, reads it back and compares. The exit status,
// with why for anything but 0; `written` tells whether the Write itself went through.
int write_radio(bool verify, bool* written, std::string* why);

}  // namespace tool

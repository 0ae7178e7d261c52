// src/tool: what the radio commands of qdxtool share (read, write, clone): their common options, the line
// to the radio, the main program's exchange (link/radio_exchange.h) with qdxtool as its user, the password
// prompt and the progress on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "image/image.h"
#include "link/radio_exchange.h"
#include "pc/config.h"
#include "tool/tool_common.h"

// What the help texts of the radio commands share.
#define QDXTOOL_RADIO_OPTIONS_HELP                                                                                    \
  "  --port DEVICE         the serial device of the programming cable (default: COM1 of the machine\n"        \
  "                        configuration, [serial] COM1 in machine.ini)\n"                                     \
  "  --password-file FILE  the radio's read password, on the first line of FILE, for a radio that asks\n"    \
  "                        for one; without it the password is asked for on the terminal (not shown)\n"      \
  "  --quiet, -q           no progress and no notes, only errors\n"                                          \
  "Progress goes to standard error: a bar when it is a terminal, plain lines otherwise.\n"

namespace tool {

struct RadioOptions {
  std::string file;
  std::string port;            // empty: COM1 of the machine configuration
  bool port_given = false;
  std::string password_file;
  bool password_file_given = false;
  bool verify = false;         // write
  bool quiet = false;
  std::string count;           // clone: --count as given
  bool count_given = false;
  int radios = 0;              // clone: the radios to write, 0 until stopped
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
enum RadioMode { mode_read, mode_write, mode_verify };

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

// The data file to write: its image and model. 0, or the exit status with the message shown.
int load_write_file(const RadioOptions& o);

// Writes the file's image to the radio and, with `verify`, reads it back and compares. The exit status,
// with why for anything but 0; `written` tells whether the Write itself went through.
int write_radio(bool verify, bool* written, std::string* why);

}  // namespace tool

// Puts a simulated radio on a line: a new pseudo-terminal whose slave end the programs open as their COM
// port, or a serial device given by the user (a null-modem cable to the PC under test).
#pragma once

#include <cstdint>

#include "sim/radio_sim.h"

namespace sim {

struct Pty {
  int master = -1;
  int slave = -1;      // kept open so that the line stays up while no program has the port open
  char path[64] = "";  // the slave end, for the programs' machine configuration
};
// Opens a pseudo-terminal set to raw 8N2 at 1200 baud. 0, or 1 with `error` (160 bytes).
int open_pty(Pty& pty, char* error);
void close_pty(Pty& pty);

// Opens a serial device for the radio's side: raw 8N2 at 1200 baud. The descriptor, or -1 with `error`.
int open_line_device(const char* path, char* error);

struct LineOptions {
  bool wire = false;          // pace every byte as a line at the baud rate in force would carry it
  bool pty = true;            // true: the PC's baud rate is read from the line; false: a real device, whose
                              // rate the radio switches itself (1200 until woken, 9600 afterwards)
  int stop_fd = -1;           // serving ends when this becomes readable
  // Called when a session in which blocks were written has ended (the end command was answered).
  void (*written)(Radio& radio, void* context) = nullptr;
  // Called when test mode changed the alignment values, the volume or the test channel or signal.
  void (*tuned)(Radio& radio, void* context) = nullptr;
  void* context = nullptr;
};

// Serves the radio on `fd` until stop_fd becomes readable (result 0) or the line fails (result 1).
int serve_line(int fd, Radio& radio, const LineOptions& options);

// The baud rate set on a terminal line carrying 8 data bits without parity; 0 for another frame or when it
// cannot be read.
uint32_t line_baud(int fd);
// Time on the line: 11 bits (start, 8 data, 2 stop) per byte.
uint64_t byte_time_us(uint32_t baud);
uint64_t monotonic_us();

}  // namespace sim

// The serial line to the radio: byte-at-a-time send and receive through the BIOS serial service on
// `com_port`, with time-outs counted in timer ticks from the last byte that went through.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>

// Line settings in the format of the BIOS initialising call.
constexpr uint8_t line_slow = 0x87;   // 1200 baud, no parity, 2 stop bits, 8 data bits
constexpr uint8_t line_fast = 0xE7;   // 9600 baud, no parity, 2 stop bits, 8 data bits

constexpr uint16_t serial_timeout_ticks = 85;        // about 4.7 seconds without a byte going through
constexpr uint16_t serial_short_timeout_ticks = 12;  // about 0.7 seconds: the companion's test mode

// The companion's test mode switches the short receive time-out on and off; the main program never does.
extern uint8_t serial_short_timeout;
// Bytes that went through in the last serial_send or serial_receive (also when it timed out).
extern uint16_t serial_count;
// Set (from a signal handler) to make every send and receive give up at once as if it had timed out;
// the programs with screens never set it.
extern volatile std::sig_atomic_t serial_abort;

// (Re)initialises `com_port`: 0 ready; -1 the port did not answer; -2 a waiting byte did not arrive.
// The main program also clears DTR and RTS of the second serial port.
int serial_open(bool fast);
// 0 all sent; 1 time-out. Paced: two wait_tick calls after every attempt.
int serial_send(const uint8_t* bytes, int count, bool paced);
// 0 all received; 1 time-out.
int serial_receive(uint8_t* buffer, int count);
// Returns at the next timer tick (the next change of the BIOS time-of-day count).
void wait_tick();
// Receives and throws away whatever the radio still sends, until the line has been quiet for two ticks
// (at most one time-out's length); used before an exchange is tried again, so that the rest of a
// broken answer is not taken for the new one. Returns the number of bytes thrown away.
int serial_discard_input();

// Why the selected port's device could not be opened, when its last open failed: "PROGRAM: COM1
// (/dev/ttyUSB0) is in use by another program" on `to`. The programs with screens say it at their end, after
// the terminal is given back, so that what the box could only shorten is read whole. False when nothing was said.
bool report_port_problem(std::FILE* to, const char* program);

// Serial ports of the stand-in PC: COM1 and COM2 as the PC BIOS serial service (INT 14h) offers them, and
// the modem control registers of the two UARTs as I/O ports.
//
// A port is a device from the machine configuration (pc::machine.com[]: a USB programming cable, a real
// port, or the pseudo-terminal of radiosim), driven through termios in raw mode one byte at a time. A test
// can join a port to something else (the in-process radio simulator) with attach_serial_device.
//
// Like the BIOS, a send or receive that cannot go through at once gives up with bit 7 of the status: here
// after sleeping until a byte arrives or the next timer tick passes, so a caller that counts ticks times out
// and nothing spins.
#pragma once

#include <cstdint>

namespace pc {

// Line status (AH after the call).
enum LineStatus : uint8_t {
  line_data_ready = 0x01,
  line_overrun = 0x02,
  line_thr_empty = 0x20,
  line_tsr_empty = 0x40,
  line_timeout = 0x80,
};

// Line settings as the initialising call takes them (AL): bits 7-5 baud rate, bits 4-3 parity, bit 2 stop
// bits, bits 1-0 word length.
struct LineSettings {
  uint32_t baud;        // 110 .. 9600
  uint8_t data_bits;    // 5 .. 8
  uint8_t parity;       // 0 none, 1 odd, 2 even
  uint8_t stop_bits;    // 1 or 2
};
LineSettings decode_line_settings(uint8_t al);

// Modem control register bits (I/O ports 0x3FC for COM1, 0x2FC for COM2).
enum ModemControl : uint8_t { mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out1 = 0x04, mcr_out2 = 0x08 };

// What a port is joined to.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Takes the line settings; false when the device refuses them.
  virtual bool set_line(const LineSettings& line) = 0;
  // Puts one byte on the line; false when it cannot go out now (no cable, device gone, buffer full).
  virtual bool send(uint8_t byte) = 0;
  // A byte that has arrived, without waiting; -1 when there is none.
  virtual int receive() = 0;
  // Sleeps until a byte may have arrived (or, with for_send, the line may take a byte) or the back end's
  // clock reaches deadline_us.
  virtual void wait(uint64_t deadline_us, bool for_send) = 0;
  // DTR and RTS (mcr_dtr, mcr_rts) as the modem control register sets them.
  virtual void set_modem_control(uint8_t /*mcr*/) {}
};

// ---- opening the configured device ---------------------------------------------------------------------
// A port's device is opened when it is first used and held exclusively for as long as it is open: an
// advisory flock on the device (so a second program of ours, also one run as root, is told at once) and
// the terminal's exclusive mode (TIOCEXCL, so other programs' opens fail with EBUSY). Why the last open of
// a port failed:
enum PortProblem : uint8_t {
  port_ok,               // open, or not tried yet
  port_not_configured,   // no device in the machine configuration
  port_missing,          // the device does not exist (a USB cable not plugged in)
  port_not_a_terminal,   // a file, folder or other device that is no serial port
  port_no_permission,    // the user may not open it (not in the dialout group)
  port_in_use,           // another program holds it
  port_failed,           // any other error (errno kept)
};
struct PortFault {
  uint8_t problem;   // PortProblem
  int error;         // errno of the failing call, 0 when none
};
// How the last attempt to open `port`'s device went.
PortFault serial_port_fault(int port);
// The fault in words with the port and its device: "COM1 (/dev/ttyUSB0) is in use by another program".
// With `width` above 0, a form of at most `width` characters (the device left out where it does not fit).
// Empty for port_ok. Returns `out`.
const char* describe_port_fault(int port, const PortFault& fault, int width, char* out, int size);
// The open(2) that the ports call; tests put in one that fails as a device the process may not open.
// nullptr puts open(2) back.
using SerialOpenFunction = int (*)(const char* path, int flags);
void set_serial_open_function(SerialOpenFunction open_function);

// Joins COM1 (port 0) or COM2 (port 1) to `device` (owned by the caller) instead of its configured device;
// nullptr goes back to the configured one.
void attach_serial_device(int port, SerialDevice* device);

// ---- INT 14h -------------------------------------------------------------------------------------------
// AH=00h: initialises the port; returns the line status (line_timeout when the port is not there).
uint8_t bios_serial_init(int port, uint8_t settings);
// AH=01h: sends one byte; returns the line status, line_timeout when it did not go out.
uint8_t bios_serial_send(int port, uint8_t byte);
// AH=02h: receives one byte; returns (status << 8) | byte, status line_timeout when none arrived.
uint16_t bios_serial_receive(int port);
// AH=81h: the cable driver's call before every initialisation; the PC's own BIOS does nothing with it.
void bios_serial_extended(int port, uint8_t al);

// ---- I/O ports -----------------------------------------------------------------------------------------
// Only the modem control registers are there: 0x3FC (COM1) and 0x2FC (COM2). Other ports read 0xFF.
uint8_t io_read(uint16_t port);
void io_write(uint16_t port, uint8_t value);

// Closes the ports and forgets attached devices and register contents (tests, program end).
void serial_reset();

}  // namespace pc

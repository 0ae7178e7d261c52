#include "radio/serial_line.h"

#include "pc/pc.h"
#include "pc/serial.h"
#include "state/state.h"

uint8_t serial_short_timeout = 0;
uint16_t serial_count = 0;
volatile std::sig_atomic_t serial_abort = 0;

namespace {

constexpr uint16_t modem_control_com2 = 0x2FC;

void count_tick() { tick_count = static_cast<uint16_t>(tick_count + 1); }

// The time-outs count timer ticks: a program that has not hooked the tick yet still gets them.
void ensure_tick_hook() {
  if (!pc::tick_handler()) pc::set_tick_handler(count_tick);
}

uint16_t receive_limit() {
  return (is_companion && serial_short_timeout) ? serial_short_timeout_ticks : serial_timeout_ticks;
}

}  // namespace

int serial_open(bool fast) {
  ensure_tick_hook();
  pc::bios_serial_extended(com_port, 0);
  uint8_t status = pc::bios_serial_init(com_port, fast ? line_fast : line_slow);
  if (status & pc::line_data_ready) {
    uint8_t stale;
    if (serial_receive(&stale, 1) != 0) return -2;
  }
  if (status & pc::line_timeout) return -1;
  if (!is_companion) {
    uint8_t mcr = pc::io_read(modem_control_com2);
    pc::io_write(modem_control_com2, static_cast<uint8_t>(mcr & ~(pc::mcr_dtr | pc::mcr_rts)));
  }
  return 0;
}

int serial_send(const uint8_t* bytes, int count, bool paced) {
  ensure_tick_hook();
  tick_count = 0;
  serial_count = 0;
  while (serial_count < count) {
    uint8_t status = pc::bios_serial_send(com_port, bytes[serial_count]);
    if (!(status & pc::line_timeout)) {
      tick_count = 0;
      ++serial_count;
    } else if (tick_count > serial_timeout_ticks || serial_abort) {
      return 1;
    }
    if (paced) {
      wait_tick();
      wait_tick();
    }
  }
  return 0;
}

int serial_receive(uint8_t* buffer, int count) {
  ensure_tick_hook();
  tick_count = 0;
  serial_count = 0;
  uint16_t limit = receive_limit();
  while (serial_count < count) {
    uint16_t result = pc::bios_serial_receive(com_port);
    if (!((result >> 8) & pc::line_timeout)) {
      buffer[serial_count++] = static_cast<uint8_t>(result & 0xFF);
      tick_count = 0;
    } else if (tick_count > limit || serial_abort) {
      return 1;
    }
  }
  return 0;
}

// On the PC the time-of-day count changes with every timer tick; the stand-in PC's count is derived from
// the clock in hundredths of a second, too coarse to pace the blocks, so the tick itself is waited for.
void wait_tick() { pc::idle_until_next_tick(); }

int serial_discard_input() {
  ensure_tick_hook();
  int thrown = 0;
  tick_count = 0;
  uint16_t last = 0;
  // Bounded by one time-out even if the radio never stops talking.
  while (tick_count - last < 2 && tick_count <= serial_timeout_ticks && !serial_abort) {
    uint16_t result = pc::bios_serial_receive(com_port);
    if (!((result >> 8) & pc::line_timeout)) {
      ++thrown;
      last = tick_count;
    }
  }
  return thrown;
}

bool report_port_problem(std::FILE* to, const char* program) {
  pc::PortFault fault = pc::serial_port_fault(com_port);
  if (fault.problem == pc::port_ok) return false;
  char why[200];
  std::fprintf(to, "%s: %s\n", program, pc::describe_port_fault(com_port, fault, 0, why, sizeof why));
  return true;
}

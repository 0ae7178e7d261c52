#include "support/sim_port.h"

#include "pc/pc.h"

namespace testpc {

SimPort::SimPort(const sim::RadioConfig& config, int port) : port_(port) {
  radio.log = nullptr;
  sim::radio_init(radio, config);
  pc::attach_serial_device(port_, this);
}

SimPort::~SimPort() { pc::attach_serial_device(port_, nullptr); }

std::vector<uint8_t> SimPort::sent(size_t from) const {
  std::vector<uint8_t> out;
  for (size_t i = from; i < line.size(); ++i)
    if (line[i].from_pc) out.push_back(line[i].byte);
  return out;
}

long SimPort::find_sent(uint8_t byte, size_t from) const {
  for (size_t i = from; i < line.size(); ++i)
    if (line[i].from_pc && line[i].byte == byte) return static_cast<long>(i);
  return -1;
}

bool SimPort::set_line(const pc::LineSettings& settings) {
  last_line = settings;
  return true;
}

bool SimPort::send(uint8_t byte) {
  if (!cable) return false;
  uint64_t now = pc::backend()->now_us();
  // The radio's UART takes 8 data bits without parity; any other frame arrives as garbage.
  uint32_t baud = (last_line.data_bits == 8 && last_line.parity == 0) ? last_line.baud : 0;
  line.push_back({true, byte, last_line.baud, now});
  if (radio_on) sim::radio_hear(radio, byte, baud, now);
  return true;
}

int SimPort::receive() {
  int b = sim::radio_take(radio);
  if (b >= 0) line.push_back({false, static_cast<uint8_t>(b), last_line.baud, pc::backend()->now_us()});
  return b;
}

}  // namespace testpc

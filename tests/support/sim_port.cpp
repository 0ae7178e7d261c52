#include "support/sim_port.h"

#include <cstring>

#include "files/data_file.h"
#include "image/image.h"
#include "link/radio_transfer.h"
#include "pc/pc.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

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

void fill_pattern(uint8_t* memory, int seed) {
  for (int i = 0; i < image_size; ++i) memory[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
  std::memset(memory + radio_password_at, 0xFF, radio_password_size);
}

void reset_transfer_state(int image_seed) {
  // A run that ended inside a window leaves its slots open.
  free_all_slots();
  edit_field_masked = 0;
  pc::serial_reset();
  build_extension_table();
  set_colour_defaults();
  com_port = 0;
  is_companion = 0;
  model_type = model_800;
  band_index = 0;
  password_protected = 0;
  merge_source_loaded = 0;
  set_text(data_file_name, "RADIO1.810");
  set_text(source_file_name, "LIBRARY.81S");
  fill_pattern(radio_image, image_seed);
}

bool run_transfer(int direction) {
  try {
    radio_transfer(direction);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

bool screen_shows(const std::string& text) { return ScriptedPc::screen_dump().find(text) != std::string::npos; }

}  // namespace testpc

// What the tests of the radio exchange share: radios of a given model, where on the line the PC's command for
// a block starts, and a fixture with a fresh transfer state and the in-process radio on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/image.h"
#include "pc/serial.h"
#include "radio/radio_exchange.h"
#include "sim/radio_sim.h"
#include "support/sim_port.h"

namespace testpc {

// A radio answering with model code `code` ("M310B") and band digit `band`.
inline sim::RadioConfig radio_config(const char* code = "M310B", char band = '1') {
  sim::RadioConfig c;
  std::memcpy(c.model_code, code, 6);
  c.band_digit = band;
  return c;
}

// Where in the line the PC's read or write command (`command`) for block `n` starts, each time it was sent.
inline std::vector<size_t> block_command_starts(const SimPort& port, uint8_t command, int n) {
  uint16_t address = static_cast<uint16_t>(radio_address_base + n * radio_block_length);
  std::vector<size_t> starts;
  for (size_t i = 0; i + 2 < port.line.size(); ++i)
    if (port.line[i].from_pc && port.line[i].byte == command && port.line[i + 1].byte == (address >> 8) &&
        port.line[i + 2].byte == (address & 0xFF))
      starts.push_back(i);
  return starts;
}

// A patient user's PC, the transfer state of reset_transfer_state(11) and, once radio() is called, the radio
// on COM1 with memory of varied bytes. start() begins afresh (for several runs in one test).
class SimRadioTest : public ::testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;

  void SetUp() override { start(); }
  void TearDown() override { pc::serial_reset(); }
  virtual void start() {
    port_.reset();
    pc_ = std::make_unique<PatientUserPc>();
    reset_transfer_state(11);
  }
  SimPort& radio(const sim::RadioConfig& config = radio_config()) {
    port_ = std::make_unique<SimPort>(config);
    fill_pattern(port_->radio.memory, 77);
    return *port_;
  }
  static Bytes image() { return Bytes(radio_image, radio_image + image_size); }
  static Bytes memory(const SimPort& port) { return Bytes(port.radio.memory, port.radio.memory + image_size); }
  // Timer ticks of the virtual clock since `at_us`.
  double ticks_since(uint64_t at_us) const {
    return static_cast<double>(pc_->now_us() - at_us) / 1e6 * pc::ticks_per_second;
  }

  std::unique_ptr<PatientUserPc> pc_;
  std::unique_ptr<SimPort> port_;
};

}  // namespace testpc

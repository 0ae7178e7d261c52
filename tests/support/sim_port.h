// A serial port of the stand-in PC joined to the in-process radio simulator: the radio hears every byte
// the moment it is sent, at the baud rate in force, and its answers are there at once, so with the
// scripted PC's virtual clock a time-out takes no real time. Every byte on the line is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/serial.h"
#include "sim/radio_sim.h"
#include "support/scripted_pc.h"

namespace testpc {

// A scripted PC whose user types each key only once the program waits for one: a mere look at the keyboard
// (such as the type-ahead flush before every block of a transfer) finds nothing, so a key scripted for the
// message at the end of a transfer is still there when the message asks for it.
class PatientUserPc : public ScriptedPc {
 public:
  using ScriptedPc::ScriptedPc;
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (for_keys && deadline_us <= now_us()) return;
    ScriptedPc::wait(deadline_us, for_keys);
  }
};

struct LineByte {
  bool from_pc;
  uint8_t byte;
  uint32_t baud;
  uint64_t at_us;   // the back end's clock
};

class SimPort : public pc::SerialDevice {
 public:
  // Joins COM1 (port 0) or COM2 (port 1) to a radio with the given configuration.
  explicit SimPort(const sim::RadioConfig& config = {}, int port = 0);
  ~SimPort() override;
  SimPort(const SimPort&) = delete;
  SimPort& operator=(const SimPort&) = delete;

  sim::Radio radio;
  bool cable = true;      // false: nothing on the port, a send never goes out (the BIOS waits for DSR)
  bool radio_on = true;   // false: a cable without a radio: bytes go out and nothing answers
  std::vector<LineByte> line;
  pc::LineSettings last_line{};
  uint8_t modem_control = 0xFF;   // last value set, 0xFF before any

  // The bytes the PC sent, in order, from entry `from` of the line on.
  std::vector<uint8_t> sent(size_t from = 0) const;
  // Index in `line` of the first byte the PC sent after index `from` that equals `byte`; -1 none.
  long find_sent(uint8_t byte, size_t from = 0) const;

  bool set_line(const pc::LineSettings& settings) override;
  bool send(uint8_t byte) override;
  int receive() override;
  void wait(uint64_t /*deadline_us*/, bool /*for_send*/) override {}
  void set_modem_control(uint8_t mcr) override { modem_control = mcr; }

 private:
  int port_;
};

// ---- Read and Write in the tests ----------------------------------------------------------------------
// Memory of varied bytes (by `seed`), without a read password.
void fill_pattern(uint8_t* memory, int seed);
// The state a test's Read or Write starts from: no window open, COM1, the 800 MHz model with RADIO1.810 and
// LIBRARY.81S, no read password, no source set, the ports closed and the image filled by `image_seed`.
void reset_transfer_state(int image_seed);
// Runs radio_transfer; false when the script ran out while the program waited for a key.
bool run_transfer(int direction);
bool screen_shows(const std::string& text);

}  // namespace testpc

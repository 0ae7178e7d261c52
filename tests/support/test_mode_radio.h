// The companion's test mode in the scripted PC: the working state of a companion that has taken over from
// the main program for test mode, and the in-process radio on COM1 with the image's test frequencies in
// its memory. The virtual clock makes every time-out cost no real time.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "companion/companion_jobs.h"
#include "companion/test_mode.h"
#include "companion/tuning.h"
#include "image/image.h"
#include "image/model.h"
#include "pc/printer.h"
#include "pc/serial.h"
#include "radio/serial_line.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "support/screen_look.h"
#include "support/sim_port.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"

namespace testpc {

// A port whose radio goes on hearing while its answers can be lost on the way back (a broken wire of the
// cable's receive side).
class TestModePort : public SimPort {
 public:
  using SimPort::SimPort;
  bool answers_lost = false;
  int receive() override {
    if (!answers_lost) return SimPort::receive();
    while (sim::radio_take(radio) >= 0) {
    }
    return -1;
  }
};

class TestModeFixture : public ScreenFixture {
 protected:
  TestModeFixture() {
    pc::serial_reset();
    pc::printer_reset();
    lpt1 = pc.root() + "/lpt1.txt";
    pc::attach_printer(lpt1.c_str());
    is_companion = 1;
    com_port = 0;
    serial_short_timeout = 0;
    eeprom_display_enabled = 0;
    set_text(data_file_name, "RADIO1.810");
    install_print_hot_key();
    install_companion_print_jobs();
  }
  ~TestModeFixture() override {
    port.reset();
    pc::serial_reset();
    pc::printer_reset();
  }

  // The image of `model` with the test frequencies of its band, and a radio answering `code` and `band`
  // with that memory.
  void connect(int model, const char* code, char band, int tuning_block = 0) {
    model_type = static_cast<uint8_t>(model);
    set_image_defaults();
    set_model_test_frequencies();
    sim::RadioConfig config;
    std::memcpy(config.model_code, code, 6);
    config.band_digit = band;
    config.tuning_block = tuning_block;
    // The old port lets go of COM1 before the new one takes it.
    port.reset();
    port = std::make_unique<TestModePort>(config);
    free_all_slots();
    pc.reset_beeps();
    std::memcpy(port->radio.memory, radio_image, image_size);
  }

  using Look = ScreenLook;
  // Takes the screen into `look` once the keys scripted so far have been acted on (when the program waits
  // for the next one).
  void look(Look& into) { looks_.push_back({pc.script_left(), &into}); }

  // run_test_mode until it returns (true) or the script runs out while it waits for a key (false).
  bool run() {
    size_t total = pc.script_left();
    for (const auto& l : looks_) {
      Look* into = l.second;
      pc.when_left(total - l.first, [into] { into->take(); });
    }
    looks_.clear();
    return !run_script([] { run_test_mode(); });
  }

  // The bytes the PC sent, in order.
  std::vector<uint8_t> sent() const { return port->sent(); }
  // Where the bytes `needle` were sent as one run, from entry `from` of the PC's bytes; -1 when never.
  long sent_at(const std::vector<uint8_t>& needle, size_t from = 0) const {
    std::vector<uint8_t> s = sent();
    if (needle.empty() || s.size() < needle.size()) return -1;
    for (size_t i = from; i + needle.size() <= s.size(); ++i)
      if (std::equal(needle.begin(), needle.end(), s.begin() + static_cast<long>(i))) return static_cast<long>(i);
    return -1;
  }
  static std::string screen() { return ScriptedPc::screen_dump(); }
  static bool shows(const std::string& text) { return screen().find(text) != std::string::npos; }

  std::unique_ptr<TestModePort> port;
  std::string lpt1;

 private:
  std::vector<std::pair<size_t, Look*>> looks_;
};

}  // namespace testpc

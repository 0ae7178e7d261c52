// Read and Write against a radio whose answers are spoilt on the line: bytes changed, lost or added anywhere
// (the input's edits of the simulated radio's answer stream), with a radio of any model, with or without a
// password, and a user who answers the questions with any keys. Whatever arrives, nothing outside the image
// is touched, a Read that did not end with "Done Reading The Radio Data." leaves the image, the model and
// the file names as they were, and a Write changes nothing of the image but the password it asks for.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "image/image.h"
#include "image/model.h"
#include "link/radio_transfer.h"
#include "pc/serial.h"
#include "state/state.h"
#include "ui/screen.h"

namespace {

struct Edit {
  uint16_t at;   // index in the radio's answer stream
  uint8_t kind;  // 0 change the byte, 1 lose it, 2 add one before it
  uint8_t value;
};

// The simulated radio behind a line that spoils its answers as the edits say.
class SpoiltLine : public testpc::SimPort {
 public:
  SpoiltLine(const sim::RadioConfig& config, std::vector<Edit> edits) : SimPort(config), edits_(std::move(edits)) {}
  int receive() override {
    if (held_ >= 0) {
      int b = held_;
      held_ = -1;
      return b;
    }
    int b = SimPort::receive();
    if (b < 0) return b;
    for (const Edit& e : edits_) {
      if (e.at != count_) continue;
      if (e.kind % 3 == 0) b = e.value;
      if (e.kind % 3 == 1) {
        ++count_;
        return SimPort::receive();
      }
      if (e.kind % 3 == 2) {
        held_ = b;
        b = e.value;
      }
    }
    ++count_;
    return b;
  }

 private:
  std::vector<Edit> edits_;
  uint16_t count_ = 0;
  int held_ = -1;
};

// Whether the user saw the Read end; looked at whenever the program waits for a key.
bool read_done = false;
void look_for_done() {
  if (testpc::screen_shows("Done Reading The Radio Data.")) read_done = true;
}

const char* const model_codes[] = {"M310B", "M320B", "M210B", "M230B", "X310B"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  int direction = how & 1;
  fuzz::fresh_state(1);
  testpc::reset_transfer_state(11);
  sim::RadioConfig config;
  std::memcpy(config.model_code, model_codes[(how >> 1) % 5], 6);
  config.band_digit = static_cast<char>('1' + (how >> 4) % 3);
  config.refuse_password = (how & 0x80) != 0;
  std::vector<Edit> edits;
  int edit_count = in.byte() % 16;
  for (int i = 0; i < edit_count; ++i) {
    uint16_t at = in.word();
    uint8_t kind = in.byte();
    edits.push_back({at, kind, in.byte()});
  }
  SpoiltLine line(config, edits);
  testpc::fill_pattern(line.radio.memory, 77);
  if (how & 0x40) sim::radio_set_password(line.radio, "ES1");
  fuzz::script_keys(in, 60);

  uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  uint8_t model_before = model_type, band_before = band_index;
  std::string data_name(data_file_name), source_name(source_file_name);
  fuzz::guard_transfer_image();
  read_done = false;
  fuzz::machine().on_key_wait = look_for_done;
  // A script that runs out while the program still waits unwinds it: no way a user can leave, so the
  // promises hold only for a transfer that returned.
  bool returned = false;
  try {
    radio_transfer(direction);
    returned = true;
  } catch (const testpc::ScriptEnded&) {
  }
  look_for_done();
  free_all_slots();
  fuzz::machine().clear_script();
  pc::serial_reset();

  if (!is_known_model(model_type) || band_index > 3) fuzz::finding("model or band out of range");
  if (returned && direction == 0 && !read_done) {
    if (std::memcmp(radio_image, image_before, image_size) != 0)
      fuzz::finding("a Read that did not end changed the image");
    if (model_type != model_before || band_index != band_before)
      fuzz::finding("a Read that did not end changed the model");
    if (data_name != data_file_name || source_name != source_file_name)
      fuzz::finding("a Read that did not end changed the file names");
  }
  if (returned && direction == 1) {
    const int password_bytes = password_end_at + 1 - radio_password_at;
    std::memcpy(image_before + radio_password_at, radio_image + radio_password_at, password_bytes);
    if (std::memcmp(radio_image, image_before, image_size) != 0) fuzz::finding("a Write changed the image");
  }
  return 0;
}

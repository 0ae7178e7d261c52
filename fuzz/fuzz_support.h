// What the fuzz targets share: one scripted stand-in PC for the whole run (its temporary folder holds the
// drives), the working state of a freshly started program for every input, a reader that takes an input
// apart from the front, key scripts and images made from input bytes, and the report of a finding.
//
// A target is one file holding LLVMFuzzerTestOneInput; it checks what the module promises and calls
// finding() when a promise is broken. The sanitizers catch reads and writes outside any buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/sim_port.h"

namespace fuzz {

// The input, taken apart from the front; an input that runs out reads as zeros.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  Input(const uint8_t* d, size_t n) : data(d), size(n) {}
  bool empty() const { return at >= size; }
  size_t left() const { return empty() ? 0 : size - at; }
  uint8_t byte() { return empty() ? 0 : data[at++]; }
  uint16_t word() {
    uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  // The next `count` bytes (fewer when the input ends first); the reader moves past them.
  const uint8_t* take(size_t count, size_t* got) {
    const uint8_t* p = data + (empty() ? size : at);
    *got = count < left() ? count : left();
    at += *got;
    return p;
  }
};

// The machine of the whole run: a scripted PC whose user types a key only when the program waits for one,
// and may look at the screen whenever the program looks at the keyboard (`on_key_wait`, cleared for every
// input by fresh_state).
class FuzzPc : public testpc::PatientUserPc {
 public:
  void (*on_key_wait)() = nullptr;
  // The screens the user was asked on during this input, the last `kept_screens` of them (finding() shows
  // them); with QDX_FUZZ_SCREENS set in the environment each also goes to standard error at once.
  static constexpr int kept_screens = 12;
  uint8_t screens[kept_screens][4000];
  int screens_seen = 0;
  void wait(uint64_t deadline_us, bool for_keys) override;
};
FuzzPc& machine();

// The data folder A:\DATA (data_dir) as a host folder, and the current directory A:\.
std::string data_folder();
std::string current_folder();

// The working state of a program just started with `model` (0-5): the toolkit, the window places and every
// screen's own state as at start, no slot open, an empty script and key queue, a fresh image with the
// model's test frequencies and default names, no source set, data_dir A:\DATA, the critical-error handler
// recording disk_error.
void fresh_state(int model);

// A key the user may press, from one input byte: editing keys, function keys (plain, Shift, Ctrl), Alt
// alone, digits, letters, and now and then a pause.
void script_key(uint8_t code);
// The rest of the input, at most `max_keys` bytes, as keys.
void script_keys(Input& in, size_t max_keys);
// `count` Enter keys for the messages a failure shows.
void script_enters(int count);

// Runs `screen` until it returns or the script has run out, then closes what it left open. With
// QDX_FUZZ_SCREEN set in the environment the screen it leaves is printed on standard error.
void run_screen(void (*screen)());

// The image every screen of a target works on, from the input: either 6144 raw bytes (anything a file or a
// radio can hold; a short input is padded with 0xFF) or the defaults with systems, groups and repeaters
// made as the home screen and the editors make them. Returns true when the image was made consistent.
bool make_image(Input& in);

// Whether the image passes the structure check (qdxtool check).
bool image_consistent();

// The bytes outside the image that no operation on it may touch: the staging copy is filled with a
// pattern before and compared after.
void guard_transfer_image();
bool transfer_image_untouched();

// Writes a host file; false when it could not be written.
bool write_host_file(const std::string& path, const uint8_t* bytes, size_t count);

// Reports a broken promise with the screen and stops the run (libFuzzer keeps the input).
[[noreturn]] void finding(const char* what);
[[noreturn]] void finding(const std::string& what);

}  // namespace fuzz

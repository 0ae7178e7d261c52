// The keyboard of the stand-in PC: decoders from the bytes a terminal sends to the BIOS keyboard's events
// (modifier press and release, lock toggles, and keys as PC scan code and character).
//
// Three sources:
//  - xterm style (xterm, tmux, most terminals): escape sequences with modifier parameters. A key that comes
//    with modifiers is delivered between synthetic modifier press and release events; an ESC-prefixed key is
//    an Alt combination; a lone Esc is told from the start of a sequence by a short time-out. Meta sent as
//    an 8-bit character is Alt where it cannot be text: a byte that starts no UTF-8 character, and the
//    C1 controls (Meta with a control key); Latin-1 letters stay letters.
//  - the kitty keyboard protocol: real modifier press and release events, lock states in every event.
//  - the Linux console: xterm-style bytes; the modifiers are not synthesised, the back end polls them.
// In every source the Alt key (a setting, F12 by default) stands for Alt pressed and released alone.
//
// The decoders are pure state machines: bytes in, events out, time passed in by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

enum class KeyProtocol : uint8_t { xterm, kitty, linux_console };

using KeyEvents = std::vector<KeyEvent>;

// How long a lone Esc (or the start of a sequence) waits for the rest before it counts as typed.
constexpr uint64_t esc_timeout_us = 50'000;

struct KeyDecoder {
  KeyProtocol protocol = KeyProtocol::xterm;
  int alt_fkey = 12;                 // number of the function key that stands for Alt alone; 0 for none
  bool alt_shifted = false;          // the stand-in is Shift with that function key
  bool rxvt = false;                 // rxvt: CSI 23 ~ and CSI 24 ~ are Shift-F1 and Shift-F2 (as F11 and F12)
  uint8_t pending[64];               // the start of a sequence that has not come whole yet
  size_t pending_len = 0;
  uint64_t pending_since_us = 0;
  uint8_t locks = shift_num_lock;    // NumLock, CapsLock, ScrollLock as the events sent so far leave them
  bool locks_reported = false;       // kitty: the terminal has reported a lock state at least once
  uint8_t held = 0;                  // kitty: BIOS bits of the modifier keys held (as sent)
  uint16_t held_keys = 0;            // kitty: which physical modifier keys are down
};

// Starts a decoder for `protocol`; `locks` are the lock bits of the PC's shift flags at this moment.
void decoder_start(KeyDecoder* d, KeyProtocol protocol, int alt_fkey, uint8_t locks);
// The same with the Alt stand-in by its name ("F12", "Shift-F12") and rxvt's function keys when `rxvt`.
void decoder_start(KeyDecoder* d, KeyProtocol protocol, const std::string& alt_key, bool rxvt, uint8_t locks);

// Decodes `len` bytes that arrived at `now_us`. `polled` is the BIOS modifier state read from the console
// (the Linux console; ignored by the other sources). Events are appended to `out`.
void decode_bytes(KeyDecoder* d, const uint8_t* bytes, size_t len, uint64_t now_us, uint8_t polled,
                  KeyEvents* out);

// When the pending start of a sequence counts as typed (monotonic microseconds); 0 when nothing waits.
uint64_t decoder_deadline(const KeyDecoder* d);

// Takes what waits as typed when its time-out has passed at `now_us` (a lone Esc becomes the Esc key).
void decoder_expire(KeyDecoder* d, uint64_t now_us, uint8_t polled, KeyEvents* out);

// Releases every modifier the decoder holds down (the terminal lost the focus, the program gave the terminal
// away) and drops a half-received sequence.
void decoder_release_all(KeyDecoder* d, KeyEvents* out);

// The function key number of a key name such as "F12" (1..12); 0 for a name that is no function key.
int function_key_number(const std::string& name);
// The same for the Alt stand-in's names: "F1".."F12", or "Shift-" (or "S-") and one of them, which sets
// `shifted`. 0 for any other name.
int alt_key_number(const std::string& name, bool* shifted);

// US layout scan code of an ASCII character (0 when it has no key).
uint8_t us_scan_of(uint8_t ch);

}  // namespace pc

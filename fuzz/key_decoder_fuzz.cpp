// The keyboard decoders (xterm style, kitty protocol, Linux console) on any bytes a terminal can send, cut
// into reads anywhere and with any pauses between them: every event is well formed, a sequence cut into
// single bytes decodes as it does whole, and once the decoder lets go of the keys no modifier stays held.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "pc/key_decoder.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t modifier_bits = pc::shift_right | pc::shift_left | pc::shift_ctrl | pc::shift_alt;
constexpr uint8_t lock_bits = pc::shift_scroll_lock | pc::shift_num_lock | pc::shift_caps_lock | pc::shift_insert;

bool same(const pc::KeyEvent& a, const pc::KeyEvent& b) {
  return a.kind == b.kind && a.bits == b.bits && a.scan == b.scan && a.ch == b.ch;
}

// Checks the events from `from` on and follows the modifiers they leave held.
void follow(const pc::KeyEvents& events, size_t from, uint8_t* held) {
  for (size_t i = from; i < events.size(); ++i) {
    const pc::KeyEvent& e = events[i];
    switch (e.kind) {
      case pc::KeyEvent::modifier_down:
      case pc::KeyEvent::modifier_up:
        if (e.bits == 0 || (e.bits & ~modifier_bits) != 0) fuzz::finding("a modifier event without a modifier key");
        if (e.kind == pc::KeyEvent::modifier_down)
          *held = static_cast<uint8_t>(*held | e.bits);
        else
          *held = static_cast<uint8_t>(*held & ~e.bits);
        break;
      case pc::KeyEvent::toggle:
        if (e.bits == 0 || (e.bits & ~lock_bits) != 0) fuzz::finding("a toggle event without a lock key");
        break;
      case pc::KeyEvent::key:
        if (e.scan == 0 && e.ch == 0) fuzz::finding("a key without scan code or character");
        break;
      default:
        fuzz::finding("an event of no kind");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  auto protocol = static_cast<pc::KeyProtocol>(in.byte() % 3);
  int alt_fkey = in.byte() % 13;
  uint8_t locks = in.byte() & (pc::shift_num_lock | pc::shift_caps_lock | pc::shift_scroll_lock);
  uint8_t polled = in.byte() & modifier_bits;

  // `whole` gets each read as it comes, `bytewise` the same bytes one at a time at the same moment.
  pc::KeyDecoder whole, bytewise;
  pc::decoder_start(&whole, protocol, alt_fkey, locks);
  pc::decoder_start(&bytewise, protocol, alt_fkey, locks);
  pc::KeyEvents a, b;
  uint8_t held = 0;
  uint64_t now = 1'000'000;
  while (!in.empty()) {
    uint8_t control = in.byte();
    now += static_cast<uint64_t>(control >> 4) * 10'000;
    for (pc::KeyDecoder* d : {&whole, &bytewise}) {
      uint64_t deadline = pc::decoder_deadline(d);
      if (deadline != 0 && deadline <= now) pc::decoder_expire(d, now, polled, d == &whole ? &a : &b);
    }
    size_t got = 0;
    const uint8_t* bytes = in.take(control & 0x0F, &got);
    size_t from = a.size();
    pc::decode_bytes(&whole, bytes, got, now, polled, &a);
    for (size_t i = 0; i < got; ++i) pc::decode_bytes(&bytewise, bytes + i, 1, now, polled, &b);
    if (whole.pending_len > sizeof whole.pending || bytewise.pending_len > sizeof bytewise.pending)
      fuzz::finding("the pending sequence outgrew its buffer");
    follow(a, from, &held);
  }
  // The user stops typing: whatever waits times out, then the terminal loses the focus.
  now += pc::esc_timeout_us * 4;
  size_t from = a.size();
  pc::decoder_expire(&whole, now, polled, &a);
  pc::decoder_expire(&bytewise, now, polled, &b);
  pc::decoder_release_all(&whole, &a);
  pc::decoder_release_all(&bytewise, &b);
  follow(a, from, &held);
  if (held != 0) fuzz::finding("a modifier stays held after the decoder let go of every key");
  if (whole.pending_len != 0 || pc::decoder_deadline(&whole) != 0) fuzz::finding("a sequence still waits");
  if (a.size() != b.size()) fuzz::finding("reads cut into single bytes give another number of events");
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) fuzz::finding("reads cut into single bytes give other events");
  return 0;
}

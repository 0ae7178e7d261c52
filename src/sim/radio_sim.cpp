/*
 * Simulates the radio's end of a serial line, one byte at a time. radio_hear takes each byte with
 * its baud rate and time: at 1200 baud it watches for a wake-up word, at 9600 baud it collects a
 * command until its full length is there, and execute then acts and queues the reply. Replies wait
 * in a ring buffer that radio_pending and radio_take drain. State is kept in the Radio passed in,
 * so radio_init has to come first. The rest loads and saves alignment values and memory, and
 * translates between model codes and file identifiers.
 */
#include "sim/radio_sim.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace sim {

const ModelCode model_codes[8] = {
    {"M310B", Family::mhz800}, {"M330B", Family::mhz800}, {"M320B", Family::mhz900}, {"M340B", Family::mhz900},
    {"M210B", Family::mhz400}, {"M230B", Family::mhz400}, {"M220B", Family::mhz400}, {"M240B", Family::mhz400},
};

const ModelCode* find_model_code(const char* code) {
  for (const ModelCode& m : model_codes)
    if (std::strcmp(m.code, code) == 0) return &m;
  return nullptr;
}

namespace {

constexpr uint8_t ack = 0x06;
constexpr uint8_t nak = 0x15;
constexpr int password_at = 0x70;
constexpr int password_length = 10;
// Sixteen slots of four bytes, the receive word first and the transmit word after it.
constexpr int test_slots_at = 0x80;
constexpr uint64_t line_back_after_us = 1'000'000;   // a pulled cable is back once the PC has been quiet this long

// Each entry is an index into the stored values, listed in the order they are sent. The long 400
// MHz block is the short one with index 10, Frequency Adjustment, inserted before the test channel
// and test signal.
const uint8_t block_800_900[10] = {0, 1, 5, 6, 7, 8, 9, 10, 15, 16};
const uint8_t block_400_short[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
const uint8_t block_400_long[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 10, 15, 16};

// Tuning item codes, the tuning_table entry each adjusts, and its name in the log.
struct Item {
  uint8_t code;
  uint8_t index;
  const char* name;
};
// The Low, Center and Hi entries must directly follow their main value (2-4 after 1, 12-14 after
// 11), because step_item, store_item and the '%' command reach them by adding to its index.
const Item items[] = {
    {0x16, 0, "Squelch"},
    {0x12, 1, "RF Power"},
    {0x13, 2, "RF Power Low"},
    {0x14, 3, "RF Power Center"},
    {0x22, 4, "RF Power Hi"},
    {0x17, 5, "Maximum Deviation"},
    {0x18, 6, "DQT Balance"},
    {0x19, 7, "QT Fine Deviation"},
    {0x1A, 8, "DQT Fine Deviation"},
    {0x1B, 9, "LTR Code Fine Deviation"},
    {0x1C, 10, "Frequency Adjustment"},
    {0x1E, 11, "Receive Sensitivity"},
    {0x1F, 12, "Receive Sensitivity Low"},
    {0x20, 13, "Receive Sensitivity Center"},
    {0x21, 14, "Receive Sensitivity Hi"},
};

const Item* find_item(uint8_t code) {
  for (const Item& i : items)
    if (i.code == code) return &i;
  return nullptr;
}

// The 400 MHz radios' RF Power and Receive Sensitivity at the Test Freq point: the Low, Center and Hi points
// (the next three entries) go with the value.
bool moves_test_points(const Radio& r) {
  return r.family == Family::mhz400 && (r.item_code == 0x12 || r.item_code == 0x1E);
}

// Bytes a command takes, by its first byte; 0 for a byte that starts no command.
int command_length(uint8_t first) {
  // The count includes the command byte itself: a password command is 1 + 10 = 11 bytes, and a
  // read is 'R', two address bytes and a size. Tuning items take one action byte.
  switch (first) {
    case 0x02: case 0x05: case 0x06: case 0x15: case '%': case 'E': return 1;
    case 0x04: return 1 + password_length;
    case 0x08: case 0x10: case 0x11: case 0x1D: return 2;
    case 'R': return 4;
    case 'W': return 4 + block_size;
    default: return find_item(first) ? 2 : 0;
  }
}

// out_head marks the oldest byte and the write position is head plus count, wrapped at the end of
// the buffer. When it is full the new byte is lost and the queued ones stay intact.
void put(Radio& r, uint8_t byte) {
  if (r.out_count == static_cast<int>(sizeof r.out)) return;  // the PC is not reading; a real radio would drop it too
  r.out[(r.out_head + r.out_count) % sizeof r.out] = byte;
  ++r.out_count;
}

// Words travel high byte first, although memory holds them low byte first: the bytes 34h 12h in
// memory are the word 1234h and go out as 12h 34h.
void put_word(Radio& r, uint16_t word) {
  put(r, static_cast<uint8_t>(word >> 8));
  put(r, static_cast<uint8_t>(word & 0xFF));
}

uint16_t memory_word(const Radio& r, int offset) {
  return static_cast<uint16_t>(r.memory[offset] | (r.memory[offset + 1] << 8));
}

// A test frequency word as the radio reports it: FFFFh when the slot holds none.
uint16_t channel_word(const Radio& r, int offset) {
  uint16_t w = memory_word(r, offset);
  // Bit 15 is left out of the test, so 7FFFh and FFFFh both count as empty; a used word is
  // reported with its bit 15 unchanged.
  return (w & 0x7FFF) == 0x7FFF ? 0xFFFF : w;
}

int tuning_block_length(const Radio& r) {
  if (r.family != Family::mhz400) return 10;
  return r.config.tuning_block == 16 ? 16 : 17;
}

// The block's address as an offset into the memory, -1 when the block does not lie inside it.
int block_offset(const uint8_t* command) {
  int address = (command[1] << 8) | command[2];
  int offset = address - memory_base;
  // The whole block has to fit, not just its first byte, since callers copy block_size bytes at
  // the offset without another check.
  if (command[3] != block_size || offset < 0 || offset + block_size > memory_size) return -1;
  return offset;
}

void reset_parser(Radio& r) {
  r.command_length = 0;
  r.command_need = 0;
  r.after_ack = 0;
}

// The pulled-cable fault: true when the radio falls silent now.
bool falls_silent(Radio& r, uint64_t now) {
  if (r.config.silent_after_block < 0 || r.silence_spent || r.blocks_answered != r.config.silent_after_block)
    return false;
  r.silent = true;
  radio_log(r, now, "fault: the radio falls silent after %d blocks", r.blocks_answered);
  return true;
}

// The block number counts from 0, so 2 means the third block of the session. A true result uses
// the fault up, so call this only when the block is really about to be answered.
bool wrong_byte_now(Radio& r) {
  if (r.wrong_spent || r.config.wrong_byte_block != r.blocks_answered) return false;
  r.wrong_spent = true;
  return true;
}

// Changes only the working copy; nothing lasts until store_item. Without a selected item it does
// nothing.
void step_item(Radio& r, bool up, uint64_t now) {
  if (r.item < 0) return;
  uint8_t& v = r.working[r.item];
  // At its limit the main value stops the whole step, so the companion points do not move either.
  if (up ? v == 255 : v == 0) return;
  v = static_cast<uint8_t>(up ? v + 1 : v - 1);
  if (moves_test_points(r)) {
    for (int i = 1; i <= 3; ++i) {
      uint8_t& p = r.working[r.item + i];
      // Each point stops at its own limit. Stepping up from 10 with points 255, 100 and 20 gives
      // 11 with 255, 101 and 21, so the distance between them can shrink.
      if (up ? p < 255 : p > 0) p = static_cast<uint8_t>(up ? p + 1 : p - 1);
    }
  }
  radio_log(r, now, "item %02Xh (%s) %s to %d", r.item_code, item_name(r.item_code), up ? "up" : "down", v);
}

void store_item(Radio& r, uint64_t now) {
  if (r.item < 0) return;
  int last = r.item;
  if (moves_test_points(r)) last = r.item + 3;
  // Logged before the copy, while stored still holds the old value for the "was" part.
  radio_log(r, now, "item %02Xh (%s) stored: %d (was %d)", r.item_code, item_name(r.item_code), r.working[r.item],
            r.stored[r.item]);
  for (int i = r.item; i <= last; ++i) r.stored[i] = r.working[i];
  r.tuning_changed = true;
}

// Runs one complete command; radio_hear guarantees that all its bytes are in r.command. Replies
// that carry data set after_ack, which makes the radio answer the PC's following ACK with one of
// its own.
void execute(Radio& r, uint64_t now) {
  const uint8_t* c = r.command;
  switch (c[0]) {
    case 0x02: {
      for (int i = 0; i < 5; ++i) put(r, static_cast<uint8_t>(r.config.model_code[i]));
      put(r, static_cast<uint8_t>(r.config.band_digit));
      put(r, radio_has_password(r) ? 'Y' : 'N');
      r.after_ack = ack;
      radio_log(r, now, "model query: %.5s%c%c", r.config.model_code, r.config.band_digit,
                radio_has_password(r) ? 'Y' : 'N');
      return;
    }
    case 0x04: {
      // A radio without a password accepts any ten bytes. The result is kept for the R command,
      // which refuses to read a protected memory until the password was given.
      bool right = !radio_has_password(r) || std::memcmp(c + 1, r.memory + password_at, password_length) == 0;
      if (r.config.refuse_password) right = false;
      put(r, right ? ack : nak);
      r.password_given = right;
      radio_log(r, now, "password %s", right ? "accepted" : "refused (NAK)");
      return;
    }
    case 0x05: {
      int length = tuning_block_length(r);
      const uint8_t* order = length == 10 ? block_800_900 : length == 16 ? block_400_short : block_400_long;
      for (int i = 0; i < length; ++i) put(r, r.stored[order[i]]);
      r.after_ack = ack;
      radio_log(r, now, "tuning data: %d bytes", length);
      return;
    }
    case 0x06:
      // Reached only when no reply is waiting for confirmation, as radio_hear consumes the
      // expected ACK before it can become a command.
      radio_log(r, now, "ACK with nothing to acknowledge: no answer");
      return;
    case 0x15:
      radio_log(r, now, "NAK from the PC: no answer");
      return;
    case 0x08:
      if (c[1] == 0x0D || c[1] == 0x0E) {
        r.transmitting = c[1] == 0x0D;
        put(r, ack);
        radio_log(r, now, "transmitter %s", r.transmitting ? "on" : "off");
      } else {
        put(r, nak);
      }
      return;
    case 0x10: {
      int n = c[1];
      if (n > 15) {
        put(r, nak);
        return;
      }
      // Slot 3 starts at 80h + 12 = 8Ch, with its transmit word at 8Eh.
      int slot = test_slots_at + 4 * n;
      bool has_data;
      // The 400 MHz radios report transmit before receive, the reverse of the memory order, and
      // need both words for the slot to count as filled. The other families report the receive
      // word alone.
      if (r.family == Family::mhz400) {
        uint16_t tx = channel_word(r, slot + 2), rx = channel_word(r, slot);
        put_word(r, tx);
        put_word(r, rx);
        has_data = tx != 0xFFFF && rx != 0xFFFF;
      } else {
        uint16_t rx = channel_word(r, slot);
        put_word(r, rx);
        has_data = rx != 0xFFFF;
      }
      // An empty slot is still answered but does not become the stored test channel.
      if (has_data && r.stored[15] != n) {
        r.stored[15] = static_cast<uint8_t>(n);
        r.tuning_changed = true;
      }
      r.after_ack = ack;
      radio_log(r, now, "test channel %d%s", n + 1, has_data ? "" : ": no data");
      return;
    }
    case 0x11:
      if (c[1] < 8) {
        if (r.stored[16] != c[1]) r.tuning_changed = true;
        r.stored[16] = r.working[16] = c[1];
        put(r, ack);
        radio_log(r, now, "test signal %d", c[1] + 1);
      } else {
        put(r, nak);
      }
      return;
    case 0x1D:
      if (c[1] == 0x0C) {
        put(r, r.config.volume);
        r.after_ack = ack;
        radio_log(r, now, "volume %d reported", r.config.volume);
      } else if (c[1] == 0x0A || c[1] == 0x0B) {
        uint8_t was = r.config.volume;
        // Volume stays within 0-31; a step at either end changes nothing, yet is acknowledged like
        // the others.
        if (c[1] == 0x0A && r.config.volume < 31) ++r.config.volume;
        if (c[1] == 0x0B && r.config.volume > 0) --r.config.volume;
        if (r.config.volume != was) r.tuning_changed = true;
        put(r, ack);
        radio_log(r, now, "volume %s to %d", c[1] == 0x0A ? "up" : "down", r.config.volume);
      } else {
        put(r, nak);
      }
      return;
    case '%': {
      // Any of the four sensitivity items selects entries 11-14; any other item gives the power
      // entries 1-4.
      int first = (r.item_code >= 0x1E && r.item_code <= 0x21) ? 11 : 1;
      for (int i = 0; i < 4; ++i) put(r, r.working[first + i]);
      r.after_ack = ack;
      radio_log(r, now, "test points of %s: %d %d %d %d", first == 11 ? "Receive Sensitivity" : "RF Power",
                r.working[first], r.working[first + 1], r.working[first + 2], r.working[first + 3]);
      return;
    }
    case 'E':
      if (falls_silent(r, now)) return;
      put(r, ack);
      radio_log(r, now, "end command: ACK, the radio leaves %s mode%s", r.mode == Radio::testing ? "test" : "programming",
                r.transmitting ? "; the transmitter was on and goes off" : "");
      r.mode = Radio::idle;
      r.transmitting = false;
      // Raised only when memory_written is set, so a radio that has just been read does not report
      // an ended write.
      if (r.memory_written) r.ended = true;
      return;
    case 'R': {
      if (falls_silent(r, now)) return;
      int offset = block_offset(c);
      if (offset < 0 || (radio_has_password(r) && !r.password_given)) {
        put(r, nak);
        radio_log(r, now, "read %02X%02X %02X refused: %s", c[1], c[2], c[3],
                  offset < 0 ? "not a block of the memory" : "the password was not given");
        return;
      }
      // Asked after the refusals above, so a refused read does not use up the fault.
      bool wrong = wrong_byte_now(r);
      put(r, 'W');
      put(r, c[1]);
      // The reply has the layout of a write command: 'W', address, size, data. The fault flips the
      // top bit of the low address byte, so 20h goes out as A0h while the data stays right.
      put(r, static_cast<uint8_t>(wrong ? c[2] ^ 0x80 : c[2]));
      put(r, block_size);
      for (int i = 0; i < block_size; ++i) put(r, r.memory[offset + i]);
      r.after_ack = ack;
      ++r.blocks_answered;
      radio_log(r, now, "read block %02X%02X%s", c[1], c[2], wrong ? " (fault: wrong address in the answer)" : "");
      return;
    }
    case 'W': {
      if (falls_silent(r, now)) return;
      int offset = block_offset(c);
      if (offset < 0) {
        put(r, nak);
        radio_log(r, now, "write %02X%02X %02X refused: not a block of the memory", c[1], c[2], c[3]);
        return;
      }
      // The NAK still counts as an answered block, which keeps the block numbers of the other
      // faults in step with what the PC has sent.
      if (wrong_byte_now(r)) {
        put(r, nak);
        ++r.blocks_answered;
        radio_log(r, now, "write block %02X%02X (fault: answered NAK, not stored)", c[1], c[2]);
        return;
      }
      // Unlike the NAK fault, this one looks like success to the PC; only reading the block back
      // shows that the old bytes are still there.
      if (r.config.lose_block == r.blocks_answered && !r.lose_spent) {
        r.lose_spent = true;
        put(r, ack);
        ++r.blocks_answered;
        radio_log(r, now, "write block %02X%02X (fault: acknowledged, not stored)", c[1], c[2]);
        return;
      }
      // The data starts after the 'W', the two address bytes and the size byte.
      std::memcpy(r.memory + offset, c + 4, block_size);
      r.memory_written = true;
      put(r, ack);
      ++r.blocks_answered;
      radio_log(r, now, "write block %02X%02X", c[1], c[2]);
      return;
    }
    default: {
      const Item* item = find_item(c[0]);
      if (!item) return;
      switch (c[1]) {
        case 0x0D:
          // Selecting reloads all the working values, so steps made on an earlier item but not
          // stored are dropped.
          std::memcpy(r.working, r.stored, sizeof r.working);
          r.item = item->index;
          r.item_code = item->code;
          radio_log(r, now, "item %02Xh (%s) selected: %d", item->code, item_name(item->code), r.working[r.item]);
          break;
        case 0x0E:
          if (r.item == item->index)
            store_item(r, now);
          else
            radio_log(r, now, "item %02Xh (%s) store: not the item selected, nothing stored", item->code,
                      item_name(item->code));
          break;
        case 0x0A:
        case 0x0B:
          if (r.item == item->index) step_item(r, c[1] == 0x0A, now);
          break;
        default:
          put(r, nak);
          return;
      }
      // The ACK confirms that the action was understood, not that a value changed: a step at its
      // limit, or one for an item that is not selected, gets it too.
      put(r, ack);
      return;
    }
  }
}

// Starts a fresh session from any mode. Half a command, the password, the block count and the
// selected item are all forgotten, so the PC has to give the password and select its item again.
void wake_up(Radio& r, Radio::Mode mode, uint64_t now) {
  if (r.transmitting) radio_log(r, now, "woken again while transmitting: the transmitter goes off");
  reset_parser(r);
  r.mode = mode;
  r.password_given = false;
  r.blocks_answered = 0;
  r.item = -1;
  r.transmitting = false;
  ++r.sessions;
  put(r, ack);
  radio_log(r, now, "%s at 1200 baud: ACK, %s mode, listening at 9600 baud",
            mode == Radio::programming ? "PROGRAM" : "TUNING", mode == Radio::programming ? "programming" : "test");
}

}  // namespace

void radio_init(Radio& radio, const RadioConfig& config) {
  // The log and its start time are saved across the reset below, so a radio set up again goes on
  // writing to the same log with the same clock.
  FILE* log = radio.log;
  uint64_t log_start = radio.log_start_us;
  radio = Radio{};
  radio.config = config;
  radio.log = log;
  radio.log_start_us = log_start;
  // Memory full of FFh means no password and sixteen empty test slots, the state the other
  // functions expect of a blank radio.
  std::memset(radio.memory, 0xFF, sizeof radio.memory);
  const ModelCode* m = find_model_code(config.model_code);
  // An unknown model code is treated as an 800 MHz radio instead of being refused.
  radio.family = m ? m->family : Family::mhz800;
  std::memcpy(radio.stored, config.tuning, sizeof radio.stored);
  std::memcpy(radio.working, config.tuning, sizeof radio.working);
  radio.item = -1;
  radio.mode = Radio::idle;
}

// A single byte other than FFh within the ten is enough to count as a password.
bool radio_has_password(const Radio& radio) {
  for (int i = 0; i < password_length; ++i)
    if (radio.memory[password_at + i] != 0xFF) return true;
  return false;
}

// Null or empty text removes the password, and text beyond ten characters is cut. "ABC" is stored
// as three letters and seven FFh bytes, and the PC has to send that same padding because all ten
// bytes are compared.
void radio_set_password(Radio& radio, const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  for (size_t i = 0; i < password_length; ++i)
    radio.memory[password_at + i] = i < n ? static_cast<uint8_t>(text[i]) : 0xFF;
}

uint32_t radio_listen_baud(const Radio& radio) { return radio.mode == Radio::idle ? 1200 : 9600; }

void radio_hear(Radio& r, uint8_t byte, uint32_t baud, uint64_t now) {
  if (r.silent) {
    // Each byte heard during the silence restarts the wait. Bytes half a second apart keep the
    // radio silent; after a full second's gap the next byte ends the fault and is handled
    // normally.
    if (now - r.last_heard_us < line_back_after_us) {
      r.last_heard_us = now;
      return;
    }
    r.silent = false;
    r.silence_spent = true;
    reset_parser(r);
    radio_log(r, now, "fault over: the radio hears the line again");
  }
  r.last_heard_us = now;
  bool receivable = baud == 1200 || (baud == 9600 && r.mode != Radio::idle);
  if (receivable && r.heard_count < static_cast<int>(sizeof r.heard)) r.heard[r.heard_count++] = byte;

  if (baud == 1200) {
    // The window moves along by one byte, so stray bytes ahead of the wake-up word do no harm.
    // "TUNING " needs its trailing blank to match.
    std::memmove(r.wake, r.wake + 1, sizeof r.wake - 1);
    r.wake[sizeof r.wake - 1] = byte;
    if (std::memcmp(r.wake, "PROGRAM", 7) == 0 || std::memcmp(r.wake, "TUNING ", 7) == 0) {
      Radio::Mode mode = r.wake[0] == 'P' ? Radio::programming : Radio::testing;
      std::memset(r.wake, 0, sizeof r.wake);
      wake_up(r, mode, now);
      return;
    }
    // When the radio is already awake, a 1200 baud byte that completes no wake-up word goes on to
    // the branch below and is counted as ignored.
    if (r.mode == Radio::idle) return;  // listening for the wake-up
  }
  if (r.mode == Radio::idle || baud != 9600) {
    ++r.ignored;
    radio_log(r, now, "ignored %02Xh sent at %u baud: the radio listens at %u baud", byte, baud,
              radio_listen_baud(r));
    return;
  }

  if (r.command_length == 0) {
    // This test must come before the command lookup, since 06h is also a command code there. The
    // offer lasts for one byte: anything else that starts a command cancels it.
    if (r.after_ack && byte == ack) {
      put(r, r.after_ack);
      r.after_ack = 0;
      return;
    }
    r.after_ack = 0;
    r.command_need = command_length(byte);
    if (r.command_need == 0) {
      radio_log(r, now, "unknown command %02Xh: no answer", byte);
      return;
    }
  }
  r.command[r.command_length++] = byte;
  if (r.command_length < r.command_need) return;
  // Cleared before execute so that the next byte starts a new command; the collected bytes
  // themselves stay in place for it to read.
  r.command_length = 0;
  execute(r, now);
}

int radio_pending(const Radio& radio) { return radio.out_count; }

// Returns the oldest queued byte as 0-255, or -1 when nothing is waiting, which no byte value can
// be confused with.
int radio_take(Radio& radio) {
  if (radio.out_count == 0) return -1;
  uint8_t b = radio.out[radio.out_head];
  radio.out_head = static_cast<int>((radio.out_head + 1) % sizeof radio.out);
  --radio.out_count;
  return b;
}

void radio_log(Radio& radio, uint64_t now_us, const char* format, ...) {
  if (!radio.log) return;
  // The first logged event sets the zero of the clock. With a start of 1,000,000, an event at
  // 2,500,000 is shown as 1.5000 seconds.
  if (radio.log_start_us == 0) radio.log_start_us = now_us;
  fprintf(radio.log, "%10.4f  ", static_cast<double>(now_us - radio.log_start_us) / 1e6);
  va_list args;
  va_start(args, format);
  vfprintf(radio.log, format, args);
  va_end(args);
  fputc('\n', radio.log);
  fflush(radio.log);
}

// Null for a code that is no tuning item, so callers that print the name must hold a code already
// found in the table.
const char* item_name(uint8_t code) {
  const Item* item = find_item(code);
  return item ? item->name : nullptr;
}

// ---- alignment values ---------------------------------------------------------------------------------

const char* const tuning_names[tuning_entries] = {
    "squelch", "rf_power", "rf_power_low", "rf_power_center", "rf_power_hi", "maximum_deviation",
    "dqt_balance", "qt_fine_deviation", "dqt_fine_deviation", "ltr_code_fine_deviation", "frequency_adjustment",
    "receive_sensitivity", "receive_sensitivity_low", "receive_sensitivity_center", "receive_sensitivity_hi",
    "test_channel", "test_signal"};

int load_tuning_file(const char* path, RadioConfig& config, char* error) {
  FILE* f = fopen(path, "r");
  if (!f) {
    snprintf(error, 160, "cannot open %s: %s", path, strerror(errno));
    return 1;
  }
  // Values are gathered in a copy and handed over only if every line was good, so a failed load
  // leaves config untouched. Names the file does not mention keep their present values.
  RadioConfig loaded = config;
  char line[200];
  int number = 0;
  int result = 0;
  while (result == 0 && fgets(line, sizeof line, f)) {
    ++number;
    char name[64];
    int value = 0;
    char rest = 0;
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '#' || *p == '\n' || *p == '\r' || *p == 0) continue;
    // Exactly two conversions are wanted. The last one catches trailing text: "squelch = 12 x"
    // converts three and is refused, while a line end after the number is skipped as white space.
    if (sscanf(p, "%63[a-z_] = %d %c", name, &value, &rest) != 2) {
      snprintf(error, 160, "%s line %d: not a \"name = value\" line", path, number);
      result = 1;
      break;
    }
    int high = 255;
    if (std::strcmp(name, "test_channel") == 0) high = 15;
    if (std::strcmp(name, "test_signal") == 0) high = 7;
    if (std::strcmp(name, "volume") == 0) high = 31;
    if (value < 0 || value > high) {
      snprintf(error, 160, "%s line %d: %s takes 0-%d", path, number, name, high);
      result = 1;
      break;
    }
    bool known = false;
    if (std::strcmp(name, "volume") == 0) {
      loaded.volume = static_cast<uint8_t>(value);
      known = true;
    }
    // The volume is not among tuning_names, which is why it is matched separately above and skips
    // this search.
    for (int i = 0; i < tuning_entries && !known; ++i) {
      if (std::strcmp(name, tuning_names[i]) != 0) continue;
      loaded.tuning[i] = static_cast<uint8_t>(value);
      known = true;
    }
    if (!known) {
      snprintf(error, 160, "%s line %d: unknown value %s", path, number, name);
      result = 1;
    }
  }
  fclose(f);
  if (result == 0) config = loaded;
  return result;
}

namespace {

// Writes `path` whole or not at all: `write` fills "<path>.new", which then replaces `path`. 0, or 1 with
// the reason in `error`.
template <typename Write>
int replace_file(const char* path, const char* mode, char* error, Write write) {
  std::string temp = std::string(path) + ".new";
  FILE* f = fopen(temp.c_str(), mode);
  if (!f) {
    snprintf(error, 160, "cannot write %s: %s", temp.c_str(), strerror(errno));
    return 1;
  }
  bool ok = write(f);
  // The call stands on the left of && so that it runs even after an earlier failure; the other way
  // round, a failed write would leave the file open.
  ok = (fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (fclose(f) == 0) && ok;
  // The rename happens only after everything reached the disk, so until then the old file is still
  // whole. On failure the temporary file is removed.
  if (!ok || rename(temp.c_str(), path) != 0) {
    snprintf(error, 160, "cannot write %s: %s", path, strerror(errno));
    unlink(temp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Writes the stored values, not the working ones, so steps that were never stored are left out.
// The lines have the form load_tuning_file reads, which skips the leading # line.
int save_tuning_file(const char* path, const Radio& radio, char* error) {
  return replace_file(path, "w", error, [&radio](FILE* f) {
    bool ok = fprintf(f, "# radiosim alignment values: the bytes the radio holds, 0-255 (shown as 1-256)\n") > 0;
    for (int i = 0; i < tuning_entries && ok; ++i)
      ok = fprintf(f, "%s = %d\n", tuning_names[i], radio.stored[i]) > 0;
    return ok && fprintf(f, "volume = %d\n", radio.config.volume) > 0;
  });
}

// ---- memory files -------------------------------------------------------------------------------------

int load_memory_file(const char* path, Radio& radio, char identifier[9], char* error) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    snprintf(error, 160, "cannot open %s: %s", path, strerror(errno));
    return 1;
  }
  uint8_t data[8 + memory_size + 1];   // one byte more than a data file holds tells a longer file
  size_t n = fread(data, 1, sizeof data, f);
  fclose(f);
  identifier[0] = 0;
  if (n == 8 + memory_size && std::memcmp(data, "QDX", 3) == 0) {
    std::memcpy(identifier, data, 8);
    identifier[8] = 0;
    std::memcpy(radio.memory, data + 8, memory_size);
    return 0;
  }
  // A file of bare memory leaves identifier empty. One of this size that begins with "QDX" is
  // refused, as a file with a model name that was cut short would look the same.
  if (n == memory_size && std::memcmp(data, "QDX", 3) != 0) {
    std::memcpy(radio.memory, data, memory_size);
    return 0;
  }
  snprintf(error, 160, "%s is not a data file: it holds %zu%s bytes, a data file 6144 (or 6152 with its model name)",
           path, n, n > 8 + memory_size ? " or more" : "");
  return 1;
}

// With a null or empty identifier only the memory is written. Otherwise it should have eight
// characters, the only header length load_memory_file accepts.
int save_memory_file(const char* path, const Radio& radio, const char* identifier, char* error) {
  size_t id_length = identifier ? std::strlen(identifier) : 0;
  return replace_file(path, "wb", error, [&](FILE* f) {
    return (id_length == 0 || fwrite(identifier, 1, id_length, f) == id_length) &&
           fwrite(radio.memory, 1, memory_size, f) == memory_size;
  });
}

// Gives one model code for each family, so "QDX71-42" becomes M210B with band '2' and "QDX71-4S"
// becomes M210B with band '1'. On false, code and band are left as they were.
bool model_of_identifier(const char* identifier, char code[6], char* band) {
  if (std::strncmp(identifier, "QDX71-", 6) != 0) return false;
  const char* m = identifier + 6;
  if (std::strcmp(m, "91") == 0) {
    std::strcpy(code, "M320B");
    *band = '1';
  } else if (std::strcmp(m, "81") == 0) {
    std::strcpy(code, "M310B");
    *band = '1';
  } else if (m[0] == '4' && (m[1] == '1' || m[1] == '2' || m[1] == '3' || m[1] == 'S') && m[2] == 0) {
    std::strcpy(code, "M210B");
    *band = m[1] == 'S' ? '1' : m[1];
  } else {
    return false;
  }
  return true;
}

// Band and flags matter only for 400 MHz; M320B gives "QDX71-91" whatever they are. The eight
// characters and the end mark fill identifier exactly. The exact model is not kept: M230B comes
// back from model_of_identifier as M210B.
void identifier_of_model(const char* code, char band, uint8_t option_flags_low, char identifier[9]) {
  const ModelCode* m = find_model_code(code);
  Family f = m ? m->family : Family::mhz800;
  const char* tail = "81";
  if (f == Family::mhz900) tail = "91";
  // A Read takes memory marked Sp (bit 7 clear) as the Sp variant whatever the band digit.
  if (f == Family::mhz400) tail = !(option_flags_low & 0x80) ? "4S" : band == '2' ? "42" : band == '3' ? "43" : "41";
  snprintf(identifier, 9, "QDX71-%s", tail);
}

}  // namespace sim

/*
 * Runs one complete read (direction 0) or write (direction 1) of the radio's image over the serial
 * line: wake-up, model query, password, blocks, end command. radio_exchange resets the shared
 * state and hands over to run_exchange, which repeats failed steps as long as the user's retry
 * hook agrees. The steps return 0 on success, or 1 with the global exchange_fault filled in, which
 * describe_exchange_fault later turns into text. Blocks read gather in transfer_image and are
 * copied to radio_image after the end command is acknowledged. The state is global, so exchanges
 * cannot overlap.
 */
#include "radio/radio_exchange.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "image/image.h"
#include "image/model.h"
#include "pc/pc.h"
#include "pc/serial.h"
#include "radio/serial_line.h"
#include "state/state.h"

// Set from byte 6 of the model reply, 'Y' or 'N'; another value there leaves it as it was.
uint8_t password_protected = 0;
uint8_t last_model_reply[model_reply_size];
ExchangeFault exchange_fault;
bool exchange_end_acknowledged = false;
// Only tested here, never cleared, so a caller has to reset it before starting another exchange.
// The type allows a signal handler to set it.
volatile std::sig_atomic_t exchange_stop_requested = 0;
// Borrowed, not copied: the caller's object must live until radio_exchange returns.
const ExchangeUser* exchange_user = nullptr;

// Each row holds the five-character code, the model a read sets, and a bit mask of the models that
// may be written. A read model of -1 means check_model picks it from the reply's band digit. The
// mask 0x3C has bits 2 to 5 set, so it admits models 2 to 5; the mask 0 admits none.
const RadioModel radio_models[8] = {
    {"M310B", 1, 1u << 1},  {"M330B", 1, 1u << 1},  {"M320B", 0, 1u << 0}, {"M340B", 0, 1u << 0},
    {"M210B", -1, 0x3C},    {"M230B", -1, 0x3C},    {"M220B", -1, 0},      {"M240B", -1, 0},
};

namespace {

constexpr uint8_t sp_marker_bit = 0x80;      // option_flags bit 7 clear: the 403-520 MHz Sp variant
constexpr uint8_t aux_auto_tel = 3;
constexpr uint8_t aux_none = 7;              // "N/A"
constexpr int block_answer_size = 4 + radio_block_length;   // "W", address, length, the data

bool sp_marked() { return !(radio_image[option_flags_at] & sp_marker_bit); }

// ---- the hooks, with their answers when a user leaves one out ----

const ExchangeUser* hooks() {
  // Value-initialised, so every hook in it is null and each call site falls back to its own
  // default.
  static const ExchangeUser none{};
  return exchange_user ? exchange_user : &none;
}

// Without a retry hook the answer is no, so an unattended exchange ends at its first failure
// instead of looping.
int ask_retry(int question) { return hooks()->retry ? hooks()->retry(question) : 0; }

// ---- bytes on the line, with the fault recorded when a step fails ----

void start_fault(uint8_t step, int block) {
  // Clearing the whole record also zeroes the byte counts, so this has to run before keep_expected
  // and keep_received. Steps outside the block transfer pass -1 as the block.
  std::memset(&exchange_fault, 0, sizeof exchange_fault);
  exchange_fault.step = step;
  exchange_fault.block = static_cast<int8_t>(block);
}

// At most 8 bytes are stored, but `total` is what gets recorded. It may be larger than `count`:
// read_block stores the 4 header bytes and gives the length of the whole answer, for the "stopped
// after x of y" text.
void keep_expected(const uint8_t* bytes, int count, int total) {
  int kept = count < 8 ? count : 8;
  if (bytes) std::memcpy(exchange_fault.expected, bytes, static_cast<size_t>(kept));
  exchange_fault.expected_count = static_cast<uint8_t>(total);
}

// Appends, so it can be called again for a second part of the same answer. The first 8 bytes are
// stored while the count goes on and stops at 255: a 4-byte header followed by 10 data bytes gives
// a count of 14 with 4 data bytes kept.
void keep_received(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (exchange_fault.received_count < 8) exchange_fault.received[exchange_fault.received_count] = bytes[i];
    if (exchange_fault.received_count < 255) ++exchange_fault.received_count;
  }
}

// The bytes did not go out: recorded with the reason when the port's device could not be opened.
void not_sent_fault(uint8_t step, int block) {
  start_fault(step, block);
  exchange_fault.not_sent = true;
  pc::PortFault port = pc::serial_port_fault(com_port);
  if (port.problem != pc::port_ok) {
    exchange_fault.port_problem = port.problem;
    exchange_fault.port = static_cast<int8_t>(com_port);
    exchange_fault.port_error = port.error;
  }
}

int send_step(const uint8_t* bytes, int count, uint8_t step, int block) {
  if (serial_send(bytes, count, false) == 0) return 0;
  not_sent_fault(step, block);
  return 1;
}

int send_byte_step(uint8_t byte, uint8_t step, int block) { return send_step(&byte, 1, step, block); }

// Receives `count` bytes, which must be `expected`: 0, or 1 with the fault recorded.
int expect_step(const uint8_t* expected, int count, uint8_t step, int block) {
  // Limits `count` to 8.
  uint8_t got[8];
  int timed_out = serial_receive(got, count);
  if (!timed_out && std::memcmp(got, expected, static_cast<size_t>(count)) == 0) return 0;
  start_fault(step, block);
  exchange_fault.timed_out = timed_out != 0;
  keep_expected(expected, count, count);
  // After a timeout only the first serial_count bytes of `got` were filled; the rest is
  // uninitialised and must not be recorded.
  keep_received(got, timed_out ? serial_count : count);
  return 1;
}

int expect_ack(uint8_t step, int block) {
  uint8_t ack = radio_ack;
  return expect_step(&ack, 1, step, block);
}

// High byte first: address 1234h goes out as 12h, 34h.
void put_address(uint8_t* out, int offset) {
  uint16_t address = static_cast<uint16_t>(radio_address_base + offset);
  out[0] = static_cast<uint8_t>(address >> 8);
  out[1] = static_cast<uint8_t>(address & 0xFF);
}

// A stop asked for at a point where the radio waits for the next command: the end command goes out.
bool stopping() {
  if (!exchange_stop_requested) return false;
  // The result is ignored because the exchange is being abandoned either way; the caller only
  // needs to know that it must send nothing more.
  send_end_command();
  return true;
}

// One block read into the staging copy; 0, or 1 with the fault recorded.
int read_block(int n) {
  int k = n * radio_block_length;
  uint8_t command[4] = {radio_read_command, 0, 0, radio_block_length};
  put_address(command + 1, k);
  // The sequence is command, 4-byte header, data, our ACK, the radio's ACK. The header must repeat
  // the address and length asked for, so data for another block is not accepted.
  if (send_step(command, sizeof command, step_block, n) != 0) return 1;
  command[0] = radio_write_command;  // the radio's answer starts like a write of the block
  uint8_t header[4];
  int timed_out = serial_receive(header, sizeof header);
  int came = timed_out ? serial_count : static_cast<int>(sizeof header);
  if (!timed_out && std::memcmp(header, command, sizeof header) == 0) {
    if (serial_receive(transfer_image + k, radio_block_length) == 0) {
      // The data is complete here, so a failure from now on is recorded under step_block_ack and
      // not as a broken block.
      if (send_byte_step(radio_ack, step_block_ack, n) != 0) return 1;
      return expect_ack(step_block_ack, n);
    }
    // The header was right but the data broke off. Marking this as a timeout gives the "answer
    // stopped" text instead of a comparison of two equal headers.
    timed_out = 1;
  }
  start_fault(step_block, n);
  exchange_fault.timed_out = timed_out != 0;
  // A wrong header is shown beside the header expected; a broken-off answer by how far it came.
  keep_expected(command, sizeof command, timed_out ? block_answer_size : static_cast<int>(sizeof command));
  keep_received(header, came);
  // serial_count now belongs to the data receive, so it is added to the 4 header bytes: 10 data
  // bytes are reported as 14 received.
  if (came == static_cast<int>(sizeof header) && timed_out) keep_received(transfer_image + k, serial_count);
  return 1;
}

// Sends header and data in one piece straight from radio_image, and the radio answers the whole
// block with a single ACK.
int write_block(int n) {
  int k = n * radio_block_length;
  uint8_t command[4 + radio_block_length] = {radio_write_command, 0, 0, radio_block_length};
  put_address(command + 1, k);
  std::memcpy(command + 4, radio_image + k, radio_block_length);
  if (send_step(command, sizeof command, step_block, n) != 0) return 1;
  return expect_ack(step_block, n);
}

// Every block in turn with `transfer` (read_block or write_block), a tick apart, then the end command:
// without the radio's answer to it the transfer is not known to have been taken. 0 done, 1 failed.
int transfer_blocks(int direction, int (*transfer)(int n)) {
  for (int n = 0; n < radio_block_count; ++n) {
    // A stop is honoured only between blocks, never inside one. It returns 1 like a failure, and
    // run_exchange tells the two apart by exchange_stop_requested.
    if (stopping()) return 1;
    pc::flush_keyboard();
    if (transfer(n) != 0) return 1;
    wait_tick();
    if (hooks()->block_done) hooks()->block_done(direction, n);
  }
  return send_end_command();
}

const char* step_name(const ExchangeFault& f, char* out, int size) {
  // Meaningless for block -1, but only the two block steps print it.
  uint16_t address = static_cast<uint16_t>(radio_address_base + f.block * radio_block_length);
  switch (f.step) {
    case step_wake_up: std::snprintf(out, static_cast<size_t>(size), "wake-up"); break;
    case step_model_query: std::snprintf(out, static_cast<size_t>(size), "model query"); break;
    case step_password: std::snprintf(out, static_cast<size_t>(size), "password"); break;
    case step_block:
      std::snprintf(out, static_cast<size_t>(size), "block %d (radio address %04X)", f.block, address);
      break;
    case step_block_ack:
      std::snprintf(out, static_cast<size_t>(size), "block %d (radio address %04X), its acknowledgement", f.block,
                    address);
      break;
    case step_end_command: std::snprintf(out, static_cast<size_t>(size), "end command"); break;
    default: std::snprintf(out, static_cast<size_t>(size), "exchange"); break;
  }
  return out;
}

// Bytes in hex, "06h (ACK)" for a lone ACK or NAK, and "..." when more were there than kept.
void hex_bytes(const uint8_t* bytes, int kept, int count, char* out, int size) {
  // snprintf returns the length it wanted to write, so `at` can pass `size` when the text is cut.
  // The loop condition and the test after it keep `size - at` from going negative.
  int at = 0;
  out[0] = 0;
  for (int i = 0; i < kept && at < size; ++i)
    at += std::snprintf(out + at, static_cast<size_t>(size - at), i ? " %02X" : "%02X", bytes[i]);
  if (at >= size) return;
  if (count > kept)
    std::snprintf(out + at, static_cast<size_t>(size - at), " ...");
  else if (count == 1 && (bytes[0] == radio_ack || bytes[0] == radio_nak))
    std::snprintf(out + at, static_cast<size_t>(size - at), "h (%s)", bytes[0] == radio_ack ? "ACK" : "NAK");
  else if (count == 1)
    std::snprintf(out + at, static_cast<size_t>(size - at), "h");
}

}  // namespace

// Bytes 0 to 4 must match a code in the table and byte 5 must be a band digit from '1' to '3'. The
// result points into the static table.
const RadioModel* accepted_model(const uint8_t* reply) {
  if (reply[5] < '1' || reply[5] > '3') return nullptr;
  for (const RadioModel& m : radio_models)
    if (std::memcmp(m.code, reply, 5) == 0) return &m;
  return nullptr;
}

bool reply_fits_model(const uint8_t* reply, int model) {
  const RadioModel* m = accepted_model(reply);
  // is_known_model has to come before the shift and before the index into band_of_model below.
  if (!m || !is_known_model(model) || !(m->write_models & (1u << model))) return false;
  // Indexed by model. With a reply of M210B and digit '2', model 3 fits: its bit (8) is in 3Ch and
  // its entry is '2'. The 0 entry matches no accepted digit; the Sp model skips this comparison.
  static const char band_of_model[model_count] = {'1', '1', '1', '2', '3', 0};
  return model == model_400_sp || reply[5] == band_of_model[model];
}

// The order of the branches matters: bytes that were not sent come first, then timeouts, and only
// then answers that were complete but wrong.
const char* describe_exchange_fault(const ExchangeFault& f, char* out, int size) {
  char step[64], received[40], expected[40];
  step_name(f, step, sizeof step);
  int kept_received = f.received_count < 8 ? f.received_count : 8;
  int kept_expected = f.expected_count < 8 ? f.expected_count : 8;
  hex_bytes(f.received, kept_received, f.received_count, received, sizeof received);
  hex_bytes(f.expected, kept_expected, f.expected_count, expected, sizeof expected);
  const size_t n = static_cast<size_t>(size);
  if (f.not_sent && f.port_problem != pc::port_ok) {
    char why[200];
    std::snprintf(out, n, "%s: %s", step, describe_port_problem(f, 0, why, sizeof why));
  } else if (f.not_sent) {
    std::snprintf(out, n, "%s: the bytes did not go out (is the port there and the cable in?)", step);
  } else if (f.timed_out && f.received_count == 0) {
    std::snprintf(out, n, "%s: no answer from the radio", step);
  } else if (f.timed_out) {
    std::snprintf(out, n, "%s: the answer stopped after %d of %d bytes (%s)", step, f.received_count,
                  f.expected_count, received);
  } else if (f.step == step_model_query) {
    char text[model_reply_size + 1];
    // Reads model_reply_size bytes from `received`, which holds 8 at most, so the reply size must
    // not grow beyond that.
    for (int i = 0; i < model_reply_size; ++i)
      text[i] = (f.received[i] >= 32 && f.received[i] < 127) ? static_cast<char>(f.received[i]) : '?';
    text[model_reply_size] = 0;
    std::snprintf(out, n, "%s: the radio answered \"%s\" (%s), not a radio model this program knows", step, text,
                  received);
  } else {
    std::snprintf(out, n, "%s: the radio answered %s, not %s", step, received, expected);
  }
  return out;
}

const char* describe_port_problem(const ExchangeFault& f, int width, char* out, int size) {
  out[0] = 0;
  if (f.port_problem == pc::port_ok) return out;
  return pc::describe_port_fault(f.port, pc::PortFault{f.port_problem, f.port_error}, width, out, size);
}

int send_program_command() {
  // A list of characters, not a string, so sizeof counts the seven letters without a terminating
  // zero.
  static const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  serial_open(false);
  if (send_step(wake_up, sizeof wake_up, step_wake_up, -1) != 0 || expect_ack(step_wake_up, -1) != 0) return 1;
  wait_tick();
  wait_tick();
  return 0;
}

// A read takes model_type and band_index from the reply; a write leaves both alone and only checks
// whether the radio fits them.
ModelCheck check_model(int direction) {
  uint8_t reply[model_reply_size];
  if (send_byte_step(radio_model_query, step_model_query, -1) != 0) return model_check_no_exchange;
  if (serial_receive(reply, model_reply_size) != 0) {
    start_fault(step_model_query, -1);
    exchange_fault.timed_out = true;
    exchange_fault.expected_count = model_reply_size;
    keep_received(reply, serial_count);
    return model_check_no_exchange;
  }
  // Kept before the reply is judged, so the reply of an unknown radio is available too.
  std::memcpy(last_model_reply, reply, sizeof reply);
  const RadioModel* m = accepted_model(reply);
  if (!m) {
    start_fault(step_model_query, -1);
    keep_received(reply, model_reply_size);
    return model_check_unknown_radio;
  }
  if (reply[6] == 'Y') password_protected = 1;
  if (reply[6] == 'N') password_protected = 0;

  if (direction == 0) {
    // M310B gives model 1 directly. M210B goes by its digit: '2' is F2, '3' is F3, and '1' is F1
    // or Sp according to the image held before the read.
    if (m->read_model >= 0) {
      model_type = static_cast<uint8_t>(m->read_model);
    } else {
      // read_blocks settles F1 against Sp again from the image it reads.
      if (reply[5] == '2')
        model_type = model_400_f2;
      else if (reply[5] == '3')
        model_type = model_400_f3;
      else
        model_type = sp_marked() ? model_400_sp : model_400_f1;
      band_index = static_cast<uint8_t>(band_of_400_model(model_type));
    }
  }

  bool fits = direction == 0 || reply_fits_model(reply, model_type);
  // The hook has the last word: it can accept a radio that does not fit or refuse one that does.
  // Without a hook, `fits` decides.
  if (hooks()->accept_model ? hooks()->accept_model(direction, reply, fits) : fits) return model_check_go_on;
  // The radio waits for the ACK of its reply before it takes the end command.
  if (serial_send(&radio_ack, 1, false) == 0) {
    uint8_t b = 0;
    if (serial_receive(&b, 1) == 0 && b == radio_ack) {
      wait_tick();
      send_end_command();
    }
  }
  return model_check_refused;
}

// Returns 0 once the radio acknowledges a password, and 1 when the hook is missing or gives none,
// or after password_tries failures.
int give_read_password() {
  int failures = 0;
  while (failures < password_tries) {
    uint8_t command[1 + password_size];
    command[0] = radio_password_command;
    // Positions the hook leaves unwritten go out as FFh. The hook may write at most password_size
    // bytes.
    std::memset(command + 1, 0xFF, password_size);
    if (!hooks()->give_password || !hooks()->give_password(command + 1)) {
      explicit_bzero(command, sizeof command);
      return 1;
    }
    int sent = send_step(command, sizeof command, step_password, -1);
    // Wiped before waiting for the answer, so the password does not stay on the stack meanwhile.
    // Unlike a plain memset, explicit_bzero is not optimised away.
    explicit_bzero(command, sizeof command);
    if (sent == 0 && expect_ack(step_password, -1) == 0) return 0;
    // Also reached when the send failed or no answer came, and those use up a try as well.
    if (hooks()->password_refused) hooks()->password_refused();
    ++failures;
  }
  return 1;
}

int send_end_command() {
  if (send_byte_step(radio_end_command, step_end_command, -1) != 0 || expect_ack(step_end_command, -1) != 0) return 1;
  // Says only that the radio took the end command. Stops and refusals send it too, so it does not
  // prove a complete transfer.
  exchange_end_acknowledged = true;
  return 0;
}

int read_blocks() {
  if (transfer_blocks(0, read_block) != 0) return 1;
  // Must come before the Sp test below, which looks at radio_image and would otherwise judge the
  // previous image.
  copy_transfer_to_image();
  // The marker in the new image overrides the reply: any 400 MHz model becomes Sp when it is
  // marked, and Sp falls back to F1 when it is not.
  if (is_400_mhz(model_type) && sp_marked()) model_type = model_400_sp;
  else if (model_type == model_400_sp && !sp_marked()) model_type = model_400_f1;
  if (hooks()->transfer_done) hooks()->transfer_done(0);
  return 0;
}

int write_blocks() {
  if (transfer_blocks(1, write_block) != 0) return 1;
  if (hooks()->transfer_done) hooks()->transfer_done(1);
  return 0;
}

namespace {

// The first loop repeats the wake-up until the radio answers. The second covers everything from
// the model query on, and its retries start at that query without another wake-up.
int run_exchange(int direction) {
  for (;;) {
    int failed = send_program_command();
    // Runs after a failed wake-up too; the next try reopens with false in send_program_command.
    serial_open(true);
    if (!failed) break;
    // Tested before asking, so a user who has already stopped is not asked about a retry.
    if (exchange_stop_requested) return exchange_interrupted;
    if (!ask_retry(question_check_connection)) return exchange_cancelled;
  }

  for (;;) {
    if (stopping()) return exchange_interrupted;
    ModelCheck model = check_model(direction);
    if (model == model_check_refused) return exchange_refused;
    if (model == model_check_unknown_radio) {
      // The unknown reply is turned down with a NAK; on a retry the query is then sent again after
      // leftover input is dropped.
      serial_send(&radio_nak, 1, false);
      if (exchange_stop_requested || !ask_retry(question_check_radio_type)) {
        send_end_command();
        return exchange_stop_requested ? exchange_interrupted : exchange_cancelled;
      }
      serial_discard_input();
      continue;
    }
    if (model == model_check_go_on) {
      wait_tick();
      serial_send(&radio_ack, 1, false);
      uint8_t ignored;
      // The byte is taken off the line so that it is not mistaken for a later answer. Neither its
      // value nor a timeout changes what follows.
      serial_receive(&ignored, 1);
      wait_tick();
      // A write always passes through here, whatever the radio reported; a read only when the
      // radio is protected.
      if (direction == 1 || password_protected == 1) {
        if (stopping()) return exchange_interrupted;
        // The defaults differ: a read without a password hook stops, while a write without its
        // hook goes ahead.
        bool stop = direction == 0 ? give_read_password() != 0
                                   : (hooks()->write_password && !hooks()->write_password());
        if (stop) {
          send_end_command();
          // A stop asked for while the password was asked for is that stop, not a missing password.
          return exchange_stop_requested ? exchange_interrupted : exchange_no_password;
        }
      }
      if (hooks()->blocks_start) hooks()->blocks_start(direction);
      int failed = direction == 0 ? read_blocks() : write_blocks();
      // Only the low three bits count: 3 becomes 7 through the OR, and the upper bits stay as they
      // are.
      if (direction == 0 && !has_fcc_channels(model_type) && (radio_image[aux_switch_at] & 7) == aux_auto_tel)
        radio_image[aux_switch_at] |= aux_none;
      if (!failed) return exchange_done;
    }
    // The model reply did not come, or the blocks failed.
    if (exchange_stop_requested) return exchange_interrupted;
    if (!ask_retry(question_check_connection)) return exchange_cancelled;
    // What is left of a broken answer must not be taken for the next one.
    serial_discard_input();
    if (hooks()->model_query_again) hooks()->model_query_again();
  }
}

}  // namespace

int radio_exchange(int direction, const ExchangeUser* user) {
  exchange_user = user;
  exchange_end_acknowledged = false;
  // Nothing of an earlier exchange is reported as this one's fault or reply.
  start_fault(step_none, -1);
  std::memset(last_model_reply, 0, sizeof last_model_reply);
  // check_model changes both during a read before any block has arrived, so they are saved here
  // for every outcome other than exchange_done.
  uint8_t model_before = model_type;
  uint8_t band_before = band_index;
  int result = run_exchange(direction);
  // Only a complete Read changes the model; the image it did not take is still of the model before.
  if (result != exchange_done) {
    model_type = model_before;
    band_index = band_before;
  }
  return result;
}

// Probes with the wake-up alone and asks no hooks. The end command then closes the session it
// opened; whether that is acknowledged does not change the result.
bool radio_answers() {
  if (serial_open(false) == -1) return false;   // the port is not there
  if (send_program_command() != 0) return false;
  serial_open(true);
  send_end_command();
  return true;
}

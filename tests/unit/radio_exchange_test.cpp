// The radio exchange without screens: its hooks, the faults it names, a stop asked for in the middle and
// the probe for a radio on the cable, against the in-process radio on the scripted PC's virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "pc/config.h"
#include "pc/serial.h"
#include "radio/radio_exchange.h"
#include "radio/serial_line.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "support/sim_port.h"
#include "support/sim_radio.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testpc::radio_config;

// What the hooks were called with, in order, and how they answer.
struct Recorder {
  // The hooks write here and the tests compare the whole list, so a call too many, one missing or
  // one out of place fails alike.
  std::vector<std::string> calls;
  int retries = 0;                 // Retry answers left; Cancel afterwards
  bool accept = true;
  std::string password;            // typed for a read password; empty: stop
  int stop_after_block = -1;       // block_done of this block sets exchange_stop_requested
  int abort_after_block = -1;      // block_done of this block sets serial_abort
  bool stop_at_model = false;
  bool stop_at_password = false;   // give_password is cut short by a stop, as a prompt is by Ctrl-C
  // Set by on_block_done() and not cleared until the next start(), so one early change during any
  // block is enough.
  bool image_changed_early = false;
  Bytes image_before;
};
// The hooks are plain functions without a context argument, so they reach their recorder through
// this global. start() puts it back to its defaults.
Recorder rec;

int on_retry(int question) {
  rec.calls.push_back(question == question_check_radio_type ? "retry radio type" : "retry connection");
  // The question is recorded before the answer is chosen, so a cancelled question is in the list
  // too. With retries = 1 the first question gets Retry and the second Cancel.
  if (rec.retries <= 0) return 0;
  --rec.retries;
  return 1;
}
void on_model_query_again() { rec.calls.push_back("model again"); }
int on_accept_model(int direction, const uint8_t* reply, bool fits) {
  // The first 7 bytes of the reply are taken as text, giving entries such as "accept 0 M310B1N
  // fits"; the 0 is a Read, 1 a Write.
  rec.calls.push_back("accept " + std::to_string(direction) + " " + std::string(reinterpret_cast<const char*>(reply), 7) +
                      (fits ? " fits" : " differs"));
  // The stop is set while the hook still answers yes, so the exchange has to look at the flag
  // itself after the call.
  if (rec.stop_at_model) exchange_stop_requested = 1;
  return rec.accept ? 1 : 0;
}
int on_give_password(uint8_t* password) {
  rec.calls.push_back("password");
  if (rec.stop_at_password) exchange_stop_requested = 1;
  // A stop also returns 0, the same answer as giving no password. The flag set one line earlier is
  // what tells the two apart.
  if (rec.password.empty() || rec.stop_at_password) return 0;
  // Fills all password_size bytes, padding with 0xFF: "AB1" becomes 41 42 31 FF and so on. A
  // longer text is cut.
  for (int i = 0; i < password_size; ++i)
    password[i] = i < static_cast<int>(rec.password.size()) ? static_cast<uint8_t>(rec.password[i]) : 0xFF;
  return 1;
}
void on_password_refused() { rec.calls.push_back("refused"); }
int on_write_password() {
  rec.calls.push_back("write password");
  return 1;
}
void on_blocks_start(int direction) { rec.calls.push_back("start " + std::to_string(direction)); }
void on_block_done(int /*direction*/, int block) {
  rec.calls.push_back("block " + std::to_string(block));
  // Compared after every block, because a change in the middle of a transfer could no longer be
  // seen from the state at the end.
  if (Bytes(radio_image, radio_image + image_size) != rec.image_before) rec.image_changed_early = true;
  // Both flags are raised from inside the hook, after the block is complete, so the exchange meets
  // them on its way to the next one.
  if (block == rec.stop_after_block) exchange_stop_requested = 1;
  if (block == rec.abort_after_block) serial_abort = 1;
}
void on_transfer_done(int direction) { rec.calls.push_back("done " + std::to_string(direction)); }

// The order has to be that of the members of ExchangeUser. Several hooks have the same signature,
// for example on_blocks_start and on_transfer_done, and the compiler would accept them swapped.
const ExchangeUser recording_user = {on_retry,         on_model_query_again, on_accept_model,
                                     on_give_password, on_password_refused,  on_write_password,
                                     on_blocks_start,  on_block_done,        on_transfer_done};

// The block calls 0 .. last.
std::vector<std::string> blocks_up_to(int last) {
  // last is included: 47 gives the 48 entries of a full transfer.
  std::vector<std::string> out;
  for (int n = 0; n <= last; ++n) out.push_back("block " + std::to_string(n));
  return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string fault_text() {
  char text[200];
  // The result is turned into a string before the buffer goes out of scope, so callers may keep
  // it.
  return describe_exchange_fault(exchange_fault, text, sizeof text);
}

class RadioExchange : public testpc::SimRadioTest {
 protected:
  void TearDown() override {
    // These are globals that outlive the test. A flag left set would stop or abort the first
    // exchange of the next one, and the user pointer would stay behind with it.
    exchange_stop_requested = 0;
    serial_abort = 0;
    exchange_user = nullptr;
    SimRadioTest::TearDown();
  }
  void start() override {
    // The base class goes first, because the copy of the image below has to be of the state it
    // sets up. A test that changes the image afterwards has to take image_before again.
    SimRadioTest::start();
    exchange_stop_requested = 0;
    serial_abort = 0;
    rec = Recorder{};
    rec.image_before = image();
  }
};

TEST_F(RadioExchange, ReadReportsEveryBlockInOrderAndTakesTheImageOnlyAtTheEnd) {
  testpc::SimPort& port = radio();
  ASSERT_EQ(radio_exchange(0, &recording_user), exchange_done);
  // No password entry appears between the two calls, since this radio's reply ends in N: it has no
  // read password set.
  std::vector<std::string> expected = {"accept 0 M310B1N fits", "start 0"};
  expected = joined(joined(expected, blocks_up_to(47)), {"done 0"});
  EXPECT_EQ(rec.calls, expected);
  EXPECT_FALSE(rec.image_changed_early) << "blocks go to the staging copy until the end command is answered";
  EXPECT_EQ(image(), memory(port));
  EXPECT_TRUE(exchange_end_acknowledged);
  EXPECT_EQ(port.radio.mode, sim::Radio::idle);
}

TEST_F(RadioExchange, WriteAsksTheImagesPasswordQuestionAndSendsEveryBlock) {
  testpc::SimPort& port = radio();
  ASSERT_EQ(radio_exchange(1, &recording_user), exchange_done);
  // A Write asks its password question after the model is accepted and before the first block goes
  // out.
  std::vector<std::string> expected = {"accept 1 M310B1N fits", "write password", "start 1"};
  EXPECT_EQ(rec.calls, joined(joined(expected, blocks_up_to(47)), {"done 1"}));
  EXPECT_EQ(memory(port), image());
}

// A port whose radio stops answering in the middle of its answer to one block.
class CuttingPort : public testpc::SimPort {
 public:
  using SimPort::SimPort;
  // Defaults for a cut 10 bytes into the answer to block 3; delivered counts the bytes handed over
  // since that block was asked for.
  int cut_block = 3;
  int keep_bytes = 10;
  int delivered = 0;
  bool send(uint8_t byte) override {
    bool sent = SimPort::send(byte);
    size_t n = line.size();
    // Blocks lie radio_block_length apart, 80h bytes. For block 3 that is E600h + 180h = E780h,
    // sent high byte first.
    uint16_t address = static_cast<uint16_t>(radio_address_base + cut_block * radio_block_length);
    // Looks at the last three bytes on the line after each send; the length test keeps the index
    // from wrapping while there are fewer. Once the command and both address bytes match, counting
    // starts and stays on.
    if (n >= 3 && line[n - 3].byte == radio_read_command && line[n - 2].byte == (address >> 8) &&
        line[n - 1].byte == (address & 0xFF))
      counting = true;
    return sent;
  }
  int receive() override {
    // From here on the port answers -1, the same as a line with nothing on it, so the exchange
    // runs into its own time-out.
    if (counting && delivered >= keep_bytes) return -1;
    int b = SimPort::receive();
    // Empty polls are not counted, otherwise waiting would use up the bytes that are still to
    // come.
    if (counting && b >= 0) ++delivered;
    return b;
  }

 private:
  // Off until the chosen block is requested, so the wake-up, the model reply and the blocks before
  // it arrive whole.
  bool counting = false;
};

TEST_F(RadioExchange, FaultsNameTheStepAndWhatTheRadioAnswered) {
  // silent_after and wrong_byte are block numbers, with -1 for no such fault. The value
  // radio_block_count is one past the last block and so falls on the end command.
  struct Case {
    const char* name;
    int direction;
    const char* code;
    int silent_after, wrong_byte;
    bool cable, radio_on, password_refused;
    int result;
    const char* question;   // the last question asked, "" none
    const char* text;
  } cases[] = {
      {"silent at block 20", 0, "M310B", 20, -1, true, true, false, exchange_cancelled, "retry connection",
       "block 20 (radio address F000): no answer from the radio"},
      {"wrong byte at block 7", 0, "M310B", -1, 7, true, true, false, exchange_cancelled, "retry connection",
       "block 7 (radio address E980): the radio answered 57 E9 00 80, not 57 E9 80 80"},
      {"NAK for block 10 of a write", 1, "M310B", -1, 10, true, true, false, exchange_cancelled, "retry connection",
       "block 10 (radio address EB00): the radio answered 15h (NAK), not 06h (ACK)"},
      {"silent at the end command", 0, "M310B", radio_block_count, -1, true, true, false, exchange_cancelled,
       "retry connection", "end command: no answer from the radio"},
      {"unknown radio", 0, "X310B", -1, -1, true, true, false, exchange_cancelled, "retry radio type",
       "model query: the radio answered \"X310B1N\" (58 33 31 30 42 31 4E), not a radio model this program knows"},
      {"cable without a radio", 0, "M310B", -1, -1, true, false, false, exchange_cancelled, "retry connection",
       "wake-up: no answer from the radio"},
      {"nothing on the port", 0, "M310B", -1, -1, false, false, false, exchange_cancelled, "retry connection",
       "wake-up: the bytes did not go out (is the port there and the cable in?)"},
      {"password refused", 0, "M310B", -1, -1, true, true, true, exchange_no_password, "refused",
       "password: the radio answered 15h (NAK), not 06h (ACK)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so each needs a new PC, new state and an empty recorder.
    start();
    // A Write needs the model that fits the M310B radio. A Read starts as a 900 on purpose: the
    // radio is another model, so the checks at the end can tell whether the old model was really
    // put back.
    model_type = static_cast<uint8_t>(c.direction == 1 ? model_800 : model_900);
    band_index = 1;
    sim::RadioConfig config = radio_config(c.code);
    config.silent_after_block = c.silent_after;
    config.wrong_byte_block = c.wrong_byte;
    config.refuse_password = c.password_refused;
    testpc::SimPort& port = radio(config);
    port.cable = c.cable;
    port.radio_on = c.radio_on;
    // The password goes into the radio before the exchange, because the model reply already tells
    // whether there is one.
    if (c.password_refused) sim::radio_set_password(port.radio, "AB1");
    rec.password = "AB1";
    // Taken again, since start() made its copy before this case was set up.
    rec.image_before = image();
    uint8_t model = model_type;
    EXPECT_EQ(radio_exchange(c.direction, &recording_user), c.result);
    EXPECT_EQ(fault_text(), c.text);
    ASSERT_FALSE(rec.calls.empty());
    // The last hook called is the question that ended the exchange; a refused password ends in its
    // own message instead.
    EXPECT_EQ(rec.calls.back(), c.question);
    EXPECT_EQ(image(), rec.image_before) << "nothing of a Read that did not complete is taken";
    EXPECT_EQ(model_type, model) << "the model is put back";
    EXPECT_EQ(band_index, 1);
  }
}

TEST_F(RadioExchange, AnswerThatStopsInTheMiddleOfABlockSaysHowFarItCame) {
  // Built here and not through radio(), which hands out a plain SimPort. The memory therefore has
  // to be filled by the test itself, so that the data bytes in the message are known.
  CuttingPort port(radio_config());
  testpc::fill_pattern(port.radio.memory, 5);
  EXPECT_EQ(radio_exchange(0, &recording_user), exchange_cancelled);
  char data[40];
  const uint8_t* m = port.radio.memory + 3 * radio_block_length;
  // 10 bytes arrived: 4 in front of the data and 6 of the data. The message shows the first 8,
  // hence four values from the radio's memory, and then the dots.
  std::snprintf(data, sizeof data, "57 E7 80 80 %02X %02X %02X %02X ...", m[0], m[1], m[2], m[3]);
  EXPECT_EQ(fault_text(), std::string("block 3 (radio address E780): the answer stopped after 10 of 132 bytes (") +
                              data + ")");
  EXPECT_FALSE(exchange_end_acknowledged) << "no end command in the middle of a block";
}

TEST_F(RadioExchange, RetryAsksTheModelAgainWithoutANewWakeUp) {
  sim::RadioConfig config = radio_config();
  config.wrong_byte_block = 20;
  testpc::SimPort& port = radio(config);
  rec.retries = 1;
  ASSERT_EQ(radio_exchange(0, &recording_user), exchange_done);
  std::vector<std::string> expected = {"accept 0 M310B1N fits", "start 0"};
  // The transfer starts over from block 0 and does not go on at block 20. The wrong byte comes
  // once, so the second pass gets through.
  expected = joined(joined(expected, blocks_up_to(19)), {"retry connection", "model again", "accept 0 M310B1N fits", "start 0"});
  expected = joined(joined(expected, blocks_up_to(47)), {"done 0"});
  EXPECT_EQ(rec.calls, expected);
  EXPECT_EQ(image(), memory(port));
  Bytes sent = port.sent();
  int wake_ups = 0;
  // Counts every place where the 7 wake-up bytes stand in what the PC sent. A repeated wake-up
  // would give 2.
  for (size_t i = 0; i + 7 <= sent.size(); ++i) wake_ups += std::memcmp(&sent[i], "PROGRAM", 7) == 0;
  EXPECT_EQ(wake_ups, 1);
}

TEST_F(RadioExchange, StopRequestSendsTheEndCommandAtTheNextBlockAndTakesNothing) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction == 0 ? "Read" : "Write");
    start();
    // A stopped Read must give back a model that differs from the radio's, so it starts as a 400.
    // A Write starts with the fitting model, or it would not reach the blocks.
    model_type = direction == 0 ? model_400_f2 : model_800;
    testpc::SimPort& port = radio();
    Bytes radio_before = memory(port);
    rec.stop_after_block = 9;
    EXPECT_EQ(radio_exchange(direction, &recording_user), exchange_interrupted);
    EXPECT_EQ(rec.calls.back(), "block 9");
    // The last block's exchange is whole; then the end command alone.
    long last_ack = -1;
    // Finds the last ACK that came from the radio, which is the answer to the end command. The
    // PC's own ACKs are passed over.
    for (size_t i = 0; i < port.line.size(); ++i)
      if (!port.line[i].from_pc && port.line[i].byte == radio_ack) last_ack = static_cast<long>(i);
    EXPECT_EQ(port.sent(static_cast<size_t>(last_ack) - 1).back(), radio_end_command);
    EXPECT_TRUE(exchange_end_acknowledged);
    EXPECT_EQ(port.radio.mode, sim::Radio::idle);
    // Blocks 0 to 9 are complete, which makes ten.
    EXPECT_EQ(port.radio.blocks_answered, 10);
    EXPECT_EQ(image(), rec.image_before);
    EXPECT_EQ(model_type, direction == 0 ? model_400_f2 : model_800);
    if (direction == 1) {
      // The radio's memory from block 10 on is still what it was before the Write.
      EXPECT_EQ(Bytes(port.radio.memory + 10 * radio_block_length, port.radio.memory + image_size),
                Bytes(radio_before.begin() + 10 * radio_block_length, radio_before.end()))
          << "no block after the stop";
    }
  }
}

TEST_F(RadioExchange, StopBeforeThePasswordSendsTheEndCommandAndAsksNothing) {
  testpc::SimPort& port = radio();
  // With a password set, the model reply ends in Y instead of N, which is what makes the exchange
  // ask for one.
  sim::radio_set_password(port.radio, "AB1");
  rec.stop_at_model = true;
  rec.password = "AB1";
  EXPECT_EQ(radio_exchange(0, &recording_user), exchange_interrupted);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"accept 0 M310B1Y fits"}));
  Bytes sent = port.sent();
  ASSERT_GE(sent.size(), 3u);
  // The model reply is still acknowledged before the end command goes out, and no password byte is
  // sent in between.
  EXPECT_EQ(Bytes(sent.end() - 3, sent.end()), (Bytes{radio_model_query, radio_ack, radio_end_command}));
  EXPECT_EQ(port.radio.mode, sim::Radio::idle);
}

TEST_F(RadioExchange, StopWhileThePasswordIsAskedForEndsAsAStop) {
  testpc::SimPort& port = radio();
  sim::radio_set_password(port.radio, "AB1");
  rec.stop_at_password = true;
  // The hook returned 0 with the stop flag set. The result has to be the stop and not
  // exchange_no_password.
  EXPECT_EQ(radio_exchange(0, &recording_user), exchange_interrupted);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"accept 0 M310B1Y fits", "password"}));
  EXPECT_EQ(port.sent().back(), radio_end_command);
  EXPECT_TRUE(exchange_end_acknowledged);
  EXPECT_EQ(port.radio.mode, sim::Radio::idle);
}

TEST_F(RadioExchange, FaultOfAnEarlierExchangeIsNotReportedAsThisOnes) {
  testpc::SimPort& port = radio(radio_config("M320B"));
  port.radio_on = false;
  ASSERT_EQ(radio_exchange(1, &recording_user), exchange_cancelled);
  // Makes sure the first run really left a fault in the global; without it the checks at the end
  // would prove nothing.
  ASSERT_EQ(exchange_fault.step, step_wake_up);
  // The next radio answers, but is of another model: no step failed.
  port.radio_on = true;
  rec.accept = false;
  EXPECT_EQ(radio_exchange(1, &recording_user), exchange_refused);
  // The fault is cleared when an exchange starts. A refusal by the user is not a failed step, so
  // it has to stay empty.
  EXPECT_EQ(exchange_fault.step, step_none);
  EXPECT_EQ(exchange_fault.received_count, 0);
}

TEST_F(RadioExchange, AbortGivesUpAWaitAtOnce) {
  sim::RadioConfig config = radio_config();
  config.silent_after_block = 3;
  testpc::SimPort& port = radio(config);
  // The abort comes after block 2, so it is already set when the wait for the silent block 3
  // begins.
  rec.abort_after_block = 2;
  EXPECT_EQ(radio_exchange(0, &recording_user), exchange_cancelled);
  ASSERT_FALSE(port.line.empty());
  // Measured from the last byte on the line, so the time of the blocks before it does not count.
  EXPECT_LT(ticks_since(port.line.back().at_us), 3.0) << "not the 85 ticks of a time-out";
  EXPECT_EQ(exchange_fault.step, step_block);
  EXPECT_EQ(exchange_fault.block, 3);
}

TEST_F(RadioExchange, ReadRefusedAfterTheModelReplyAcknowledgesItAndEnds) {
  testpc::SimPort& port = radio(radio_config("M230B", '2'));
  model_type = model_800;
  rec.accept = false;
  EXPECT_EQ(radio_exchange(0, &recording_user), exchange_refused);
  // A Read takes the model from the radio, so this one fits although the PC is set to an 800. In a
  // Write the same difference is reported as differing.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"accept 0 M230B2N fits"}));
  // Position 7 skips the wake-up "PROGRAM". The reply is acknowledged even though the user
  // refused, and then the end command follows.
  EXPECT_EQ(port.sent(7), (Bytes{radio_model_query, radio_ack, radio_end_command}));
  EXPECT_EQ(port.radio.mode, sim::Radio::idle);
  EXPECT_EQ(model_type, model_800) << "the model of the radio is not kept";
}

TEST_F(RadioExchange, WriteOfAnotherModelIsOfferedAsDiffering) {
  testpc::SimPort& port = radio(radio_config("M320B"));
  Bytes before = memory(port);
  rec.accept = false;
  EXPECT_EQ(radio_exchange(1, &recording_user), exchange_refused);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"accept 1 M320B1N differs"}));
  EXPECT_EQ(memory(port), before);
  // No write command went out at all, which is stronger than finding the memory unchanged.
  EXPECT_EQ(port.find_sent(radio_write_command), -1);
}

TEST_F(RadioExchange, WithoutHooksAMatchingRadioIsReadAndWrittenAndAnotherRefused) {
  testpc::SimPort& port = radio();
  EXPECT_EQ(radio_exchange(0, nullptr), exchange_done);
  EXPECT_EQ(image(), memory(port));
  // After the Read both sides are equal. One changed byte makes sure the next comparison can hold
  // only if the Write really took place.
  radio_image[0x300] ^= 0xFF;
  EXPECT_EQ(radio_exchange(1, nullptr), exchange_done);
  EXPECT_EQ(memory(port), image());

  start();
  testpc::SimPort& other = radio(radio_config("M320B"));
  // With no hook to ask, a radio that differs from the image is refused rather than written.
  EXPECT_EQ(radio_exchange(1, nullptr), exchange_refused);
  EXPECT_EQ(other.find_sent(radio_write_command), -1);
}

TEST_F(RadioExchange, ProbeFindsARadioAndLeavesItAsItWas) {
  testpc::SimPort& port = radio();
  EXPECT_TRUE(radio_answers());
  // The probe sends the wake-up and the end command and no model query, so the radio is back in
  // idle afterwards.
  Bytes expected = {'P', 'R', 'O', 'G', 'R', 'A', 'M', radio_end_command};
  EXPECT_EQ(port.sent(), expected);
  EXPECT_EQ(port.radio.mode, sim::Radio::idle);

  port.radio_on = false;
  uint64_t at = pc_->now_us();
  EXPECT_FALSE(radio_answers());
  // A silent radio costs the full time-out. The clock is the virtual one, so the test itself does
  // not wait.
  EXPECT_GE(ticks_since(at), 85.0);

  start();
  // Takes the port away after start(), which would otherwise set up a new PC over it. The time is
  // read again for the same reason.
  pc::machine.com[0].clear();
  at = pc_->now_us();
  EXPECT_FALSE(radio_answers()) << "no port";
  EXPECT_LT(ticks_since(at), 2.0) << "a port that is not there is known at once";
}

}  // namespace

// Test mode on the line: the companion's exchanges with the radio simulator byte for byte, in-process with
// the virtual clock (the time-outs cost nothing and the waits can be measured), and against the radiosim
// program on a pseudo-terminal with its log and its kept alignment values.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pc/config.h"
#include "radio/radio_exchange.h"
#include "support/host.h"
#include "support/radio_log.h"
#include "support/radiosim_process.h"
#include "support/test_mode_radio.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using Bytes = std::vector<uint8_t>;
using testpc::ScriptedPc;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr uint64_t tick_us = 54925;   // one timer tick

const Bytes wake_up = {'T', 'U', 'N', 'I', 'N', 'G', ' '};
// After the wake-up: the model query and its ACK, the tuning data and the volume, each acknowledged, then
// test channel 1 and test signal 1, where the radio says it stands.
const Bytes model_query = {0x02, 0x06};
const Bytes tuning_read = {0x05, 0x06, 0x1D, 0x0C, 0x06};
const Bytes first_select = {0x10, 0x00, 0x06, 0x11, 0x00};
const Bytes start_up = wake_up + model_query + tuning_read + first_select;
const Bytes end_command = {'E'};

class TestModeProtocol : public testpc::TestModeFixture {
 protected:
  // The moment (back end clock) of the n-th byte the PC sent.
  uint64_t sent_time(size_t n) const {
    size_t seen = 0;
    for (const testpc::LineByte& b : port->line)
      if (b.from_pc && seen++ == n) return b.at_us;
    return 0;
  }
};

TEST_F(TestModeProtocol, StartUpOfEachRadioWakesChecksReadsAndSelectsThenEscEndsIt) {
  struct Case {
    int model;
    const char* code;
    char band;
    int block;        // the radio's tuning block, 0 by model
    int long_block;
    int waited_ticks; // at least, for the 17th byte that does not come
  } cases[] = {
      {1, "M310B", '1', 0, 1, 0},  {0, "M320B", '1', 0, 1, 0},  {2, "M210B", '1', 17, 1, 0},
      {3, "M230B", '2', 16, 0, 12}, {4, "M210B", '3', 17, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(1, c.band) + " block " + std::to_string(c.block));
    connect(c.model, c.code, c.band, c.block);
    port->radio.config.volume = 13;
    port->radio.stored[tune_test_signal] = 0;
    pc.clear_script();
    pc.esc();
    ASSERT_TRUE(run()) << screen();
    EXPECT_EQ(sent(), start_up + end_command);
    // The wake-up at 1200 baud, everything after it at 9600.
    size_t n = 0;
    for (const testpc::LineByte& b : port->line)
      if (b.from_pc) {
        EXPECT_EQ(b.baud, n < wake_up.size() ? 1200u : 9600u) << n;
        ++n;
      }
    EXPECT_EQ(port->radio.mode, sim::Radio::idle) << "the end command was answered";
    EXPECT_EQ(port->radio.ignored, 0);
    EXPECT_EQ(test_mode.long_block, c.long_block);
    EXPECT_EQ(test_mode.volume, 13);
    // The values as the radio sent them, by the block's order; index 10 of the short form is not sent.
    const uint8_t* t = port->radio.config.tuning;
    std::vector<int> taken = {0, 1, 5, 6, 7, 8, 9, 10};
    if (c.model >= 2) taken = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
    if (c.model >= 2 && c.block != 16) taken.push_back(10);
    for (int i : taken) EXPECT_EQ(test_mode.tuning_table[i], t[i]) << i;
    // Between the tuning command and the PC's ACK after the block.
    size_t command = 7 + model_query.size();
    uint64_t waited = sent_time(command + 1) - sent_time(command);
    EXPECT_GE(waited, static_cast<uint64_t>(c.waited_ticks) * tick_us);
    if (c.waited_ticks == 0) {
      EXPECT_LT(waited, 2 * tick_us);
    }
  }
}

TEST_F(TestModeProtocol, ARadioOfTheShortBlockIsAskedForSixteenBytesAtOnceLater) {
  connect(2, "M210B", '1', 16);
  pc.fkey(10).esc();
  ASSERT_TRUE(run()) << screen();
  Bytes later = tuning_read;
  long at = sent_at(later, start_up.size());
  ASSERT_GT(at, 0);
  uint64_t waited = sent_time(static_cast<size_t>(at) + 1) - sent_time(static_cast<size_t>(at));
  EXPECT_LT(waited, 2 * tick_us) << "the second read asks for 16 bytes and does not wait for a 17th";
  EXPECT_EQ(test_mode.long_block, 0);
}

// The whole command set in one session of a 400 MHz radio: each command, and what the radio did with it.
TEST_F(TestModeProtocol, EveryCommandOfTheCommandSetReachesTheRadio) {
  connect(2, "M210B", '1');
  pc.text("3").enter();                              // test channel 3
  pc.right_arrow().text("4").enter();                // test signal 4
  pc.fkey(2).fkey(2);                                // transmitter on and off
  pc.fkey(10);                                       // the tuning menu: the values read again
  pc.down_arrow().down_arrow().enter();              // RF Power
  pc.up_arrow().down_arrow();                        // volume up and down
  pc.key(testpc::scan::tab, 9).key(testpc::scan::tab, 9).key(testpc::scan::tab, 9).key(testpc::scan::tab, 9);
  pc.right_arrow().right_arrow().left_arrow();       // up twice, down once at the Test Freq point
  pc.key(testpc::scan::space, ' ');                  // transmitter on
  pc.enter();                                        // stored: the transmitter goes off first
  pc.alt_tap();                                      // back to the window: the signal again
  pc.esc();
  ASSERT_TRUE(run()) << screen();

  Bytes expected = start_up + Bytes{0x10, 0x02, 0x06} + Bytes{0x11, 0x03} + Bytes{0x08, 0x0D, 0x08, 0x0E} +
                   tuning_read + Bytes{0x12, 0x0D} + Bytes{0x1D, 0x0A, 0x1D, 0x0B} +
                   Bytes{0x13, 0x0D, 0x14, 0x0D, 0x22, 0x0D, 0x12, 0x0D, '%', 0x06} +
                   Bytes{0x12, 0x0A, 0x12, 0x0A, 0x12, 0x0B} + Bytes{0x08, 0x0D, 0x08, 0x0E, 0x12, 0x0E} +
                   Bytes{0x11, 0x03} + end_command;
  EXPECT_EQ(sent(), expected);
  const sim::Radio& r = port->radio;
  EXPECT_EQ(r.stored[tune_test_channel], 2);
  EXPECT_EQ(r.stored[tune_test_signal], 3);
  EXPECT_EQ(r.stored[tune_rf_power], r.config.tuning[tune_rf_power] + 1) << "one step up stored";
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(r.stored[tune_rf_power + i], r.config.tuning[tune_rf_power + i] + 1) << "the points moved along";
  EXPECT_EQ(r.config.volume, 8);
  EXPECT_FALSE(r.transmitting);
  EXPECT_EQ(r.mode, sim::Radio::idle);
  EXPECT_EQ(test_mode.tuning_table[tune_rf_power], r.stored[tune_rf_power]);
  // A command's first byte is paced (two ticks), its second follows at once.
  long channel = sent_at({0x10, 0x02});
  ASSERT_GT(channel, 0);
  EXPECT_GE(sent_time(static_cast<size_t>(channel) + 1) - sent_time(static_cast<size_t>(channel)), tick_us);
}

TEST_F(TestModeProtocol, AnEmptyChannelOfAn800MHzRadioIsSkippedWithABeepNotAFailure) {
  connect(1, "M310B", '1');   // test channels 9-16 hold no data
  pc.text("9").enter().esc();
  ASSERT_TRUE(run()) << screen();
  Bytes expected = start_up;
  for (int n = 8; n < 16; ++n) expected = expected + Bytes{0x10, static_cast<uint8_t>(n), 0x06};
  expected = expected + Bytes{0x10, 0x00, 0x06} + end_command;
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(test_mode.test_channel, 0);
  EXPECT_FALSE(shows("Check Connection"));
}

TEST_F(TestModeProtocol, NoChannelWithDataIsNoFailure) {
  connect(2, "M210B", '1');
  std::memset(port->radio.memory + test_frequency_at, 0xFF, 4 * test_frequency_slots);
  pc.esc();
  ASSERT_TRUE(run()) << screen();
  Bytes expected = wake_up + model_query + tuning_read;
  for (int n = 0; n < 16; ++n) expected = expected + Bytes{0x10, static_cast<uint8_t>(n), 0x06};
  expected = expected + Bytes{0x11, 0x00} + end_command;
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(test_mode.test_aborted, 0);
}

// Every way out of test mode: the transmitter off first, the end command last.
TEST_F(TestModeProtocol, EveryWayOutSwitchesTheTransmitterOffBeforeTheEndCommand) {
  struct Case {
    const char* name;
    std::function<void(testpc::ScriptedPc&)> keys;
    Bytes tail;   // what the PC sends last
  } cases[] = {
      {"Esc in the window", [](testpc::ScriptedPc& p) { p.fkey(2).esc(); }, {0x08, 0x0D, 0x08, 0x0E, 'E'}},
      {"Alt in the window", [](testpc::ScriptedPc& p) { p.fkey(2).alt_tap(); }, {0x08, 0x0D, 0x08, 0x0E, 'E'}},
      {"Esc in the adjustment window",
       [](testpc::ScriptedPc& p) { p.fkey(10).down_arrow().enter().fkey(2).esc(); },
       Bytes{0x12, 0x0D, 0x08, 0x0D, 0x08, 0x0E} + tuning_read + first_select + end_command},
      {"Alt in the adjustment window, then Esc in the menu",
       [](testpc::ScriptedPc& p) { p.fkey(10).down_arrow().enter().fkey(2).alt_tap().esc(); },
       Bytes{0x12, 0x0D, 0x08, 0x0D, 0x08, 0x0E} + tuning_read + first_select + end_command},
      {"Esc in the menu", [](testpc::ScriptedPc& p) { p.fkey(2).fkey(10).esc(); },
       Bytes{0x08, 0x0D, 0x08, 0x0E} + tuning_read + end_command},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(1, "M310B", '1');
    pc.clear_script();
    c.keys(pc);
    ASSERT_TRUE(run()) << screen();
    Bytes s = sent();
    ASSERT_GE(s.size(), c.tail.size());
    EXPECT_EQ(Bytes(s.end() - static_cast<long>(c.tail.size()), s.end()), c.tail);
    EXPECT_FALSE(port->radio.transmitting);
    EXPECT_EQ(port->radio.mode, sim::Radio::idle);
    EXPECT_EQ(test_mode.transmitting, 0);
  }
}

// The answers are lost while the radio still hears: Cancel gives up on the line, and the transmitter-off
// and the end command still go out once.
TEST_F(TestModeProtocol, CancelAfterAFailedExchangeStillSwitchesTheTransmitterOffAndEnds) {
  connect(1, "M310B", '1');
  std::string question;
  pc.fkey(10).down_arrow().enter().fkey(2).right_arrow().text("C");
  pc.when_left(2, [&] { port->answers_lost = true; });
  pc.when_left(1, [&] { question = ScriptedPc::text_at(21, 11, 40); });
  ASSERT_TRUE(run()) << screen();
  EXPECT_NE(question.find("Check Connection. Retry or Cancel ?"), std::string::npos) << question;
  Bytes s = sent();
  Bytes tail = {0x12, 0x0A, 0x08, 0x0E, 'E'};
  ASSERT_GE(s.size(), tail.size());
  EXPECT_EQ(Bytes(s.end() - 5, s.end()), tail);
  EXPECT_FALSE(port->radio.transmitting) << "the radio heard the transmitter off";
  EXPECT_EQ(port->radio.mode, sim::Radio::idle) << "and the end command";
  EXPECT_EQ(test_mode.test_aborted, 1);
}

// The radio heard the transmitter-on but its ACK was lost: the PC does not show it keyed, and still switches
// it off on the way out.
TEST_F(TestModeProtocol, ATransmitterOnWithoutItsAnswerIsSwitchedOffOnTheWayOut) {
  connect(1, "M310B", '1');
  pc.fkey(2).text("C");
  pc.when_left(2, [&] { port->answers_lost = true; });
  ASSERT_TRUE(run()) << screen();
  Bytes s = sent();
  ASSERT_GE(s.size(), 5u);
  EXPECT_EQ(Bytes(s.end() - 5, s.end()), (Bytes{0x08, 0x0D, 0x08, 0x0E, 'E'}));
  EXPECT_FALSE(port->radio.transmitting);
  EXPECT_EQ(port->radio.mode, sim::Radio::idle);
  EXPECT_EQ(test_mode.transmitting, 0);
}

TEST_F(TestModeProtocol, RetryAfterAFailedExchangeSendsItAgain) {
  connect(1, "M310B", '1');
  pc.fkey(10).down_arrow().enter().right_arrow().text("R").enter().esc();
  // The radio does not hear the first step (a step it heard would count twice).
  pc.when_left(4, [&] { port->radio_on = false; });
  pc.when_left(3, [&] { port->radio_on = true; });
  ASSERT_TRUE(run()) << screen();
  Bytes s = sent();
  long first = sent_at({0x12, 0x0A});
  ASSERT_GT(first, 0);
  EXPECT_GT(sent_at({0x12, 0x0A}, static_cast<size_t>(first) + 2), first) << "the step was sent again";
  EXPECT_EQ(port->radio.stored[tune_rf_power], port->radio.config.tuning[tune_rf_power] + 1);
  EXPECT_EQ(s.back(), 'E');
}

TEST_F(TestModeProtocol, NoRadioAtTheStartAsksAndCancelStillSendsTheEndCommand) {
  connect(1, "M310B", '1');
  port->radio_on = false;
  pc.text("C");
  ASSERT_TRUE(run()) << screen();
  EXPECT_EQ(sent(), wake_up + end_command);
  EXPECT_EQ(test_mode.test_aborted, 1);
}

// A test channel, test signal or volume the radio cannot have counts as a failed read: the values stay.
TEST_F(TestModeProtocol, ABlockWithAChannelOrSignalOutOfRangeIsAFailedRead) {
  struct Case {
    int index;   // tuning_table entry, or -1 for the volume
    uint8_t value;
  } cases[] = {{tune_test_channel, 16}, {tune_test_channel, 255}, {tune_test_signal, 8}, {-1, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
    connect(1, "M310B", '1');
    if (c.index >= 0)
      port->radio.stored[c.index] = c.value;
    else
      port->radio.config.volume = c.value;
    std::memset(test_mode.tuning_table, 0x33, sizeof test_mode.tuning_table);
    test_mode.test_channel = 0;
    test_mode.volume = 0;
    std::string question;
    pc.clear_script();
    pc.text("C");
    pc.when_left(1, [&] { question = ScriptedPc::text_at(21, 11, 40); });
    ASSERT_TRUE(run()) << screen();
    EXPECT_NE(question.find("Check Connection. Retry or Cancel ?"), std::string::npos) << screen();
    if (c.index >= 0) {
      EXPECT_EQ(test_mode.tuning_table[0], 0x33) << "nothing of the block was taken";
      EXPECT_LT(test_mode.test_channel, 16);
      EXPECT_LT(test_mode.test_signal, 8);
    }
    EXPECT_LE(test_mode.volume, 31);
    EXPECT_EQ(sent().back(), 'E');
  }
}

TEST_F(TestModeProtocol, ARadioOfAnotherModelIsToldAndEnded) {
  connect(1, "M320B", '1');
  std::string box;
  pc.enter();
  pc.when_left(1, [&] { box = ScriptedPc::screen_dump(); });
  ASSERT_TRUE(run()) << screen();
  EXPECT_NE(box.find("Model Name Mismatch."), std::string::npos) << box;
  EXPECT_NE(box.find("First Execute Read From Radio."), std::string::npos);
  EXPECT_EQ(sent(), wake_up + model_query + end_command);
  EXPECT_EQ(port->radio.mode, sim::Radio::idle);
  EXPECT_EQ(model_type, model_800);
}

TEST_F(TestModeProtocol, AReplyOfNoKnownRadioIsRefusedWithNak) {
  connect(1, "M999B", '1');
  std::string box;
  pc.enter();
  pc.when_left(1, [&] { box = ScriptedPc::screen_dump(); });
  ASSERT_TRUE(run()) << screen();
  EXPECT_NE(box.find("Read Radio Data. Press Any Key"), std::string::npos) << box;
  EXPECT_EQ(sent(), (wake_up + Bytes{0x02, 0x15} + end_command));
  EXPECT_EQ(test_mode.test_aborted, 1);
}

TEST_F(TestModeProtocol, TheModelReplySettlesTheModelAndTheBand) {
  struct Case {
    int model;
    const char* code;
    char band;
    bool sp_marked;
    int settled;
  } cases[] = {
      {2, "M230B", '1', false, 2}, {3, "M230B", '2', false, 3}, {5, "M230B", '2', true, 5},
      {5, "M210B", '3', true, 5},  {2, "M210B", '1', false, 2}, {1, "M330B", '1', false, 1},
      {0, "M340B", '1', false, 0}, {5, "M230B", '1', true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + c.code + c.band);
    connect(c.model, c.code, c.band);
    uint8_t& flags = radio_image[option_flags_at];
    flags = static_cast<uint8_t>(c.sp_marked ? flags & 0x7F : flags | 0x80);
    pc.clear_script();
    pc.esc();
    ASSERT_TRUE(run()) << screen();
    EXPECT_EQ(model_type, c.settled);
    EXPECT_EQ(test_mode.radio_band_digit, c.band);
    EXPECT_EQ(sent().back(), 'E');
  }
}

// F5 in test mode: the transmitter goes off, the edit data prints in the companion, and test mode goes on.
TEST_F(TestModeProtocol, F5PrintsTheEditDataWithTheTransmitterOffAndTestModeGoesOn) {
  connect(1, "M310B", '1');
  pc.fkey(2).fkey(5).enter().enter();   // key, print: Ok, and a key for "Print Out Complete."
  pc.fkey(2).fkey(2).esc();             // test mode is still there
  std::string complete;
  bool keyed_at_complete = true;
  pc.when_left(4, [&] {
    complete = ScriptedPc::screen_dump();
    keyed_at_complete = port->radio.transmitting;
  });
  ASSERT_TRUE(run()) << screen();
  EXPECT_NE(complete.find("Print Out Complete."), std::string::npos) << complete;
  EXPECT_FALSE(keyed_at_complete) << "the transmitter went off before the print";
  Bytes expected = start_up + Bytes{0x08, 0x0D, 0x08, 0x0E} + Bytes{0x08, 0x0D, 0x08, 0x0E} + end_command;
  EXPECT_EQ(sent(), expected);
  std::string printed = content_of(lpt1);
  EXPECT_NE(printed.find("Radio Programming Information"), std::string::npos) << printed;
  EXPECT_NE(printed.find("File Name        : RADIO1.810"), std::string::npos);
  EXPECT_EQ(port->radio.mode, sim::Radio::idle);
}

// ---- against radiosim on a pseudo-terminal ----

TEST_F(TestModeProtocol, RadiosimLogsTheSessionInOrderAndKeepsTheStoredValue) {
  std::string folder = pc.root();
  std::string link = folder + "/radio", log = folder + "/radio.log", tuning = folder + "/radio.tuning";
  {
    std::ofstream out(tuning);
    out << "# values\nrf_power = 120\nvolume = 5\n";
  }
  testpc::RadiosimProcess sim({"--demo", "--link", link, "--log", log, "--tuning", tuning}, folder + "/out.txt");
  ASSERT_TRUE(testpc::RadiosimProcess::wait_for_path(link)) << content_of(folder + "/out.txt");
  model_type = model_800;
  set_image_defaults();
  pc::machine.com[0] = link;
  pc.fkey(2).fkey(10).down_arrow().enter().right_arrow().right_arrow().enter().esc();
  ASSERT_TRUE(run()) << screen();
  pc::serial_reset();

  EXPECT_EQ(test_mode.tuning_table[tune_rf_power], 122);
  EXPECT_EQ(test_mode.volume, 5);
  std::string kept = content_of(tuning);
  EXPECT_NE(kept.find("rf_power = 122\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("volume = 5\n"), std::string::npos) << kept;

  std::string text = content_of(log);
  EXPECT_TRUE(testpc::logged_in_order(text, {
      "TUNING at 1200 baud: ACK, test mode",
      "model query: M310B1N",
      "tuning data: 10 bytes",
      "volume 5 reported",
      "test channel 1",
      "test signal 1",
      "transmitter on",
      "transmitter off",
      "tuning data: 10 bytes",
      "item 12h (RF Power) selected: 120",
      "item 12h (RF Power) up to 121",
      "item 12h (RF Power) up to 122",
      "item 12h (RF Power) stored: 122 (was 120)",
      "end command: ACK, the radio leaves test mode",
  }));
  EXPECT_EQ(text.find("ignored"), std::string::npos) << text;
}

TEST_F(TestModeProtocol, RadiosimRefusesATuningFileItCannotRead) {
  std::string folder = pc.root();
  std::string help_command = testpc::built_program("radiosim") + " --help >" + folder + "/help.txt";
  ASSERT_EQ(std::system(help_command.c_str()), 0);
  EXPECT_NE(content_of(folder + "/help.txt").find("--tuning FILE"), std::string::npos);
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"squelch = 300\n", "squelch takes 0-255"},
      {"test_channel = 16\n", "test_channel takes 0-15"},
      {"warp = 3\n", "unknown value warp"},
      {"squelch 12\n", "not a \"name = value\" line"},
  };
  for (const Case& c : cases) {
    std::string tuning = folder + "/bad.tuning";
    std::ofstream(tuning) << c.content;
    std::string command =
        testpc::built_program("radiosim") + " --tuning " + tuning + " >/dev/null 2>" + folder + "/err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.content;
    EXPECT_NE(content_of(folder + "/err.txt").find(c.message), std::string::npos) << content_of(folder + "/err.txt");
  }
}

}  // namespace

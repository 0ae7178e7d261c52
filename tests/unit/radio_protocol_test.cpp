// Read and Write against the radio simulator on a real pseudo-terminal: the program's side runs through
// its screens on the scripted PC (virtual clock), the radio serves the pty's master end in a thread and
// checks the baud rate in force for every byte it reads. Also the simulator's test-mode answers and the
// radiosim program itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "link/radio_transfer.h"
#include "pc/config.h"
#include "pc/serial.h"
#include "radio/serial_line.h"
#include "sim/radio_sim.h"
#include "sim/sim_line.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "support/sim_port.h"
#include "support/sim_radio.h"
#include "support/tmux_session.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testpc::fill_pattern;
using testpc::screen_shows;
bool transfer(int direction) { return testpc::run_transfer(direction); }

// A simulated radio serving a pseudo-terminal from a thread.
class PtyRadio {
 public:
  explicit PtyRadio(const sim::RadioConfig& config) {
    radio_.log = nullptr;
    sim::radio_init(radio_, config);
  }
  ~PtyRadio() {
    stop();
    sim::close_pty(pty_);
  }
  sim::Radio& radio() { return radio_; }   // before start and after stop only

  // Opens the pty, points COM1 at it and starts serving.
  void start() {
    char error[160];
    ASSERT_EQ(sim::open_pty(pty_, error), 0) << error;
    ASSERT_EQ(pipe(stop_), 0);
    pc::machine.com[0] = pty_.path;
    thread_ = std::thread([this] {
      sim::LineOptions options;
      options.stop_fd = stop_[0];
      sim::serve_line(pty_.master, radio_, options);
    });
  }
  void stop() {
    if (!thread_.joinable()) return;
    char c = 1;
    (void)!write(stop_[1], &c, 1);
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
  }
  Bytes heard() const { return Bytes(radio_.heard, radio_.heard + radio_.heard_count); }

 private:
  sim::Radio radio_;
  sim::Pty pty_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

using testpc::radio_config;

// Where `needle` starts in `hay`, -1 when it is not there.
long find(const Bytes& hay, const Bytes& needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
  return it == hay.end() ? -1 : static_cast<long>(it - hay.begin());
}

class RadioProtocol : public ::testing::Test {
 protected:
  void SetUp() override { testpc::reset_transfer_state(99); }
  void TearDown() override {
    pc::serial_reset();
    free_source_image();
  }

  testpc::PatientUserPc pc;
};

TEST_F(RadioProtocol, ReadTakesTheImageAndTheModelOfEveryModelCode) {
  struct Case {
    const char* code;
    char band;
    bool sp_marked;        // option_flags bit 7 of the radio's data clear
    int model;
    const char* data_name;
    const char* source_name;
  } cases[] = {
      {"M310B", '1', false, 1, "QDX71R.810", "LIBRARY.81S"}, {"M330B", '2', false, 1, "QDX71R.810", "LIBRARY.81S"},
      {"M320B", '1', false, 0, "QDX71R.910", "LIBRARY.91S"}, {"M340B", '3', false, 0, "QDX71R.910", "LIBRARY.91S"},
      {"M210B", '1', false, 2, "QDX71R.410", "LIBRARY.41S"}, {"M210B", '1', true, 5, "QDX71R.410", "LIBRARY.41S"},
      {"M230B", '2', false, 3, "QDX71R.410", "LIBRARY.41S"}, {"M220B", '3', false, 4, "QDX71R.410", "LIBRARY.41S"},
      {"M240B", '2', true, 5, "QDX71R.410", "LIBRARY.41S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + c.band);
    SetUp();
    PtyRadio radio(radio_config(c.code, c.band));
    fill_pattern(radio.radio().memory, c.band);
    uint8_t& flags = radio.radio().memory[option_flags_at];
    flags = static_cast<uint8_t>(c.sp_marked ? flags & 0x7F : flags | 0x80);
    radio.radio().memory[aux_switch_at] = 0xF2;
    Bytes expected(radio.radio().memory, radio.radio().memory + image_size);
    radio.start();

    pc.enter().enter();  // Ok in the first box, a key for "Done Reading The Radio Data."
    ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
    radio.stop();

    EXPECT_EQ(Bytes(radio_image, radio_image + image_size), expected);
    EXPECT_EQ(model_type, c.model);
    EXPECT_STREQ(data_file_name, c.data_name);
    EXPECT_STREQ(source_file_name, c.source_name);
    if (c.model >= 2) {
      EXPECT_EQ(band_index, c.model - 2);
    }
    EXPECT_EQ(pending_command, cmd_esc);
    EXPECT_EQ(radio.radio().mode, sim::Radio::idle) << "the end command was answered";
    EXPECT_EQ(radio.radio().ignored, 0) << "every byte came at the rate the radio listened at";
    EXPECT_EQ(find(radio.heard(), {'P', 'R', 'O', 'G', 'R', 'A', 'M', 0x02}), 0);
  }
}

TEST_F(RadioProtocol, WriteSendsTheImageToARadioOfTheSameModel) {
  struct Case {
    int model;
    const char* code;
    char band;
  } cases[] = {{0, "M320B", '1'}, {1, "M310B", '1'}, {1, "M330B", '1'}, {0, "M340B", '1'},
               {2, "M210B", '1'}, {3, "M230B", '2'}, {4, "M210B", '3'}, {5, "M230B", '3'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + c.band);
    SetUp();
    model_type = static_cast<uint8_t>(c.model);
    fill_pattern(radio_image, c.model + 40);
    PtyRadio radio(radio_config(c.code, c.band));
    radio.start();

    pc.enter().text("N").enter();  // Ok; no password; a key for "Done Writing The PC Data."
    ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
    radio.stop();

    for (int i = radio_password_at; i < radio_password_at + radio_password_size; ++i)
      ASSERT_EQ(radio_image[i], 0xFF) << "no password: the password bytes are erased";
    EXPECT_EQ(Bytes(radio.radio().memory, radio.radio().memory + image_size),
              Bytes(radio_image, radio_image + image_size));
    EXPECT_EQ(model_type, c.model);
    EXPECT_EQ(radio.radio().mode, sim::Radio::idle);
    EXPECT_EQ(radio.radio().ignored, 0);
    Bytes heard = radio.heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 'E');
    // Model query, the ACK after the reply, and at once the first block: no password goes to the radio.
    EXPECT_EQ(find(heard, {radio_model_query, radio_ack, 'W', 0xE6, 0x00, 0x80}), 7);
  }
}

TEST_F(RadioProtocol, WriteWarnsWhenTheReplyIsNotTheExpectedOne) {
  struct Case {
    int model;
    const char* code;
    char band;
    bool warns;
  } cases[] = {
      {5, "M210B", '2', false}, {5, "M230B", '1', false}, {2, "M210B", '2', true}, {3, "M230B", '2', false},
      {3, "M230B", '3', true},  {4, "M210B", '3', false}, {1, "M310B", '2', true}, {1, "M320B", '1', true},
      {0, "M340B", '1', false}, {2, "M220B", '1', true},  {5, "M240B", '1', true}, {0, "M210B", '1', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + c.code + c.band);
    SetUp();
    model_type = static_cast<uint8_t>(c.model);
    PtyRadio radio(radio_config(c.code, c.band));
    radio.start();
    pc.enter();
    ASSERT_FALSE(transfer(1));
    EXPECT_EQ(screen_shows("Model Type is wrong. Overwrite ?"), c.warns);
    EXPECT_EQ(screen_shows("WARNING !!"), c.warns);
    EXPECT_EQ(screen_shows("Do you need a password ?"), !c.warns);
    radio.stop();
  }
}

TEST_F(RadioProtocol, CancelAtTheModelWarningEndsWithAckAndTheEndCommand) {
  model_type = model_400_f1;
  PtyRadio radio(radio_config("M220B", '1'));
  fill_pattern(radio.radio().memory, 5);
  Bytes before(radio.radio().memory, radio.radio().memory + image_size);
  radio.start();
  pc.enter().text("C");
  ASSERT_TRUE(transfer(1));
  radio.stop();
  Bytes heard = radio.heard();
  Bytes tail(heard.end() - 3, heard.end());
  EXPECT_EQ(tail, (Bytes{radio_model_query, radio_ack, 'E'}));
  EXPECT_EQ(Bytes(radio.radio().memory, radio.radio().memory + image_size), before);
  EXPECT_EQ(radio.radio().mode, sim::Radio::idle);
  EXPECT_EQ(model_type, model_400_f1);
}

TEST_F(RadioProtocol, OverwriteAtTheModelWarningWritesAnyway) {
  model_type = model_400_f1;
  PtyRadio radio(radio_config("M220B", '1'));
  radio.start();
  pc.enter().text("O").text("N").enter();
  ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
  radio.stop();
  EXPECT_EQ(Bytes(radio.radio().memory, radio.radio().memory + image_size),
            Bytes(radio_image, radio_image + image_size));
}

TEST_F(RadioProtocol, WriteStoresATypedPasswordInTheImageAndTheRadio) {
  PtyRadio radio(radio_config("M310B", '1'));
  radio.start();
  pc.enter().text("Y").text("k9").enter().enter();
  ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
  radio.stop();
  Bytes expected = {'K', '9', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  EXPECT_EQ(Bytes(radio_image + radio_password_at, radio_image + password_end_at + 1), expected);
  EXPECT_TRUE(sim::radio_has_password(radio.radio()));
  EXPECT_EQ(Bytes(radio.radio().memory + radio_password_at, radio.radio().memory + password_end_at + 1), expected);
}

TEST_F(RadioProtocol, ThreeCharacterPasswordGoesAsCommandCharactersAndSevenFF) {
  PtyRadio radio(radio_config("M310B", '1'));
  fill_pattern(radio.radio().memory, 3);
  sim::radio_set_password(radio.radio(), "AB1");
  Bytes expected(radio.radio().memory, radio.radio().memory + image_size);
  radio.start();

  pc.enter().text("AB1");
  ASSERT_FALSE(transfer(0));
  EXPECT_TRUE(screen_shows("Input Password !"));
  EXPECT_EQ(pc.text_at(32, 13, 3), "***") << "the password is not shown in the clear";
  EXPECT_FALSE(screen_shows("AB1"));
  EXPECT_EQ(password_protected, 1);
  radio.stop();

  SetUp();
  PtyRadio again(radio_config("M310B", '1'));
  std::memcpy(again.radio().memory, expected.data(), image_size);
  again.start();
  pc.enter().text("ab1").enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  again.stop();
  Bytes command = {radio_password_command, 'A', 'B', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_GT(find(again.heard(), command), 0);
  EXPECT_EQ(Bytes(radio_image, radio_image + image_size), expected);
}

TEST_F(RadioProtocol, ThreeWrongPasswordsEndTheReadWithTheEndCommand) {
  for (bool refuse_all : {false, true}) {
    SCOPED_TRACE(refuse_all ? "a radio that refuses every password" : "three wrong passwords");
    SetUp();
    sim::RadioConfig config = radio_config("M310B", '1');
    config.refuse_password = refuse_all;
    PtyRadio radio(config);
    sim::radio_set_password(radio.radio(), "AB1");
    Bytes image_before(radio_image, radio_image + image_size);
    radio.start();
    pc.enter();
    for (const char* t : {"XX", "AB2", "A"}) pc.text(refuse_all ? "AB1" : t).enter().enter();
    ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
    radio.stop();

    Bytes heard = radio.heard();
    long first = find(heard, {radio_password_command});
    ASSERT_GE(first, 0);
    // Three commands of 11 bytes each, then the end command and nothing else.
    ASSERT_EQ(heard.size(), static_cast<size_t>(first) + 3 * 11 + 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(heard[first + 11 * k], radio_password_command) << k;
    EXPECT_EQ(heard.back(), 'E');
    EXPECT_EQ(find(heard, {'R', 0xE6, 0x00, 0x80}), -1) << "no block is asked for";
    EXPECT_EQ(Bytes(radio_image, radio_image + image_size), image_before);
    EXPECT_EQ(radio.radio().mode, sim::Radio::idle);
  }
}

TEST_F(RadioProtocol, WrongPasswordIsReportedAndAskedAgain) {
  PtyRadio radio(radio_config("M310B", '1'));
  sim::radio_set_password(radio.radio(), "AB1");
  radio.start();
  pc.enter().text("XY").enter();
  ASSERT_FALSE(transfer(0));
  EXPECT_TRUE(screen_shows("NG Password. Press any key."));
  // Once more, now with a key after the message: the box asks again, with an empty field.
  SetUp();
  pc.enter().text("XY").enter().enter();
  ASSERT_FALSE(transfer(0));
  EXPECT_FALSE(screen_shows("NG Password."));
  EXPECT_TRUE(screen_shows("Input Password !"));
  EXPECT_EQ(pc.text_at(32, 13, 10), std::string(10, ' ')) << "the field starts empty again";
  radio.stop();
}

TEST_F(RadioProtocol, BandDigitOneGivesF1OrSpByTheDataRead) {
  struct Case {
    bool pc_sp;      // the image in memory before the read is marked Sp
    bool radio_sp;   // the data read is marked Sp
    int model;
  } cases[] = {{false, false, 2}, {true, false, 2}, {false, true, 5}, {true, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pc_sp) + std::to_string(c.radio_sp));
    SetUp();
    model_type = c.pc_sp ? model_400_sp : model_400_f1;
    radio_image[option_flags_at] = static_cast<uint8_t>(c.pc_sp ? 0x7B : 0xFB);
    PtyRadio radio(radio_config("M210B", '1'));
    radio.radio().memory[option_flags_at] = static_cast<uint8_t>(c.radio_sp ? 0x7B : 0xFB);
    radio.start();
    pc.enter().enter();
    ASSERT_TRUE(transfer(0));
    radio.stop();
    EXPECT_EQ(model_type, c.model);
    EXPECT_EQ(band_index, c.model - 2);
  }
}

TEST_F(RadioProtocol, AutoTelIsNotLeftOnA400MHzImage) {
  struct Case {
    const char* code;
    uint8_t aux_read, aux_after;
  } cases[] = {{"M210B", 0xF3, 0xF7}, {"M210B", 0xF4, 0xF4}, {"M310B", 0xF3, 0xF3}, {"M320B", 0x0B, 0x0B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    PtyRadio radio(radio_config(c.code, '1'));
    radio.radio().memory[aux_switch_at] = c.aux_read;
    radio.start();
    pc.enter().enter();
    ASSERT_TRUE(transfer(0));
    radio.stop();
    EXPECT_EQ(radio_image[aux_switch_at], c.aux_after);
  }
}

TEST_F(RadioProtocol, ReadFrom800MHzRadioWhile900MHzIsSelected) {
  for (bool source_loaded : {true, false}) {
    SCOPED_TRACE(source_loaded ? "source set loaded" : "no source set");
    SetUp();
    model_type = model_900;
    set_text(data_file_name, "RADIO1.910");
    set_text(source_file_name, "LIBRARY.91S");
    if (source_loaded) {
      merge_source_loaded = 1;
      uint8_t* block = allocate_source_block(0, 14);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0xFE, 14);
    }
    PtyRadio radio(radio_config("M310B", '1'));
    radio.start();
    pc.enter().enter();
    ASSERT_TRUE(transfer(0));
    radio.stop();
    EXPECT_EQ(model_type, model_800);
    EXPECT_STREQ(data_file_name, "QDX71R.810");
    std::string source(source_file_name);
    EXPECT_EQ(source.substr(source.size() - 4), ".81S");
    if (source_loaded) {
      EXPECT_EQ(source_size[0], 0) << "the source set of the other model is emptied";
      EXPECT_EQ(source_block[0], nullptr);
    } else {
      EXPECT_EQ(source, "LIBRARY.81S");
    }
  }
}

TEST_F(RadioProtocol, SourceSetOfTheSameModelStays) {
  merge_source_loaded = 1;
  ASSERT_NE(allocate_source_block(2, 14), nullptr);
  PtyRadio radio(radio_config("M330B", '1'));
  radio.start();
  pc.enter().enter();
  ASSERT_TRUE(transfer(0));
  radio.stop();
  EXPECT_EQ(source_size[2], 14);
  EXPECT_STREQ(source_file_name, "LIBRARY.81S");
}

TEST_F(RadioProtocol, RadioIgnoresAWakeUpAtTheWrongRate) {
  PtyRadio radio(radio_config("M310B", '1'));
  radio.start();
  // The companion's short time-out keeps the wait short.
  is_companion = 1;
  serial_short_timeout = 1;
  const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  uint8_t b = 0;
  ASSERT_EQ(serial_open(true), 0);
  ASSERT_EQ(serial_send(wake_up, 7, false), 0);
  EXPECT_EQ(serial_receive(&b, 1), 1) << "no answer to a wake-up at 9600 baud";
  ASSERT_EQ(serial_open(false), 0);
  ASSERT_EQ(serial_send(wake_up, 7, false), 0);
  ASSERT_EQ(serial_receive(&b, 1), 0);
  EXPECT_EQ(b, radio_ack);
  uint8_t query = radio_model_query;
  ASSERT_EQ(serial_send(&query, 1, false), 0);
  EXPECT_EQ(serial_receive(&b, 1), 1) << "no answer to a model query at 1200 baud";
  is_companion = 0;
  serial_short_timeout = 0;
  radio.stop();
  EXPECT_EQ(radio.radio().ignored, 8);
  EXPECT_EQ(radio.radio().mode, sim::Radio::programming);
}

// Raw exchanges of test mode, byte for byte as the companion speaks them.
struct Exchange {
  Bytes send;
  Bytes answer;
};

void run_exchanges(const std::vector<Exchange>& exchanges) {
  for (size_t i = 0; i < exchanges.size(); ++i) {
    const Exchange& e = exchanges[i];
    ASSERT_EQ(serial_send(e.send.data(), static_cast<int>(e.send.size()), false), 0) << i;
    Bytes got(e.answer.size());
    ASSERT_EQ(serial_receive(got.data(), static_cast<int>(got.size())), 0) << "exchange " << i;
    EXPECT_EQ(got, e.answer) << "exchange " << i;
  }
}

TEST_F(RadioProtocol, TestModeAnswersOf800MHzRadio) {
  sim::RadioConfig config = radio_config("M310B", '1');
  config.volume = 9;
  PtyRadio radio(config);
  // Test channel 1 holds channel 1 (bit 15 set as the erased memory leaves it), channel 2 none.
  radio.radio().memory[0x80] = 0x01;
  radio.radio().memory[0x81] = 0x80;
  radio.radio().memory[0x84] = 0xFF;
  radio.radio().memory[0x85] = 0x7F;
  radio.start();
  ASSERT_EQ(serial_open(false), 0);
  run_exchanges({{{'T', 'U', 'N', 'I', 'N', 'G', ' '}, {radio_ack}}});
  ASSERT_EQ(serial_open(true), 0);
  const uint8_t* t = config.tuning;
  run_exchanges({
      {{0x02}, {'M', '3', '1', '0', 'B', '1', 'N'}},
      {{radio_ack}, {radio_ack}},
      {{0x05}, {t[0], t[1], t[5], t[6], t[7], t[8], t[9], t[10], 0, 0}},
      {{radio_ack}, {radio_ack}},
      {{0x1D, 0x0C}, {9}},
      {{radio_ack}, {radio_ack}},
      {{0x1D, 0x0A}, {radio_ack}},
      {{0x1D, 0x0C}, {10}},
      {{radio_ack}, {radio_ack}},
      {{0x10, 0x00}, {0x80, 0x01}},
      {{radio_ack}, {radio_ack}},
      {{0x10, 0x01}, {0xFF, 0xFF}},
      {{radio_ack}, {radio_ack}},
      {{0x11, 0x05}, {radio_ack}},
      {{0x08, 0x0D}, {radio_ack}},
      {{0x08, 0x0E}, {radio_ack}},
      {{0x16, 0x0D}, {radio_ack}},  // squelch: select, step up twice, store
      {{0x16, 0x0A}, {radio_ack}},
      {{0x16, 0x0A}, {radio_ack}},
      {{0x16, 0x0E}, {radio_ack}},
      {{0x17, 0x0D}, {radio_ack}},  // maximum deviation: step down, not stored
      {{0x17, 0x0B}, {radio_ack}},
      {{0x05}, {static_cast<uint8_t>(t[0] + 2), t[1], t[5], t[6], t[7], t[8], t[9], t[10], 0, 5}},
      {{radio_ack}, {radio_ack}},
      {{'E'}, {radio_ack}},
  });
  radio.stop();
  EXPECT_EQ(radio.radio().ignored, 0);
  EXPECT_EQ(radio.radio().mode, sim::Radio::idle);
}

TEST_F(RadioProtocol, TestModeAnswersOf400MHzRadio) {
  for (int block : {16, 17}) {
    SCOPED_TRACE(block);
    SetUp();
    sim::RadioConfig config = radio_config("M230B", '2');
    config.tuning_block = block;
    PtyRadio radio(config);
    // Test channel 3: transmit word 15040, receive word 15048 (bit 15: 12.5 kHz raster).
    radio.radio().memory[0x88] = 15048 & 0xFF;
    radio.radio().memory[0x89] = static_cast<uint8_t>(0x80 | (15048 >> 8));
    radio.radio().memory[0x8A] = 15040 & 0xFF;
    radio.radio().memory[0x8B] = static_cast<uint8_t>(0x80 | (15040 >> 8));
    radio.start();
    ASSERT_EQ(serial_open(false), 0);
    run_exchanges({{{'T', 'U', 'N', 'I', 'N', 'G', ' '}, {radio_ack}}});
    ASSERT_EQ(serial_open(true), 0);
    const uint8_t* t = config.tuning;
    Bytes tuning = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[11], t[12], t[13], t[14]};
    if (block == 17) tuning.push_back(t[10]);
    tuning.push_back(0);
    tuning.push_back(0);
    const uint8_t tx_high = 0x80 | (15040 >> 8), tx_low = 15040 & 0xFF;
    const uint8_t rx_high = 0x80 | (15048 >> 8), rx_low = 15048 & 0xFF;
    run_exchanges({
        {{0x02}, {'M', '2', '3', '0', 'B', '2', 'N'}},
        {{radio_ack}, {radio_ack}},
        {{0x05}, tuning},
        {{radio_ack}, {radio_ack}},
        {{0x10, 0x02}, {tx_high, tx_low, rx_high, rx_low}},
        {{radio_ack}, {radio_ack}},
        {{0x10, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{radio_ack}, {radio_ack}},
        {{0x1E, 0x0D}, {radio_ack}},  // receive sensitivity at the test channel: the other points follow
        {{0x1E, 0x0A}, {radio_ack}},
        {{'%'}, {static_cast<uint8_t>(t[11] + 1), static_cast<uint8_t>(t[12] + 1), static_cast<uint8_t>(t[13] + 1),
                 static_cast<uint8_t>(t[14] + 1)}},
        {{radio_ack}, {radio_ack}},
        {{0x22, 0x0D}, {radio_ack}},  // RF power at the Hi point alone
        {{0x22, 0x0B}, {radio_ack}},
        {{'%'}, {t[1], t[2], t[3], static_cast<uint8_t>(t[4] - 1)}},
        {{radio_ack}, {radio_ack}},
        {{'E'}, {radio_ack}},
    });
    radio.stop();
    EXPECT_EQ(radio.radio().ignored, 0);
  }
}

// ---- the radiosim program ----

std::string radiosim_path() { return testpc::built_program("radiosim"); }

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs radiosim to its end with the given arguments.
ProgramRun run_radiosim(const std::vector<std::string>& args, const std::string& folder) {
  std::string command = radiosim_path();
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >" + folder + "/out.txt 2>" + folder + "/err.txt";
  int status = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(folder + "/out.txt"), slurp(folder + "/err.txt")};
}

// A radiosim process serving a pseudo-terminal.
class RadiosimProcess {
 public:
  RadiosimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      std::string path = radiosim_path();
      argv.push_back(path.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
    close(out[0]);
  }
  ~RadiosimProcess() { stop(); }
  // Stops it with SIGTERM; its exit status.
  int stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

TEST_F(RadioProtocol, RadiosimExplainsItselfAndRefusesBadOptions) {
  ASSERT_TRUE(std::filesystem::exists(radiosim_path())) << "build the radiosim target first";
  ProgramRun help = run_radiosim({"--help"}, pc.root());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--model", "--band", "--password", "--image", "--tuning-block", "--link", "--device",
                             "--wire", "--log", "--silent-after", "--wrong-byte", "--refuse-password"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--model", "M999B"}, "unknown model code M999B"},
      {{"--band", "4"}, "--band takes 1, 2 or 3"},
      {{"--password", "ELEVENCHARS"}, "at most 10 characters"},
      {{"--tuning-block", "10"}, "--tuning-block takes 16 or 17"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--image", pc.root() + "/out.txt"}, "is not a data file"},
  };
  for (const Case& c : cases) {
    ProgramRun r = run_radiosim(c.args, pc.root());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("radiosim --help"), std::string::npos);
  }
}

TEST_F(RadioProtocol, RadiosimServesItsImageFileAndSavesItBackAfterAWrite) {
  ASSERT_TRUE(std::filesystem::exists(radiosim_path())) << "build the radiosim target first";
  // A data file of an F2 radio, with its model name.
  std::string file = pc.root() + "/RADIO1.410";
  Bytes memory(image_size);
  fill_pattern(memory.data(), 17);
  {
    std::ofstream out(file, std::ios::binary);
    out.write("QDX71-42", 8);
    out.write(reinterpret_cast<const char*>(memory.data()), image_size);
  }
  std::string link = pc.root() + "/radio";
  RadiosimProcess sim({"--image", file, "--link", link, "--log", pc.root() + "/radio.log"});
  ASSERT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
  ASSERT_EQ(std::filesystem::read_symlink(link), sim.path());

  model_type = model_400_f2;
  pc::machine.com[0] = link;
  fill_pattern(radio_image, 1);
  pc.enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(Bytes(radio_image, radio_image + image_size), memory);
  EXPECT_EQ(model_type, model_400_f2) << "the file's model name makes the radio answer M210B2";

  radio_image[0x200] = 0x5A;
  pc.enter().text("N").enter();
  ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
  pc::serial_reset();
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with radiosim";

  std::ifstream in(file, std::ios::binary);
  Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(saved.size(), 8u + image_size);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "QDX71-42");
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), Bytes(radio_image, radio_image + image_size));

  std::ifstream log_in(pc.root() + "/radio.log");
  std::string log((std::istreambuf_iterator<char>(log_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("model query: M210B2N"), std::string::npos) << log;
  EXPECT_NE(log.find("write block FD80"), std::string::npos);
  EXPECT_EQ(log.find("ignored"), std::string::npos);
}

TEST_F(RadioProtocol, RadiosimKeepsItsPasswordAsTheProgramsTypeIt) {
  ASSERT_TRUE(std::filesystem::exists(radiosim_path())) << "build the radiosim target first";
  // The programs send typed letters in capitals, so a password given in small letters must still be the one
  // the dealer types.
  RadiosimProcess sim({"--password", "ab1"});
  pc::machine.com[0] = sim.path();
  pc.enter().text("ab1").enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  pc::serial_reset();
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_EQ(Bytes(radio_image + radio_password_at, radio_image + radio_password_at + radio_password_size),
            (Bytes{'A', 'B', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RadioProtocol, RadiosimNamesTheModelOfTheMemoryItWasWritten) {
  ASSERT_TRUE(std::filesystem::exists(radiosim_path())) << "build the radiosim target first";
  struct Case {
    char band;
    int model;              // the image written: F1, F2, F3 or Sp (any band digit)
    const char* existing;   // identifier of the file before, nullptr when radiosim creates it
    const char* saved;
  } cases[] = {
      {'1', 2, nullptr, "QDX71-41"},    {'1', 5, nullptr, "QDX71-4S"},    {'2', 3, nullptr, "QDX71-42"},
      {'2', 5, nullptr, "QDX71-4S"},    {'3', 4, nullptr, "QDX71-43"},    {'1', 5, "QDX71-41", "QDX71-4S"},
      {'1', 2, "QDX71-4S", "QDX71-41"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.band) + " model " + std::to_string(c.model));
    SetUp();
    std::string file = pc.root() + "/RADIO" + std::to_string(++n) + ".410";
    if (c.existing) {
      Bytes memory(image_size);
      fill_pattern(memory.data(), 3);
      std::ofstream out(file, std::ios::binary);
      out.write(c.existing, 8);
      out.write(reinterpret_cast<const char*>(memory.data()), image_size);
    }
    RadiosimProcess sim({"--model", "M210B", "--band", std::string(1, c.band), "--image", file});
    pc::machine.com[0] = sim.path();
    model_type = static_cast<uint8_t>(c.model);
    fill_pattern(radio_image, c.model);
    uint8_t& flags = radio_image[option_flags_at];
    flags = static_cast<uint8_t>(c.model == 5 ? flags & 0x7F : flags | 0x80);
    pc.enter().text("N").enter();
    ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
    pc::serial_reset();
    EXPECT_EQ(sim.stop(), 0);
    std::ifstream in(file, std::ios::binary);
    Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(saved.size(), 8u + image_size);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), c.saved);
    EXPECT_EQ(Bytes(saved.begin() + 8, saved.end()), Bytes(radio_image, radio_image + image_size));
  }
}

TEST_F(RadioProtocol, RadiosimDemoRadioHoldsTrunkedAndConventionalSystems) {
  ASSERT_TRUE(std::filesystem::exists(radiosim_path())) << "build the radiosim target first";
  for (const char* model : {"M310B", "M320B", "M210B"}) {
    SCOPED_TRACE(model);
    SetUp();
    RadiosimProcess sim({"--demo", "--model", model});
    pc::machine.com[0] = sim.path();
    pc.enter().enter();
    ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
    pc::serial_reset();
    EXPECT_EQ(sim.stop(), 0);
    const char* names[3] = {"CITY    ", "COUNTY  ", "SIMPLEX "};
    const int formats[3] = {1, 1, 2};
    for (int n = 0; n < 3; ++n) {
      uint8_t name[8];
      ASSERT_EQ(get_system_name(n, name), 0) << n;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), names[n]);
      EXPECT_EQ(system_format(n), formats[n]);
    }
    EXPECT_EQ(system_format(3), 0);
    EXPECT_EQ(radio_image[system_count_at], 3);
    EXPECT_EQ(radio_image[group_count_at], 4);
  }
}

}  // namespace

// Read and Write through their windows, with the radio in process on the virtual clock: the faults of the
// line (a radio that falls silent, a wrong byte, no radio at all) and what the user sees of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "link/radio_transfer.h"
#include "pc/config.h"
#include "pc/serial.h"
#include "sim/sim_line.h"
#include "state/state.h"
#include "support/host.h"
#include "support/scripted_pc.h"
#include "support/sim_port.h"
#include "support/sim_radio.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr char check_connection[] = "Check Connection. Retry or Cancel ?";

using testpc::fill_pattern;
using testpc::radio_config;
using testpc::screen_shows;

// `text` centred in the 40 columns inside the retry box, as the dialogs centre their lines.
std::string centred(const std::string& text) {
  size_t left = (40 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(40 - left - text.size(), ' ');
}

// Index in the line of the first byte of the PC's read (or write) command for block `n`; -1 none.
long block_command(const testpc::SimPort& port, uint8_t command, int n) {
  std::vector<size_t> starts = testpc::block_command_starts(port, command, n);
  return starts.empty() ? -1 : static_cast<long>(starts.front());
}

class RadioTransferScreen : public testpc::SimRadioTest {
 protected:
  bool transfer(int direction) { return testpc::run_transfer(direction); }
  // Ok in the confirm box and, for a Write, No to the password question.
  void confirm_without_password(int direction) {
    pc_->enter();
    if (direction == 1) pc_->text("N");
  }
};

TEST_F(RadioTransferScreen, ConfirmBoxAsksToTakeTheRadioOutOfScan) {
  radio();
  ASSERT_FALSE(transfer(0));
  EXPECT_EQ(pc_->text_at(25, 9, 25), "Read data from the radio.");
  EXPECT_EQ(pc_->text_at(25, 10, 23), "Take radio out of scan.");
  EXPECT_EQ(pc_->text_at(25, 11, 26), "Take radio out of autotel.");
  EXPECT_EQ(pc_->text_at(25, 12, 27), "Take radio out of transmit.");
  EXPECT_EQ(pc_->text_at(28, 14, 4), "[Ok]");
  EXPECT_EQ(pc_->text_at(41, 14, 8), "[Cancel]");
  EXPECT_EQ(pc_->attr_at(28, 14), feature_highlight_colour) << "Ok has the focus";
  EXPECT_EQ(pc_->attr_at(41, 14), windows_colour);

  start();
  radio();
  pc_->right_arrow();
  ASSERT_FALSE(transfer(1));
  EXPECT_EQ(pc_->text_at(25, 9, 26), "Write data from the radio.");
  EXPECT_EQ(pc_->attr_at(41, 14), feature_highlight_colour);
  EXPECT_EQ(pc_->attr_at(28, 14), windows_colour);
}

TEST_F(RadioTransferScreen, CancellingTheConfirmBoxSendsNothing) {
  struct Case {
    const char* name;
    void (*keys)(testpc::ScriptedPc&);
    bool box_stays;
  } cases[] = {
      {"C", [](testpc::ScriptedPc& p) { p.text("C"); }, false},
      {"Right Enter", [](testpc::ScriptedPc& p) { p.right_arrow().enter(); }, false},
      {"Alt", [](testpc::ScriptedPc& p) { p.alt_tap(); }, false},
      {"Esc", [](testpc::ScriptedPc& p) { p.esc(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    testpc::SimPort& port = radio();
    Bytes before = image();
    c.keys(*pc_);
    ASSERT_TRUE(transfer(0));
    EXPECT_TRUE(port.line.empty());
    EXPECT_EQ(image(), before);
    EXPECT_EQ(screen_shows("Take radio out of scan."), c.box_stays);
  }
}

TEST_F(RadioTransferScreen, RadioFallingSilentAtAnyBlockLeavesTheImageAndAsksToCheckTheConnection) {
  // Blocks 0-47, and 48: the end command.
  for (int n = 0; n <= radio_block_count; ++n) {
    SCOPED_TRACE("silent after " + std::to_string(n) + " blocks");
    start();
    sim::RadioConfig config = radio_config();
    config.silent_after_block = n;
    testpc::SimPort& port = radio(config);
    Bytes before = image();
    pc_->enter();
    ASSERT_FALSE(transfer(0));
    ASSERT_TRUE(screen_shows(check_connection)) << testpc::ScriptedPc::screen_dump();
    EXPECT_TRUE(screen_shows("Error !!"));
    EXPECT_EQ(image(), before);
    ASSERT_FALSE(port.line.empty());
    const testpc::LineByte& last = port.line.back();
    EXPECT_TRUE(last.from_pc) << "the radio did not answer the last command";
    EXPECT_EQ(last.byte, n < radio_block_count ? radio_block_length : radio_end_command);
    EXPECT_GE(ticks_since(last.at_us), 85.0);
    EXPECT_LE(ticks_since(last.at_us), 88.0);
  }
}

TEST_F(RadioTransferScreen, RetryAfterTheRadioFellSilentStartsAgainWithTheModelQuery) {
  sim::RadioConfig config = radio_config();
  config.silent_after_block = 20;
  testpc::SimPort& port = radio(config);
  Bytes memory(port.radio.memory, port.radio.memory + image_size);
  pc_->enter().text("R").enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  long failed = block_command(port, radio_read_command, 20);
  ASSERT_GE(failed, 0);
  Bytes after = port.sent(static_cast<size_t>(failed) + 4);
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], radio_model_query) << "no new wake-up: the model query comes first";
  EXPECT_EQ(after[1], radio_ack);
  EXPECT_EQ(after[2], radio_read_command);
  EXPECT_EQ(image(), memory) << "the read done again is whole";
  EXPECT_EQ(pending_command, cmd_esc);
}

TEST_F(RadioTransferScreen, WrongByteInABlockAnswerLeavesTheImageAndRetryReadsItWhole) {
  for (int n : {0, 20, 47}) {
    SCOPED_TRACE("wrong byte at block " + std::to_string(n));
    start();
    sim::RadioConfig config = radio_config();
    config.wrong_byte_block = n;
    testpc::SimPort& port = radio(config);
    Bytes before = image();
    Bytes memory(port.radio.memory, port.radio.memory + image_size);
    pc_->enter();
    ASSERT_FALSE(transfer(0));
    ASSERT_TRUE(screen_shows(check_connection));
    EXPECT_EQ(image(), before);

    // Again, retrying: the rest of the broken answer is not taken for the model reply.
    start();
    radio(config);
    pc_->enter().text("R").enter();
    ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
    EXPECT_FALSE(screen_shows("Check Radio Type")) << "the model reply after the retry was clean";
    EXPECT_EQ(image(), memory);
  }
}

TEST_F(RadioTransferScreen, WriteThatFailsIsAskedAboutAndRetried) {
  for (bool wrong_byte : {false, true}) {
    SCOPED_TRACE(wrong_byte ? "NAK for block 10" : "silent at block 10");
    start();
    sim::RadioConfig config = radio_config();
    (wrong_byte ? config.wrong_byte_block : config.silent_after_block) = 10;
    testpc::SimPort& port = radio(config);
    pc_->enter().text("N");
    ASSERT_FALSE(transfer(1));
    EXPECT_TRUE(screen_shows(check_connection));
    EXPECT_EQ(block_command(port, radio_write_command, 11), -1) << "nothing after the failed block";

    start();
    testpc::SimPort& again = radio(config);
    pc_->enter().text("N").text("R").text("N").enter();
    ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(Bytes(again.radio.memory, again.radio.memory + image_size), image());
  }
}

TEST_F(RadioTransferScreen, WriteCancelledPartOfTheWaySaysWhatTheRadioHolds) {
  const struct {
    int direction;
    int silent_after;
    const char* says;   // nullptr: no box after Cancel
  } cases[] = {{1, 20, "Only blocks 0-19 of 48 were written."},
               {1, 1, "Only block 0 of 48 was written."},
               {1, 0, nullptr},
               {0, 20, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction) + " silent after " + std::to_string(c.silent_after));
    start();
    sim::RadioConfig config = radio_config();
    config.silent_after_block = c.silent_after;
    radio(config);
    confirm_without_password(c.direction);
    pc_->text("C");
    bool ended = transfer(c.direction);
    if (c.says) {
      ASSERT_FALSE(ended) << "the box waits for a key";
      EXPECT_TRUE(screen_shows(c.says)) << testpc::ScriptedPc::screen_dump();
      EXPECT_TRUE(screen_shows("Write again to finish. Press any key."));
    } else {
      EXPECT_TRUE(ended) << testpc::ScriptedPc::screen_dump();
      EXPECT_FALSE(screen_shows("were written")) << testpc::ScriptedPc::screen_dump();
    }
  }
}

TEST_F(RadioTransferScreen, NoRadioTimesOutAfter85TicksAndAsksToCheckTheConnection) {
  struct Case {
    const char* name;
    bool configured, cable, radio_on;
  } cases[] = {
      {"port not there", false, false, false},
      {"nothing on the port", true, false, false},
      {"cable without a radio", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine with the case's port; nullptr when the port is not there.
    auto set_up = [&]() -> testpc::SimPort* {
      start();
      if (!c.configured) return nullptr;
      testpc::SimPort& p = radio();
      p.cable = c.cable;
      p.radio_on = c.radio_on;
      return &p;
    };
    testpc::SimPort* port = set_up();
    uint8_t model_before = model_type;
    pc_->enter();
    uint64_t start_us = pc_->now_us();
    ASSERT_FALSE(transfer(0));
    EXPECT_TRUE(screen_shows(check_connection)) << testpc::ScriptedPc::screen_dump();
    EXPECT_GE(ticks_since(start_us), 85.0);
    EXPECT_LE(ticks_since(start_us), 90.0);
    if (port && c.cable) {
      EXPECT_EQ(port->sent(), (Bytes{'P', 'R', 'O', 'G', 'R', 'A', 'M'}));
      for (const testpc::LineByte& b : port->line) EXPECT_EQ(b.baud, 1200u);
    }
    // Cancel ends it with the model as it was; Retry sends the wake-up again.
    set_up();
    pc_->enter().text("C");
    ASSERT_TRUE(transfer(0));
    EXPECT_EQ(model_type, model_before);
    EXPECT_FALSE(screen_shows(check_connection));
  }
}

TEST_F(RadioTransferScreen, PortThatCannotBeOpenedIsNamedBetweenTheErrorAndTheQuestion) {
  sim::Pty pty;
  char error[160];
  ASSERT_EQ(sim::open_pty(pty, error), 0) << error;
  // Another program that holds the port.
  int other = open(pty.path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  struct Case {
    const char* name;
    std::string device;   // empty: the in-process radio on the cable, which does not answer
    std::string reason;
  } cases[] = {
      {"in use", pty.path, "COM1 is in use by another program"},
      {"missing", "/dev/qdx-none", "COM1 (/dev/qdx-none) does not exist"},
      {"cable without a radio", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    if (c.device.empty())
      radio().radio_on = false;
    else
      pc::machine.com[0] = c.device;
    pc_->enter();
    ASSERT_FALSE(transfer(0));
    EXPECT_EQ(pc_->text_at(21, 9, 40), centred("Error !!")) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(pc_->text_at(21, 10, 40), centred(c.reason));
    EXPECT_EQ(pc_->text_at(21, 11, 40), centred(check_connection));
    EXPECT_EQ(pc_->text_at(21, 13, 40).find("[ Retry ]"), 8u) << "the box keeps its size and place";
  }
  close(other);
  sim::close_pty(pty);
}

TEST_F(RadioTransferScreen, CancelAfterAFailedReadPutsTheModelBackButKeepsTheFileName) {
  model_type = model_900;
  set_text(data_file_name, "RADIO1.910");
  sim::RadioConfig config = radio_config("M310B");
  config.silent_after_block = 5;
  radio(config);
  Bytes before = image();
  pc_->enter().text("C");
  ASSERT_TRUE(transfer(0));
  EXPECT_EQ(model_type, model_900);
  // The image is still RADIO1.910's: a name after the radio's model would let the next Save put it there.
  EXPECT_STREQ(data_file_name, "RADIO1.910");
  EXPECT_EQ(image(), before);
}

// Every way a Read can end before it is complete leaves the model, the band and both file names as they
// were, so that the next F4 saves the data in memory under the name it came from.
TEST_F(RadioTransferScreen, ReadThatDoesNotCompleteLeavesTheModelAndTheFileNames) {
  struct Case {
    const char* name;
    const char* code;
    int silent_after;          // -1: the radio keeps answering
    const char* password;      // the radio's read password, nullptr for none
    bool refuse_password;
    void (*keys)(testpc::ScriptedPc&);
  } cases[] = {
      {"Cancel after the radio fell silent in block 5", "M210B", 5, nullptr, false,
       [](testpc::ScriptedPc& p) { p.enter().text("C"); }},
      {"Cancel after no answer to the end command", "M230B", radio_block_count, nullptr, false,
       [](testpc::ScriptedPc& p) { p.enter().text("C"); }},
      {"Cancel after the radio fell silent at block 0", "M310B", 0, nullptr, false,
       [](testpc::ScriptedPc& p) { p.enter().text("C"); }},
      {"Esc in the password box", "M210B", -1, "AB1", false, [](testpc::ScriptedPc& p) { p.enter().esc(); }},
      {"Alt in the password box", "M310B", -1, "AB1", false, [](testpc::ScriptedPc& p) { p.enter().alt_tap(); }},
      {"three wrong passwords", "M230B", -1, "AB1", true,
       [](testpc::ScriptedPc& p) {
         p.enter();
         for (int i = 0; i < 3; ++i) p.text("AB1").enter().enter();
       }},
      {"Cancel at Check Radio Type", "X310B", -1, nullptr, false,
       [](testpc::ScriptedPc& p) { p.enter().text("C"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    model_type = model_400_f3;
    band_index = 2;
    set_text(data_file_name, "SITE7.410");
    set_text(source_file_name, "SITES.41S");
    sim::RadioConfig config = radio_config(c.code);
    config.band_digit = '2';
    config.refuse_password = c.refuse_password;
    config.silent_after_block = c.silent_after;
    testpc::SimPort& port = radio(config);
    if (c.password) sim::radio_set_password(port.radio, c.password);
    Bytes before = image();
    c.keys(*pc_);
    ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(model_type, model_400_f3);
    EXPECT_EQ(band_index, 2);
    EXPECT_STREQ(data_file_name, "SITE7.410");
    EXPECT_STREQ(source_file_name, "SITES.41S");
    EXPECT_EQ(image(), before);
  }
}

TEST_F(RadioTransferScreen, CompleteReadNamesTheDataAfterTheRadiosModel) {
  model_type = model_400_f3;
  band_index = 2;
  set_text(data_file_name, "SITE7.410");
  set_text(source_file_name, "SITES.41S");
  testpc::SimPort& port = radio(radio_config("M310B"));
  Bytes memory(port.radio.memory, port.radio.memory + image_size);
  pc_->enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(model_type, model_800);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_STREQ(source_file_name, "SITES.81S");
  EXPECT_EQ(image(), memory);
}

// The backups folder holds what came from the radio (before Auto TEL is turned off in the image); a folder
// that cannot be made is told in a box and the Read stands.
TEST_F(RadioTransferScreen, CompleteReadKeepsACopyOfTheRadioInTheBackupsFolder) {
  testpc::ScratchFolder scratch("qdxbackup");
  std::string saved = pc::machine.backups;
  pc::machine.backups = scratch.path() + "/backups";
  pc_->set_local_time({2027, 1, 2, 9, 30, 5, 0});
  testpc::SimPort& port = radio(radio_config("M210B", '2'));
  port.radio.memory[aux_switch_at] = static_cast<uint8_t>((port.radio.memory[aux_switch_at] & ~7) | 3);
  port.radio.memory[option_flags_at] |= 0x80;   // not the Sp variant
  Bytes memory(port.radio.memory, port.radio.memory + image_size);
  pc_->enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(pc::machine.backups)) names.push_back(e.path().filename());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(0, 13), "20270102-0930") << names[0];
  EXPECT_EQ(names[0].substr(15), "-HX-210-F2.410");
  std::string copy = testpc::content_of(pc::machine.backups + "/" + names[0]);
  EXPECT_TRUE(copy == "QDX71-42" + std::string(memory.begin(), memory.end())) << copy.size() << " bytes";
  EXPECT_NE(image(), memory) << "the image has Auto TEL turned off; the copy is the radio's";

  start();
  testpc::put_file(scratch.path() + "/plain", "x");
  pc::machine.backups = scratch.path() + "/plain/backups";
  radio(radio_config("M310B"));
  pc_->enter().enter();
  ASSERT_FALSE(transfer(0));
  EXPECT_TRUE(screen_shows("The backup copy was not written:")) << testpc::ScriptedPc::screen_dump();
  EXPECT_TRUE(screen_shows("Not a directory"));
  start();
  radio(radio_config("M310B"));
  pc_->enter().enter().enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(model_type, 1);
  EXPECT_EQ(image(), Bytes(port_->radio.memory, port_->radio.memory + image_size));
  pc::machine.backups = saved;
}

TEST_F(RadioTransferScreen, UnknownRadioIsRefusedWithNakAndCheckRadioType) {
  testpc::SimPort& port = radio(radio_config("X310B"));
  pc_->enter();
  ASSERT_FALSE(transfer(0));
  EXPECT_TRUE(screen_shows("Check Radio Type. Retry or Cancel ?"));
  Bytes sent = port.sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], radio_model_query);
  EXPECT_EQ(sent.back(), radio_nak);

  start();
  testpc::SimPort& again = radio(radio_config("X310B"));
  pc_->enter().text("C");
  ASSERT_TRUE(transfer(0));
  EXPECT_EQ(again.sent().back(), radio_end_command);
  EXPECT_EQ(again.radio.mode, sim::Radio::idle);
}

// A radio that looks at the screen when the PC asks for block 24 of a read or write.
class WatchedPort : public testpc::SimPort {
 public:
  using SimPort::SimPort;
  std::string numbers, title;
  uint8_t title_attr = 0;
  int full = 0, shaded = 0;
  bool send(uint8_t byte) override {
    bool sent = SimPort::send(byte);
    size_t n = line.size();
    uint16_t address = static_cast<uint16_t>(radio_address_base + 24 * radio_block_length);
    if (n >= 3 && (line[n - 3].byte == 'R' || line[n - 3].byte == 'W') && line[n - 2].byte == (address >> 8) &&
        line[n - 1].byte == (address & 0xFF) && title.empty()) {
      title = testpc::ScriptedPc::text_at(33, 10, 17);
      title_attr = testpc::ScriptedPc::attr_at(33, 10);
      numbers = testpc::ScriptedPc::text_at(24, 12, 31);
      for (int col = 24; col < 56; ++col) {
        uint8_t ch = testpc::ScriptedPc::char_at(col, 13);
        full += ch == 219;
        shaded += ch == 176;
      }
    }
    return sent;
  }
};

TEST_F(RadioTransferScreen, TransferWindowShowsBlocksPercentageAndBar) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction == 0 ? "Read" : "Write");
    start();
    WatchedPort port(radio_config());
    confirm_without_password(direction);
    pc_->enter();  // the message at the end
    ASSERT_TRUE(transfer(direction)) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(port.title, direction == 0 ? "Now Data Reading." : "Now Data Writing.");
    EXPECT_EQ(port.title_attr, windows_colour | 0x80) << "the title blinks";
    // Block 23 (offset 2944) done: 23 of 48 blocks, 47 %, 15 of 32 cells.
    EXPECT_EQ(port.numbers, "Block 23" + std::string(19, ' ') + " 47%");
    EXPECT_EQ(port.full, 15);
    EXPECT_EQ(port.shaded, 17);
  }
}

// The screen as it stood at one moment.
struct Snapshot {
  std::vector<uint8_t> cells;
  static Snapshot now() { return {std::vector<uint8_t>(pc::video_memory, pc::video_memory + 4000)}; }
  uint8_t ch(int col, int row) const { return cells[static_cast<size_t>(row * 160 + col * 2)]; }
  uint8_t attr(int col, int row) const { return cells[static_cast<size_t>(row * 160 + col * 2 + 1)]; }
  std::string text(int col, int row, int len) const {
    std::string out;
    for (int i = 0; i < len; ++i) out += static_cast<char>(ch(col + i, row) ? ch(col + i, row) : ' ');
    return out;
  }
  // Rows 0-22: the clock line and the help line below them change on their own.
  std::string rows() const {
    std::string out;
    for (int r = 0; r < 23; ++r) out += text(0, r, 80) + "\n";
    return out;
  }
};

// The four corners of a double-line box in the window colour and the shadow under and beside it.
void expect_box(const Snapshot& s, int col, int row, int width, int height) {
  int right = col + width - 1, bottom = row + height - 1;
  EXPECT_EQ(s.ch(col, row), 0xC9) << col << "," << row << "\n" << s.rows();
  EXPECT_EQ(s.ch(right, row), 0xBB);
  EXPECT_EQ(s.ch(col, bottom), 0xC8);
  EXPECT_EQ(s.ch(right, bottom), 0xBC);
  EXPECT_EQ(s.attr(col, row), windows_colour);
  EXPECT_EQ(s.attr(col + 1, bottom + 1), shadow_colour);
  EXPECT_EQ(s.attr(right + 1, row + 1), shadow_colour);
}

// A radio whose first model reply is lost on the line, as on a noisy cable; it keeps the screen as it is
// when the model is asked for again.
class LosingPort : public testpc::SimPort {
 public:
  using SimPort::SimPort;
  bool lost = false;
  std::string screen_at_second_query;
  bool send(uint8_t byte) override {
    bool sent = SimPort::send(byte);
    if (byte == radio_model_query) {
      if (!lost) {
        lost = true;
        while (sim::radio_take(radio) >= 0) {
        }
      } else if (screen_at_second_query.empty()) {
        screen_at_second_query = testpc::ScriptedPc::screen_dump();
      }
    }
    return sent;
  }
};

// A radio that looks at the screen when the PC sends the end command after the last block.
class EndWatchingPort : public testpc::SimPort {
 public:
  using SimPort::SimPort;
  Snapshot at_end;
  bool send(uint8_t byte) override {
    if (byte == radio_end_command && radio.blocks_answered == radio_block_count && at_end.cells.empty())
      at_end = Snapshot::now();
    return SimPort::send(byte);
  }
};

}  // namespace

TEST_F(RadioTransferScreen, ConfirmAndPasswordBoxesStandWhereTheyBelong) {
  radio();
  ASSERT_FALSE(transfer(0));
  Snapshot confirm = Snapshot::now();
  expect_box(confirm, 22, 7, 32, 10);
  for (int row : {8, 13, 15}) EXPECT_EQ(confirm.text(23, row, 30), std::string(30, ' ')) << "empty line " << row;

  start();
  testpc::SimPort& port = radio();
  sim::radio_set_password(port.radio, "AB1");
  help_topic = 104;
  pc_->enter();
  ASSERT_FALSE(transfer(0));
  Snapshot password = Snapshot::now();
  expect_box(password, 27, 10, 21, 5);
  EXPECT_NE(password.text(28, 11, 19).find("Input Password !"), std::string::npos);
  EXPECT_EQ(password.ch(27, 12), 0xC7) << "a separator under the title";
  EXPECT_EQ(password.ch(47, 12), 0xB6);
  EXPECT_EQ(help_topic, 119) << "the password's help while the box is up";
}

TEST_F(RadioTransferScreen, HelpTopicComesBackAfterThePassword) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction == 0 ? "Read" : "Write");
    start();
    testpc::SimPort& port = radio();
    sim::radio_set_password(port.radio, "AB1");
    help_topic = direction == 0 ? 104 : 105;
    if (direction == 0)
      pc_->enter().text("AB1").enter().enter();
    else
      pc_->enter().text("N").enter();
    ASSERT_TRUE(transfer(direction)) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(help_topic, direction == 0 ? 104 : 105);
  }
}

TEST_F(RadioTransferScreen, LeavingThePasswordOfAWriteSendsTheEndCommandAndNoBlock) {
  struct Case {
    const char* name;
    void (*keys)(testpc::ScriptedPc&);
    Bytes password_area;   // image offsets 0x70-0x7A afterwards
  } cases[] = {
      {"Esc in the field", [](testpc::ScriptedPc& p) { p.enter().text("Y").esc(); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {"Alt in the field", [](testpc::ScriptedPc& p) { p.enter().text("Y").text("Q7").alt_tap(); },
       {'Q', '7', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {"Alt at the question", [](testpc::ScriptedPc& p) { p.enter().alt_tap(); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}},
      {"Esc at the question", [](testpc::ScriptedPc& p) { p.enter().esc(); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    radio_image[password_end_at] = 0x5A;
    std::memcpy(radio_image + radio_password_at, "OLDPASS", 7);
    testpc::SimPort& port = radio();
    Bytes memory(port.radio.memory, port.radio.memory + image_size);
    std::string screen = Snapshot::now().rows();
    c.keys(*pc_);
    ASSERT_TRUE(transfer(1)) << testpc::ScriptedPc::screen_dump();
    Bytes expected = {'P', 'R', 'O', 'G', 'R', 'A', 'M', radio_model_query, radio_ack, radio_end_command};
    EXPECT_EQ(port.sent(), expected);
    EXPECT_EQ(port.radio.mode, sim::Radio::idle);
    EXPECT_EQ(Bytes(port.radio.memory, port.radio.memory + image_size), memory);
    EXPECT_EQ(Bytes(radio_image + radio_password_at, radio_image + password_end_at + 1), c.password_area);
    EXPECT_EQ(Snapshot::now().rows(), screen) << "the screen is back, without a message";
  }
}

TEST_F(RadioTransferScreen, LostModelReplyAsksToCheckTheConnectionAndRetryAsksTheModelAgain) {
  LosingPort port(radio_config());
  fill_pattern(port.radio.memory, 31);
  Bytes memory(port.radio.memory, port.radio.memory + image_size);
  pc_->enter();
  ASSERT_FALSE(transfer(0));
  EXPECT_TRUE(screen_shows(check_connection));
  EXPECT_TRUE(screen_shows("Error !!"));
  ASSERT_FALSE(port.line.empty());
  EXPECT_EQ(port.line.back().byte, radio_model_query);
  EXPECT_GE(ticks_since(port.line.back().at_us), 85.0);

  start();
  LosingPort again(radio_config());
  std::memcpy(again.radio.memory, memory.data(), image_size);
  pc_->enter().text("R").enter();
  ASSERT_TRUE(transfer(0)) << testpc::ScriptedPc::screen_dump();
  long first = again.find_sent(radio_model_query);
  ASSERT_GE(first, 0);
  Bytes after = again.sent(static_cast<size_t>(first) + 1);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], radio_model_query) << "no new wake-up before the model query";
  EXPECT_EQ(after[1], radio_ack);
  EXPECT_NE(again.screen_at_second_query.find("Please wait for checking model type."), std::string::npos)
      << again.screen_at_second_query;
  EXPECT_EQ(again.screen_at_second_query.find(check_connection), std::string::npos);
  EXPECT_EQ(image(), memory);
}

TEST_F(RadioTransferScreen, TransferEndsWithItsWindowFullAndItsMessage) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction == 0 ? "Read" : "Write");
    start();
    EndWatchingPort port(radio_config());
    confirm_without_password(direction);
    Snapshot before = Snapshot::now();
    ASSERT_FALSE(transfer(direction));
    // When the end command goes out the window stands at the last block: 47 blocks, 97 %, 31 cells.
    ASSERT_FALSE(port.at_end.cells.empty());
    const Snapshot& s = port.at_end;
    expect_box(s, 22, 9, 36, 6);
    EXPECT_EQ(s.ch(22, 11), 0xC7);
    EXPECT_EQ(s.ch(57, 11), 0xB6);
    EXPECT_EQ(s.text(24, 12, 31), "Block 47" + std::string(19, ' ') + " 97%");
    EXPECT_EQ(s.text(24, 13, 32), std::string(31, '\xDB') + '\xB0');

    std::string first = direction == 0 ? "Done Reading The Radio Data." : "Done Writing The PC Data.";
    std::string second = direction == 0 ? "Press any key." : "Press any key";
    EXPECT_TRUE(screen_shows(first)) << testpc::ScriptedPc::screen_dump();
    // Around the message box the screen is the one the transfer started from: nothing of the progress
    // window (its bottom border on row 14, its shadow on row 15 and column 58) is left.
    Snapshot done = Snapshot::now();
    expect_box(done, 20, 8, 40, 6);
    for (int row = 0; row < 23; ++row)
      for (int col = 0; col < 80; ++col) {
        bool in_box = col >= 20 && col <= 60 && row >= 8 && row <= 14;
        if (in_box) continue;
        EXPECT_EQ(done.ch(col, row), before.ch(col, row)) << col << "," << row << "\n" << done.rows();
        EXPECT_EQ(done.attr(col, row), before.attr(col, row)) << col << "," << row;
      }
    EXPECT_EQ(done.text(22, 14, 36), before.text(22, 14, 36)) << "the progress window's bottom border";
    size_t lead = (38 - second.size()) / 2;
    EXPECT_EQ(pc_->text_at(21, 11, 38), std::string(lead, ' ') + second + std::string(38 - second.size() - lead, ' '));
  }
}

// The "Test Mode  System & Group" window against the in-process radio: its texts at their places, the two
// fields with their counting and limits, the transmitter, and the companion's job 2 with its hand back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/companion.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "support/handover_files.h"
#include "support/test_mode_radio.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testpc::ScriptedPc;

// Each test scripts its keys and screen captures first and then plays them with run(), so a Look
// is filled only during run() and is read after it. Positions are given as column, row and cell
// count. The checks set what the window shows against the bytes the radio received and the values
// the program keeps.
class TestModeWindow : public testpc::TestModeFixture {
 protected:
  // The window's rows 3-11 from column 20, 45 cells each.
  static std::vector<std::string> window(const Look& l) {
    std::vector<std::string> rows;
    // Index i of the result is screen row 3 + i, and character c is column 20 + c. So w[5] is row
    // 8, and the bracket at its character 3 stands in column 23, where other tests read the
    // frequency.
    for (int r = 3; r <= 11; ++r) rows.push_back(l.at(20, r, 45));
    return rows;
  }
  // The PC's bytes from the window on (after the wake-up, the model query, the first read and the first
  // channel and signal).
  Bytes sent_in_window() const {
    Bytes s = sent();
    // A log shorter than 19 bytes gives an empty result, because begin() + 19 would lie past its
    // end.
    return s.size() < 19 ? Bytes{} : Bytes(s.begin() + 19, s.end());
  }
};

// 45 cells like each row of window(): a corner, 43 double lines and a corner.
const std::string top = "\xC9" + std::string(43, '\xCD') + "\xBB";

// In the three lower bands the two frequencies differ by 0.1 MHz, so these cases show that the
// field changes with the transmitter; in the 851 and 935 MHz cases the text stays the same.
TEST_F(TestModeWindow, ShowsTheRadiosChannelSignalAndFrequencyOfEachFamily) {
  struct Case {
    int model;
    const char* code;
    char band;
    const char* receive;    // the frequency field
    const char* transmit;   // while transmitting
  } cases[] = {
      {1, "M310B", '1', "[851.0125 MHz]", "[851.0125 MHz]"},
      {0, "M320B", '1', "[935.0125 MHz]", "[935.0125 MHz]"},
      {2, "M210B", '1', "[450.1000 MHz]", "[450.0000 MHz]"},
      {3, "M230B", '2', "[488.1000 MHz]", "[488.0000 MHz]"},
      {4, "M210B", '3', "[403.1000 MHz]", "[403.0000 MHz]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    connect(c.model, c.code, c.band);
    // The cases share one scripted PC, so each starts with an empty script.
    pc.clear_script();
    Look idle, keyed;
    look(idle);
    pc.fkey(2);
    look(keyed);
    ASSERT_FALSE(run());
    std::vector<std::string> w = window(idle);
    EXPECT_EQ(w[0], top);
    EXPECT_EQ(w[1], "\xBA          Test Mode  System & Group        \xBA");
    EXPECT_EQ(w[2].substr(0, 2), "\xC7\xC4");
    EXPECT_EQ(w[3], "\xBA  System [ 1]     Group [1]                \xBA");
    EXPECT_EQ(w[4], "\xBA  Frequency       Tone                     \xBA");
    EXPECT_EQ(w[5], std::string("\xBA  ") + c.receive + "  [None                 ]  \xBA");
    EXPECT_EQ(w[6], "\xBA  RX    TX                                 \xBA");
    EXPECT_EQ(w[7], "\xBA  F10:Tuning Mode                          \xBA");
    EXPECT_EQ(idle.at(2, 24, 52), "Arrows:Move  Enter:Input  Alt:Abort  F10:Tuning Mode");
    // Row 9 holds RX in columns 23-24 and TX in columns 29-30. Just one of the two is highlighted,
    // RX here and TX after F2.
    EXPECT_EQ(idle.attr(23, 9), feature_highlight_colour);
    EXPECT_EQ(idle.attr(24, 9), feature_highlight_colour);
    EXPECT_EQ(idle.attr(29, 9), windows_colour);
    // The right border is in column 64 (20 + 44), so column 65 is the first cell outside the
    // window.
    EXPECT_EQ(idle.attr(65, 4), shadow_colour);

    EXPECT_EQ(keyed.at(23, 8, 14), c.transmit);
    EXPECT_EQ(keyed.attr(29, 9), feature_highlight_colour) << "TX while transmitting";
    EXPECT_EQ(keyed.attr(30, 9), feature_highlight_colour);
    EXPECT_EQ(keyed.attr(23, 9), windows_colour);
  }
}

TEST_F(TestModeWindow, EachTestSignalShowsItsName) {
  const char* names[8] = {"None", "Square Wave(100Hz)", "LTR Format", "QT(67.0Hz)",
                          "QT(151.4Hz)", "QT(210.7Hz)", "DQT(023N)", "DQT(754N)"};
  connect(1, "M310B", '1');
  Look looks[8];
  // One Right moves from the System field to the Group field, which stays chosen through all eight
  // entries.
  pc.right_arrow();
  for (int n = 1; n <= 8; ++n) {
    pc.text(std::to_string(n)).enter();
    look(looks[n - 1]);
  }
  ASSERT_FALSE(run());
  for (int n = 1; n <= 8; ++n) {
    const Look& l = looks[n - 1];
    // The name is padded to the full 21 cells so that remains of a longer one are noticed: "LTR
    // Format" must blank the last 8 characters of "Square Wave(100Hz)".
    EXPECT_EQ(l.at(40, 8, 21), (names[n - 1] + std::string(21, ' ')).substr(0, 21)) << n;
    EXPECT_EQ(l.at(46, 6, 1), std::to_string(n));
  }
  // The radio and the program count signals from 0, so the typed 8 is stored as 7.
  EXPECT_EQ(port->radio.stored[tune_test_signal], 7) << "the radio has the last one";
  EXPECT_EQ(test_mode.test_signal, 7);
}

TEST_F(TestModeWindow, UpAndDownCountRoundAndAreNotSentBeforeEnter) {
  connect(1, "M310B", '1');
  struct Step {
    std::vector<int> keys;   // 0 Up, 1 Down, 2 Right (the other field)
    const char* channel;
    const char* signal;
  } steps[] = {
      {{1}, "16", "1"},          // Down on channel 1
      {{0}, " 1", "1"},          // Up on channel 16
      {{0, 0}, " 3", "1"},
      {{2, 1}, " 1", "8"},       // the other field: both go back to the radio's; Down on signal 1
      {{0}, " 1", "1"},
  };
  Look looks[5];
  // The steps form one continuous script, so each starts from the state the one before left.
  // Channel 3 from the third step was never entered, which is why Right brings back channel 1 in
  // the fourth.
  for (int i = 0; i < 5; ++i) {
    for (int k : steps[i].keys) {
      if (k == 0) pc.up_arrow();
      if (k == 1) pc.down_arrow();
      if (k == 2) pc.right_arrow();
    }
    look(looks[i]);
  }
  ASSERT_FALSE(run());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(looks[i].at(31, 6, 2), steps[i].channel);
    EXPECT_EQ(looks[i].at(46, 6, 1), steps[i].signal);
  }
  EXPECT_TRUE(sent_in_window().empty()) << "nothing goes to the radio before Enter";
  // Counting round from 1 to 16 or from 1 to 8 is no range error, so it makes no beep.
  EXPECT_EQ(pc.beeps(), 0);
}

// The second byte sent is the number after limiting, less one: a typed 9 in the signal field
// becomes 8 and goes out as 0x11, 0x07. Enter sends the value even when it equals the current one,
// as a typed 0 does by becoming 1.
TEST_F(TestModeWindow, TypedNumbersBeyondTheRangeAreBroughtInWithABeep) {
  struct Case {
    bool signal_field;
    const char* typed;
    const char* shown;
    Bytes sent;
    int beeps;
  } cases[] = {
      {false, "0", " 1", {0x10, 0x00, 0x06}, 1},
      {false, "5", " 5", {0x10, 0x04, 0x06}, 0},
      {true, "9", "8", {0x11, 0x07}, 1},
      {true, "0", "1", {0x11, 0x00}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    connect(1, "M310B", '1');
    pc.clear_script();
    if (c.signal_field) pc.right_arrow();
    pc.text(c.typed).enter();
    Look after;
    look(after);
    ASSERT_FALSE(run());
    EXPECT_EQ(after.at(c.signal_field ? 46 : 31, 6, c.signal_field ? 1 : 2), c.shown);
    EXPECT_EQ(sent_in_window(), c.sent);
    EXPECT_EQ(pc.beeps(), c.beeps);
  }
}

TEST_F(TestModeWindow, WhileTransmittingTheFieldsDoNothingToTheRadio) {
  connect(2, "M210B", '1');
  pc.fkey(2).up_arrow().down_arrow().text("5").enter();
  pc.right_arrow().text("3").enter();
  Look keyed, off;
  look(keyed);
  pc.fkey(2);
  look(off);
  ASSERT_FALSE(run());
  // These four bytes are all that the two F2 presses send. The seven keys between them add
  // nothing, neither a 0x10 for the channel nor a 0x11 for the signal.
  EXPECT_EQ(sent_in_window(), (Bytes{0x08, 0x0D, 0x08, 0x0E}));
  // Had the typed 5 and 3 been accepted, these would be 4 and 2.
  EXPECT_EQ(test_mode.test_channel, 0);
  EXPECT_EQ(test_mode.test_signal, 0);
  EXPECT_EQ(keyed.at(23, 8, 14), "[450.0000 MHz]");
  EXPECT_EQ(off.at(23, 8, 14), "[450.1000 MHz]");
}

TEST_F(TestModeWindow, AChannelWithoutDataShowsNoData) {
  connect(2, "M210B", '1');
  // Every 4-byte slot is filled, so the result does not depend on which one the window reads.
  std::memset(port->radio.memory + test_frequency_at, 0xFF, 4 * test_frequency_slots);
  ASSERT_FALSE(run());
  EXPECT_EQ(ScriptedPc::text_at(23, 8, 14), "[  No Data   ]");
}

TEST_F(TestModeWindow, TheProgramMenuStandsBehindWithTestModeChosen) {
  struct Case {
    uint8_t eeprom;
    const char* last_entry;
  } cases[] = {{0, "\xC0\xC4\xC4"}, {1, "\xB3 Eeprom display  \xB3"}};
  for (const Case& c : cases) {
    connect(1, "M310B", '1');
    eeprom_display_enabled = c.eeprom;
    port->radio_on = false;   // the question stays up over the backdrop
    pc.clear_script();
    ASSERT_FALSE(run());
    EXPECT_EQ(ScriptedPc::text_at(19, 0, 11), "\xB3 Program \xB3");
    EXPECT_EQ(ScriptedPc::text_at(19, 4, 19), "\xB3 Test mode       \xB3");
    EXPECT_EQ(ScriptedPc::attr_at(21, 4), feature_highlight_colour);
    EXPECT_EQ(ScriptedPc::attr_at(21, 3), windows_menu_colour);
    // Row 5 is the menu's bottom border when the extra entry is off, and that entry when it is on.
    // Only as many cells as the expected text has are compared.
    EXPECT_EQ(ScriptedPc::text_at(19, 5, static_cast<int>(std::strlen(c.last_entry))), c.last_entry);
    EXPECT_TRUE(shows("Check Connection. Retry or Cancel ?"));
  }
}

// The companion's job 2 from the temporary files: test mode over the backdrop, then the hand back with the
// work as it came.
TEST_F(TestModeWindow, TheCompanionsTestModeJobEndsWithTheHandBack) {
  connect(1, "M310B", '1');
  set_text(data_file_name, "RADIO1.810");
  set_text(source_file_name, "LIBRARY.81S");
  companion_job = 2;
  merge_mode = 0;
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  ASSERT_EQ(save_source_file("qdxs.tmp", name_as_given), 0);
  // The copy is taken before the job runs, as the reference for the image loaded at the end.
  std::vector<uint8_t> image(radio_image, radio_image + image_size);
  testpc::put_stand_in_program(pc.root(), "qdx71r");
  pc.exec_result = 0;
  std::string during;
  // Esc comes while the radio is still transmitting, so leaving the window must also switch the
  // transmitter off, as checked below.
  pc.fkey(2).esc();
  // The screen is captured with Esc still to come, since the window is gone once the program has
  // returned.
  pc.when_left(1, [&] { during = ScriptedPc::screen_dump(); });
  // Starting at -1 keeps a run that never returns from passing as result 0.
  int result = -1;
  ASSERT_FALSE(testpc::run_script([&] {
    char name[] = "qdxprn";
    char* argv[] = {name, nullptr};
    result = companion_program(1, argv);
  }));
  EXPECT_EQ(result, 0);
  EXPECT_NE(during.find("Test Mode  System & Group"), std::string::npos) << during;
  EXPECT_EQ(sent().back(), 'E');
  EXPECT_FALSE(port->radio.transmitting);
  ASSERT_EQ(pc.execs.size(), 1u);
  // Loading the file again makes the comparison cover what is on disk for the next program, not
  // what was left in memory.
  ASSERT_EQ(load_data_file("qdx.tmp", name_as_given), 0);
  EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), image) << "the image is untouched";
  EXPECT_STREQ(data_file_name, "RADIO1.810");
}

}  // namespace

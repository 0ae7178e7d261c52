// The tuning menu and the adjustment window against the in-process radio: the entries of each radio, the
// bars after steps at the limits, the four test points of the 400 MHz radios with Tab, the volume, the
// transmitter, and the ways back (Enter stores, Alt leaves, Esc ends test mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_mode_radio.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testpc::ScriptedPc;

constexpr char full = '\xDB', light = '\xB0', medium = '\xB1';

class Tuning : public testpc::TestModeFixture {
 protected:
  // How often the PC sent the two bytes one after the other.
  int times_sent(uint8_t first, uint8_t second) const {
    Bytes s = sent();
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
      if (s[i] == first && s[i + 1] == second) ++n;
    return n;
  }
  // F10 and the menu entry `entry` (Down presses) with Enter.
  void open_item(int entry) {
    pc.fkey(10);
    for (int i = 0; i < entry; ++i) pc.down_arrow();
    pc.enter();
  }
  static int count_of(const std::string& cells, char c) { return static_cast<int>(std::count(cells.begin(), cells.end(), c)); }
};

// A menu row: the entry left-aligned in 23 columns between two blanks.
std::string menu_row(const char* entry) {
  char row[26];
  std::snprintf(row, sizeof row, " %-23.23s ", entry);
  return row;
}

TEST_F(Tuning, TheMenuListsTheItemsOfEachRadio) {
  const char* fcc[] = {"Squelch", "RF Power", "Maximum Deviation", "DQT Balance", "QT Fine Deviation",
                       "DQT Fine Deviation", "LTR Code Fine Deviation", "Frequency Adjustment", "Print Tuning Data"};
  const char* uhf[] = {"Squelch", "Receive Sensitivity", "RF Power", "Maximum Deviation", "DQT Balance",
                       "QT Fine Deviation", "DQT Fine Deviation", "LTR Code Fine Deviation", "Frequency Adjustment",
                       "Print Tuning Data"};
  const char* uhf_short[] = {"Squelch", "Receive Sensitivity", "RF Power", "Maximum Deviation", "DQT Balance",
                             "QT Fine Deviation", "DQT Fine Deviation", "LTR Code Fine Deviation",
                             "Print Tuning Data"};
  struct Case {
    int model;
    const char* code;
    int block;
    std::vector<const char*> entries;
  } cases[] = {
      {1, "M310B", 0, {std::begin(fcc), std::end(fcc)}},
      {0, "M320B", 0, {std::begin(fcc), std::end(fcc)}},
      {2, "M210B", 17, {std::begin(uhf), std::end(uhf)}},
      {2, "M210B", 16, {std::begin(uhf_short), std::end(uhf_short)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.block));
    connect(c.model, c.code, '1', c.block);
    pc.clear_script();
    Look first, second, last;
    pc.fkey(10);
    look(first);
    pc.down_arrow();
    look(second);
    pc.up_arrow().up_arrow();
    look(last);
    ASSERT_FALSE(run());
    int count = static_cast<int>(c.entries.size());
    EXPECT_EQ(first.at(25, 10, 25), "       Tuning Mode       ");
    for (int i = 0; i < count; ++i) EXPECT_EQ(first.at(25, 12 + i, 25), menu_row(c.entries[i])) << i;
    EXPECT_EQ(first.at(24, 12 + count, 2), "\xC8\xCD") << "the box ends under the last entry";
    EXPECT_EQ(first.at(49, 4, 12), std::string(12, ' ')) << "the window is thinned out";
    EXPECT_EQ(first.at(39, 8, 23), std::string(23, ' '));
    EXPECT_EQ(first.at(21, 6, 12), "  System [ 1") << "the System field stays";
    EXPECT_EQ(first.at(2, 24, 36), "Arrows:Move  Enter:Select  Alt:Abort");
    EXPECT_EQ(first.attr(26, 12), feature_highlight_colour);
    EXPECT_EQ(first.attr(26, 13), windows_colour);
    EXPECT_EQ(second.attr(26, 13), feature_highlight_colour);
    EXPECT_EQ(last.attr(26, 12 + count - 1), feature_highlight_colour) << "Up from the first wraps round";
  }
}

// Squelch of an 800 MHz radio from a stored value: the bars, the Data line and the steps that went out.
TEST_F(Tuning, TheBarsFollowTheValueAndStopAtOneAnd256) {
  struct Case {
    uint8_t stored;          // the radio's value (shown + 1)
    std::vector<int> keys;   // +1 Right, -1 Left
    int value;
    int ups, downs;          // steps sent
  } cases[] = {
      {0, {-1}, 1, 0, 0},       {0, {+1}, 2, 1, 0},        {254, {+1, +1}, 256, 1, 0}, {255, {-1}, 255, 0, 1},
      {7, {-1}, 7, 0, 1},       {7, {+1}, 9, 1, 0},        {127, {+1, -1, -1}, 127, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " to " + std::to_string(c.value));
    connect(1, "M310B", '1');
    port->radio.stored[tune_squelch] = c.stored;
    pc.clear_script();
    open_item(0);
    for (int k : c.keys) k > 0 ? pc.right_arrow() : pc.left_arrow();
    Look after;
    look(after);
    ASSERT_FALSE(run());
    EXPECT_EQ(after.at(24, 10, 34).find("Squelch"), 13u);
    std::string coarse = after.at(21, 13, 32), fine = after.at(33, 15, 7);
    EXPECT_EQ(count_of(coarse, full), c.value / 8) << coarse;
    EXPECT_EQ(count_of(coarse, light), 32 - c.value / 8);
    EXPECT_EQ(coarse.find(light), static_cast<size_t>(c.value / 8 == 32 ? std::string::npos : c.value / 8));
    EXPECT_EQ(count_of(fine, full), c.value % 8) << fine;
    EXPECT_EQ(count_of(fine, light), 7 - c.value % 8);
    EXPECT_EQ(after.at(21, 12, 1), "1");
    EXPECT_EQ(after.at(51, 12, 3), "256");
    char data[32];
    std::snprintf(data, sizeof data, "Data : %3d", c.value);
    EXPECT_EQ(after.at(31, 17, 10), data);
    EXPECT_EQ(times_sent(0x16, 0x0A), c.ups);
    EXPECT_EQ(times_sent(0x16, 0x0B), c.downs);
    EXPECT_EQ(pc.beeps(), 0);
  }
}

// RF Power of a 400 MHz radio: a Low, Center or Hi value at 255 refuses a step up at every point, one at 0
// a step down at the Test Freq point, each with a beep; at the Test Freq point the other three move along.
TEST_F(Tuning, AFourPointValueAtItsLimitRefusesTheStepWithABeep) {
  struct Case {
    const char* name;
    int point_index;   // which of Low (1), Center (2), Hi (3) is at the limit
    uint8_t limit;
    int tabs;          // the point adjusted
    int key;           // +1 Right, -1 Left
    bool refused;
  } cases[] = {
      {"Hi at 255, up at Test Freq", 3, 255, 0, +1, true},
      {"Hi at 255, down at Test Freq", 3, 255, 0, -1, false},
      {"Hi at 255, up at Low", 3, 255, 1, +1, true},
      {"Low at 0, down at Test Freq", 1, 0, 0, -1, true},
      {"Low at 0, up at Test Freq", 1, 0, 0, +1, false},
      {"Center at 0, down at Hi", 2, 0, 3, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(2, "M210B", '1');
    port->radio.stored[tune_rf_power + c.point_index] = c.limit;
    uint8_t before[4];
    std::memcpy(before, port->radio.stored + tune_rf_power, 4);
    pc.clear_script();
    open_item(2);
    for (int i = 0; i < c.tabs; ++i) pc.key(testpc::scan::tab, 9);
    c.key > 0 ? pc.right_arrow() : pc.left_arrow();
    Look after;
    look(after);
    ASSERT_FALSE(run());
    int point = c.tabs;
    int shown = before[point] + 1;
    int expected = c.refused ? shown : shown + c.key;
    char data[32];
    std::snprintf(data, sizeof data, "Data : %3d", expected);
    EXPECT_EQ(after.at(31, 17, 10), data);
    uint8_t code = std::vector<uint8_t>{0x12, 0x13, 0x14, 0x22}[static_cast<size_t>(point)];
    EXPECT_EQ(times_sent(code, c.key > 0 ? 0x0A : 0x0B), c.refused ? 0 : 1);
    EXPECT_EQ(pc.beeps(), c.refused ? 1 : 0);
    for (int i = 0; i < 4; ++i) {
      int moved = !c.refused && (i == point || point == 0) ? c.key : 0;
      int v = before[i] + moved;
      if (i != point && (v < 0 || v > 255)) v = before[i];
      EXPECT_EQ(test_mode.tuning_table[tune_rf_power + i], v) << "point " << i;
    }
  }
}

TEST_F(Tuning, TabGoesRoundTheTestPointsWithTheirFrequencies) {
  struct Case {
    const char* name;
    int model;
    const char* code;
    char band;
    int entry;               // Receive Sensitivity 1, RF Power 2
    const char* title;
    const char* mhz[5];      // Test Freq, Low, Center, Hi, Test Freq
    uint8_t codes[4];
  } cases[] = {
      {"F1 sensitivity", 2, "M210B", '1', 1, "Receive Sensitivity",
       {"450.1000", "450.1000", "469.1000", "487.8000", "450.1000"}, {0x1E, 0x1F, 0x20, 0x21}},
      {"F2 RF power", 3, "M230B", '2', 2, "RF Power",
       {"488.0000", "488.0000", "500.0000", "511.9000", "488.0000"}, {0x12, 0x13, 0x14, 0x22}},
      {"F3 sensitivity", 4, "M210B", '3', 1, "Receive Sensitivity",
       {"403.1000", "403.1000", "416.1000", "429.7500", "403.1000"}, {0x1E, 0x1F, 0x20, 0x21}},
      {"Sp of band 2", 5, "M210B", '2', 1, "Receive Sensitivity",
       {"450.1000", "488.1000", "500.1000", "511.8000", "450.1000"}, {0x1E, 0x1F, 0x20, 0x21}},
      {"Sp of band 3, RF power", 5, "M230B", '3', 2, "RF Power",
       {"450.0000", "403.0000", "416.0000", "429.9500", "450.0000"}, {0x12, 0x13, 0x14, 0x22}},
  };
  const char* points[5] = {"Test Freq", "Low", "Center", "Hi", "Test Freq"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(c.model, c.code, c.band);
    pc.clear_script();
    open_item(c.entry);
    Look looks[5];
    for (int i = 0; i < 5; ++i) {
      if (i > 0) pc.key(testpc::scan::tab, 9);
      look(looks[i]);
    }
    ASSERT_FALSE(run());
    EXPECT_EQ(model_type, c.model);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      std::string title = std::string(c.title) + " (" + points[i] + ")";
      EXPECT_NE(looks[i].at(24, 10, 34).find(title), std::string::npos) << looks[i].at(24, 10, 34);
      EXPECT_EQ(looks[i].at(24, 8, 12), std::string(c.mhz[i]) + " MHz");
      EXPECT_NE(looks[i].at(2, 24, 78).find("Tab:Shift"), std::string::npos);
    }
    const Bytes selects = {c.codes[0], 0x0D, c.codes[1], 0x0D, c.codes[2], 0x0D,
                           c.codes[3], 0x0D, c.codes[0], 0x0D, '%',        0x06};
    EXPECT_GE(sent_at(selects), 0) << "select at each point, and back at Test Freq the four values read again";
  }
}

TEST_F(Tuning, TheVolumeColumnsShowTheStepAndStopAt31) {
  struct Case {
    uint8_t volume;
    bool up;
    int after;
    int sent;
  } cases[] = {{4, false, 3, 1}, {31, true, 31, 0}, {0, false, 0, 0}, {3, true, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.up ? " up" : " down"));
    connect(1, "M310B", '1');
    port->radio.config.volume = c.volume;
    pc.clear_script();
    open_item(0);
    c.up ? pc.up_arrow() : pc.down_arrow();
    Look after;
    look(after);
    ASSERT_FALSE(run());
    for (int r = 13; r <= 19; ++r)
      EXPECT_EQ(after.at(58, r, 1)[0], 19 - r < c.after / 4 ? full : medium) << "column 58 row " << r;
    for (int r = 15; r <= 17; ++r)
      EXPECT_EQ(after.at(56, r, 1)[0], 17 - r < c.after % 4 ? full : medium) << "column 56 row " << r;
    char text[32];
    std::snprintf(text, sizeof text, "Volume : %2d", c.after);
    EXPECT_EQ(after.at(31, 19, 11), text);
    EXPECT_EQ(times_sent(0x1D, c.up ? 0x0A : 0x0B), c.sent);
    EXPECT_EQ(port->radio.config.volume, c.after);
  }
}

TEST_F(Tuning, TheTransmitterIsKeyedOnlyWhereTheItemNeedsIt) {
  struct Case {
    const char* name;
    int model;
    const char* code;
    int entry;
    bool keys;
    const char* frequency;   // 400 MHz: the field while keyed
  } cases[] = {
      {"800 MHz Squelch", 1, "M310B", 0, false, nullptr},
      {"800 MHz RF Power", 1, "M310B", 1, true, nullptr},
      {"800 MHz Maximum Deviation", 1, "M310B", 2, true, nullptr},
      {"400 MHz Receive Sensitivity", 2, "M210B", 1, false, "450.1000 MHz"},
      {"400 MHz RF Power", 2, "M210B", 2, true, "450.0000 MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(c.model, c.code, '1');
    pc.clear_script();
    open_item(c.entry);
    pc.fkey(2);
    Look keyed, volume_tried;
    look(keyed);
    pc.up_arrow();
    look(volume_tried);
    ASSERT_FALSE(run());
    EXPECT_EQ(times_sent(0x08, 0x0D), c.keys ? 1 : 0);
    EXPECT_EQ(port->radio.transmitting, c.keys);
    EXPECT_EQ(keyed.at(24, 17, 4), c.keys ? " TX " : "    ");
    EXPECT_EQ(keyed.attr(24, 17), c.keys ? screen_border_colour : windows_colour);
    if (c.frequency) {
      EXPECT_EQ(keyed.at(24, 8, 12), c.frequency);
    }
    EXPECT_EQ(times_sent(0x1D, 0x0A), c.keys ? 0 : 1) << "no volume steps while transmitting";
  }
}

TEST_F(Tuning, EnterStoresAndClosesOnlyTheWindow) {
  connect(1, "M310B", '1');
  open_item(1);
  pc.right_arrow().fkey(2).enter();
  Look menu;
  look(menu);
  ASSERT_FALSE(run());
  EXPECT_EQ(menu.at(25, 10, 25), "       Tuning Mode       ");
  EXPECT_FALSE(menu.shows("Data :"));
  Bytes tail = {0x12, 0x0A, 0x08, 0x0D, 0x08, 0x0E, 0x12, 0x0E};
  EXPECT_GE(sent_at(tail), 0) << "the transmitter goes off before the store";
  EXPECT_EQ(port->radio.stored[tune_rf_power], port->radio.config.tuning[tune_rf_power] + 1);
  EXPECT_FALSE(port->radio.transmitting);
  EXPECT_NE(sent().back(), 'E') << "test mode goes on";
}

TEST_F(Tuning, AltLeavesTheValueAsTheRadioHoldsItAndAltInTheMenuGoesBack) {
  connect(1, "M310B", '1');
  int stored = port->radio.config.tuning[tune_rf_power] + 1;
  open_item(1);
  pc.right_arrow().right_arrow();
  Look stepped, again, window;
  look(stepped);
  pc.alt_tap().enter();
  look(again);
  pc.alt_tap().alt_tap();
  look(window);
  ASSERT_FALSE(run());
  char data[32];
  std::snprintf(data, sizeof data, "Data : %3d", stored + 2);
  EXPECT_EQ(stepped.at(31, 17, 10), data);
  std::snprintf(data, sizeof data, "Data : %3d", stored);
  EXPECT_EQ(again.at(31, 17, 10), data) << "the radio's value shows again";
  EXPECT_EQ(port->radio.stored[tune_rf_power], stored - 1);
  EXPECT_TRUE(window.shows("Test Mode  System & Group")) << "Alt in the menu: back in the test-mode window";
  // The signal at the start, after each Alt in the adjustment window and after Alt in the menu.
  EXPECT_EQ(times_sent(0x11, 0x00), 4);
}

TEST_F(Tuning, EscInTheWindowOrTheMenuEndsTestMode) {
  for (bool in_window : {true, false}) {
    SCOPED_TRACE(in_window ? "window" : "menu");
    connect(1, "M310B", '1');
    pc.clear_script();
    pc.fkey(10);
    if (in_window) pc.enter();
    pc.esc();
    ASSERT_TRUE(run()) << screen();
    EXPECT_EQ(sent().back(), 'E');
    EXPECT_EQ(port->radio.mode, sim::Radio::idle);
  }
}

TEST_F(Tuning, PrintTuningDataPrintsFromTheMenuAndComesBack) {
  connect(1, "M310B", '1');
  open_item(8);
  Look question, done, menu;
  look(question);
  pc.text("O");   // the question starts on Cancel here
  look(done);
  pc.enter();
  look(menu);
  ASSERT_FALSE(run());
  EXPECT_TRUE(question.shows("Tuning data print out.")) << question.rows[9];
  EXPECT_TRUE(done.shows("Print Out Complete."));
  EXPECT_EQ(menu.at(25, 10, 25), "       Tuning Mode       ");
  std::ifstream in(lpt1, std::ios::binary);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("      Tuning Mode\n\r"), std::string::npos) << printed;
  EXPECT_EQ(printed.back(), '\f');
}

}  // namespace

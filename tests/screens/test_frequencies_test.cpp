// The test frequency editor of the Edit menu in its two forms, driven by the scripted stand-in PC: what the
// window shows, the cursor over the two halves, the values typed and switched and the bytes they leave in
// the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "edit_window_fixture.h"
#include "editors/editor_state.h"
#include "editors/test_frequencies.h"
#include "image/image.h"
#include "image/model.h"
#include "state/state.h"
#include "state/window_places.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;
namespace scan = testpc::scan;
using namespace windowtest;

// Whether every byte outside the 64 bytes of the test frequencies is as in `before`.
bool only_test_frequencies_changed(const Bytes& before) {
  Bytes now = image_bytes();
  for (int i = 0; i < image_size; ++i)
    if ((i < test_frequency_at || i >= test_frequency_at + 64) && now[i] != before[i]) return false;
  return true;
}

uint16_t word_at(int offset) { return static_cast<uint16_t>(radio_image[offset] | (radio_image[offset + 1] << 8)); }
uint16_t rx_word(int entry) { return word_at(test_frequency_at + 4 * entry); }
uint16_t tx_word(int entry) { return word_at(test_frequency_at + 4 * entry + 2); }

// The 800 MHz channel index of FCC channel n up to 600, with its "-12.5 kHz" shift on or off.
uint16_t channel_800(int n, bool shifted = false) { return static_cast<uint16_t>(2 * n - 1 - (shifted ? 1 : 0)); }
// The 400 MHz frequency word of `mhz` in 12.5 kHz steps, with the raster flag (bit 15).
uint16_t uhf_word(double mhz) { return static_cast<uint16_t>(0x8000 | static_cast<int>((mhz - 300.0) * 80 + 0.5)); }

class TestFrequencyEditor : public EditWindowTest {
 protected:
  // A fresh image of the model with its test-frequency defaults; the editor as at program start.
  void start(int model) {
    fresh_image(model);
    reset_editor_state();
    reset_window_places();
  }

  // The editor over the screen of dots (run_over); a new visit finds the cursor where it was.
  static bool run() { return run_over([] { edit_test_frequencies(); }); }

  // Screen places of the 800/900 MHz form at its start position (18, 6): entry k's channel and shift.
  static int fcc_row(int entry) { return 6 + 5 + entry % 8; }
  static int fcc_channel_col(int entry) { return 18 + (entry < 8 ? 9 : 29); }
  static int fcc_shift_col(int entry) { return 18 + (entry < 8 ? 15 : 35); }
  static std::string fcc_channel(int entry) { return ScriptedPc::text_at(fcc_channel_col(entry), fcc_row(entry), 3); }
  static std::string fcc_shift(int entry) { return ScriptedPc::text_at(fcc_shift_col(entry), fcc_row(entry), 3); }
  static std::string fcc_status() { return ScriptedPc::text_at(29, 19, 23); }

  // ... and of the 400 MHz form at (13, 6).
  static int uhf_row(int entry) { return 6 + 6 + entry % 8; }
  static int uhf_col(int entry, int field) { return 13 + (entry < 8 ? 8 : 33) + 9 * field; }
  static std::string uhf_text(int entry, int field) {
    return ScriptedPc::text_at(uhf_col(entry, field), uhf_row(entry), 8);
  }

  // Where the cursor is as entry * 4 + column, read from the highlighted field; -1 when no field or more
  // than one is highlighted.
  static int fcc_cursor() {
    int found = -1;
    for (int entry = 0; entry < 16; ++entry) {
      int half = entry / 8;
      bool channel = cells_are(fcc_channel_col(entry), fcc_row(entry), 3, field_attr());
      bool shift = cells_are(fcc_shift_col(entry), fcc_row(entry), 3, feature_highlight_colour);
      for (int lit : {channel ? 2 * half : -1, shift ? 2 * half + 1 : -1}) {
        if (lit < 0) continue;
        if (found >= 0) return -1;
        found = entry * 4 + lit;
      }
    }
    return found;
  }
  static int uhf_cursor() {
    int found = -1;
    for (int entry = 0; entry < 16; ++entry)
      for (int field = 0; field < 2; ++field)
        if (cells_are(uhf_col(entry, field), uhf_row(entry), 8, field_attr())) {
          if (found >= 0) return -1;
          found = entry * 4 + 2 * (entry / 8) + field;
        }
    return found;
  }
};

TEST_F(TestFrequencyEditor, The800MhzFormShowsTheEntriesInTwoHalvesWithTheStatusOfTheCurrentEntry) {
  start(1);
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::char_at(18, 6), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(62, 6), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(18, 19), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(62, 19), 0xBC);
  EXPECT_EQ(ScriptedPc::text_at(19, 7, 43), line_of(43, {{14, "Test Frequency"}}));
  EXPECT_EQ(ScriptedPc::text_at(19, 8, 43), line_of(43, {{13, "( 800 MHz Radio )"}}));
  EXPECT_EQ(ScriptedPc::char_at(18, 9), 0xC7);
  EXPECT_EQ(ScriptedPc::char_at(40, 9), 0xC4);
  EXPECT_EQ(ScriptedPc::char_at(62, 9), 0xB6);
  EXPECT_EQ(ScriptedPc::text_at(19, 10, 43), line_of(43, {{3, "No.  FCC  -12.5     No.  FCC  -12.5"}}));
  // The defaults: channels 1, 109, 218, 326, 435, 543 on entries 1-6, the channels above 600 on 7 and 8,
  // entries 9-16 empty.
  // Window columns from 1: number at 4 and 24, channel at 9 and 29, shift at 15 and 35.
  EXPECT_EQ(ScriptedPc::text_at(19, 11, 43), line_of(43, {{3, " 1"}, {8, "  1"}, {14, "No "}, {23, " 9"}}));
  EXPECT_EQ(ScriptedPc::text_at(19, 12, 43), line_of(43, {{3, " 2"}, {8, "109"}, {14, "No "}, {23, "10"}}));
  EXPECT_EQ(fcc_channel(6), "698");
  EXPECT_EQ(fcc_shift(6), "***");
  EXPECT_EQ(ScriptedPc::text_at(19, 18, 43), line_of(43, {{3, " 8"}, {8, "910"}, {14, "***"}, {23, "16"}}));
  EXPECT_EQ(fcc_status(), "< No. 1: 851.0125 MHz >");
  EXPECT_EQ(ScriptedPc::char_at(28, 19), 0xCD);
  EXPECT_EQ(ScriptedPc::char_at(52, 19), 0xCD);
  EXPECT_EQ(fcc_cursor(), 0);
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  Alt:Abort"));
  // Shadow, and the screen around the window as it was.
  EXPECT_EQ(ScriptedPc::attr_at(19, 20), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(63, 7), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 12, 18), std::string(18, '.'));
}

TEST_F(TestFrequencyEditor, ShiftColumnHighlightsTheShiftAndOffersSelect) {
  start(1);
  pc.right_arrow();
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_cursor(), 1) << dump();
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Space,F2:Select  Alt:Abort"));
  pc.down(pc::shift_left);
  ASSERT_TRUE(run());
  EXPECT_EQ(help_line(), padded("S+F2:Select"));
}

TEST_F(TestFrequencyEditor, Channel1AndItsMinus12k5PositionOn800Mhz) {
  start(1);
  test_frequency_state.test_frequency_entry = 8;   // an empty entry: entry 9, first field of the right half
  test_frequency_state.test_frequency_column = 2;
  pc.text("1").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(fcc_channel(8), "  1");
  EXPECT_EQ(fcc_shift(8), "No ");
  EXPECT_EQ(fcc_status(), "< No. 9: 851.0125 MHz >");
  EXPECT_EQ(fcc_cursor(), 8 * 4 + 3) << "Enter goes on to the shift of a channel that has one";
  EXPECT_EQ(rx_word(8), 0x8000 | channel_800(1));
  EXPECT_EQ(tx_word(8), 0x8000 | channel_800(1));

  pc.fkey(2);
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_shift(8), "Yes");
  EXPECT_EQ(fcc_status(), "< No. 9: 851.0000 MHz >");
  EXPECT_EQ(rx_word(8), 0x8000 | channel_800(1, true));
  EXPECT_EQ(tx_word(8), 0x8000 | channel_800(1, true));

  pc.key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_shift(8), "No ");
  EXPECT_EQ(fcc_status(), "< No. 9: 851.0125 MHz >");
  EXPECT_EQ(rx_word(8), 0x8000 | channel_800(1));
  EXPECT_EQ(pc.beeps(), 0);

  // Enter in the shift column goes to the next entry's channel.
  pc.enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_cursor(), 9 * 4 + 2);
  EXPECT_EQ(fcc_status(), "< No.10:   No Data    >");
}

TEST_F(TestFrequencyEditor, AChannelWithoutShiftPositionGoesOnToTheNextEntryAndBeepsOnF2) {
  start(1);
  pc.text("700").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_channel(0), "700");
  EXPECT_EQ(fcc_shift(0), "***");
  EXPECT_EQ(fcc_cursor(), 1 * 4) << dump();
  EXPECT_EQ(rx_word(0), 0x8000 | (700 + 605));
  EXPECT_EQ(tx_word(0), 0x8000 | (700 + 605));

  pc.up_arrow().right_arrow().fkey(2);
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_cursor(), 1);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(fcc_shift(0), "***");
  EXPECT_EQ(rx_word(0), 0x8000 | (700 + 605));
}

TEST_F(TestFrequencyEditor, The900MhzChannelIsBroughtIntoRangeAndHasNoShift) {
  start(0);
  pc.text("400").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(ScriptedPc::text_at(19, 8, 43), line_of(43, {{13, "( 900 MHz Radio )"}}));
  EXPECT_EQ(fcc_channel(0), "399");
  EXPECT_EQ(fcc_shift(0), "***");
  EXPECT_EQ(rx_word(0), 0x8000 | (399 + 6720));
  // Every 900 MHz channel stays in the channel column on Enter; F2 on its shift beeps.
  EXPECT_EQ(fcc_cursor(), 4);
  EXPECT_EQ(fcc_status(), "< No. 2: 935.7250 MHz >");
  pc.up_arrow().right_arrow().key(scan::shift_f2);
  ASSERT_TRUE(run());
  EXPECT_EQ(pc.beeps(), 2);
  EXPECT_EQ(rx_word(0), 0x8000 | (399 + 6720));
  EXPECT_EQ(fcc_status(), "< No. 1: 939.9875 MHz >");
}

TEST_F(TestFrequencyEditor, ChannelFieldsClearRefuseBlanksAndTakeOnlyEnter) {
  start(1);
  uint16_t second = rx_word(1);
  // Three blanks clear entry 1; "1 2" in entry 2 is refused with the box.
  pc.text("   ").enter().text("1 2").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(21, 12, 38), "     Invalid Data. Press any key.     ");
  EXPECT_EQ(rx_word(0), 0xFFFF);
  EXPECT_EQ(tx_word(0), 0xFFFF);
  EXPECT_EQ(rx_word(1), second);

  // The key that closes the box moves nothing.
  start(1);
  pc.text("   ").enter().text("1 2").enter().key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_cursor(), 1 * 4) << dump();
  EXPECT_EQ(fcc_channel(1), "109");
  EXPECT_EQ(fcc_channel(0), "   ");
  EXPECT_EQ(fcc_shift(0), "   ");
  EXPECT_EQ(fcc_status(), "< No. 2: 853.7125 MHz >");

  // A number left with Esc is not stored: the editor closes.
  pc.text("5").esc();
  EXPECT_FALSE(run());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(rx_word(1), second);
}

TEST_F(TestFrequencyEditor, The400MhzFormFillsTransmitFromReceiveInTheBand) {
  start(2);
  test_frequency_state.test_frequency_entry = 8;
  test_frequency_state.test_frequency_column = 2;
  pc.text("460").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(uhf_text(8, 0), "460.0000");
  EXPECT_EQ(uhf_text(8, 1), "465.0000");
  EXPECT_EQ(rx_word(8), uhf_word(460));
  EXPECT_EQ(tx_word(8), uhf_word(465));
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(uhf_cursor(), 8 * 4 + 3) << "Enter goes from Receive to Transmit";
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  F6:Rx+5MHz  Alt:Abort"));

  // The next entry's Receive; 486 gives a Transmit of 491, brought to 488 with a beep.
  pc.enter().text("486").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_text(9, 0), "486.0000");
  EXPECT_EQ(uhf_text(9, 1), "488.0000");
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(tx_word(9), uhf_word(488));

  // A typed Transmit stays as typed; Enter goes to the next entry's Receive.
  pc.text("470.5").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_text(9, 1), "470.5000");
  EXPECT_EQ(tx_word(9), uhf_word(470.5));
  EXPECT_EQ(uhf_cursor(), 10 * 4 + 2);

  // Shift-F6 in Transmit: Receive + 3 MHz, here brought into the band; F6: Receive + 5 MHz.
  pc.reset_beeps();
  pc.up_arrow().right_arrow().key(scan::shift_f6);
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_text(9, 1), "488.0000");
  EXPECT_EQ(pc.beeps(), 1);
  pc.up_arrow().text("452").enter().up_arrow().right_arrow().fkey(6);
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_text(8, 1), "465.0000");
  EXPECT_EQ(tx_word(8), uhf_word(465));
  EXPECT_EQ(uhf_cursor(), 8 * 4 + 3);
  // F6 in a Receive column changes nothing.
  pc.left_arrow().fkey(6);
  ASSERT_TRUE(run());
  EXPECT_EQ(rx_word(8), uhf_word(460));
  EXPECT_EQ(tx_word(8), uhf_word(465));
}

TEST_F(TestFrequencyEditor, TheBandOfEach400MhzModelBoundsTheTypedFrequency) {
  const struct {
    int model;
    const char* title;
    const char* typed;
    const char* receive;
    const char* transmit;
    int beeps;
  } cases[] = {
      {2, "( 450-488 MHz Radio )", "440", "450.0000", "455.0000", 1},
      {3, "( 488-520 MHz Radio )", "500", "500.0000", "505.0000", 0},
      {4, "( 403-430 MHz Radio )", "428", "428.0000", "430.0000", 1},
      {5, "( 403-520 MHz Radio )", "600", "520.0000", "520.0000", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    start(c.model);
    test_frequency_state.test_frequency_entry = 12;
    test_frequency_state.test_frequency_column = 2;
    pc.reset_beeps();
    pc.text(c.typed).enter();
    ASSERT_TRUE(run());
    EXPECT_EQ(ScriptedPc::text_at(14, 8, 51).find(c.title), 15u) << dump();
    EXPECT_EQ(uhf_text(12, 0), c.receive);
    EXPECT_EQ(uhf_text(12, 1), c.transmit);
    EXPECT_EQ(pc.beeps(), c.beeps);
  }
}

TEST_F(TestFrequencyEditor, TransmitNeedsAReceiveFrequencyAndBlanksClearTheWholeEntry) {
  const std::string error = "           ERROR!!  First Input Rx Frequency Data.  Press any key                  ";
  start(2);
  test_frequency_state.test_frequency_entry = 10;
  test_frequency_state.test_frequency_column = 3;
  pc.text("455").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(help_line(), "  " + error.substr(0, 78)) << "the key-help line shows the error until a key";
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(rx_word(10), 0xFFFF);
  EXPECT_EQ(tx_word(10), 0xFFFF);

  // After a key the help line is back and the cursor has not moved.
  start(2);
  test_frequency_state.test_frequency_entry = 10;
  test_frequency_state.test_frequency_column = 3;
  pc.text("455").enter().key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  F6:Rx+5MHz  Alt:Abort"));
  EXPECT_EQ(uhf_cursor(), 10 * 4 + 3);
  EXPECT_EQ(uhf_text(10, 1), "        ");
  EXPECT_EQ(tx_word(10), 0xFFFF);

  // Entry 1 holds 450.1000 / 450.0000: eight blanks in Transmit clear Receive as well.
  test_frequency_state.test_frequency_entry = 0;
  test_frequency_state.test_frequency_column = 1;
  pc.text("        ").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_text(0, 0), "        ");
  EXPECT_EQ(uhf_text(0, 1), "        ");
  EXPECT_EQ(rx_word(0), 0xFFFF);
  EXPECT_EQ(tx_word(0), 0xFFFF);
  EXPECT_EQ(uhf_cursor(), 1 * 4) << "Enter from Transmit goes to the next Receive";

  // A blank inside a typed frequency is refused.
  pc.text("45 .5").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::text_at(21, 12, 38), "     Invalid Data. Press any key.     ");
  EXPECT_EQ(rx_word(1), 0x8000 | 12048);
}

struct MoveCase {
  const char* name;
  int entry, column;   // where the cursor starts
  std::function<void(ScriptedPc&)> keys;
  int expected;        // entry * 4 + column
};

TEST_F(TestFrequencyEditor, CursorMovesOverTheTwoHalves) {
  auto keys = [](std::initializer_list<uint8_t> scans) {
    std::vector<uint8_t> list(scans);
    return [list](ScriptedPc& p) {
      for (uint8_t s : list) p.key(s);
    };
  };
  const MoveCase cases[] = {
      {"Right from entry 3's second field to entry 11's first", 2, 1, keys({scan::right}), 10 * 4 + 2},
      {"Right from a first field to its second", 2, 0, keys({scan::right}), 2 * 4 + 1},
      {"Right from the right half's second field back to the left", 10, 3, keys({scan::right}), 2 * 4 + 0},
      {"Left from the left half's first field to entry 9's second", 0, 0, keys({scan::left}), 8 * 4 + 3},
      {"Left from the right half's first field to the left's second", 12, 2, keys({scan::left}), 4 * 4 + 1},
      {"Left from a second field", 12, 3, keys({scan::left}), 12 * 4 + 2},
      {"Down from entry 8 into the right half, second field kept", 7, 1, keys({scan::down}), 8 * 4 + 3},
      {"Down from entry 16 to entry 1", 15, 2, keys({scan::down}), 0},
      {"Up from entry 1 to entry 16", 0, 1, keys({scan::up}), 15 * 4 + 3},
      {"Up from entry 9 to entry 8", 8, 2, keys({scan::up}), 7 * 4 + 0},
      {"Home", 13, 3, keys({scan::home}), 0},
      {"End", 3, 1, keys({scan::end}), 15 * 4 + 2},
      {"Enter on an empty entry goes to the next entry's channel", 9, 2, keys({scan::enter}), 10 * 4 + 2},
      {"Enter on an empty entry's shift goes to the next shift", 9, 3, keys({scan::enter}), 10 * 4 + 3},
      {"Enter on a channel with a shift goes to the shift", 1, 0, keys({scan::enter}), 1 * 4 + 1},
      {"Enter from entry 16's empty shift goes to entry 1's shift", 15, 3, keys({scan::enter}), 0 * 4 + 1},
      {"Enter from a shift with a position goes to the next channel", 1, 1, keys({scan::enter}), 2 * 4 + 0},
      {"other keys stay", 4, 0, keys({scan::page_down, scan::tab, scan::f9}), 4 * 4},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(1);
    test_frequency_state.test_frequency_entry = static_cast<uint8_t>(c.entry);
    test_frequency_state.test_frequency_column = static_cast<uint8_t>(c.column);
    c.keys(pc);
    ASSERT_TRUE(run());
    EXPECT_EQ(fcc_cursor(), c.expected) << dump();
    char label[32];
    std::snprintf(label, sizeof label, "< No.%2d: ", c.expected / 4 + 1);
    EXPECT_EQ(fcc_status().substr(0, 9), label);
  }
}

TEST_F(TestFrequencyEditor, EnterIn400MhzGoesReceiveTransmitThenTheNextReceive) {
  start(3);
  test_frequency_state.test_frequency_entry = 15;
  test_frequency_state.test_frequency_column = 2;
  pc.enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_cursor(), 15 * 4 + 3) << dump();
  pc.enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_cursor(), 0);
  pc.right_arrow().right_arrow();
  ASSERT_TRUE(run());
  EXPECT_EQ(uhf_cursor(), 8 * 4 + 2);
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  Alt:Abort"));
}

TEST_F(TestFrequencyEditor, EscAndAltCloseTheWindowAndTheCursorIsKeptForTheNextVisit) {
  for (uint8_t model : {uint8_t{1}, uint8_t{4}}) {
    for (bool alt : {false, true}) {
      SCOPED_TRACE(testing::Message() << "model " << int(model) << (alt ? " Alt" : " Esc"));
      start(model);
      pc.down_arrow().down_arrow().right_arrow();
      if (alt)
        pc.alt_tap();
      else
        pc.esc();
      EXPECT_FALSE(run());
      EXPECT_EQ(pending_command, alt ? cmd_alt : cmd_esc);
      for (int row = 4; row < 23; ++row) EXPECT_EQ(ScriptedPc::text_at(0, row, 80), std::string(80, '.')) << row;
      ASSERT_TRUE(run());
      int expected = 2 * 4 + 1;
      EXPECT_EQ(model == 1 ? fcc_cursor() : uhf_cursor(), expected) << dump();
    }
  }
}

TEST_F(TestFrequencyEditor, AFreshStartOfTheEditorsPutsTheCursorBackOnEntry1) {
  start(1);
  pc.down_arrow().down_arrow().right_arrow().esc();
  EXPECT_FALSE(run());
  reset_editor_state();
  ASSERT_TRUE(run());
  EXPECT_EQ(fcc_cursor(), 0) << dump();
  EXPECT_EQ(fcc_status(), "< No. 1: 851.0125 MHz >");
}

TEST_F(TestFrequencyEditor, EachFormMovesOnItsOwnAndKeepsItsPlace) {
  start(1);
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).right_arrow().right_arrow().down_arrow().enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(window_places.fcc_test_window.col, 20);
  EXPECT_EQ(window_places.fcc_test_window.row, 7);
  EXPECT_EQ(ScriptedPc::char_at(20, 7), 0xC9);
  EXPECT_EQ(ScriptedPc::text_at(20 + 9, 7 + 5, 3), "  1") << "entry 1's channel at the new place";
  EXPECT_EQ(ScriptedPc::char_at(18, 6), '.');

  pc.esc();
  EXPECT_FALSE(run());
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::char_at(20, 7), 0xC9) << "the place holds for the next visit";

  // The 400 MHz form opens at its own place.
  model_type = model_400_f1;
  set_model_test_frequencies();
  draw_screen_under();
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::char_at(13, 6), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(65, 20), 0xBC);
  // Window columns from 1: "Frequency" at 12 and 37, number at 3 and 28, Receive at 8 and 33, Transmit
  // at 17 and 42.
  EXPECT_EQ(ScriptedPc::text_at(14, 10, 51), line_of(51, {{11, "Frequency"}, {36, "Frequency"}}));
  EXPECT_EQ(ScriptedPc::text_at(14, 11, 51), line_of(51, {{2, "No.  Receive  Transmit   No.  Receive  Transmit"}}));
  EXPECT_EQ(ScriptedPc::text_at(14, 12, 51), line_of(51, {{2, " 1"}, {7, "450.1000"}, {16, "450.0000"}, {27, " 9"}}));
  EXPECT_EQ(ScriptedPc::text_at(14, 19, 51), line_of(51, {{2, " 8"}, {27, "16"}}));
  EXPECT_EQ(ScriptedPc::text_at(14, 7, 51), line_of(51, {{18, "Test Frequency"}}));
  EXPECT_EQ(ScriptedPc::text_at(14, 8, 51), line_of(51, {{15, "( 450-488 MHz Radio )"}}));
}

// Runs of edits against the bytes the radio expects, computed here from the channel and frequency rules.
TEST_F(TestFrequencyEditor, EditsLeaveTheRadiosBytes800Mhz) {
  start(1);
  Bytes before = image_bytes();
  // Entry 1: channel 600 shifted. Entry 2: channel 601. Entry 3 cleared. Entry 9: channel 911. Entry 16:
  // channel 12, shifted on and off again.
  pc.text("600").enter().fkey(2).enter();
  pc.text("601").enter().enter();
  pc.text(" ").enter();
  pc.key(scan::home).left_arrow().left_arrow().text("911").enter();
  pc.key(scan::end).text("12").enter().fkey(2).key(scan::space, ' ');
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  std::vector<uint16_t> expected;
  uint16_t defaults[] = {1, 217, 435, 651, 869, 1085, 1303, 1519};
  for (int k = 0; k < 16; ++k) expected.push_back(static_cast<uint16_t>(k < 8 ? 0x8000 | defaults[k] : 0xFFFF));
  expected[0] = 0x8000 | channel_800(600, true);
  expected[1] = 0x8000 | 1201;
  expected[2] = 0xFFFF;
  expected[8] = 0x8000 | (911 + 609);
  expected[15] = 0x8000 | channel_800(12);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(rx_word(k), expected[k]) << k;
    EXPECT_EQ(tx_word(k), expected[k]) << k;
  }
  EXPECT_EQ(fcc_shift(0), "Yes");
  EXPECT_EQ(fcc_channel(1), "601");
  EXPECT_EQ(fcc_shift(1), "No ");
  EXPECT_TRUE(only_test_frequencies_changed(before));
}

TEST_F(TestFrequencyEditor, EditsLeaveTheRadiosBytes400Mhz) {
  start(4);   // F3, 403-430 MHz
  Bytes before = image_bytes();
  // Entry 1 Receive 420.0125 (Transmit kept); entry 8 Receive 410 (Transmit filled); entry 8 Transmit 415.5;
  // entry 9 Receive 404.99 (brought down to the raster), Shift-F6; entry 2 cleared from Receive.
  pc.text("420.0125").enter().esc();
  EXPECT_FALSE(run());
  test_frequency_state.test_frequency_entry = 7;
  test_frequency_state.test_frequency_column = 0;
  pc.text("410").enter().text("415.5").enter().text("404.99").enter().key(scan::shift_f6);
  pc.key(scan::home).down_arrow().text(" ").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(rx_word(0), uhf_word(420.0125));
  EXPECT_EQ(tx_word(0), 0x8000 | 8240);
  EXPECT_EQ(rx_word(1), 0xFFFF);
  EXPECT_EQ(tx_word(1), 0xFFFF);
  EXPECT_EQ(rx_word(7), uhf_word(410));
  EXPECT_EQ(tx_word(7), uhf_word(415.5));
  EXPECT_EQ(rx_word(8), uhf_word(404.9875));
  EXPECT_EQ(tx_word(8), uhf_word(407.9875));
  EXPECT_EQ(uhf_text(8, 0), "404.9875");
  for (int k = 9; k < 16; ++k) {
    EXPECT_EQ(rx_word(k), 0xFFFF) << k;
    EXPECT_EQ(tx_word(k), 0xFFFF) << k;
  }
  EXPECT_EQ(rx_word(2), 0x8000 | 9248) << "the other defaults stay";
  EXPECT_TRUE(only_test_frequencies_changed(before));
}

}  // namespace

// The conventional system editor over the home screen, in the 800/900 MHz layout (FCC channels, -12.5 kHz
// shift) and the 400 MHz layout (receive and transmit frequencies): the table and its cells, the error lines,
// the tones with the QT/DQT list, the derived 400 MHz bits, the System Data window, the shared windows,
// stepping to other systems and the bytes the edits leave in the image.
#include <cstdio>
#include <string>
#include <vector>

#include "editors/conventional_editor.h"
#include "editors/conventional_system_data_window.h"
#include "image/model.h"
#include "trunking_editor_fixture.h"

namespace {

using testpc::ScriptedPc;
using trunkingtest::Bytes;
using trunkingtest::group_at;
using trunkingtest::image_bytes;
using trunkingtest::padded;
using trunkingtest::repeat;
namespace scan = testpc::scan;


// Model types.
constexpr int hx320 = 0, hx310 = 1, f1 = 2, f2 = 3, f3 = 4, sp = 5;

// 400 MHz frequency words, counted here in 12.5 kHz steps above 300 MHz.
constexpr uint16_t steps(double mhz) { return static_cast<uint16_t>((mhz - 300.0) * 80.0 + 0.5); }

const char* const fcc_error = "               ERROR!!  First Input FCC Data.  Press any key                    ";
const char* const rx_error = "           ERROR!!  First Input Rx Frequency Data.  Press any key               ";
const char* const tx_error = "           ERROR!!  First Input Tx Frequency Data.  Press any key               ";

class ConventionalTable : public trunkingtest::EditorScreenTest {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    make_system(0, 2);
  }

  void TearDown() override {
    model_type = model_800;
    EditorScreenTest::TearDown();
  }

  // A fresh image of model `type` as the Model menu leaves it, with system 1 conventional.
  static void use_model(int type) {
    model_type = static_cast<uint8_t>(type);
    band_index = type >= 2 ? static_cast<uint8_t>(type - 2) : 0;
    set_image_defaults();
    set_model_test_frequencies();
    make_system(0, 2);
  }

  int run_editor(int n = 0) { return run_over_home(conventional_editor, n); }

  // Group k + 1 of system n through the group storage, with its words, name (up to 8 bytes, 0 padded)
  // and flag word.
  static void make_group(int n, int k, uint16_t rx, uint16_t tx, uint16_t encode, uint16_t decode,
                         const char* name, uint16_t flags) {
    ASSERT_EQ(add_group(n, k), 0) << "group " << k + 1;
    int at = group_at(n, k);
    ASSERT_GE(at, 0);
    const uint16_t words[5] = {rx, tx, encode, decode, flags};
    for (int i = 0; i < 5; ++i) {
      radio_image[at + 1 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
      radio_image[at + 2 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    put_group_name(at + 11, name);
  }

  static uint16_t word(int n, int k, int offset) {
    int at = group_at(n, k);
    return at < 0 ? 0 : static_cast<uint16_t>(radio_image[at + offset] | (radio_image[at + offset + 1] << 8));
  }
  static uint16_t rx_of(int k) { return word(0, k, 1); }
  static uint16_t tx_of(int k) { return word(0, k, 3); }
  static uint16_t encode_of(int k) { return word(0, k, 5); }
  static uint16_t decode_of(int k) { return word(0, k, 7); }
  static uint16_t flags_of(int k) { return word(0, k, 9); }

  static bool wide() { return has_fcc_channels(model_type); }
  // Table row r (0-9) from the window's column 2 to its right frame.
  static std::string row(int r) { return ScriptedPc::text_at(3, 9 + r, wide() ? 74 : 72); }
  static std::string blank_row(int group) {
    char number[8];
    std::snprintf(number, sizeof number, "  %3d ", group);
    return padded(number, wide() ? 74 : 72);
  }
  static std::string utf8(int col, int row, int len) { return shelltest::screen_utf8(col, row, len); }
  static std::string error_line() { return ScriptedPc::row_text(24); }
  static std::string box_text() { return ScriptedPc::text_at(21, 10, 38); }
  static bool shows_invalid_data() { return ScriptedPc::screen_dump().find("Invalid Data. Press any key.") != std::string::npos; }
};

// ---- Layout ----

TEST_F(ConventionalTable, FccLayoutShowsFrameHeadingsEmptyRowsStatusLineAndKeyHelp) {
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(1, 4, 77), "╔" + repeat("═", 75) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(2, 5, 75), padded(" System No. : 1      Format : Conventional", 75));
  EXPECT_EQ(utf8(1, 6, 77), "╟" + repeat("─", 75) + "╢");
  EXPECT_EQ(ScriptedPc::text_at(2, 7, 75), "                    QT/DQT                               Tx      Tlk       ");
  EXPECT_EQ(ScriptedPc::text_at(2, 8, 75), " F Grp FCC -12.5 Encode Decode Grp-Name Call Horn OptSig Inh Bsy Arnd Data ");
  for (int r = 0; r < 10; ++r) EXPECT_EQ(row(r), blank_row(r + 1)) << r;
  // The bottom frame carries the frequency status of the cursor group.
  EXPECT_EQ(utf8(1, 19, 77),
            "╚" + repeat("═", 10) + "< FCC Grp.1  :   No Data    >" + repeat("═", 36) + "╝");
  // The shadow stays on the screen: right of the frame and under it.
  EXPECT_EQ(ScriptedPc::attr_at(78, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(78, 19), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(2, 20), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(79, 5), display_back_colour);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5874 bytes");
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main", 80));
  EXPECT_TRUE(shelltest::cells_have_attr(5, 9, 3, feature_highlight_colour));
  EXPECT_TRUE(shelltest::cells_have_attr(5, 10, 3, windows_colour));
  EXPECT_EQ(help_screen, 1232);
  EXPECT_EQ(help_topic, 74);
}

TEST_F(ConventionalTable, UhfLayoutShowsFrameHeadingsBandAndEmptyRows) {
  use_model(f1);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(1, 4, 75), "╔" + repeat("═", 73) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(2, 5, 73),
            padded(" System No. : 1   Format : Conventional    Frequency : 450 - 488MHz", 73));
  EXPECT_EQ(ScriptedPc::text_at(2, 7, 73), padded("          Frequency          QT/DQT", 73));
  EXPECT_EQ(ScriptedPc::text_at(2, 8, 73), " F Grp Receive  Transmit   Dec   Enc  Grp-Name Call Horn OptSig Bsy Data ");
  for (int r = 0; r < 10; ++r) EXPECT_EQ(row(r), blank_row(r + 1)) << r;
  EXPECT_EQ(utf8(1, 19, 75), "╚" + repeat("═", 73) + "╝");
  EXPECT_EQ(ScriptedPc::attr_at(76, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(2, 20), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 30), "Model Type : HX-210[400MHz F1]");
  EXPECT_EQ(help_screen, 1232);
  EXPECT_EQ(help_topic, 76);
}

struct BandCase {
  int model;
  int col;   // screen column of the band text
  const char* text;
};

class ConventionalBand : public ConventionalTable, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ConventionalBand, HeaderNamesTheBandOfTheModel) {
  use_model(GetParam().model);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(GetParam().col, 5, 12), GetParam().text);
  EXPECT_EQ(ScriptedPc::text_at(45, 5, 11), "Frequency :");
}

INSTANTIATE_TEST_SUITE_P(Models, ConventionalBand,
                         ::testing::Values(BandCase{f1, 57, "450 - 488MHz"}, BandCase{f2, 57, "488 - 520MHz"},
                                           BandCase{f3, 57, "403 - 430MHz"}, BandCase{sp, 58, "403 - 520MHz"}));

TEST_F(ConventionalTable, FccRowShowsChannelShiftTonesNameOptionsAndMarker) {
  // Channel 601 with its -12.5 kHz shift on (index 1200), bit 15 of the words set for another field.
  make_group(0, 4, 0x8000 | 1200, 0x8000 | 1200, 0xC29E, 0x6C81, "AB\xFF" "C", 0xFEE6);
  make_group(0, 6, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);   // channel 5, no tones
  make_group(0, 7, 0x7FFF, 0x7FFF, 0xFFFF, 0x7FFF, "", 0xFFFF);   // a group without channel
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 1);
  set_byte(fixed_call_group_at, 5);
  pc.down_arrow().down_arrow().down_arrow().down_arrow();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(row(4), padded("*   5 601  Yes   67.0  D023N  AB C     Yes  No    Yes   No  Yes No   Yes", 74));
  EXPECT_EQ(row(6), "    7   5  No                          No   No    No    No  No  No   No   ");
  EXPECT_EQ(row(7), "    8      ***                         No   No    No    No  No  No   No   ");
  // Channel 601 shifted lies 12.5 kHz below 866.0125 MHz.
  EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.5  : 866.0000 MHz >");
  EXPECT_EQ(ScriptedPc::row_text(0), "  File  Model  Edit  Program  Setup                     F10=Fix Call  F1=Help   ");
}

TEST_F(ConventionalTable, UhfRowShowsFrequenciesTonesNameAndOptions) {
  use_model(f1);
  make_group(0, 2, steps(450.1), steps(455.125), 0xC29E, 0x6C81, "CAR 7", 0xFEF6);
  // 10 kHz steps (raster flags clear): 15000 steps is 450.0000 MHz.
  make_group(0, 3, 15000, 0x7FFF, 0xFFFF, 0xFFFF, "", 0xFF3F);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(row(2), padded("    3 450.1000 455.1250  D023N  67.0 CAR 7    Yes  No    Yes   No  Yes", 72));
  EXPECT_EQ(row(3), "    4 450.0000                                No   No    No    No  No   ");
}

TEST_F(ConventionalTable, DataGroupIsDrawnWithDataYesAndTheBitCleared) {
  make_group(0, 1, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 2);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(1).substr(69, 3), "Yes");
  EXPECT_EQ(flags_of(1), 0xFEFF);
}

struct ColumnCase {
  int model;
  int column;
  int topic;
  const char* line;
  const char* shift_line;   // with the group existing
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << "model " << c.model << " column " << c.column; }

class ConventionalColumnHelp : public ConventionalTable, public ::testing::WithParamInterface<ColumnCase> {};

// The help topic explains the column under the cursor; the key-help line offers what the column does.
TEST_P(ConventionalColumnHelp, TopicKeyHelpAndShiftVariant) {
  const ColumnCase& c = GetParam();
  use_model(c.model);
  make_group(0, 0, c.model < 2 ? 9 : steps(450), 0x7FFF, 0xFFFF, 0xFFFF, "", 0xFFFF);
  for (int i = 0; i < c.column; ++i) pc.right_arrow();
  pc.check([&] {
    EXPECT_EQ(help_topic, c.topic);
    EXPECT_EQ(help_screen, 1232);
    EXPECT_EQ(ScriptedPc::row_text(24), padded(std::string("  ") + c.line, 80));
  });
  pc.down(pc::shift_left);
  pc.check([&] { EXPECT_EQ(ScriptedPc::row_text(24), padded(std::string("S+") + c.shift_line, 80)); });
  // Without the group the copy is not offered.
  pc.up(pc::shift_left).down_arrow().down(pc::shift_left);
  EXPECT_EQ(run_editor(), still_open);
  std::string without = c.shift_line;
  without.replace(without.find("F3:Grp Copy  "), 13, "");
  EXPECT_EQ(ScriptedPc::row_text(24), padded("S+" + without, 80));
}

const char* const input_line = "Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main";
const char* const select_line = "Arrows:Move  Space,F2:Select  F9:Sys Data  Alt:Abort  Esc:Main";
const char* const tone_line = "Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main  F2:QT/DQT List";
const char* const transmit_line = "Arrows:Move  Enter:Input  F6:Rx+5MHz  F9:Sys Data  Alt:Abort  Esc:Main";
const char* const jump = "F3:Grp Copy  F7:Grp Jump";
const char* const select_jump = "F2:Select  F3:Grp Copy  F7:Grp Jump";

INSTANTIATE_TEST_SUITE_P(
    Columns, ConventionalColumnHelp,
    ::testing::Values(
        ColumnCase{hx310, 0, 74, input_line, jump}, ColumnCase{hx310, 1, 75, select_line, select_jump},
        ColumnCase{hx310, 2, 78, tone_line, jump}, ColumnCase{hx310, 3, 79, tone_line, jump},
        ColumnCase{hx310, 4, 80, input_line, jump}, ColumnCase{hx310, 5, 81, select_line, select_jump},
        ColumnCase{hx310, 6, 82, select_line, select_jump}, ColumnCase{hx310, 7, 83, select_line, select_jump},
        ColumnCase{hx310, 8, 84, select_line, select_jump}, ColumnCase{hx310, 9, 85, select_line, select_jump},
        ColumnCase{hx310, 10, 86, select_line, select_jump}, ColumnCase{hx310, 11, 87, select_line, select_jump},
        ColumnCase{f1, 0, 76, input_line, jump},
        ColumnCase{f1, 1, 77, transmit_line, "F6:Rx+3MHz  F3:Grp Copy  F7:Grp Jump"},
        ColumnCase{f1, 2, 79, tone_line, jump}, ColumnCase{f1, 3, 78, tone_line, jump},
        ColumnCase{f1, 4, 80, input_line, jump}, ColumnCase{f1, 5, 81, select_line, select_jump},
        ColumnCase{f1, 6, 82, select_line, select_jump}, ColumnCase{f1, 7, 83, select_line, select_jump},
        ColumnCase{f1, 8, 85, select_line, select_jump}, ColumnCase{f1, 9, 87, select_line, select_jump}));

// ---- FCC channel (800/900 MHz) ----

TEST_F(ConventionalTable, Channel100OnAnEmptyRowCreatesTheGroupWithBothWordsTheChannelWord) {
  pc.text("100").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    int at = group_at(0, 0);
    ASSERT_EQ(at, 0x10E);
    // Channel 100 is index 199 (0x00C7) in both words; everything else of the new record stays erased.
    Bytes record = {1, 0xC7, 0x80, 0xC7, 0x80};
    record.resize(19, 0xFF);
    EXPECT_EQ(Bytes(radio_image + at, radio_image + at + 19), record);
    EXPECT_EQ(radio_image[group_count_at], 1);
    EXPECT_EQ(free_area_count, 5874 - 19);
    EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5855 bytes");
    EXPECT_EQ(row(0), "    1 100  No                          No   No    No    No  No  No   No   ");
    EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.1  : 853.4875 MHz >");
    EXPECT_EQ(pc.beeps(), 0);
    // Enter went on to the -12.5 column: channel 100 has a shifted position.
    EXPECT_EQ(help_topic, 75);
  });
  // The home screen kept behind the editor shows the new count once the editor is left.
  pc.esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5855 bytes");
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
}

struct ChannelCase {
  int model;
  const char* typed;
  uint16_t word;
  int beeps;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << "model " << c.model << " typed " << c.typed; }

class ConventionalChannelClamp : public ConventionalTable, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ConventionalChannelClamp, ChannelsAreBroughtIntoTheModelsRangeWithOneBeep) {
  const ChannelCase& c = GetParam();
  use_model(c.model);
  pc.text(c.typed).enter();
  EXPECT_EQ(run_editor(), still_open);
  ASSERT_GE(group_at(0, 0), 0);
  EXPECT_EQ(rx_of(0), 0x8000 | c.word);
  EXPECT_EQ(tx_of(0), 0x8000 | c.word);
  EXPECT_EQ(pc.beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Typed, ConventionalChannelClamp,
                         ::testing::Values(ChannelCase{hx310, "0", 1, 1}, ChannelCase{hx310, "1", 1, 0},
                                           ChannelCase{hx310, "600", 1199, 0}, ChannelCase{hx310, "601", 1201, 0},
                                           ChannelCase{hx310, "911", 1520, 0}, ChannelCase{hx310, "999", 1520, 1},
                                           ChannelCase{hx320, "1", 6721, 0}, ChannelCase{hx320, "400", 7119, 1},
                                           ChannelCase{hx320, "0", 6721, 1}));

TEST_F(ConventionalTable, ClearingTheChannelDeletesTheGroupAndClearingAToneBlanksOnlyTheTone) {
  make_group(0, 0, 9, 9, 0xC29E, 0xC29E, "FIRE", 0x0000);
  // Decode tone with bit 15 clear: that bit belongs to another field and stays as it is.
  make_group(0, 1, 11, 11, 0xC29E, 0x6C81, "POLICE", 0x0000);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  pc.text("   ").enter();                                               // group 1: channel cleared
  pc.down_arrow().right_arrow().right_arrow().text(" ").enter();   // group 2: Decode cleared
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(group_at(0, 0), -1);
  EXPECT_EQ(radio_image[group_count_at], 1);
  EXPECT_EQ(free_area_count, 5874 - 19);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5855 bytes");
  EXPECT_EQ(decode_of(1), 0x7FFF);
  EXPECT_EQ(encode_of(1), 0xC29E);
  EXPECT_EQ(rx_of(1), 11);
  EXPECT_EQ(row(0), blank_row(1));
  EXPECT_EQ(row(1), "    2   6  No    67.0         POLICE   Yes  Yes   Yes   Yes Yes Yes  Yes  ");
}

TEST_F(ConventionalTable, ClearingTheEncodeToneGivesTheBlankEncodeWord) {
  make_group(0, 0, 9, 9, 0xC29E, 0xEC81, "", 0xFFFF);
  pc.right_arrow().right_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(encode_of(0), 0xFFFF);
  EXPECT_EQ(decode_of(0), 0xEC81);
}

TEST_F(ConventionalTable, BlankInsideTheChannelIsInvalidDataAndStoresNothing) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  Bytes before = image_bytes();
  pc.text("1 2").enter();
  pc.check([&] { EXPECT_TRUE(shows_invalid_data()) << dump(); });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(help_topic, 74);
}

TEST_F(ConventionalTable, TheChannelOfA900MHzRowShowsNoShiftAndEnterSkipsTheShiftColumn) {
  use_model(hx320);
  pc.text("12").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(row(0).substr(0, 14), "    1  12  ***");
    EXPECT_EQ(rx_of(0), 0x8000 | 6732);
    EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.1  : 935.1500 MHz >");
    // The cursor went from the channel straight to Encode.
    EXPECT_EQ(help_topic, 78);
  });
  // The same on Enter alone; Y and Space in the -12.5 column only beep.
  pc.key(scan::home).left_arrow().left_arrow().enter();
  pc.check([&] { EXPECT_EQ(help_topic, 78); });
  pc.left_arrow().text("y").left_arrow().text(" ");
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(rx_of(0), 0x8000 | 6732);
  EXPECT_EQ(tx_of(0), 0x8000 | 6732);
  EXPECT_EQ(pc.beeps(), 2);
}

TEST_F(ConventionalTable, An800MHzChannelWithoutShiftedPositionIsSkippedToo) {
  pc.text("603").enter();
  pc.check([&] {
    EXPECT_EQ(row(0).substr(0, 14), "    1 603  ***");
    EXPECT_EQ(help_topic, 78);
  });
  pc.down_arrow().left_arrow().left_arrow().text("602").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(1).substr(0, 14), "    2 602  No ");
  EXPECT_EQ(help_topic, 75);
}

TEST_F(ConventionalTable, ShiftColumnMovesTheChannelAndTheTransmitWordFollows) {
  make_group(0, 0, 0x8000 | 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);   // channel 5
  pc.right_arrow().text("y");
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(rx_of(0), 0x8000 | 8);
    EXPECT_EQ(tx_of(0), 8);
    EXPECT_EQ(row(0).substr(0, 14), "    1   5  Yes");
    EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.1  : 851.1000 MHz >");
    EXPECT_EQ(help_topic, 78);   // Y acted as Enter
  });
  // Y on a shifted channel keeps it; Space toggles it back; N on an unshifted channel keeps it.
  pc.left_arrow().text("y");
  pc.check([&] { EXPECT_EQ(rx_of(0), 0x8000 | 8); });
  pc.left_arrow().text(" ");
  pc.check([&] {
    EXPECT_EQ(rx_of(0), 0x8000 | 9);
    EXPECT_EQ(tx_of(0), 9);
  });
  pc.text("n");
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(rx_of(0), 0x8000 | 9);
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- Tones ----

TEST_F(ConventionalTable, TypedTonesAreStoredInTheirWordsAndTheDecodeWordKeepsBit15) {
  make_group(0, 0, 9, 9, 0xFFFF, 0x7FFF, "", 0xFFFF);
  pc.right_arrow().right_arrow().text("67").enter().text("D023").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(encode_of(0), 0xC29E);
  EXPECT_EQ(decode_of(0), 0x6C81);
  EXPECT_EQ(row(0).substr(16, 14), " 67.0  D023N  ");
  EXPECT_EQ(help_topic, 80);
}

TEST_F(ConventionalTable, AToneTheToneStoreRejectsGivesInvalidDataAndKeepsTheWord) {
  make_group(0, 0, 9, 9, 0xC29E, 0xFFFF, "", 0xFFFF);
  Bytes before = image_bytes();
  // After "D" the field takes only octal digits: "D089" leaves "D0", which is no code.
  pc.right_arrow().right_arrow().text("D089").enter();
  pc.check([&] {
    EXPECT_TRUE(shows_invalid_data()) << dump();
    EXPECT_EQ(pc.beeps(), 2);   // the error box's two
  });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(help_topic, 78);
}

TEST_F(ConventionalTable, F2OpensTheToneListAndThePickedToneIsStored) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  pc.right_arrow().right_arrow().right_arrow().fkey(2);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(ScriptedPc::text_at(60, 5, 17), "     QT/DQT      ");
    EXPECT_EQ(ScriptedPc::text_at(60, 7, 17), " 67.0\xB3" "D023N\xB3" "D023I");
    EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Alt:Abort  Enter:Input  Esc:Main", 80));
    // The table stays around the list.
    EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 1 ");
  });
  pc.down_arrow().right_arrow().enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  // "D025N" (pattern 0xA81) into the Decode word, whose bit 15 stays.
  EXPECT_EQ(decode_of(0), 0xEA81 & 0xFFFF);
  EXPECT_EQ(encode_of(0), 0xFFFF);
  EXPECT_EQ(row(0).substr(23, 5), "D025N");
  EXPECT_EQ(help_topic, 80);
}

TEST_F(ConventionalTable, APickedBlankCellIsInvalidDataAndAltKeepsTheEditor) {
  make_group(0, 0, 9, 9, 0xC29E, 0xFFFF, "", 0xFFFF);
  Bytes before = image_bytes();
  pc.right_arrow().right_arrow().fkey(2).key(scan::end).enter();
  pc.check([&] { EXPECT_TRUE(shows_invalid_data()) << dump(); });
  pc.enter().fkey(2).down_arrow().alt_tap();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(help_topic, 78);
  EXPECT_EQ(ScriptedPc::text_at(60, 5, 17).find("QT/DQT"), std::string::npos);
}

TEST_F(ConventionalTable, TonesBeforeAChannelGiveTheFccErrorLineAndStoreNothing) {
  Bytes before = image_bytes();
  pc.right_arrow().right_arrow().text("67").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(error_line(), fcc_error);
    EXPECT_TRUE(shelltest::cells_have_attr(0, 24, 80, screen_border_colour));
    EXPECT_EQ(pc.beeps(), 1);
  });
  // F2 on the same row opens no list; a blank tone stores nothing either.
  pc.enter().fkey(2);
  pc.check([&] {
    EXPECT_EQ(error_line(), fcc_error);
    EXPECT_EQ(ScriptedPc::text_at(60, 5, 17).find("QT/DQT"), std::string::npos);
  });
  pc.enter().right_arrow().text(" ").enter().enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 3);
  EXPECT_EQ(ScriptedPc::row_text(24).substr(0, 26), "  Arrows:Move  Enter:Input");
}

// ---- Name and options ----

TEST_F(ConventionalTable, NameBeforeAChannelGivesTheErrorLineOfTheLayout) {
  Bytes before = image_bytes();
  pc.key(scan::home);
  for (int i = 0; i < 4; ++i) pc.right_arrow();
  pc.text("alpha").enter();
  pc.check([&] { EXPECT_EQ(error_line(), fcc_error); });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);

  use_model(f1);
  before = image_bytes();
  for (int i = 0; i < 4; ++i) pc.right_arrow();
  pc.text("alpha").enter();
  pc.check([&] { EXPECT_EQ(error_line(), rx_error); });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
}

TEST_F(ConventionalTable, NameIsStoredPaddedWithZeros) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "OLDNAME1", 0xFFFF);
  for (int i = 0; i < 4; ++i) pc.right_arrow();
  pc.text("car 7").enter();
  EXPECT_EQ(run_editor(), still_open);
  int at = group_at(0, 0);
  EXPECT_EQ(Bytes(radio_image + at + 11, radio_image + at + 19), Bytes({'C', 'A', 'R', ' ', '7', 0, 0, 0}));
  EXPECT_EQ(row(0).substr(30, 8), "CAR 7   ");
  EXPECT_EQ(help_topic, 81);
}

TEST_F(ConventionalTable, YAndNSetOptionsAndActAsEnterAndSpaceToggles) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  for (int i = 0; i < 5; ++i) pc.right_arrow();
  // Call "Y" (on to Horn), Horn "Y", OptSig Space (stays), Inh ... by Right, then "N" on OptSig.
  pc.text("y").text("Y").text(" ");
  pc.check([&] {
    EXPECT_EQ(flags_of(0), 0xFFFF & ~(0x0008 | 0x0020 | 0x0001));
    EXPECT_EQ(help_topic, 83);
  });
  pc.text("n").text("y").text("y").text("y");
  EXPECT_EQ(run_editor(), still_open);
  // Inh (bit 2), Bsy (bit 4) and Arnd (bit 1) "Yes" on the 800 MHz layout.
  EXPECT_EQ(flags_of(0), 0xFFFF & ~(0x0008 | 0x0020 | 0x0004 | 0x0010 | 0x0002));
  EXPECT_EQ(row(0).substr(38), " Yes  Yes   No    Yes Yes Yes  No   ");
  EXPECT_EQ(help_topic, 87);
}

TEST_F(ConventionalTable, OptionKeysOnARowWithoutChannelChangeNothing) {
  make_group(0, 1, 0x7FFF, 0x7FFF, 0xFFFF, 0x7FFF, "", 0xFFFF);
  Bytes before = image_bytes();
  for (int i = 0; i < 5; ++i) pc.right_arrow();
  pc.text("y");               // nothing, no beep, no move
  pc.text(" ");               // one beep
  pc.down_arrow().text(" ");  // one beep
  pc.fkey(2);                 // one beep
  pc.left_arrow().left_arrow().left_arrow().left_arrow().text(" ");   // -12.5: one beep
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 4);
  EXPECT_EQ(help_topic, 75);
}

class ConventionalDataColumn : public ConventionalTable, public ::testing::WithParamInterface<int> {};

TEST_P(ConventionalDataColumn, NOnTheDataGroupShowsTheWarningAndDataStaysYes) {
  use_model(GetParam());
  make_group(0, 2, GetParam() < 2 ? 9 : steps(450), 0x7FFF, 0xFFFF, 0xFFFF, "", 0xFEFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 3);
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().left_arrow();   // Left from column 0 wraps to Data
  pc.check([&] { EXPECT_EQ(help_topic, 87); });
  pc.text("n");
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(ScriptedPc::text_at(21, 8, 43), "                  Error !!                 ");
    EXPECT_EQ(ScriptedPc::text_at(21, 10, 43), "   This group is programmed to the Data    ");
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(flags_of(2) & 0x0100, 0);
  // Data back to "Yes" and nothing else of the record changed.
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(row(2).substr(wide() ? 69 : 67, 3), "Yes");
  // "N" acted as Enter: on to the next row's first column.
  EXPECT_EQ(help_topic, GetParam() < 2 ? 74 : 76);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConventionalDataColumn, ::testing::Values(hx310, f1));

// ---- Frequencies (400 MHz) ----

class ConventionalUhf : public ConventionalTable {
 protected:
  void SetUp() override {
    ConventionalTable::SetUp();
    use_model(f1);
  }
};

TEST_F(ConventionalUhf, ReceiveOnAnEmptyRowCreatesTheGroupWithTheFrequencyAndBit2Clear) {
  pc.text("450.1").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    int at = group_at(0, 0);
    ASSERT_EQ(at, 0x10E);
    EXPECT_EQ(rx_of(0), 0x8000 | steps(450.1));
    EXPECT_EQ(tx_of(0), 0xFFFF);
    // Bit 2 (transmit stored) clear; talk around "No" after the Enter: receive and transmit differ.
    EXPECT_EQ(flags_of(0), 0xFFFB);
    EXPECT_EQ(free_area_count, 5874 - 19);
    EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5855 bytes");
    EXPECT_EQ(row(0), "    1 450.1000                                No   No    No    No  No   ");
    EXPECT_EQ(help_topic, 77);
    EXPECT_EQ(pc.beeps(), 0);
  });
  // Clearing it removes the group.
  pc.left_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(group_at(0, 0), -1);
  EXPECT_EQ(radio_image[group_count_at], 0);
  EXPECT_EQ(free_area_count, 5874);
}

struct BandClampCase {
  int model;
  const char* typed;
  uint16_t word;
  int beeps;
};

void PrintTo(const BandClampCase& c, std::ostream* os) { *os << "model " << c.model << " typed " << c.typed; }

class ConventionalBandClamp : public ConventionalTable, public ::testing::WithParamInterface<BandClampCase> {};

TEST_P(ConventionalBandClamp, FrequenciesAreBroughtIntoTheBandWithOneBeep) {
  const BandClampCase& c = GetParam();
  use_model(c.model);
  pc.text(c.typed).enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(rx_of(0), 0x8000 | c.word);
  EXPECT_EQ(pc.beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Typed, ConventionalBandClamp,
                         ::testing::Values(BandClampCase{f1, "449", steps(450), 1},
                                           BandClampCase{f1, "450.0124", steps(450), 0},
                                           BandClampCase{f1, "450.0125", steps(450.0125), 0},
                                           BandClampCase{f1, "500", steps(488), 1},
                                           BandClampCase{f2, "480", steps(488), 1},
                                           BandClampCase{f3, "431", steps(430), 1},
                                           BandClampCase{sp, "520", steps(520), 0},
                                           BandClampCase{sp, "403", steps(403), 0}));

TEST_F(ConventionalUhf, BlankAmongTheFirstThreeCharactersIsInvalidData) {
  Bytes before = image_bytes();
  pc.text("45 .1").enter();
  pc.check([&] { EXPECT_TRUE(shows_invalid_data()) << dump(); });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
}

TEST_F(ConventionalUhf, TransmitBeforeReceiveGivesTheRxErrorLineAndStoresNothing) {
  Bytes before = image_bytes();
  pc.right_arrow().text("450").enter();
  pc.check([&] {
    EXPECT_EQ(error_line(), rx_error);
    EXPECT_EQ(pc.beeps(), 1);
  });
  // A blank transmit, F6 and Shift-F6 on a row without group store nothing either.
  pc.enter().text(" ").enter().left_arrow().fkey(6).key(scan::shift_f6);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 3);
}

TEST_F(ConventionalUhf, TalkAroundIsOnForEqualFrequenciesAndTonesAndOffOnceTheTransmitDiffers) {
  pc.text("450.1").enter().text("450.1").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(tx_of(0), 0x8000 | steps(450.1));
    // Bit 2 set (a transmit frequency), bit 1 clear (talk around).
    EXPECT_EQ(flags_of(0), 0xFFFD);
  });
  // The same tone both ways keeps it on; another transmit frequency turns it off.
  pc.text("67").enter().text("67").enter();
  pc.check([&] { EXPECT_EQ(flags_of(0) & 0x0002, 0); });
  pc.left_arrow().left_arrow().left_arrow().text("450.2").enter();
  pc.check([&] {
    EXPECT_EQ(tx_of(0), 0x8000 | steps(450.2));
    EXPECT_EQ(flags_of(0), 0xFFFF);
  });
  // Back to equal frequencies with different tones: still off.
  pc.left_arrow().text("450.1").enter().right_arrow().text("71.9").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(tx_of(0), 0x8000 | steps(450.1));
  EXPECT_EQ(encode_of(0), 0xC2CF);
  EXPECT_EQ(flags_of(0) & 0x0002, 0x0002);
}

TEST_F(ConventionalUhf, RemovingTheTransmitFrequencyRemovesTheEncodeTone) {
  make_group(0, 0, steps(450), steps(455), 0xC29E, 0xC29E, "", 0xFFFF);
  pc.right_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(tx_of(0), 0x7FFF);
  EXPECT_EQ(encode_of(0), 0xFFFF);
  EXPECT_EQ(decode_of(0), 0xC29E);
  EXPECT_EQ(flags_of(0) & 0x0004, 0);
  EXPECT_EQ(row(0).substr(0, 36), "    1 450.0000            67.0      ");
}

TEST_F(ConventionalUhf, F6AndShiftF6SetTheTransmitFrequencyFromTheReceiveFrequency) {
  make_group(0, 0, steps(450), 0x7FFF, 0xFFFF, 0xFFFF, "", 0xFFFB);
  pc.right_arrow().fkey(6);
  pc.check([&] {
    EXPECT_EQ(tx_of(0), steps(455));
    EXPECT_EQ(flags_of(0), 0xFFFF);
    EXPECT_EQ(row(0).substr(6, 17), "450.0000 455.0000");
  });
  pc.key(scan::shift_f6);
  pc.check([&] { EXPECT_EQ(row(0).substr(6, 17), "450.0000 453.0000"); });
  // Clamped to the band: 428 + 3 on an F3 radio.
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(tx_of(0), steps(453));
  EXPECT_EQ(pc.beeps(), 0);

  use_model(f3);
  make_group(0, 0, steps(428), 0x7FFF, 0xFFFF, 0xFFFF, "", 0xFFFB);
  pc.right_arrow().key(scan::shift_f6);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(tx_of(0), steps(430));
  EXPECT_EQ(pc.beeps(), 1);
}

TEST_F(ConventionalUhf, EncToneNeedsATransmitFrequency) {
  make_group(0, 0, steps(450), 0x7FFF, 0xFFFF, 0xC29E, "", 0xFFFB);
  Bytes before = image_bytes();
  pc.right_arrow().right_arrow().right_arrow().text("67").enter();
  pc.check([&] { EXPECT_EQ(error_line(), tx_error); });
  pc.enter().fkey(2);
  pc.check([&] {
    EXPECT_EQ(error_line(), tx_error);
    EXPECT_EQ(ScriptedPc::text_at(60, 5, 17).find("QT/DQT"), std::string::npos);
  });
  pc.enter().fkey(6);   // nothing to copy onto: one beep
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 3);
}

TEST_F(ConventionalUhf, F6InTheEncColumnCopiesTheDecTone) {
  // The Decode word's bit 15 belongs to another field: the copy takes the tone as the radio reads it.
  make_group(0, 0, steps(450), steps(450), 0xFFFF, 0x6C81, "", 0xFFFF);
  pc.right_arrow().right_arrow().right_arrow().fkey(6);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(encode_of(0), 0xEC81);
  EXPECT_EQ(decode_of(0), 0x6C81);
  EXPECT_EQ(row(0).substr(25, 11), "D023N D023N");
  // Equal frequencies and tones: talk around on.
  EXPECT_EQ(flags_of(0) & 0x0002, 0);
}

TEST_F(ConventionalUhf, TonesBeforeAReceiveFrequencyGiveTheRxErrorLine) {
  Bytes before = image_bytes();
  pc.right_arrow().right_arrow().text("67").enter();
  pc.check([&] { EXPECT_EQ(error_line(), rx_error); });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
}

// ---- Cursor ----

TEST_F(ConventionalTable, EnterAndLeftRightWalkTheColumnsOfEachLayout) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  for (int i = 0; i < 12; ++i) pc.enter();
  pc.check([&] {
    EXPECT_EQ(help_topic, 74);
    EXPECT_TRUE(shelltest::cells_have_attr(5, 10, 3, feature_highlight_colour));   // group 2
  });
  pc.left_arrow();
  pc.check([&] {
    EXPECT_EQ(help_topic, 87);
    EXPECT_TRUE(shelltest::cells_have_attr(72, 10, 3, feature_highlight_colour));
  });
  pc.right_arrow().right_arrow();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(help_topic, 75);
  EXPECT_TRUE(shelltest::cells_have_attr(14, 10, 3, feature_highlight_colour));

  use_model(f1);
  for (int i = 0; i < 10; ++i) pc.enter();
  pc.check([&] { EXPECT_TRUE(shelltest::cells_have_attr(5, 10, 3, feature_highlight_colour)); });
  pc.left_arrow();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(help_topic, 87);
  EXPECT_TRUE(shelltest::cells_have_attr(70, 10, 3, feature_highlight_colour));
}

TEST_F(ConventionalTable, PagesAndJumpFollowTheGroupTableRules) {
  pc.down_arrow().down_arrow().key(scan::page_up);
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(5, 9, 3), " 11");
    EXPECT_TRUE(shelltest::cells_have_attr(5, 11, 3, feature_highlight_colour));   // group 13, third row
    EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.13 :   No Data    >");
  });
  pc.key(scan::end);
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(5, 9, 3), "241");
    EXPECT_TRUE(shelltest::cells_have_attr(5, 18, 3, feature_highlight_colour));
  });
  pc.key(scan::shift_f7).text("100").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(12, 19, 29), "< FCC Grp.100:   No Data    >");
  EXPECT_TRUE(shelltest::cells_have_attr(5, 18, 3, feature_highlight_colour));
  EXPECT_EQ(ScriptedPc::text_at(5, 18, 3), "100");
}

// ---- Window position ----

TEST_F(ConventionalTable, OnePlaceServesBothWidthsWithFrameAndShadowOnTheScreen) {
  // Moved as far right as the narrow table goes ...
  use_model(f1);
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1);
  for (int i = 0; i < 3; ++i) pc.right_arrow();
  pc.down_arrow().enter();
  pc.check([&] {
    EXPECT_EQ(window_places.conventional_table.col, 4);
    EXPECT_EQ(window_places.conventional_table.row, 5);
    EXPECT_EQ(utf8(4, 5, 1), "╔");
    EXPECT_EQ(ScriptedPc::attr_at(79, 6), shadow_colour);
  });
  EXPECT_EQ(run_editor(), still_open);
  // ... the wide table of the 800 MHz layout is drawn where it still fits.
  use_model(hx310);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(2, 5, 77), "╔" + repeat("═", 75) + "╗");
  EXPECT_EQ(ScriptedPc::attr_at(79, 6), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(3, 6, 15), " System No. : 1");
}

// ---- Other systems and leaving ----

TEST_F(ConventionalTable, F7StepsToTheNextConventionalSystemAndHandsATrunkingOneBack) {
  make_system(2, 2);   // editing system 3; system 1 conventional, system 5 trunking
  make_system(4, 1);
  make_group(2, 0, 9, 9, 0xFFFF, 0xFFFF, "THIRD", 0xFFFF);
  pc.down_arrow().fkey(8);
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 1 ");
    EXPECT_TRUE(shelltest::cells_have_attr(5, 9, 3, feature_highlight_colour));
  });
  pc.fkey(7);
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 3 ");
    EXPECT_EQ(row(0).substr(30, 5), "THIRD");
  });
  pc.fkey(7);
  EXPECT_EQ(run_editor(2), 5);
  EXPECT_EQ(pending_command, cmd_f7);
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
}

TEST_F(ConventionalTable, F8WithNoOtherUsedSystemSaysSo) {
  pc.fkey(8);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_NE(box_text().find("Other System Not Used"), std::string::npos);
    EXPECT_EQ(box_text().find("Systems"), std::string::npos);
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 1 ");
}

// The home screen alternates between the two editors as each steps onto a system of the other format.
TEST_F(ConventionalTable, HomeScreenHandsOverBetweenTheEditorsInBothDirections) {
  make_system(1, 1);   // system 2 trunking
  make_system(2, 2);   // system 3 conventional
  // Enter on system 1 (conventional): F7 to the trunking system 2, F7 from there to system 3, F8 back.
  pc.enter();
  pc.check([&] { EXPECT_NE(dump().find("Format : Conventional"), std::string::npos); });
  pc.fkey(7);
  pc.check([&] {
    EXPECT_NE(dump().find("Format : Trunking"), std::string::npos);
    EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 2 ");
  });
  pc.fkey(7);
  pc.check([&] {
    EXPECT_NE(dump().find("Format : Conventional"), std::string::npos);
    EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 3 ");
  });
  pc.fkey(8);
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 2 "); });
  pc.esc();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
  // The cursor stays on the system where Enter was pressed.
  EXPECT_EQ(home_screen.home_row, 0);
  EXPECT_EQ(home_screen.home_column, 0);
  EXPECT_EQ(pc.checks_left(), 0u);
}

TEST_F(ConventionalTable, FixedCallWithoutFixedGroupKeepsTheEditorOpenAndF10SetsIt) {
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 255);
  set_byte(fixed_call_group_at, 255);
  make_group(0, 2, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  pc.esc();
  pc.check([&] { EXPECT_NE(box_text().find("Set Fixed Group. Press Any Key."), std::string::npos) << dump(); });
  pc.enter().down_arrow().down_arrow().fkey(10);
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(30, 8, 24), "    Fixed Revert Call   "); });
  pc.enter();
  pc.check([&] { EXPECT_EQ(row(2).substr(0, 5), "*   3"); });
  pc.esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(get_byte(fixed_call_system_at), 1);
  EXPECT_EQ(get_byte(fixed_call_group_at), 3);
}

TEST_F(ConventionalTable, ConfirmedExitInsideTheToneListUnwindsTheEditor) {
  make_group(0, 0, 9, 9, 0xFFFF, 0xFFFF, "", 0xFFFF);
  hot_key_windows.exit = [] { exit_requested = 1; };
  // Not even a missing fixed group holds it.
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 255);
  set_byte(fixed_call_group_at, 255);
  pc.right_arrow().right_arrow().fkey(2).fkey(3);
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
}

// ---- Shared windows over this table ----

TEST_F(ConventionalTable, GroupCopyIsDrawnOverThisTableAndCopiesTheWholeRecord) {
  make_group(0, 0, 0x8000 | 9, 9, 0xC29E, 0x6C81, "SOURCE", 0xFEE6);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  int source = group_at(0, 0);
  Bytes record(radio_image + source, radio_image + source + 19);
  pc.key(scan::shift_f3).text("5").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(ScriptedPc::text_at(30, 9, 26), "         Group Copy       ");
    // The table behind the window shows the copy at once.
    EXPECT_EQ(row(4).substr(0, 29), "    5   5  No    67.0  D023N ");
  });
  pc.alt_tap();
  EXPECT_EQ(run_editor(), still_open);
  Bytes expected = record;
  expected[0] = 5;
  int at = group_at(0, 4);
  ASSERT_GE(at, 0);
  EXPECT_EQ(Bytes(radio_image + at, radio_image + at + 19), expected);
  EXPECT_EQ(free_area_count, 5874 - 38);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5836 bytes");
}

TEST_F(ConventionalTable, OverflowBoxWhenTheFreeAreaIsExhausted) {
  // System 1 with 250 channels, system 2 with 58: 8 bytes left, less than one record.
  for (int k = 0; k < 250; ++k) ASSERT_EQ(add_group(0, k), 0);
  make_system(1, 2);
  for (int k = 0; k < 58; ++k) ASSERT_EQ(add_group(1, k), 0);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  ASSERT_EQ(free_area_count, 8);
  Bytes before = image_bytes();
  pc.key(scan::end).text("12").enter();
  pc.check([&] {
    EXPECT_NE(box_text().find("Free Area Over Flow !!  Press Any Key."), std::string::npos) << dump();
  });
  pc.enter();
  EXPECT_EQ(run_editor(1), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(row(9), blank_row(250));
}

// ---- System Data window ----

class ConventionalData : public ConventionalTable {
 protected:
  static std::string line(int r) { return ScriptedPc::text_at(25, 5 + r, 28); }
  static void set_scan_switch(uint16_t bits) {
    set_option_flags(static_cast<uint16_t>((option_flags() & ~0x0041) | bits));
  }
};

TEST_F(ConventionalData, WindowShowsNameAndLockoutOverTheTable) {
  set_scan_switch(0x0040);   // "Fix sys scn": the lockout lives in the system table
  set_system_name(0, "RIVER\0\0\0");
  pc.fkey(9);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(utf8(24, 4, 30), "╔" + repeat("═", 28) + "╗");
    EXPECT_EQ(line(0), "         System Data        ");
    EXPECT_EQ(utf8(24, 6, 30), "╟" + repeat("─", 28) + "╢");
    EXPECT_EQ(line(2), padded(" System Name    : RIVER", 28));
    EXPECT_EQ(line(3), padded(" System Lockout : No", 28));
    EXPECT_EQ(utf8(24, 9, 30), "╚" + repeat("═", 28) + "╝");
    EXPECT_EQ(ScriptedPc::attr_at(54, 5), shadow_colour);
    EXPECT_TRUE(shelltest::cells_have_attr(26, 7, 15, feature_highlight_colour));
    EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", 80));
    EXPECT_EQ(help_topic, 71);
  });
  pc.down_arrow();
  pc.check([&] {
    EXPECT_TRUE(shelltest::cells_have_attr(43, 8, 3, feature_highlight_colour));
    EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", 80));
    EXPECT_EQ(help_topic, 72);
  });
  pc.text(" ");
  pc.check([&] {
    EXPECT_EQ(line(3), padded(" System Lockout : Yes", 28));
    EXPECT_EQ(shelltest::table_word(0) & 0x4000, 0);
  });
  pc.alt_tap();
  EXPECT_EQ(run_editor(), still_open);
  // Alt closes the window; the table is there again.
  EXPECT_EQ(ScriptedPc::text_at(2, 5, 16), " System No. : 1 ");
  EXPECT_EQ(help_topic, 74);
}

TEST_F(ConventionalData, NameIsStoredAndTheScanListBitToggled) {
  set_scan_switch(0);   // "Scan list": the lockout is bit 7 of the record, "No" in a new record
  int record = readable_record(0);
  pc.fkey(9).text("west 2").enter();
  pc.check([&] {
    EXPECT_EQ(Bytes(radio_image + record + 6, radio_image + record + 14), Bytes({'W', 'E', 'S', 'T', ' ', '2', 0, 0}));
    EXPECT_EQ(line(3), padded(" Scan List      : No", 28));
    EXPECT_EQ(help_topic, 73);
    EXPECT_EQ(ScriptedPc::row_text(24),
              padded("  Arrows:Move  Space,F2:Select  F10:Scan List  Alt:Abort  Esc:Main", 80));
  });
  // F10 needs the scan list "Yes".
  pc.fkey(10);
  pc.check([&] { EXPECT_EQ(dump().find("System Scan List"), std::string::npos); });
  pc.key(scan::shift_f2);
  pc.check([&] {
    EXPECT_EQ(radio_image[record] & 0x80, 0);
    EXPECT_EQ(line(3), padded(" Scan List      : Yes", 28));
  });
  pc.fkey(10);
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(25, 5, 32), "        System Scan List        "); });
  pc.text(" ");   // system 1 scans itself no more
  pc.check([&] { EXPECT_EQ(radio_image[record + 2] & 0x01, 0x01); });
  pc.esc();   // Esc closes both windows and leaves the editor
  EXPECT_EQ(run_editor(), 0);
}

TEST_F(ConventionalData, WithTheScanSwitchNaTheSecondLineIsBlankAndNeverReached) {
  set_scan_switch(0x0041);
  Bytes before = image_bytes();
  pc.fkey(9);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(line(3), padded("", 28));
  });
  pc.down_arrow().text(" ").up_arrow().fkey(2);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(help_topic, 71);
  EXPECT_TRUE(shelltest::cells_have_attr(26, 7, 15, feature_highlight_colour));
  EXPECT_EQ(image_bytes(), before);
}

// ---- The bytes a session leaves ----

// A record as the radio holds it, built here from the field values.
Bytes record_bytes(int number, uint16_t rx, uint16_t tx, uint16_t encode, uint16_t decode, uint16_t flags,
                   const char* name) {
  Bytes r = {static_cast<uint8_t>(number)};
  for (uint16_t w : {rx, tx, encode, decode, flags}) {
    r.push_back(static_cast<uint8_t>(w & 0xFF));
    r.push_back(static_cast<uint8_t>(w >> 8));
  }
  for (int i = 0; i < 8; ++i) r.push_back(name ? static_cast<uint8_t>(name[i]) : 0xFF);
  return r;
}

// The image with the group records inserted after system 1's record and system 2's table word moved.
Bytes with_groups(const Bytes& before, const std::vector<Bytes>& records) {
  Bytes expected = before;
  Bytes all;
  for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
  expected.insert(expected.begin() + 0x100 + 14, all.begin(), all.end());
  expected.resize(image_size);
  expected[group_count_at] = static_cast<uint8_t>(records.size());
  uint16_t word2 = static_cast<uint16_t>((before[2] | (before[3] << 8)) + all.size());
  expected[2] = static_cast<uint8_t>(word2 & 0xFF);
  expected[3] = static_cast<uint8_t>(word2 >> 8);
  return expected;
}

TEST_F(ConventionalTable, FccImageBytesAfterASessionEqualTheRecordsBuiltByHand) {
  make_system(1, 2);   // system 2 after system 1: its record moves as groups are added
  Bytes before = image_bytes();
  // Group 1: channel 5 shifted, Encode 67.0, Decode D023N, "ALPHA", Call Yes, Inh Yes, Data Yes.
  pc.text("5").enter().text("y").text("67").enter().text("D023").enter().text("alpha").enter();
  pc.text("y").enter().enter().text("y").enter().enter().text("y");
  // Group 2: channel 700 (no shifted position: on to Encode), Decode 100.0, then Bsy "Yes" by Space.
  pc.text("700").enter().right_arrow().text("100").enter();
  for (int i = 0; i < 5; ++i) pc.right_arrow();
  pc.text(" ");
  // Group 250: channel 911; group 3: channel 2 made and deleted again.
  pc.key(scan::end).right_arrow().right_arrow().right_arrow().text("911").enter();
  pc.key(scan::home).down_arrow().down_arrow().left_arrow().left_arrow().text("2").enter();
  pc.left_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());

  const char alpha[8] = {'A', 'L', 'P', 'H', 'A', 0, 0, 0};
  // Channel 5 is index 9 (shifted 8), 700 is 1305, 911 is 1520; bit 15 of the words stays set from the
  // erased record. The "Yes" options are cleared bits.
  Bytes expected = with_groups(before, {
      record_bytes(1, 0x8000 | 8, 0x8000 | 8, 0xC29E, 0xEC81, 0xFFFF & ~(0x0008 | 0x0004 | 0x0100), alpha),
      record_bytes(2, 0x8000 | 1305, 0x8000 | 1305, 0xFFFF, 0xC3E8, 0xFFFF & ~0x0010, nullptr),
      record_bytes(250, 0x8000 | 1520, 0x8000 | 1520, 0xFFFF, 0xFFFF, 0xFFFF, nullptr),
  });
  EXPECT_EQ(image_bytes(), expected);
  EXPECT_EQ(free_area_count, 5888 - 28 - 57);
  EXPECT_TRUE(storagetest::image_consistent());
}

TEST_F(ConventionalUhf, UhfImageBytesAfterASessionEqualTheRecordsBuiltByHand) {
  make_system(1, 2);
  Bytes before = image_bytes();
  // Group 1: 450.1 both ways with Dec D023N copied to Enc by F6, "MAIN", Horn Yes (talk around on).
  pc.text("450.1").enter().text("450.1").enter().text("D023").enter().fkey(6).enter().text("main").enter();
  pc.enter().text("y").enter().enter().enter();
  // Group 2: receive 470, transmit 475 by F6, Enc 67.0, OptSig Yes by Space, Data Yes.
  pc.text("470").enter().fkey(6).enter().enter().text("67").enter().enter().enter().enter().text(" ");
  pc.right_arrow().right_arrow().text("y");
  // Group 3: receive 449 (brought to 450), transmit typed and removed again.
  pc.text("449").enter().text("460").enter().left_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());

  const char name[8] = {'M', 'A', 'I', 'N', 0, 0, 0, 0};
  // Flags: bit 2 set while a transmit frequency is stored, bit 1 clear for talk around, raster bits set.
  Bytes expected = with_groups(before, {
      record_bytes(1, 0x8000 | steps(450.1), 0x8000 | steps(450.1), 0xEC81, 0xEC81,
                   0xFFFF & ~(0x0002 | 0x0020), name),
      record_bytes(2, 0x8000 | steps(470), 0x8000 | steps(475), 0xC29E, 0xFFFF, 0xFFFF & ~(0x0001 | 0x0100),
                   nullptr),
      record_bytes(3, 0x8000 | steps(450), 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF & ~0x0004, nullptr),
  });
  EXPECT_EQ(image_bytes(), expected);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_TRUE(storagetest::image_consistent());
}

// ---- Damaged images ----

// A sound image made through the storage, then damaged in the table words, the counts and the record bytes;
// in both layouts.
class ConventionalDamagedImage : public trunkingtest::DamagedImageTest<ConventionalTable> {
 protected:
  void damaged_image(int model) {
    use_model(model);
    set_system_format(0, format_not_used);
    for (int n = 0; n < 8; ++n) {
      make_system(n, pick(0, 3) == 0 ? 1 : 2);
      // Short of room the storage would ask for a key; the image is only being made here.
      for (int g = pick(0, 60); g > 0 && free_area_count > 100; --g) add_group(n, pick(0, 249));
    }
    for (int k = 0x100; k < image_size - 400; ++k)
      if (radio_image[k] != 0xFF && pick(0, 3) == 0) radio_image[k] = static_cast<uint8_t>(pick(0, 255));
    for (int d = pick(1, 6); d > 0; --d) {
      int n = pick(0, 7);
      switch (pick(0, 4)) {
        case 0: set_word(2 * n, static_cast<uint16_t>(0x3E00 - pick(1, 30))); break;   // a record at the very end
        case 1: set_word(2 * n, static_cast<uint16_t>(0x2600 + pick(0, 0xFF))); break;   // into the header
        case 2: radio_image[0x041 + n] = static_cast<uint8_t>(250 + pick(0, 5)); break;
        case 3: set_word(2 * n, static_cast<uint16_t>(get_word(2 * pick(0, 7)) & 0x7FFF)); break;   // onto another
        default: radio_image[0x041 + n] = static_cast<uint8_t>(pick(0, 255)); break;
      }
    }
    set_aux_switch(pick(0, 1));
    set_option_flags(static_cast<uint16_t>((option_flags() & ~0x0041) | (pick(0, 2) == 0 ? 0x0041 : pick(0, 1) * 0x0040)));
    set_byte(data_system_at, static_cast<uint8_t>(pick(1, 3)));
    set_byte(data_group_at, static_cast<uint8_t>(pick(1, 12)));
  }

  void script() {
    pc.text("12").enter().text("y").text("67").enter().text("D023").enter().text("zz9").enter();
    pc.text("y").text(" ").text("n").text("y").text(" ");
    pc.key(scan::page_up).key(scan::end).text(" ").enter().key(scan::page_down).down_arrow().text("0").enter();
    pc.key(scan::home).right_arrow().fkey(6).key(scan::shift_f6).text(" ").enter().fkey(2).down_arrow().enter();
    pc.fkey(6).fkey(2).key(scan::end).enter().enter().text(" ").enter().text("d7").enter().enter();
    pc.key(scan::shift_f3).text("3").enter().right_arrow().enter().left_arrow().enter().alt_tap();
    pc.key(scan::shift_f7).text("200").enter().text("5").enter();
    pc.fkey(9).text("name").enter().text(" ").fkey(10).text(" ").alt_tap().alt_tap();
    pc.fkey(10).right_arrow().enter();
    for (int i = 0; i < 12; ++i) pc.down_arrow().text("1").enter().text("y").text("n").text(" ").enter().enter();
    pc.fkey(7).text("5").enter().fkey(8).esc().enter().esc();
  }
};

TEST_P(ConventionalDamagedImage, EditorDrawsAndEditsInsideTheImage) {
  const int models[] = {hx310, hx320, f1, sp};
  edit_damaged_images(2, [&](int round) { damaged_image(models[round % 4]); }, [&] { script(); });
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, ConventionalDamagedImage, ::testing::Values(3u, 29u, 777u, 9001u));

}  // namespace

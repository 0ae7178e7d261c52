// The system information screen: what it shows for an image, the cursor bar, and the System Format pop-up
// with its question, its move and the overflow of the free area.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

using shelltest::cells_have_attr;
using shelltest::padded;
using shelltest::screen_utf8;
using shelltest::table_word;
using testpc::repeat;
using testpc::ScriptedPc;

// The number is the 1-based one on screen, so callers pass index + 1. "%2d : " gives five
// characters for 1 to 99 (4 becomes " 4 : "), which with the terminator fits the 8-byte buffer.
std::string system_label(int number) {
  char label[8];
  std::snprintf(label, sizeof label, "%2d : ", number);
  return label;
}

// Screen text of the line of system index n from its number to the end of the bar (35 cells).
std::string system_line(int n) { return ScriptedPc::text_at(3 + 40 * (n / 16), 7 + n % 16, 35); }

// A system made as the System Format pop-up makes it.
void make_system(int n, int format) { make_system_of_format(n, format); }

// Call make_system for n first: the name's offset depends on the format the system has now, and a
// format other than trunking is taken as conventional. The eight bytes go in raw, without a
// terminator or padding, so a test can put 0x00 or 0xFF inside a name.
void put_name(int n, const uint8_t (&name)[8]) {
  int at = readable_record(n) + (system_format(n) == format_trunking ? trk_system_name_at : conv_system_name_at);
  for (int i = 0; i < 8; ++i) set_byte(at + i, name[i]);
}

// The tests share one scheme. They queue keys on pc, let run_home draw the screen and work through
// the script, then read the cells that are left. A script that ends inside a pop-up or a question
// leaves it on the screen, and that is how those boxes are examined.
class HomeScreenTest : public shelltest::ShellTest {
 protected:
  // Column 0 starts at cell 3 and column 1 at cell 43, and the bar is 35 cells wide. The cell to
  // the left of the bar must still have the background colour, so a bar that starts one cell too
  // early fails as well.
  bool bar_on(int column, int row) {
    return cells_have_attr(3 + 40 * column, 7 + row, 35, feature_highlight_colour) &&
           ScriptedPc::attr_at(2 + 40 * column, 7 + row) == display_back_colour;
  }
};

// This is the baseline for the other tests. With no system made, the free area is 5888 bytes, and
// later figures are this number less the sizes of the records.
TEST_F(HomeScreenTest, FreshImageShowsFrameHeaderAndThirtyTwoUnusedSystems) {
  run_home();
  SCOPED_TRACE(dump());

  EXPECT_EQ(screen_utf8(0, 0, 80), "  File  Model  Edit  Program  Setup                                   F1=Help   ");
  EXPECT_TRUE(cells_have_attr(0, 0, 80, screen_border_colour));
  EXPECT_EQ(screen_utf8(0, 1, 80), "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 30), "Model Type : HX-310[800MHz]   ");
  EXPECT_EQ(ScriptedPc::text_at(50, 2, 26), "Data File   : QDX71R.810  ");
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5888 bytes");
  EXPECT_EQ(ScriptedPc::text_at(50, 3, 26), "Source File : QDX71R.81S  ");
  EXPECT_EQ(screen_utf8(0, 4, 29), "╟" + repeat("─", 28));
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
  EXPECT_EQ(screen_utf8(51, 4, 29), repeat("─", 28) + "╢");
  // A fresh image has the scan switch "Fix sys scn"-like bit 6 set and the Aux switch "N/A".
  EXPECT_EQ(ScriptedPc::text_at(5, 5, 24), "< LockOut = Fixed >     ");
  EXPECT_EQ(ScriptedPc::text_at(3, 6, 35), "No.  Format        Name     LockOut");
  EXPECT_EQ(ScriptedPc::text_at(43, 6, 35), "No.  Format        Name     LockOut");
  // Index n is shown as n + 1, with 0 to 15 in the left column and 16 to 31 in the right. Padding
  // to the full 35 cells also proves that nothing else stands in the format, name and lockout
  // columns.
  for (int n = 0; n < 32; ++n) EXPECT_EQ(system_line(n), padded(system_label(n + 1) + "Not Used", 35)) << n;
  // Row 4 is the divider that carries the heading, so its two ends are tee pieces where the other
  // rows have the plain double line.
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(screen_utf8(0, row, 1), row == 4 ? "╟" : "║") << row;
    EXPECT_EQ(screen_utf8(79, row, 1), row == 4 ? "╢" : "║") << row;
  }
  EXPECT_EQ(screen_utf8(0, 23, 1), "╚");
  EXPECT_EQ(screen_utf8(79, 23, 1), "╝");
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Space,F2:Select  Alt:Menu", 80));
  EXPECT_TRUE(cells_have_attr(0, 24, 80, screen_border_colour));
  EXPECT_TRUE(cells_have_attr(0, 12, 3, display_back_colour));
  EXPECT_TRUE(bar_on(0, 0));
}

// One system in each screen column and one of each format, so both name offsets and both halves of
// the line layout are covered.
TEST_F(HomeScreenTest, UsedSystemsShowFormatNameWithBlankedBytesAndLockout) {
  make_system(0, 1);
  make_system(16, 2);
  const uint8_t trunk_name[8] = {'A', 'B', 0x00, 'C', 'D', 0xFF, 'E', 'F'};
  const uint8_t conv_name[8] = {'R', 'I', 'V', 'E', 'R', 0xFF, 0xFF, 0xFF};
  // The 0x00 in the middle and the 0xFF near the end must each show as one blank with the letters
  // after them still in place: "AB CD EF", not a name that stops at "AB".
  put_name(0, trunk_name);
  put_name(16, conv_name);
  // System 1 locked out ("Yes" is a clear bit); system 17 keeps the "No" it was created with.
  set_word(system_table_at, static_cast<uint16_t>(table_word(0) & ~table_lockout_bit));

  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(system_line(0), " 1 : Trunking      AB CD EF   Yes  ");
  EXPECT_EQ(system_line(16), "17 : Conventional  RIVER      No   ");
  EXPECT_EQ(system_line(1), padded(" 2 : Not Used", 35));
  // A bare trunking record takes 25 bytes and a bare conventional one 14: 5888 - 25 - 14 = 5849.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5849 bytes");
}

// The first name has 14 characters and loses "MN". Comparing 29 cells, columns 50 to 78, shows
// that the cut part has not run on towards the border, and the check of column 79 shows that the
// border itself is intact.
TEST_F(HomeScreenTest, FileNamesAreCutToTwelveCharacters) {
  set_text(data_file_name, "ABCDEFGHIJKLMN");
  set_text(source_file_name, "X.81S");
  run_home();
  EXPECT_EQ(ScriptedPc::text_at(50, 2, 29), "Data File   : ABCDEFGHIJKL   ");
  EXPECT_EQ(ScriptedPc::text_at(50, 3, 29), "Source File : X.81S          ");
  EXPECT_EQ(ScriptedPc::char_at(79, 2), 0xBA);
}

// One setting of the switches with the three places on the screen that depend on it: the column
// heading, the mode line in row 5 and the lockout column of system 1.
struct LockoutCase {
  const char* what;
  bool scan_fixed;       // option_flags bit 6
  int aux;
  const char* heading;
  const char* mode_line;
  const char* system_1;  // its lockout column
};

// GoogleTest finds this overload by its name and prints the case by its label; without it a
// failing case would be shown as raw bytes.
void PrintTo(const LockoutCase& c, std::ostream* os) { *os << c.what; }

class LockoutModeTest : public HomeScreenTest, public ::testing::WithParamInterface<LockoutCase> {};

TEST_P(LockoutModeTest, HeadingModeLineAndColumnFollowScanAndAuxSwitch) {
  const LockoutCase& c = GetParam();
  make_system(0, 1);
  // Locked out in the system table, not in the record's scan-list bit: the column shows where it reads.
  set_word(system_table_at, static_cast<uint16_t>(table_word(0) & ~table_lockout_bit));
  // Both scan bits are cleared first because a fresh image already has the fixed bit set;
  // otherwise the case with scan_fixed false would run with it on.
  uint16_t flags = static_cast<uint16_t>(option_flags() & ~(option_scan_na_bit | option_scan_fixed_bit));
  if (c.scan_fixed) flags |= option_scan_fixed_bit;
  set_option_flags(flags);
  set_aux_switch(c.aux);

  run_home();
  SCOPED_TRACE(dump());
  // The fixed part is 27 characters and a heading is 8, which fills the 35 cells. That is why "
  // LockOut" has a leading blank and "ScanList" has none.
  EXPECT_EQ(ScriptedPc::text_at(3, 6, 35), std::string("No.  Format        Name    ") + c.heading);
  EXPECT_EQ(ScriptedPc::text_at(43, 6, 35), std::string("No.  Format        Name    ") + c.heading);
  EXPECT_EQ(ScriptedPc::text_at(5, 5, 24), c.mode_line);
  // The system has no name yet, so the name column is blank and the lockout text starts at the
  // 31st cell of the line.
  EXPECT_EQ(system_line(0), std::string(" 1 : Trunking                 ") + c.system_1);
}

// The table entry says locked out in all three cases, so "Yes" is what a column read from the
// table shows. The "No" of the ScanList case can therefore come only from the scan-list bit in the
// record.
INSTANTIATE_TEST_SUITE_P(
    Switches, LockoutModeTest,
    ::testing::Values(LockoutCase{"FixSysScnFixedCall", true, 1, " LockOut", "< LockOut = Fixed >     ", "Yes  "},
                      LockoutCase{"FixSysScnDelAdd", true, 0, " LockOut", "< LockOut = Selectable >", "Yes  "},
                      LockoutCase{"ScanList", false, 0, "ScanList", "                        ", "No   "}),
    [](const ::testing::TestParamInfo<LockoutCase>& info) { return std::string(info.param.what); });

TEST_F(HomeScreenTest, CorruptSystemTableShowsWithoutReadingOutsideTheImage) {
  // Records before the free area, past the image's end, and counts that cannot be.
  const uint16_t words[] = {0x0000, 0x3FFE, 0x2600, 0x17FF, 0x7FFF};
  // Table entries are 16-bit words, hence the step of two bytes. Only the first five systems get a
  // bad word, and just these five lines are checked afterwards.
  for (int i = 0; i < 5; ++i) set_word(system_table_at + 2 * i, words[i]);
  for (int i = 0; i < 32; ++i) set_byte(group_count_at + i, 249);
  run_home();
  SCOPED_TRACE(dump());
  for (int n = 0; n < 5; ++n) EXPECT_EQ(system_line(n), padded(system_label(n + 1) + "Not Used", 35)) << n;
  // Only the 13 cells of the label are compared. The figure behind it is left open, since a
  // corrupt table gives no meaningful size to expect.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 13), "Free Area  : ");
}

// Positions are zero-based, so the system number is 16 * column + row + 1: column 1, row 15 is
// system 32.
struct CursorCase {
  const char* what;
  int column, row;       // start
  uint8_t scan;
  int to_column, to_row;
};

// Up and Down treat the two columns as one ring of 32 systems, so leaving the bottom of the left
// column leads to the top of the right one. Left and Right change the column and keep the row.
TEST_F(HomeScreenTest, CursorBarMovesAndWraps) {
  const CursorCase cases[] = {
      {"Up on 1 goes to 32", 0, 0, testpc::scan::up, 1, 15},
      {"Up on 17 goes to 16", 1, 0, testpc::scan::up, 0, 15},
      {"Down on 16 goes to 17", 0, 15, testpc::scan::down, 1, 0},
      {"Down on 32 goes to 1", 1, 15, testpc::scan::down, 0, 0},
      {"Down on 3 goes to 4", 0, 2, testpc::scan::down, 0, 3},
      {"Right switches the column", 0, 4, testpc::scan::right, 1, 4},
      {"Left switches it back", 1, 4, testpc::scan::left, 0, 4},
      {"Home goes to 1", 1, 9, testpc::scan::home, 0, 0},
      {"End goes to 32", 0, 3, testpc::scan::end, 1, 15},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes both start coordinates itself, so the place where the previous case left
    // the bar does not matter.
    home_screen.home_column = static_cast<uint8_t>(c.column);
    home_screen.home_row = static_cast<uint8_t>(c.row);
    pc.key(c.scan);
    run_home();
    EXPECT_TRUE(bar_on(c.to_column, c.to_row)) << dump();
    // The old line must lose its highlight too, or two bars would be visible. A case whose target
    // equals its start would expect the highlight to stay there.
    EXPECT_TRUE(cells_have_attr(3 + 40 * c.column, 7 + c.row, 35,
                                c.column == c.to_column && c.row == c.to_row ? feature_highlight_colour
                                                                            : display_back_colour));
  }
}

// The first visit is run without run_home so that the command that ended it, cmd_alt, can be read.
// The second visit gets no keys, so a bar on row 2 can come only from the position the first one
// left behind.
TEST_F(HomeScreenTest, CursorKeepsItsPlaceBetweenVisits) {
  pc.down_arrow().down_arrow().alt_tap();
  draw_home_frame();
  run_home_screen();
  EXPECT_EQ(pending_command, cmd_alt);
  run_home();
  EXPECT_TRUE(bar_on(0, 2));
  EXPECT_TRUE(cells_have_attr(3, 7, 35, display_back_colour));
}

// The help line has to follow the key in both directions. The second script presses and releases
// Shift, after which the normal text must be back and the "S+" marks gone.
TEST_F(HomeScreenTest, ShiftHeldShowsTheShiftVariantOfTheKeyHelpLine) {
  pc.down(pc::shift_left);
  run_home();
  EXPECT_EQ(ScriptedPc::row_text(24), padded("S+F2:Select", 80));
  pc.down(pc::shift_left).up(pc::shift_left);
  run_home();
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Space,F2:Select  Alt:Menu", 80));
}

// The queued Down arrow is the probe. Had the screen still handled input, the bar would have moved
// to row 1; row 0 shows that it left before acting on a key, although the bar was drawn.
TEST_F(HomeScreenTest, ReturnsAtOnceOnceExitIsConfirmed) {
  exit_requested = 1;
  pc.down_arrow();
  draw_home_frame();
  run_home_screen();
  EXPECT_EQ(home_screen.home_row, 0);
  EXPECT_TRUE(bar_on(0, 0));
}

// The default place is column 28, row 7, and the box is 24 cells wide and 7 high. The shadow lies
// one cell right and one down: row 14 from column 29, and column 52 from row 8 to row 13.
TEST_F(HomeScreenTest, FormatPopupIsDrawnOverTheSystemWithItsBarAndShadow) {
  pc.fkey(2);
  run_home();
  SCOPED_TRACE(dump());
  const char* const lines[] = {
      "╔══════════════════════╗", "║     System Format    ║", "╟──────────────────────╢",
      "║       Not Used       ║", "║       Trunking       ║", "║     Conventional     ║",
      "╚══════════════════════╝",
  };
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(screen_utf8(28, 7 + i, 24), lines[i]) << i;
    EXPECT_EQ(ScriptedPc::attr_at(28, 7 + i), windows_colour) << i;
  }
  // The three choices are in rows 10 to 12, twelve cells from column 34. System 1 is unused, so
  // the pop-up opens with its bar on Not Used.
  EXPECT_TRUE(cells_have_attr(34, 10, 12, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(29, 11, 22, windows_colour));
  EXPECT_TRUE(cells_have_attr(29, 14, 24, shadow_colour));
  for (int row = 8; row <= 13; ++row) EXPECT_EQ(ScriptedPc::attr_at(52, row), shadow_colour) << row;
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Enter:Select  Alt:Abort", 80));
  EXPECT_EQ(help_topic, 46);
}

// The choices form a ring of three and each case starts on Not Used. One step forward gives
// Trunking, and one step back wraps round to Conventional.
TEST_F(HomeScreenTest, FormatPopupSelectionSteps) {
  struct StepCase {
    const char* what;
    uint8_t scan;
    uint8_t ch;
    int bar_line;   // 0 Not Used, 1 Trunking, 2 Conventional
  };
  const StepCase cases[] = {
      {"F2 goes on", testpc::scan::f2, 0, 1},         {"Space goes on", testpc::scan::space, ' ', 1},
      {"Down goes on", testpc::scan::down, 0, 1},     {"Left goes on", testpc::scan::left, 0, 1},
      {"Up goes back", testpc::scan::up, 0, 2},       {"Right goes back", testpc::scan::right, 0, 2},
      {"Shift-F2 goes back", testpc::scan::shift_f2, 0, 2},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    pc.fkey(2).key(c.scan, c.ch);
    run_home();
    EXPECT_TRUE(cells_have_attr(34, 10 + c.bar_line, 12, feature_highlight_colour)) << dump();
    // The choice after the highlighted one must be plain. In the backward cases this is (2 + 1) %
    // 3 = 0, the line the bar has just left.
    EXPECT_TRUE(cells_have_attr(34, 10 + (c.bar_line + 1) % 3, 12, windows_colour));
    // The script stops with the pop-up still open, so the screen state is put back before the next
    // case presses F2 again.
    reset_screen_state();
  }
}

// An unused system has no data to lose, so the script holds no answer to a question, and the
// change must be complete after Enter.
TEST_F(HomeScreenTest, UnusedSystemBecomesTrunkingWithoutQuestion) {
  pc.fkey(2).down_arrow().enter();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(system_line(0), " 1 : Trunking                 No   ");
  // 5888 less the 25 bytes of a trunking record.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5863 bytes");
  EXPECT_EQ(table_word(0), 0x6700);
  EXPECT_EQ(get_word(0x100), 0xC18F);
  EXPECT_EQ(get_byte(0x100 + trk_scan_list_at) & 1, 0);   // scans itself
  EXPECT_EQ(get_byte(system_count_at), 1);
  EXPECT_TRUE(bar_on(0, 0));
}

// The pop-up opens on the format the system already has, so Enter straight after F2 chooses
// Trunking again. Comparing a copy of the whole image catches a rewrite that would look the same
// on the screen.
TEST_F(HomeScreenTest, ChoosingTheCurrentFormatChangesAndAsksNothing) {
  make_system(0, 1);
  std::vector<uint8_t> before(radio_image, radio_image + image_size);
  pc.fkey(2).enter();
  run_home();
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before);
  EXPECT_EQ(system_line(0), " 1 : Trunking                 No   ");
}

class FormatQuestionTest : public HomeScreenTest {
 protected:
  // System 5 trunking with a repeater and two groups, between systems 1 and 9.
  void SetUp() override {
    HomeScreenTest::SetUp();
    // The records take 14 bytes for system 1, 25 + 5 + 2 x 13 = 56 for system 5 and 25 for system
    // 9, in all 95. Having a system on either side shows whether a change to system 5 disturbs its
    // neighbours.
    make_system(0, 2);
    make_system(4, 1);
    make_system(8, 1);
    add_repeater(4, 0);
    add_group(4, 2);
    add_group(4, 6);
    // Puts the bar on system 5, so the scripts can press F2 at once.
    home_screen.home_row = 4;
    // Taken last, so that the copy holds the finished image that Cancel has to leave as it is.
    before.assign(radio_image, radio_image + image_size);
  }
  std::vector<uint8_t> before;
};

// The pop-up opens on Trunking, so one Down reaches Conventional. The script ends there, which
// leaves the question on the screen to be read. The number in it is the 1-based one.
TEST_F(FormatQuestionTest, TrunkingToConventionalAsksWithTheSystemNumber) {
  pc.fkey(2).down_arrow().enter();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(24, 10, 34), "  System 5 data will be cleared.  ");
  EXPECT_EQ(ScriptedPc::attr_at(24, 10), windows_colour);
  EXPECT_EQ(ScriptedPc::text_at(31, 12, 20), "[ Ok ]    [ Cancel ]");
}

TEST_F(FormatQuestionTest, CancelLeavesTheDataUntouched) {
  pc.fkey(2).down_arrow().enter().text("C");
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before);
  EXPECT_EQ(system_line(4), " 5 : Trunking                 No   ");
  // 5888 - 95 = 5793, the same as before the question.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5793 bytes");
}

TEST_F(FormatQuestionTest, OkReplacesGroupsAndRepeatersByAnEmptyConventionalRecord) {
  // Read before the change, because system 9's record moves when the one before it shrinks.
  int system_9_address = table_word(8) & table_address_bits;
  pc.fkey(2).down_arrow().enter().text("O");
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(system_format(4), 2);
  // With its groups gone the system's count byte is expected to be 255, not 0.
  EXPECT_EQ(get_byte(group_count_at + 4), 255);
  EXPECT_EQ(system_size(4), 14);
  EXPECT_EQ(get_word(readable_record(4)), 0xFFFE);
  // System 9 moved down by what system 5 lost: 25 + 5 + 2 x 13 - 14.
  EXPECT_EQ(table_word(8) & table_address_bits, system_9_address - 42);
  EXPECT_EQ(system_line(4), " 5 : Conventional             No   ");
  // The 42 bytes that system 5 gave up are free again: 5793 + 42 = 5835.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5835 bytes");
  EXPECT_TRUE(bar_on(0, 4));
}

// From Trunking one step up is Not Used. Removing a system also has to change the records of the
// others, or their scan lists would still name one that no longer exists.
TEST_F(FormatQuestionTest, NotUsedRemovesTheSystemFromEveryScanList) {
  pc.fkey(2).key(testpc::scan::up).enter().text("O");
  run_home();
  EXPECT_EQ(system_format(4), 0);
  // System 1 (conventional) and system 9 (trunking) no longer scan system 5.
  EXPECT_EQ(get_byte(readable_record(0) + conv_scan_list_at) & 0x10, 0x10);
  // Mask 0x10 is bit 4, which stands for system index 4, and a set bit means not scanned. The
  // record is looked up after the change, so it is found wherever it has moved to.
  EXPECT_EQ(get_byte(readable_record(8) + trk_scan_list_at) & 0x10, 0x10);
  EXPECT_EQ(system_line(4), padded(" 5 : Not Used", 35));
}

class OverflowTest : public HomeScreenTest {
 protected:
  // Systems 1 and 2 fill the free area up to 15 bytes: too little for a trunking record.
  void SetUp() override {
    HomeScreenTest::SetUp();
    make_system(0, 1);
    // The sum is 25 + 250 x 13 = 3275 for system 1 and 14 + 136 x 19 = 2598 for system 2. 5888 -
    // 3275 - 2598 leaves 15 bytes, enough for a conventional record of 14 but not for a trunking
    // one of 25.
    for (int k = 0; k < 250; ++k) add_group(0, k);
    make_system(1, 2);
    for (int k = 0; k < 136; ++k) add_group(1, k);
    home_screen.home_row = 2;
  }
};

TEST_F(OverflowTest, NewRecordThatDoesNotFitShowsTheOverflowBox) {
  // An assertion that ends the test, since the box can be expected only if the area is really this
  // full. If a record size changes, this line tells it first.
  ASSERT_EQ(free_area_bytes(), 15);
  pc.fkey(2).down_arrow().enter();
  run_home();
  EXPECT_NE(dump().find("Free Area Over Flow !!  Press Any Key."), std::string::npos) << dump();
}

// The second Enter is the key that closes the box. Afterwards neither the table entry nor the free
// area may show a trace of the record that did not fit.
TEST_F(OverflowTest, SystemStaysNotUsedAndTheScreenIsWholeAgain) {
  pc.fkey(2).down_arrow().enter().enter();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(table_word(2), unused_table_word);
  EXPECT_EQ(system_line(2), padded(" 3 : Not Used", 35));
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  :   15 bytes");
  EXPECT_EQ(dump().find("Over Flow"), std::string::npos);
  // These ten cells lie where the pop-up and its shadow were and reach into the right column.
  // Background colour in all the system rows means that no part of a box was left behind.
  for (int row = 7; row <= 22; ++row) EXPECT_TRUE(cells_have_attr(38, row, 10, display_back_colour)) << row;
  EXPECT_TRUE(bar_on(0, 2));
}

TEST_F(HomeScreenTest, EnterOnAnUnusedSystemChangesNothingOnTheScreen) {
  pc.enter();
  run_home();
  std::string before = dump();
  pc.enter();
  run_home();
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- moving the pop-up (Ctrl-F10, then Ctrl-F1) ----

TEST_F(HomeScreenTest, MoveModeShowsAnOutlineThatFollowsTheArrows) {
  // The arrow moves the outline from column 28 to 29. There is no Enter yet, so the screen is
  // caught in the middle of the move, with "Move  Mode" in the empty frame and the shadow one cell
  // further on.
  pc.fkey(2).key(testpc::scan::ctrl_f10).key(testpc::scan::ctrl_f1).right_arrow();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(29, 7, 24), "╔" + repeat("═", 22) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(36, 10, 10), "Move  Mode");
  EXPECT_EQ(screen_utf8(29, 13, 24), "╚" + repeat("═", 22) + "╝");
  EXPECT_TRUE(cells_have_attr(30, 14, 24, shadow_colour));
}

TEST_F(HomeScreenTest, MovedPopupRedrawsAtItsNewPlaceAndKeepsIt) {
  pc.fkey(2).key(testpc::scan::ctrl_f10).key(testpc::scan::ctrl_f1);
  pc.right_arrow().right_arrow().down_arrow().enter();
  // Esc closes the moved pop-up and F2 opens it anew, so the cells checked below belong to a
  // second opening that took its place from window_places.
  pc.esc().fkey(2);
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(window_places.format_popup.col, 30);
  EXPECT_EQ(window_places.format_popup.row, 8);
  EXPECT_EQ(screen_utf8(30, 8, 24), "╔" + repeat("═", 22) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(31, 9, 22), "     System Format    ");
  EXPECT_TRUE(cells_have_attr(36, 11, 12, feature_highlight_colour));
  EXPECT_EQ(dump().find("Move  Mode"), std::string::npos);
}

// The box is 24 wide and 7 high, so its corner may go from row 4 to 23 - 7 = 16 and from column 0
// to 79 - 24 = 55. In the first case four Ups from row 7 give 6, 5, 4 and then 16.
TEST_F(HomeScreenTest, MoveWrapsAtTheRowAndColumnLimits) {
  struct WrapCase {
    const char* what;
    int col, row;
    uint8_t scan;
    int times;
    int to_col, to_row;
  };
  const WrapCase cases[] = {
      {"past row 4 comes in at 23 - height", 28, 7, testpc::scan::up, 4, 28, 16},
      {"past 23 - height comes in at row 4", 28, 16, testpc::scan::down, 1, 28, 4},
      {"past column 0 comes in at 79 - width", 0, 7, testpc::scan::left, 1, 55, 7},
      {"past 79 - width comes in at column 0", 55, 7, testpc::scan::right, 1, 0, 7},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    window_places.format_popup.col = static_cast<uint8_t>(c.col);
    window_places.format_popup.row = static_cast<uint8_t>(c.row);
    pc.fkey(2).key(testpc::scan::ctrl_f10).key(testpc::scan::ctrl_f1);
    for (int i = 0; i < c.times; ++i) pc.key(c.scan);
    pc.enter();
    run_home();
    EXPECT_EQ(window_places.format_popup.col, c.to_col);
    EXPECT_EQ(window_places.format_popup.row, c.to_row);
    reset_screen_state();
  }
}

TEST_F(HomeScreenTest, MoveModeWorksWithCtrlPressedAndReleasedForEachKey) {
  pc.fkey(2);
  // The user lets go of Ctrl between the two keys, as terminals report every Ctrl key.
  pc.down(pc::shift_ctrl).key(testpc::scan::ctrl_f10).up(pc::shift_ctrl).wait_ms(300);
  // get_command delivers -5 for Ctrl itself ahead of the function key, so the pop-up meets that
  // code between Ctrl-F10 and Ctrl-F1. It must not end the sequence, or the Left arrow would move
  // the bar and not the box.
  pc.down(pc::shift_ctrl).key(testpc::scan::ctrl_f1).up(pc::shift_ctrl);
  pc.left_arrow().enter();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_EQ(window_places.format_popup.col, 27);
  EXPECT_EQ(screen_utf8(27, 7, 24), "╔" + repeat("═", 22) + "╗");
}

// Ctrl-F10 alone must not swallow the next key. The Down arrow moves the bar from row 10 to row
// 11, and the box stays at column 28.
TEST_F(HomeScreenTest, CtrlF10FollowedByAnotherKeyIsThatKeyForThePopup) {
  pc.fkey(2).key(testpc::scan::ctrl_f10).down_arrow();
  run_home();
  SCOPED_TRACE(dump());
  EXPECT_TRUE(cells_have_attr(34, 11, 12, feature_highlight_colour));
  EXPECT_EQ(window_places.format_popup.col, 28);
  EXPECT_EQ(dump().find("Move  Mode"), std::string::npos);
}

}  // namespace

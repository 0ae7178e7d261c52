// The merge screen: what it shows, its lists and the assignment column with their keys, and F7 copying
// whole systems in both directions, byte for byte, without ever losing a system to a copy that does not
// fit; and the main loop showing it while merge_mode is 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/editor_state.h"
#include "editors/merge_screen.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "shell/main_program.h"
#include "shell_fixture.h"
#include "unit/file_test_support.h"

namespace {

namespace fs = std::filesystem;
using filetest::Bytes;
using filetest::read_host;
using filetest::system_block;
using filetest::write_host;
using shelltest::cells_have_attr;
using shelltest::padded;
using shelltest::screen_utf8;
using shelltest::table_word;
using testpc::ScriptedPc;
namespace scan = testpc::scan;

std::string text_at(int col, int row, int len) { return ScriptedPc::text_at(col, row, len); }

// A name as set_system_name takes it: 8 bytes.
void name_system(int n, const char* name) {
  // Eight characters and the terminator: a short name is padded with blanks and a longer one is
  // cut, so "NORTH" becomes "NORTH" with three blanks.
  char eight[9];
  std::snprintf(eight, sizeof eight, "%-8s", name);
  set_system_name(n, eight);
}

// The system must already have its format, because that decides where the scan list lies in the
// record. The 32 bits are stored low byte first: 0x12345678 becomes 78 56 34 12.
void set_scan_list(int n, uint32_t bits) {
  int at = readable_record(n) + (system_format(n) == format_trunking ? trk_scan_list_at : conv_scan_list_at);
  for (int i = 0; i < 4; ++i) radio_image[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// group_address gives an address in the radio's own numbering, so image_address_base is subtracted
// to get an index into radio_image. Exactly 8 bytes are copied, so a shorter name must be padded
// by the caller, as "PUMPS   " is.
void name_group(int n, int k, const char* name) {
  int at = group_address(n, k) - image_address_base + (system_format(n) == format_trunking ? trk_group_name_at : conv_group_name_at);
  std::memcpy(radio_image + at, name, 8);
}

// Systems made as the storage makes them, with content of their own in names, scan list and records.
void make_trunking(int n, const char* name, int repeaters, int groups) {
  // The format comes first because the later steps depend on the record it creates. The size is 25
  // bytes, plus 5 for each repeater and 13 for each group, which the byte counts in the tests
  // below rely on.
  set_system_format(n, format_trunking);
  init_trunking_system(n);
  name_system(n, name);
  for (int r = 0; r < repeaters; ++r) add_repeater(n, r);
  for (int g = 0; g < groups; ++g) add_group(n, g);
}

// A conventional system has no repeaters; it takes 14 bytes and 19 for each group, so 250 groups
// make 4764 bytes.
void make_conventional(int n, const char* name, int groups) {
  set_system_format(n, format_conventional);
  name_system(n, name);
  for (int g = 0; g < groups; ++g) add_group(n, g);
}

// Two repeaters and three groups give 25 + 10 + 39 = 74 bytes. The group name, channel word and
// scan list differ from the defaults, so that a copy which only created a fresh system would be
// noticed.
void make_north(int n) {
  make_trunking(n, "NORTH", 2, 3);
  name_group(n, 1, "DISPATCH");
  set_word(repeater_address(n, 1) - image_address_base + repeater_rx_at, 0x01B3);
  set_scan_list(n, 0x12345678);
}

// Two groups give 14 + 38 = 52 bytes, again with values of its own in the name, the channel word
// and the scan list.
void make_river(int n) {
  make_conventional(n, "RIVER", 2);
  name_group(n, 0, "PUMPS   ");
  set_word(group_address(n, 1) - image_address_base + conv_rx_at, 0x0222);
  set_scan_list(n, 0x0F0F0F0F);
}

// A source system from the bytes of a whole system.
void put_source(int s, const Bytes& block, uint8_t groups) {
  // The block is reserved at the size of the system before the bytes are copied in. The ASSERT
  // leaves only this helper on failure, not the test that called it.
  uint8_t* b = allocate_source_block(s, static_cast<uint16_t>(block.size()));
  ASSERT_NE(b, nullptr);
  std::memcpy(b, block.data(), block.size());
  source_group_count[s] = groups;
}

// An unused source system has size 0 and gives an empty result.
Bytes source_bytes(int s) { return Bytes(source_block[s], source_block[s] + source_size[s]); }

// The list line as the screen prints it: number, " : ", the format in 13 cells, then the name,
// which starts at cell 18. Tests that need just the number take the first two or five characters
// of it.
std::string line(int number, const char* format, const char* name) {
  char text[40];
  std::snprintf(text, sizeof text, "%2d : %-13s%s", number, format, name);
  return text;
}

// Gives each test an empty source set, the menu bar line and a data folder on drive A. The
// position of the screen lives in merge_screen_state, which run_merge does not reset, so several
// runs in one test continue from each other.
class MergeScreenTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    clear_source_image();
    // Takes away a memory limit; the out-of-memory test sets a real one.
    source_memory_limit = -1;
    // The merge screen draws row 0 through this hook. TearDown clears it again, so that it does
    // not carry over to other tests.
    merge_menu_bar_line = draw_menu_bar_line;
    // The folder has to exist on the host before files are saved to or loaded from A:\DATA.
    fs::create_directories(pc.drive_folder('A') + "/DATA");
    set_text(data_dir, "A:\\DATA");
  }
  void TearDown() override {
    merge_menu_bar_line = nullptr;
    free_source_image();
    shelltest::ShellTest::TearDown();
  }

  // The merge screen as the main loop runs it, over the home screen's frame; true when the script ran out.
  bool run_merge() {
    // The screen state is reset before the frame is drawn, as the merge screen is drawn over that
    // frame.
    reset_screen_state();
    draw_home_frame();
    return testpc::run_script([] { merge_screen(); });
  }

  // The host path of a file that the program sees in A:\DATA, for reading or writing it behind the
  // program's back.
  std::string data_path(const std::string& name) const { return pc.drive_folder('A') + "/DATA/" + name; }
  // A copy of the complete image, so later changes to radio_image do not affect it.
  Bytes image() const { return Bytes(radio_image, radio_image + image_size); }

  // The Ok/Cancel question of F7 is on the screen.
  static bool question_shows(const std::string& text) {
    return ScriptedPc::screen_dump().find(text) != std::string::npos;
  }
};

TEST_F(MergeScreenTest, ShowsFrameHeaderBothListsAndTheFocusOnTheDataColumn) {
  make_trunking(0, "NORTH", 0, 0);
  make_conventional(1, "RIVER", 0);
  // System 32 is far below the first page of 16 rows. It does not appear in the list but does
  // count in the free area.
  make_trunking(31, "LAST", 0, 0);
  // The 0x00 and the 0xFF in the stored name must each be shown as a blank, which gives "LI B RAR"
  // on row 7.
  const uint8_t raw[8] = {'L', 'I', 0x00, 'B', 0xFF, 'R', 'A', 'R'};
  Bytes library = system_block(true, 0, 0, 0x01);
  std::memcpy(library.data() + trk_system_name_at, raw, 8);
  put_source(0, library, 0);
  // The third source system is used while the second is not, so the list has to show a gap and not
  // close up.
  put_source(2, system_block(false, 0, 1, 0x02), 1);
  std::memcpy(source_block[2] + conv_system_name_at, "SPARE-03", 8);
  set_text(source_file_name, "LIB.81S");

  EXPECT_TRUE(run_merge());
  SCOPED_TRACE(dump());
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  EXPECT_EQ(screen_utf8(0, 0, 80), "  File  Model  Edit  Program  Setup                                   F1=Help   ");
  EXPECT_EQ(screen_utf8(0, 1, 80), "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(text_at(3, 2, 30), "Model Type : HX-310[800MHz]   ");
  // The storage for systems is 5888 bytes: 5824 free here, and 25 + 14 + 25 used by the three
  // systems.
  EXPECT_EQ(text_at(3, 3, 23), "Free Area  : 5824 bytes");
  EXPECT_EQ(text_at(50, 2, 26), "Data File   : QDX71R.810  ");
  EXPECT_EQ(text_at(50, 3, 26), "Source File : LIB.81S     ");
  EXPECT_EQ(screen_utf8(0, 4, 80), "╟" + repeat("─", 28) + "< Merge Information >" + repeat("─", 29) + "╢");
  EXPECT_EQ(text_at(3, 5, 70), padded("     [ Data File ]                                  [ Source File ]", 70));
  EXPECT_EQ(text_at(3, 6, 74),
            padded("Sys  Format       Sys Name                     Sys  Format       Sys Name", 74));
  for (int row = 2; row <= 22; ++row) {
    // Row 4 is the divider, whose ends join the frame; the other rows have plain sides.
    EXPECT_EQ(screen_utf8(0, row, 1), row == 4 ? "╟" : "║") << row;
    EXPECT_EQ(screen_utf8(79, row, 1), row == 4 ? "╢" : "║") << row;
  }
  EXPECT_EQ(screen_utf8(0, 23, 1), "╚");
  EXPECT_EQ(screen_utf8(79, 23, 1), "╝");

  EXPECT_EQ(text_at(3, 7, 27), padded(line(1, "Trunking", "NORTH   "), 27));
  EXPECT_EQ(text_at(3, 8, 27), padded(line(2, "Conventional", "RIVER   "), 27));
  EXPECT_EQ(text_at(3, 9, 27), padded(line(3, "Not Used", ""), 27));
  EXPECT_EQ(text_at(3, 22, 27), padded(line(16, "Not Used", ""), 27));
  EXPECT_EQ(text_at(50, 7, 27), padded(line(1, "Trunking", "LI B RAR"), 27));
  EXPECT_EQ(text_at(50, 8, 27), padded(line(2, "Not Used", "        "), 27));
  EXPECT_EQ(text_at(50, 9, 27), padded(line(3, "Conventional", "SPARE-03"), 27));
  EXPECT_EQ(text_at(50, 22, 27), padded(line(16, "Not Used", ""), 27));
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(screen_utf8(31, row, 17), "│<-Source Sys.  │") << row;

  // The focus colour covers the text between the brackets, blanks included: 11 cells from column 9
  // for the data file and 13 from column 56 for the source file. The checks that follow make sure
  // that it goes no further.
  EXPECT_TRUE(cells_have_attr(9, 5, 11, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(3, 5, 6, display_back_colour));
  EXPECT_TRUE(cells_have_attr(20, 5, 36, display_back_colour));
  EXPECT_TRUE(cells_have_attr(56, 5, 13, display_back_colour));
  EXPECT_TRUE(cells_have_attr(1, 12, 78, display_back_colour));
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrow:Move  Alt Menu  Tab:Change  F7:Copy", 80));
  EXPECT_TRUE(cells_have_attr(0, 24, 80, screen_border_colour));
}

TEST_F(MergeScreenTest, FocusMovesWithLeftAndRightAndTheKeyHelpFollows) {
  pc.right_arrow();
  EXPECT_TRUE(run_merge());
  // The focus values are 0 for the data column, 1 for the middle column and 2 for the source
  // column. Enter:Input appears in the key help only for 1.
  EXPECT_EQ(merge_screen_state.merge_focus, 1);
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrow:Move  Alt Menu  Enter:Input  Tab:Change  F7:Copy", 80));
  EXPECT_TRUE(cells_have_attr(9, 5, 11, display_back_colour));
  EXPECT_TRUE(cells_have_attr(56, 5, 13, display_back_colour));

  // Right goes on from the middle column (the field does not take it) and wraps from the source column;
  // Esc does nothing outside the field.
  pc.right_arrow().esc().right_arrow();
  // From focus 1 the first Right goes to 2, Esc leaves it there, and the second Right wraps to 0.
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(merge_screen_state.merge_focus, 0) << "Right from the source column wraps to the data column";

  // Starting from 0, Left has to wrap the other way, to 2.
  pc.left_arrow();
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(merge_screen_state.merge_focus, 2);
  EXPECT_TRUE(cells_have_attr(56, 5, 13, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(9, 5, 11, display_back_colour));
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrow:Move  Alt Menu  Tab:Change  F7:Copy", 80));
}

TEST_F(MergeScreenTest, AFreshStartOfTheEditorsBringsTheScreenBackAsAtProgramStart) {
  // Changes the focus, the top of the source list and the direction, so that the reset has
  // something to undo. Alt ends the screen, which makes run_merge return false.
  pc.left_arrow().down_arrow().down_arrow().key(scan::tab, 9).alt_tap();
  EXPECT_FALSE(run_merge());
  // The only difference from the next test, where the same keys are followed by a second visit
  // without a reset.
  reset_editor_state();
  EXPECT_TRUE(run_merge());
  SCOPED_TRACE(dump());
  EXPECT_TRUE(cells_have_attr(9, 5, 11, feature_highlight_colour)) << "the focus on the data column";
  EXPECT_TRUE(cells_have_attr(56, 5, 13, display_back_colour));
  EXPECT_EQ(text_at(50, 7, 5), " 1 : ");
  EXPECT_EQ(screen_utf8(31, 7, 17), "│<-Source Sys.  │");
}

TEST_F(MergeScreenTest, AltReturnsToTheMenuBarAndTheStateIsKeptForTheNextVisit) {
  // Left wraps to the source column, two Downs scroll its list by two rows, and Tab turns the
  // direction round. Alt then leaves the screen.
  pc.left_arrow().down_arrow().down_arrow().key(scan::tab, 9).alt_tap();
  EXPECT_FALSE(run_merge());
  EXPECT_EQ(pending_command, cmd_alt);
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(merge_screen_state.merge_focus, 2);
  EXPECT_EQ(merge_screen_state.source_top, 2);
  EXPECT_EQ(merge_screen_state.merge_direction, 1);
  // source_top counts from 0, so a top of 2 puts system 3 on row 7.
  EXPECT_EQ(text_at(50, 7, 5), " 3 : ") << dump();
  EXPECT_EQ(screen_utf8(31, 7, 17), "│Data Sys.  ->  │");
}

// One set of keys and the page it must lead to. The column says which list is checked: 3 is the
// data list and 50 the source list.
struct ScrollCase {
  // Also becomes part of the test's name, so it may hold no blanks or punctuation.
  const char* what;
  std::function<void(ScriptedPc&)> keys;
  int col;
  int first;   // system on row 7
  int last;    // system on row 22
};

// Lets the test library print the case by its name in messages; it has no readable form for the
// function in it.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.what; }

class MergeScrollTest : public MergeScreenTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(MergeScrollTest, ListsScrollOneRowAndStopAtTheirLastPage) {
  // Named systems at the edges of the pages, so that a line written for the wrong system shows.
  make_trunking(16, "SEVNTEEN", 0, 0);
  make_conventional(31, "LAST", 0);
  // The source list has 20 systems, so its last page runs from 5 to 20; indexes 4 and 19 are its
  // edges.
  put_source(4, system_block(true, 0, 0, 0x05), 0);
  std::memcpy(source_block[4] + trk_system_name_at, "FIFTH   ", 8);
  put_source(19, system_block(false, 0, 0, 0x14), 0);
  std::memcpy(source_block[19] + conv_system_name_at, "TWENTY  ", 8);
  const ScrollCase& c = GetParam();
  c.keys(pc);
  EXPECT_TRUE(run_merge());
  SCOPED_TRACE(dump());
  // Checks the number on each row: with first = 17, row 7 shows 17 and row 22 shows 32. A list
  // that repeated or skipped a line would fail.
  for (int row = 7; row <= 22; ++row) {
    int number = c.first + row - 7;
    EXPECT_EQ(text_at(c.col, row, 5), line(number, "", "").substr(0, 5)) << row;
  }
  EXPECT_EQ(text_at(c.col, 22, 2), line(c.last, "", "").substr(0, 2));
  // The complete lines are compared only on the last page, where the named systems are at the
  // edges.
  if (c.col == 3 && c.first == 17) {
    EXPECT_EQ(text_at(3, 7, 27), padded(line(17, "Trunking", "SEVNTEEN"), 27));
    EXPECT_EQ(text_at(3, 22, 27), padded(line(32, "Conventional", "LAST    "), 27));
  }
  if (c.col == 50 && c.first == 5) {
    EXPECT_EQ(text_at(50, 7, 27), padded(line(5, "Trunking", "FIFTH   "), 27));
    EXPECT_EQ(text_at(50, 22, 27), padded(line(20, "Conventional", "TWENTY  "), 27));
  }
  // The other list stays at its first page.
  int other = c.col == 3 ? 50 : 3;
  EXPECT_EQ(text_at(other, 7, 5), " 1 : ");
}

// The Down counts go past the limit on purpose: 20 where 16 reach the last data page, and 9 where
// 4 reach the last source page. Page Down is expected to do nothing in this screen.
INSTANTIATE_TEST_SUITE_P(
    Merge, MergeScrollTest,
    ::testing::Values(
        ScrollCase{"DataDownStopsAt17To32",
                   [](ScriptedPc& p) {
                     for (int i = 0; i < 20; ++i) p.down_arrow();
                   },
                   3, 17, 32},
        ScrollCase{"DataEndShowsTheSamePage", [](ScriptedPc& p) { p.key(scan::end); }, 3, 17, 32},
        ScrollCase{"DataUpAfterEnd", [](ScriptedPc& p) { p.key(scan::end).up_arrow(); }, 3, 16, 31},
        ScrollCase{"DataHomeAfterEnd", [](ScriptedPc& p) { p.key(scan::end).key(scan::home); }, 3, 1, 16},
        ScrollCase{"DataUpAtTheTopStays", [](ScriptedPc& p) { p.up_arrow().key(scan::page_down); }, 3, 1, 16},
        ScrollCase{"SourceDownStopsWith17To20Shown",
                   [](ScriptedPc& p) {
                     p.left_arrow();
                     for (int i = 0; i < 9; ++i) p.down_arrow();
                   },
                   50, 5, 20},
        ScrollCase{"SourceEndShowsTheSamePage", [](ScriptedPc& p) { p.left_arrow().key(scan::end); }, 50, 5, 20},
        ScrollCase{"SourceUpAfterEnd", [](ScriptedPc& p) { p.left_arrow().key(scan::end).up_arrow(); }, 50, 4, 19},
        // The middle column scrolls the edited side's list past its first and last row.
        ScrollCase{"MiddleDownPastRow16ScrollsTheDataList",
                   [](ScriptedPc& p) {
                     p.right_arrow();
                     // The first 15 Downs take the middle column from row 1 to row 16 without
                     // scrolling. The other two move the data list, so it starts at 3.
                     for (int i = 0; i < 17; ++i) p.down_arrow();
                   },
                   3, 3, 18},
        ScrollCase{"MiddleEndInDirection1ScrollsTheSourceList",
                   [](ScriptedPc& p) { p.key(scan::tab, 9).right_arrow().key(scan::end); }, 50, 5, 20}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.what); });

TEST_F(MergeScreenTest, TheAssignmentColumnFollowsTheListItEdits) {
  // The index is the data system counted from 0 and the value is the source system counted from 1,
  // with 0 for none. This entry takes source system 4 into data system 2.
  source_for_data[1] = 4;
  source_for_data[16] = 3;
  source_for_data[31] = 20;
  pc.right_arrow().key(scan::end);
  EXPECT_TRUE(run_merge());
  // End moves both the row and the list. With data_top at 16, rows 7 and 22 show the entries 16
  // and 31, and row 8 shows entry 17, which is empty.
  EXPECT_EQ(merge_screen_state.merge_row, 15);
  EXPECT_EQ(merge_screen_state.data_top, 16);
  EXPECT_EQ(text_at(45, 7, 2), " 3") << dump();
  EXPECT_EQ(text_at(45, 22, 2), "20");
  EXPECT_EQ(text_at(45, 8, 2), "  ");

  // No Right is needed, since the focus is still on the middle column from the first run.
  pc.key(scan::home);
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(merge_screen_state.merge_row, 0);
  EXPECT_EQ(merge_screen_state.data_top, 0);
  EXPECT_EQ(text_at(45, 8, 2), " 4");
  EXPECT_EQ(text_at(3, 7, 5), " 1 : ");
}

// Direction 0 edits source_for_data, whose numbers go up to 20; direction 1 edits data_for_source,
// whose numbers go up to 32.
struct TypedCase {
  const char* what;
  int direction;
  const char* typed;
  // The number expected in the map after Enter, where 0 means no assignment.
  int stored;
  int beeps;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }

class MergeTypingTest : public MergeScreenTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(MergeTypingTest, EnterStoresTheNumberBroughtIntoRangeWithOneBeep) {
  const TypedCase& c = GetParam();
  // Both maps start with 9, so it shows whether the edited one was really written and whether the
  // other one was left alone.
  source_for_data[0] = 9;
  data_for_source[0] = 9;
  if (c.direction == 1) pc.key(scan::tab, 9);
  pc.right_arrow();
  // Each character is sent as a key with its scan code and its ASCII value, as a keyboard delivers
  // it.
  for (const char* ch = c.typed; *ch; ++ch) pc.key(testpc::scan_of(*ch), static_cast<uint8_t>(*ch));
  pc.enter();
  EXPECT_TRUE(run_merge());
  uint8_t got = c.direction == 0 ? source_for_data[0] : data_for_source[0];
  EXPECT_EQ(got, c.stored);
  EXPECT_EQ(pc.beeps(), c.beeps);
  EXPECT_EQ(merge_screen_state.merge_row, 1) << "Enter goes on to the next row";
  // An assignment of 0 is shown as two blanks and not as a digit, so the text stays blank unless a
  // number was stored.
  char shown[4] = "  ";
  if (c.stored) std::snprintf(shown, sizeof shown, "%2d", c.stored);
  // The number stands after "<-Source Sys." at column 45 in direction 0, and after "Data Sys." at
  // column 41 in direction 1.
  EXPECT_EQ(text_at(c.direction == 0 ? 45 : 41, 7, 2), shown) << dump();
  // The other direction's map is kept.
  EXPECT_EQ(c.direction == 0 ? data_for_source[0] : source_for_data[0], 9);
}

// Typed numbers are moved to the nearer limit with one beep: 0 gives 1, and 25 gives 20 in
// direction 0. In direction 1 the same 25 is within 1 to 32 and stays. A blank is no number at
// all; it removes the assignment without a beep.
INSTANTIATE_TEST_SUITE_P(
    Merge, MergeTypingTest,
    ::testing::Values(TypedCase{"ZeroGivesOne", 0, "0", 1, 1}, TypedCase{"DoubleZeroGivesOne", 0, "00", 1, 1},
                      TypedCase{"TwentyFiveGivesTwenty", 0, "25", 20, 1}, TypedCase{"TwentyStays", 0, "20", 20, 0},
                      TypedCase{"SevenStays", 0, "7", 7, 0}, TypedCase{"BlankAssignsNothing", 0, " ", 0, 0},
                      TypedCase{"TwentyFiveStaysInDirection1", 1, "25", 25, 0},
                      TypedCase{"ThirtyThreeGivesThirtyTwo", 1, "33", 32, 1},
                      TypedCase{"ThirtyTwoStays", 1, "32", 32, 0}, TypedCase{"ZeroGivesOneInDirection1", 1, "0", 1, 1}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.what); });

TEST_F(MergeScreenTest, ANumberTypedButNotEnteredKeepsTheOldAssignment) {
  source_for_data[0] = 4;
  // The field takes no arrow keys: they neither store nor move; it is left with Esc.
  pc.right_arrow().text("7").down_arrow().up_arrow().esc();
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(source_for_data[0], 4);
  // If Down had been taken as a move, the row would have changed or the 7 would have been stored;
  // neither may happen.
  EXPECT_EQ(merge_screen_state.merge_row, 0);
  EXPECT_EQ(text_at(45, 7, 2), " 4") << dump();

  // Leaving with Alt drops the typing too.
  pc.text("12").alt_tap();
  EXPECT_FALSE(run_merge());
  EXPECT_EQ(source_for_data[0], 4);
  EXPECT_EQ(text_at(45, 7, 2), " 4") << dump();
  EXPECT_EQ(ScriptedPc::attr_at(45, 7), display_back_colour) << "no field colours stay behind";
}

TEST_F(MergeScreenTest, TabSwitchesTheMiddleColumnAndKeepsBothMaps) {
  source_for_data[0] = 5;
  // Different values in the two maps at row 7, 5 and 12, show which of them the column displays.
  data_for_source[0] = 12;
  data_for_source[3] = 1;
  pc.key(scan::tab, 9);
  EXPECT_TRUE(run_merge());
  SCOPED_TRACE(dump());
  EXPECT_EQ(merge_screen_state.merge_direction, 1);
  for (int row = 7; row <= 22; ++row) {
    // Columns 31 to 40 and 43 to 47 hold fixed text, which leaves columns 41 and 42 for the
    // number.
    EXPECT_EQ(screen_utf8(31, row, 10), "│Data Sys.") << row;
    EXPECT_EQ(screen_utf8(43, row, 5), "->  │") << row;
  }
  EXPECT_EQ(text_at(41, 8, 2), "  ");
  EXPECT_EQ(text_at(41, 7, 2), "12");
  EXPECT_EQ(text_at(41, 10, 2), " 1");
  EXPECT_EQ(text_at(45, 7, 2), "  ");

  // Going back has to redraw the whole middle column, because the text of one direction lies where
  // the other has its number.
  pc.key(scan::tab, 9);
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(merge_screen_state.merge_direction, 0);
  EXPECT_EQ(screen_utf8(31, 7, 14), "│<-Source Sys.");
  EXPECT_EQ(screen_utf8(31, 8, 17), "│<-Source Sys.  │");
  EXPECT_EQ(text_at(45, 7, 2), " 5");
  EXPECT_EQ(text_at(41, 7, 2), "Sy");   // "<-Source Sys." covers that place
  EXPECT_EQ(source_for_data[0], 5);
  EXPECT_EQ(data_for_source[0], 12);
  EXPECT_EQ(data_for_source[3], 1);
}

TEST_F(MergeScreenTest, CtrlF10ClearsBothMaps) {
  // Entries at the start and at the end of the maps, 0, 31 and 19, so that clearing only the
  // visible rows would not be enough.
  source_for_data[0] = 5;
  source_for_data[31] = 2;
  data_for_source[19] = 32;
  pc.key(testpc::scan::ctrl_f10);
  EXPECT_TRUE(run_merge());
  for (uint8_t v : source_for_data) EXPECT_EQ(v, 0);
  for (uint8_t v : data_for_source) EXPECT_EQ(v, 0);
  EXPECT_EQ(text_at(45, 7, 2), "  ");
}

// ---- F7 ----

TEST_F(MergeScreenTest, F7AsksAndCancelChangesNothing) {
  make_north(0);
  put_source(0, system_block(false, 0, 1, 0x30), 1);
  // Two assignments, one onto a used system and one onto an unused one, so that a copy made in
  // spite of Cancel would change the image.
  source_for_data[0] = 1;
  source_for_data[5] = 1;
  radio_image[system_count_at] = 9;   // not what the table says: a copy would recount it
  Bytes before = image();
  filetest::SourceSnapshot source = filetest::source_snapshot();

  // The first run stops with the question still open. The next one presses F7 again, since each
  // run starts the screen anew.
  pc.fkey(7);
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(question_shows("Copy Merge System")) << dump();

  pc.fkey(7).text("C");
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(image(), before);
  EXPECT_TRUE(filetest::source_snapshot() == source);

  // In direction 1 the question has its own wording, which tells the user which way the copy goes.
  pc.key(scan::tab, 9).fkey(7);
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(question_shows("Copy Data System")) << dump();
}

TEST_F(MergeScreenTest, F7WithEmptyMapsOnlyRecountsTheSystems) {
  make_north(3);
  put_source(2, system_block(true, 1, 1, 0x30), 1);
  // A wrong count on purpose: one system is used, so the recount has to give 1.
  radio_image[system_count_at] = 9;
  Bytes before = image();
  filetest::SourceSnapshot source = filetest::source_snapshot();

  pc.fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  Bytes after = image();
  EXPECT_EQ(after[system_count_at], 1);
  // The count is put back to 9 so that the comparison covers the rest of the image and shows the
  // count as the single change.
  after[system_count_at] = 9;
  EXPECT_EQ(after, before) << "no data system is removed";

  // In the other direction empty maps leave the source set as it was.
  pc.key(scan::tab, 9).fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(filetest::source_snapshot() == source);
}

TEST_F(MergeScreenTest, ANotUsedSourceSystemCopiedOntoAUsedDataSystemLeavesItNotUsed) {
  make_north(0);
  make_river(2);
  // Taken before the copy, because system 3's storage is going to move and its old place cannot be
  // read afterwards.
  Bytes river(radio_image + readable_record(2), radio_image + readable_record(2) + system_size(2));
  // Assigns source system 3, which is not used, to data system 1. An assigned but unused source
  // clears the target, whereas no assignment leaves it alone.
  pc.right_arrow().text("3").enter().fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  SCOPED_TRACE(dump());
  // A system that is not used has 0xFFFF in the table and 255 as its group count.
  EXPECT_EQ(table_word(0), 0xFFFF);
  EXPECT_EQ(radio_image[group_count_at], 255);
  EXPECT_EQ(radio_image[system_count_at], 1);
  // Its storage is freed: system 3 moved down to the start of the free area.
  EXPECT_EQ(table_word(2) & table_address_bits, free_area_address);
  // The storage starts at image offset 0x100. Removing the 74 bytes of system 1 moves system 3
  // there, and its bytes must survive the move.
  EXPECT_EQ(Bytes(radio_image + 0x100, radio_image + 0x100 + river.size()), river);
  // Only system 3 is left: 5888 - 52 = 5836.
  EXPECT_EQ(text_at(3, 3, 23), "Free Area  : 5836 bytes");
  EXPECT_EQ(text_at(3, 7, 27), padded(line(1, "Not Used", ""), 27));
  EXPECT_EQ(source_for_data[0], 3) << "the maps stay for another F7";
}

TEST_F(MergeScreenTest, CopiesInBothDirectionsAreByteForByteWithTheLockoutBitSet) {
  // Radio A: two systems, both locked out (bit 14 clear).
  make_north(0);
  make_river(1);
  // Clears the lockout bit of both systems. The check at the end expects it set in the copies, so
  // it cannot simply have been taken over from radio A.
  for (int n : {0, 1}) set_word(system_table_at + 2 * n, static_cast<uint16_t>(table_word(n) & ~table_lockout_bit));
  // The two systems lie one after the other from offset 0x100, with 74 and 52 bytes. The ASSERTs
  // below make sure that these sizes still hold.
  Bytes north(radio_image + 0x100, radio_image + 0x100 + 74);
  Bytes river(radio_image + 0x100 + 74, radio_image + 0x100 + 74 + 52);
  ASSERT_EQ(system_size(0), 74);
  ASSERT_EQ(system_size(1), 52);

  // Data to source: data 1 onto source 1, data 2 onto source 3; the library is saved.
  pc.key(scan::tab, 9).right_arrow().text("1").enter().down_arrow().text("2").enter().fkey(7).text("O");
  // Enter after the "1" moved to row 2 and one Down to row 3, so the "2" went into source system 3
  // and source system 2 stayed unused.
  EXPECT_TRUE(run_merge());
  ASSERT_EQ(source_size[0], 74);
  ASSERT_EQ(source_size[2], 52);
  EXPECT_EQ(source_bytes(0), north);
  EXPECT_EQ(source_bytes(2), river);
  EXPECT_EQ(source_group_count[0], 3);
  EXPECT_EQ(source_group_count[2], 2);
  EXPECT_EQ(text_at(50, 7, 27), padded(line(1, "Trunking", "NORTH   "), 27)) << dump();
  EXPECT_EQ(text_at(50, 9, 27), padded(line(3, "Conventional", "RIVER   "), 27));
  ASSERT_EQ(save_source_file("LIB.81S", name_in_data_dir), 0);
  // The file is put together by hand: 8 bytes of signature, 20 sizes of two bytes each, 20 group
  // counts, then the systems without gaps. That makes 194 bytes in all.
  Bytes expected_file = {'Q', 'D', 'X', '7', '1', '-', '8', '1'};
  Bytes sizes(40, 0), counts(20, 0);
  sizes[0] = 74;
  // Each size takes two bytes, low byte first, so source system 3 (index 2) has its size at offset
  // 4. The counts take one byte each, and its count is at offset 2.
  sizes[4] = 52;
  counts[0] = 3;
  counts[2] = 2;
  for (const Bytes* part : {&sizes, &counts, &north, &river}) expected_file.insert(expected_file.end(), part->begin(), part->end());
  EXPECT_EQ(read_host(data_path("LIB.81S")), expected_file);

  // Radio B: the library's systems onto 5, 9 and 12 (one source system twice); 5 held a system before,
  // 7 holds one that stays.
  set_image_defaults();
  set_test_frequency_defaults_800();
  ASSERT_EQ(load_source_file("LIB.81S", name_in_data_dir), 0);
  // The old system has another size than the one copied over it, so its storage has to be freed
  // and not overwritten in place.
  make_trunking(4, "OLD5", 1, 1);
  make_conventional(6, "KEEP7", 1);
  set_scan_list(6, 0xA5A5A5A5);
  // The first half left the screen in direction 1 with other assignments; the keys below count on
  // the start position.
  reset_merge_screen_state();
  pc.right_arrow();
  for (int i = 0; i < 4; ++i) pc.down_arrow();
  // Enter goes down one row by itself: from row 5 it leads to 6 and three Downs to 9, then Enter
  // leads to 10 and two Downs to 12.
  pc.text("1").enter().down_arrow().down_arrow().down_arrow().text("3").enter();
  pc.down_arrow().down_arrow().text("1").enter().fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  ASSERT_EQ(source_for_data[4], 1);
  ASSERT_EQ(source_for_data[8], 3);
  ASSERT_EQ(source_for_data[11], 1);
  Bytes copied = image();

  // The same radio made system by system.
  set_image_defaults();
  set_test_frequency_defaults_800();
  // KEEP7 is made first here. In the copied image the storage of system 5 was freed, which puts
  // KEEP7 at the front with the new systems after it. The images agree only if the storage has the
  // same order.
  make_conventional(6, "KEEP7", 1);
  set_scan_list(6, 0xA5A5A5A5);
  make_north(4);
  make_river(8);
  make_north(11);
  EXPECT_EQ(copied, image());
  for (int n : {4, 8, 11}) {
    // Table entries are words stored low byte first, so bits 14 and 15 are 0x40 and 0x80 in the
    // second byte.
    EXPECT_TRUE(copied[2 * n + 1] & 0x40) << "system " << n + 1 << " has lockout bit 14 set";
    EXPECT_FALSE(copied[2 * n + 1] & 0x80) << "system " << n + 1 << " is used";
  }
  // Systems 5, 7, 9 and 12.
  EXPECT_EQ(copied[system_count_at], 4);
  EXPECT_EQ(copied[group_count_at + 4], 3);
  EXPECT_EQ(copied[group_count_at + 8], 2);
}

// An almost full image with two assignments that cannot both be carried out. The tests share this
// setup, and the second changes it to a copy that fits exactly.
class MergeOverflowTest : public MergeScreenTest {
 protected:
  void SetUp() override {
    MergeScreenTest::SetUp();
    // 4764 bytes in system 1 and 25 in system 2: 1099 bytes free.
    make_conventional(0, "BIG", 250);
    make_trunking(1, "VICTIM", 0, 0);
    // Checks the arithmetic of the setup, 5888 - 4764 - 25, before a test relies on it.
    ASSERT_EQ(free_area_bytes(), 1099);
    // Onto system 2 and then 3: each fits alone, both together need 1168 of the 1124 bytes there are.
    put_source(0, system_block(false, 0, 30, 0x41), 30);
    // Each block has 14 + 30 * 19 = 584 bytes. The 25 bytes of VICTIM count as available because
    // the copy replaces it: 1099 + 25 = 1124.
    put_source(1, system_block(false, 0, 30, 0x42), 30);
    // With the first copy alone VICTIM would be gone before the second one failed. The space
    // therefore has to be checked for both together before anything is removed.
    source_for_data[1] = 1;
    source_for_data[2] = 2;
  }
};

TEST_F(MergeOverflowTest, ACopyThatDoesNotFitAsAWholeSaysSoAndChangesNothing) {
  // Compares saved files, so the test covers what a user would find on the disk after the refused
  // copy.
  ASSERT_EQ(save_data_file("RADIO.810", name_in_data_dir), 0);
  Bytes before = read_host(data_path("RADIO.810"));

  pc.fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(filetest::box_shows("Free Area Over Flow !  Press Any Key.")) << dump();

  // The same with the message answered: the screen comes back with everything as it was.
  pc.fkey(7).text("O").enter();
  // The first run stopped at the message; this one answers it, and what comes after the key must
  // not start a partial copy.
  EXPECT_TRUE(run_merge());
  EXPECT_FALSE(filetest::box_shows("Free Area Over Flow")) << dump();
  EXPECT_EQ(text_at(3, 8, 27), padded(line(2, "Trunking", "VICTIM  "), 27)) << dump();
  EXPECT_EQ(text_at(3, 3, 23), "Free Area  : 1099 bytes");
  ASSERT_EQ(save_data_file("RADIO.810", name_in_data_dir), 0);
  EXPECT_EQ(read_host(data_path("RADIO.810")), before);
}

TEST_F(MergeOverflowTest, ACopyThatFitsExactlyGoesAhead) {
  // 1124 bytes, the free area and system 2's storage to the byte.
  source_for_data[2] = 0;
  // Four repeaters and 83 groups give 25 + 20 + 1079 = 1124 bytes.
  put_source(0, system_block(true, 4, 83, 0x43), 83);
  ASSERT_EQ(source_size[0], 1124);
  pc.fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(free_area_bytes(), 0);
  EXPECT_EQ(text_at(3, 3, 23), "Free Area  :    0 bytes") << dump();
  // With nothing left free, the system must end at the very last byte of the image.
  EXPECT_EQ(Bytes(radio_image + image_size - 1124, radio_image + image_size), source_bytes(0));
  EXPECT_EQ(radio_image[group_count_at + 1], 83);
}

// ---- the menus and the main loop around the screen ----

TEST_F(MergeScreenTest, WithoutTheMenuBarHookRowZeroStaysAsFound) {
  // The hook is optional: without it the screen leaves row 0 as the slot already has it.
  merge_menu_bar_line = nullptr;
  // Draws straight into a slot, so that its buffer can be read without the rest of the program
  // writing to row 0.
  open_slot(20);
  put_text_attr(20, 0, 0, 0x07, "row zero as it was");
  draw_merge_screen(20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot_buffer(20)), 2), "r\x07");
  // A cell takes two bytes, the character and then its attribute. Row 5, column 9 is the start of
  // the focus bar, which shows that the rest of the screen was drawn.
  EXPECT_EQ(slot_buffer(20)[2 * (80 * 5 + 9) + 1], feature_highlight_colour);
  discard_slot(20);
}

TEST_F(MergeScreenTest, AModelChangeEmptiesTheSourceImage) {
  write_host(data_path("LIB.81S"),
             [] {
               Bytes f = {'Q', 'D', 'X', '7', '1', '-', '8', '1'};
               Bytes table(60, 0);
               // The 60 bytes are 20 sizes of two bytes and 20 group counts. The single system is
               // a trunking one without repeaters or groups, 25 bytes long.
               table[0] = 25;
               f.insert(f.end(), table.begin(), table.end());
               Bytes block = system_block(true, 0, 0, 0x01);
               f.insert(f.end(), block.begin(), block.end());
               return f;
             }());
  ASSERT_EQ(load_source_file("LIB.81S", name_in_data_dir), 0);
  // Model > 900 MHz, Ok.
  pc.right_arrow().text("2").text("O");
  run_menus();
  // First makes sure that the change went through, since otherwise the full source set would have
  // another cause.
  EXPECT_EQ(model_type, model_900);
  EXPECT_EQ(source_size[0], 0);
  EXPECT_TRUE(run_merge());
  // The source file name goes back to the default of the new model, so the header does not name a
  // library that is no longer in memory.
  EXPECT_EQ(text_at(50, 3, 26), "Source File : QDX71R.91S  ") << dump();
  EXPECT_EQ(text_at(50, 7, 27), padded(line(1, "Not Used", "        "), 27));
}

TEST_F(MergeScreenTest, ASourceSetBuiltFromTheDataImageIsEmptiedByAModelChangeToo) {
  // Never loaded from a file: the systems copied in are still of this model's radio.
  make_north(0);
  // Marks the set as not loaded from a file, so the model change cannot rely on that flag to
  // decide whether there is something to empty.
  merge_source_loaded = 0;
  pc.key(scan::tab, 9).right_arrow().text("1").enter().fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  ASSERT_EQ(source_size[0], 74);
  // The menus start at File, so one Right leads to Model; "2" picks the 900 MHz model and "O"
  // confirms.
  pc.right_arrow().text("2").text("O");
  run_menus();
  EXPECT_EQ(model_type, model_900);
  EXPECT_EQ(source_size[0], 0) << "800 MHz channel words must not be copied into a 900 MHz image";
  EXPECT_EQ(source_block[0], nullptr);
}

TEST_F(MergeScreenTest, OutOfMemoryStopsACopyIntoTheSourceSet) {
  make_north(0);
  make_river(1);
  put_source(2, system_block(false, 0, 0, 0x33), 0);   // 14 bytes that stay: the copy stops before them
  data_for_source[0] = 1;
  data_for_source[1] = 2;
  // Would replace the 14 bytes of source system 3 by 74 if the copy went on after the failure, so
  // the unchanged size shows that it stopped.
  data_for_source[2] = 1;
  // The limit is 128 bytes. After system 1 is copied, 14 + 74 are in use and 40 are left, which is
  // less than the 52 needed.
  source_memory_limit = 14 + 74 + 40;   // system 1 fits, system 2's 52 bytes do not
  pc.key(scan::tab, 9).fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(filetest::box_shows("Out Of Memory. Press Any key.")) << dump();
  EXPECT_EQ(source_size[0], 74);
  EXPECT_EQ(source_size[1], 0) << "the system that got no buffer reads Not Used";
  EXPECT_EQ(source_block[1], nullptr);
  EXPECT_EQ(source_size[2], 14);
}

TEST_F(MergeScreenTest, ADataSystemThatASourceFileCouldNotHoldIsNotCopied) {
  make_north(0);
  make_river(1);
  // System 1's groups 2 and 3 swapped: the image still works, but a source file must not take it.
  int groups = readable_record(0) + 25 + 2 * 5;
  // Each group record has 13 bytes and begins with its number, so these two writes exchange the
  // numbers of the second and third groups.
  radio_image[groups + 13] = 3;
  radio_image[groups + 26] = 2;
  // Source system 1 already holds 14 bytes, so the test can tell a skipped copy from one that
  // emptied its target.
  put_source(0, system_block(false, 0, 0, 0x33), 0);
  data_for_source[0] = 1;
  data_for_source[1] = 2;
  // The run below stops at the message, so the comparison shows that the data is checked before
  // the first block is changed.
  filetest::SourceSnapshot before = filetest::source_snapshot();
  pc.key(scan::tab, 9).fkey(7).text("O");
  EXPECT_TRUE(run_merge());
  EXPECT_TRUE(filetest::box_shows("Invalid Data. Press any key.")) << dump();
  EXPECT_TRUE(filetest::source_snapshot() == before) << "nothing is copied before the message is answered";

  pc.fkey(7).text("O").enter();
  EXPECT_TRUE(run_merge());
  EXPECT_EQ(source_size[0], 14) << "source system 1 stays as it was";
  // The good system is still copied after the message, unlike the out-of-memory case, where the
  // copy ends.
  EXPECT_EQ(source_size[1], 52);
  // What the library then holds loads again.
  ASSERT_EQ(save_source_file("LIB.81S", name_in_data_dir), 0);
  // Loading is the real proof: had the swapped groups got into the library, its file would be
  // refused.
  EXPECT_EQ(load_source_file("LIB.81S", name_in_data_dir), 0);
  EXPECT_EQ(source_size[1], 52);
}

// Runs the real main_program, which uses its own folder on drive A, so that folder is made in
// addition to the one of the base class.
class MergeMainLoopTest : public MergeScreenTest {
 protected:
  void SetUp() override {
    MergeScreenTest::SetUp();
    fs::create_directories(pc.drive_folder('A') + "/QDX71R/DATA");
  }
  void TearDown() override {
    // main_program fills in the hot-key windows; the next test starts without them.
    testpc::reset_toolkit();
    MergeScreenTest::TearDown();
  }
  // The arguments are built as the C runtime passes them: a writable program name and a null
  // pointer at the end.
  static void run_main_program() {
    char arg0[] = "qdx71r";
    char* argv[] = {arg0, nullptr};
    main_program(1, argv);
  }
};

TEST_F(MergeMainLoopTest, EditSystemMergeShowsItAndAHeaderlessSourceFileLoadsOntoIt) {
  // A header-less ".81S" library with one trunking system.
  Bytes file(60, 0);
  // Without a signature the sizes start at byte 0, so this is the low byte of the first system's
  // size.
  file[0] = 25;
  Bytes block = system_block(true, 0, 0, 0x01);
  std::memcpy(block.data() + trk_system_name_at, "OLDLIB  ", 8);
  file.insert(file.end(), block.begin(), block.end());
  write_host(pc.drive_folder('A') + "/QDX71R/DATA/OLD.81S", file);

  // Title screen; Model > 900 MHz (Ok); Edit > System merge; an assignment typed in the middle column.
  pc.enter();
  pc.alt_tap().right_arrow().text("2").text("O");
  // The bar is still on Model from the choice before, so one Right reaches Edit.
  pc.alt_tap().right_arrow().text("S");
  // Leaves an assignment of 3 in the map, which loading a library must clear, and returns the
  // focus to the data column.
  pc.right_arrow().text("3").enter().left_arrow();
  // The script runs out inside the main loop, with the merge screen still shown.
  EXPECT_TRUE(testpc::run_script(run_main_program));
  ASSERT_EQ(merge_mode, 1);
  EXPECT_EQ(text_at(29, 4, 21), "< Merge Information >") << dump();
  EXPECT_EQ(text_at(3, 2, 30), "Model Type : HX-320[900MHz]   ");
  ASSERT_EQ(source_for_data[0], 3);
  EXPECT_EQ(text_at(45, 7, 2), " 3");

  // File > Load of the library, the main loop's turns as main_program takes them: the Ok of the Load
  // question, and the Ok of "All data will be cleared." that another model's extension asks for.
  pc.alt_tap().left_arrow().left_arrow().text("L").enter().enter().text("O").text("O");
  // main_program would start from the beginning, so its turns are made by hand here: the merge
  // screen until Alt, the menus in slot 0, then the merge screen again with the loaded library.
  EXPECT_TRUE(testpc::run_script([] {
    merge_screen();
    open_slot(0);
    run_menu_bar();
    update_clock(2);
    show_slot(0);
    merge_screen();
  }));
  SCOPED_TRACE(dump());
  EXPECT_EQ(model_type, model_800) << "the extension of a header-less file names the 800 MHz model";
  EXPECT_EQ(text_at(3, 2, 30), "Model Type : HX-310[800MHz]   ");
  EXPECT_EQ(text_at(50, 3, 26), "Source File : OLD.81S     ");
  EXPECT_EQ(text_at(50, 7, 27), padded(line(1, "Trunking", "OLDLIB  "), 27));
  // The old assignment pointed into the previous source set and would mean another system in the
  // new one.
  EXPECT_EQ(source_for_data[0], 0);
  EXPECT_EQ(text_at(45, 7, 2), "  ");
  // Copies the test frequencies before the image is reset, then compares them with the 800 MHz
  // defaults. They must have changed along with the model.
  Bytes tests(radio_image + test_frequency_at, radio_image + 0x0C0);
  set_image_defaults();
  set_test_frequency_defaults_800();
  EXPECT_EQ(tests, Bytes(radio_image + test_frequency_at, radio_image + 0x0C0));
}

TEST_F(MergeMainLoopTest, AfterAHandOverTheMergeScreenComesBackAtItsStart) {
  init_program();
  make_north(0);
  merge_mode = 1;
  // These are the two files that the hand-over writes before it starts the companion; finding them
  // makes the program resume from them.
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  ASSERT_EQ(save_source_file("qdxs.tmp", name_as_given), 0);
  // Moves every part of the position away from the start, so that a value carried over from before
  // the hand-over would show on the screen.
  merge_screen_state.merge_direction = 1;
  merge_screen_state.merge_focus = 2;
  merge_screen_state.data_top = 9;
  merge_screen_state.source_top = 3;
  merge_screen_state.merge_row = 5;

  // No key is scripted, and still the merge screen is reached, so the resumed program does not
  // wait at the title screen.
  EXPECT_TRUE(testpc::run_script(run_main_program));
  SCOPED_TRACE(dump());
  EXPECT_EQ(text_at(29, 4, 21), "< Merge Information >");
  EXPECT_EQ(screen_utf8(31, 7, 17), "│<-Source Sys.  │");
  EXPECT_TRUE(cells_have_attr(9, 5, 11, feature_highlight_colour));
  // The system comes from the saved data file, while the position of the screen is not kept: both
  // lists begin at 1 again.
  EXPECT_EQ(text_at(3, 7, 27), padded(line(1, "Trunking", "NORTH   "), 27));
  EXPECT_EQ(text_at(50, 7, 5), " 1 : ");
}

}  // namespace

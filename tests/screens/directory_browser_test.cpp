// The directory list of data_dir and its two browsers: what is listed and in which order, the look of
// both windows, every key of the one-column and the four-column list with their scroll arrows, and the
// list going on after a Delete.
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "file_dialogs_fixture.h"

namespace {

using filetest::FileDialogTest;
using testpc::run_script;
namespace scan = testpc::scan;

constexpr uint8_t up_arrow = 30;
constexpr uint8_t down_arrow = 31;

// A key script from (key, times) pairs.
std::vector<uint8_t> seq(std::initializer_list<std::pair<uint8_t, int>> runs) {
  std::vector<uint8_t> out;
  for (const auto& [key, times] : runs) out.insert(out.end(), static_cast<size_t>(times), key);
  return out;
}

std::string repeated(const char* glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

class DirBrowserTest : public FileDialogTest {
 protected:
  // Runs a browser until the script has run out; false when it returned before.
  bool run_list(int kind = kind_save_as) {
    return run_script([&] { browse_list(kind); });
  }
  void keys(const std::vector<uint8_t>& scans) {
    for (uint8_t s : scans) pc.key(s);
  }
  // The list row (0-9) whose name carries the selection colour; -1 when none does.
  static int highlighted_list_row() {
    for (int r = 0; r < 10; ++r)
      if (attr_at(59, 9 + r) == feature_highlight_colour) return r;
    return -1;
  }
  static std::string list_name(int r) { return text_at(59, 9 + r, 12); }
  static std::string padded(const std::string& name) { return name + std::string(12 - name.size(), ' '); }
  // The cell of index `offset` from the top of the four-column list.
  static int wide_col(int offset) { return 17 + 14 * (offset % 4); }
  static int wide_row(int offset) { return 11 + offset / 4; }
  static std::string right_aligned(const std::string& name) { return std::string(12 - name.size(), ' ') + name; }
};

TEST_F(DirBrowserTest, TheListWindowHasItsFrameTitleDividerAndHelpLine) {
  make_file("B.810");
  make_file("A.810");
  ASSERT_TRUE(run_list());
  const char* const rows[] = {
      "╔════════════════╗", "║   Directory    ║", "╟──────────────┬─╢", "║ A.810        │ ║",
      "║ B.810        │ ║", "║              │ ║", "║              │ ║", "║              │ ║",
      "║              │ ║", "║              │ ║", "║              │ ║", "║              │ ║",
      "║              │ ║", "╚══════════════╧═╝",
  };
  for (int r = 0; r < 14; ++r) EXPECT_EQ(utf8_at(57, 6 + r, 18), rows[r]) << "row " << 6 + r << "\n" << dump();
  EXPECT_EQ(text_at(0, 24, 48), "  Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
  // The first name is selected over its 12 cells; the rest of the window is in the window colour.
  for (int c = 59; c < 71; ++c) EXPECT_EQ(attr_at(c, 9), feature_highlight_colour) << "col " << c;
  EXPECT_EQ(attr_at(58, 9), windows_colour);
  EXPECT_EQ(attr_at(71, 9), windows_colour);
  EXPECT_EQ(attr_at(59, 10), windows_colour);
  // The shadow right of the box and under it.
  EXPECT_EQ(attr_at(75, 7), shadow_colour);
  EXPECT_EQ(attr_at(60, 20), shadow_colour);
}

TEST_F(DirBrowserTest, AllSixExtensionsAreListedInByteOrderAndNothingElse) {
  for (const char* name : {"Z.910", "M.810", "C.410", "B_2.91S", "D.81S", "A.41S", "NOTE.TXT", "LONGERNAME.810",
                           "A B.810", "X.8100"})
    make_file(name);
  std::filesystem::create_directories(data_path("SUB.810"));
  ASSERT_TRUE(run_list());
  const char* const expected[] = {"A.41S", "B_2.91S", "C.410", "D.81S", "M.810", "Z.910"};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(list_name(r), padded(expected[r])) << dump();
  for (int r = 6; r < 10; ++r) EXPECT_EQ(list_name(r), std::string(12, ' ')) << dump();
}

TEST_F(DirBrowserTest, AtMostFourHundredNamesAreListedInTheOrderOfTheExtensions) {
  // ".910" names are found before ".810" names: with 400 of the latter, the last ".810" is left out.
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "N%03d.810", i);
    make_file(name);
  }
  make_file("Z.910");
  pc.key(scan::end);
  ASSERT_TRUE(run_list());
  EXPECT_EQ(list_name(8), padded("N398.810")) << dump();
  EXPECT_EQ(list_name(9), padded("Z.910")) << dump();
  EXPECT_EQ(highlighted_list_row(), 9);
}

TEST_F(DirBrowserTest, AnEmptyDirectoryShowsFileNotFoundAndGoesBackToTheField) {
  make_file("NOTE.TXT");
  pc.text("x");
  int picked = -1;
  EXPECT_FALSE(run_script([&] { picked = browse_list(kind_load); }));
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(error_box_message(), centred("File not found. Press any key.", 38)) << dump();
  EXPECT_NE(pending_command, cmd_esc);
}

TEST_F(DirBrowserTest, ADiskErrorInTheScanIsReportedAndGoesBackToTheField) {
  // A drive that is not there: find-first raises the critical error.
  set_text(data_dir, "Q:\\");
  pc.text("x");
  int picked = -1;
  EXPECT_FALSE(run_script([&] { picked = browse_list(kind_delete); }));
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(error_box_message(), centred("Disk not inserted. Press any key.", 38)) << dump();
  EXPECT_EQ(pending_command, cmd_alt);
  EXPECT_EQ(pc.beeps(), 2);   // the error box only: no "File not found" after it
}

TEST_F(DirBrowserTest, TwentyFiveNamesPageDownTwice) {
  make_numbered_files(25);
  struct Step {
    int page_downs;
    int first, selected_row;
    uint8_t top_mark, bottom_mark;
  };
  for (Step s : {Step{0, 1, 0, ' ', down_arrow}, Step{1, 11, 0, up_arrow, down_arrow},
                 Step{2, 16, 9, up_arrow, ' '}}) {
    SCOPED_TRACE(s.page_downs);
    for (int i = 0; i < s.page_downs; ++i) pc.key(scan::page_down);
    ASSERT_TRUE(run_list());
    for (int r = 0; r < 10; ++r) EXPECT_EQ(list_name(r), padded(numbered(s.first + r))) << dump();
    EXPECT_EQ(highlighted_list_row(), s.selected_row) << dump();
    EXPECT_EQ(char_at(73, 9), s.top_mark);
    EXPECT_EQ(char_at(73, 18), s.bottom_mark);
    fresh_screen();
  }
}

TEST_F(DirBrowserTest, TenNamesOrFewerShowNoArrows) {
  make_numbered_files(10);
  pc.key(scan::end);
  ASSERT_TRUE(run_list());
  EXPECT_EQ(text_at(73, 9, 1), " ");
  EXPECT_EQ(text_at(73, 18, 1), " ");
  EXPECT_EQ(highlighted_list_row(), 9);
}

struct ListCase {
  const char* name;
  int count;
  std::vector<uint8_t> keys;
  int top, cursor;   // 0-based indexes into the sorted list
  friend void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }
};

class DirListKeyTest : public DirBrowserTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DirListKeyTest, TheWindowAndTheCursorFollowTheKeys) {
  const ListCase& c = GetParam();
  make_numbered_files(c.count);
  keys(c.keys);
  ASSERT_TRUE(run_list());
  EXPECT_EQ(list_name(0), padded(numbered(c.top + 1))) << dump();
  EXPECT_EQ(highlighted_list_row(), c.cursor - c.top) << dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DirListKeyTest,
    ::testing::Values(
        ListCase{"UpOnTheFirstNameStays", 25, {scan::up, scan::left}, 0, 0},
        ListCase{"DownMovesWithinTheWindow", 25, {scan::down, scan::right, scan::down}, 0, 3},
        ListCase{"DownPastTheWindowScrollsOneLine", 25, seq({{scan::down, 10}}), 1, 10},
        ListCase{"UpPastTheWindowScrollsBack", 25, seq({{scan::end, 1}, {scan::up, 10}}), 14, 14},
        ListCase{"DownOnTheLastNameStays", 25, {scan::end, scan::down, scan::right}, 15, 24},
        ListCase{"PageDownOnce", 25, {scan::page_down}, 10, 10},
        ListCase{"PageDownTwice", 25, {scan::page_down, scan::page_down}, 15, 24},
        ListCase{"PageDownWithExactlyTwentyLeft", 30, {scan::page_down, scan::page_down}, 20, 20},
        ListCase{"PageDownFromMidWindowKeepsTheRow", 40, {scan::down, scan::down, scan::page_down}, 10, 12},
        ListCase{"PageDownWithFewerThanTwentyGoesToTheLast", 15, {scan::page_down}, 5, 14},
        ListCase{"PageDownWithTenNamesDoesNothing", 10, {scan::down, scan::page_down}, 0, 1},
        ListCase{"PageUpAfterEndGoesTenBack", 25, {scan::end, scan::page_up}, 5, 14},
        ListCase{"PageUpNearTheTopIsHome", 25, {scan::down, scan::down, scan::down, scan::page_up}, 0, 0},
        ListCase{"PageUpFromTheSecondPage", 25, {scan::page_down, scan::page_up}, 0, 0},
        ListCase{"HomeGoesToTheFirstName", 25, {scan::end, scan::home}, 0, 0},
        ListCase{"EndShowsTheLastTen", 25, {scan::end}, 15, 24},
        ListCase{"EndWithFewerThanTen", 4, {scan::end}, 0, 3}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(DirBrowserTest, EnterPicksTheCursorNameForSaveAs) {
  make_numbered_files(3);
  pc.key(scan::down).enter();
  int picked = 0;
  EXPECT_FALSE(run_script([&] { picked = browse_list(kind_save_as); }));
  EXPECT_EQ(picked, 1);
  EXPECT_STREQ(file_dialog.chosen_name, "F02.810");
  // The window is gone: the screen under it is back.
  EXPECT_EQ(text_at(57, 6, 18), std::string(18, ' ')) << dump();
}

TEST_F(DirBrowserTest, EscAndAltCloseWithTheirCommand) {
  make_numbered_files(3);
  for (int16_t code : {cmd_esc, cmd_alt}) {
    if (code == cmd_esc)
      pc.esc();
    else
      pc.alt_tap();
    EXPECT_FALSE(run_list(kind_load));
    EXPECT_EQ(pending_command, code);
    EXPECT_EQ(text_at(57, 7, 18), std::string(18, ' ')) << dump();
  }
}

// ---- the four-column list ----

TEST_F(DirBrowserTest, ShiftF9OpensTheFourColumnList) {
  make_numbered_files(6);
  pc.down(pc::shift_left).key(scan::shift_f9).up(pc::shift_left);
  ASSERT_TRUE(run_list());
  // The one-column window is gone.
  EXPECT_EQ(text_at(57, 6, 18), std::string(18, ' ')) << dump();
  EXPECT_EQ(utf8_at(15, 8, 60), "╔" + repeated("═", 58) + "╗");
  EXPECT_EQ(utf8_at(15, 10, 2), "╟─");
  EXPECT_EQ(text_at(16, 9, 58), centred("Directory", 58));
  EXPECT_EQ(utf8_at(72, 10, 3), "┬─╢");
  EXPECT_EQ(utf8_at(72, 15, 3), "│ ║");
  EXPECT_EQ(utf8_at(72, 21, 3), "╧═╝");
  EXPECT_EQ(text_at(17, 11, 54), right_aligned("F01.810") + "  " + right_aligned("F02.810") + "  " +
                                     right_aligned("F03.810") + "  " + right_aligned("F04.810"));
  EXPECT_EQ(text_at(17, 12, 54), right_aligned("F05.810") + "  " + right_aligned("F06.810") + std::string(28, ' '));
  for (int c = 17; c < 29; ++c) EXPECT_EQ(attr_at(c, 11), feature_highlight_colour) << "col " << c;
  EXPECT_EQ(attr_at(29, 11), windows_colour);
  EXPECT_EQ(text_at(0, 24, 48), "  Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
}

TEST_F(DirBrowserTest, EnterInTheFourColumnListPicksTheNameForSaveAs) {
  make_numbered_files(6);
  pc.key(scan::shift_f9).key(scan::right).key(scan::down).enter();
  int picked = 0;
  EXPECT_FALSE(run_script([&] { picked = browse_list(kind_save_as); }));
  EXPECT_EQ(picked, 1);
  EXPECT_STREQ(file_dialog.chosen_name, "F06.810");
  EXPECT_EQ(pending_command, cmd_enter);
  // The four-column window is gone.
  EXPECT_EQ(text_at(15, 8, 60), std::string(60, ' ')) << dump();
}

struct WideCase {
  const char* name;
  int count;
  std::vector<uint8_t> keys;
  int top, cursor;
  uint8_t top_mark, bottom_mark;
  friend void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }
};

class DirWideKeyTest : public DirBrowserTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(DirWideKeyTest, TheWindowAndTheCursorFollowTheKeys) {
  const WideCase& c = GetParam();
  make_numbered_files(c.count);
  pc.key(scan::shift_f9);
  keys(c.keys);
  ASSERT_TRUE(run_list());
  EXPECT_EQ(text_at(17, 11, 12), right_aligned(numbered(c.top + 1))) << dump();
  int offset = c.cursor - c.top;
  EXPECT_EQ(text_at(wide_col(offset), wide_row(offset), 12), right_aligned(numbered(c.cursor + 1))) << dump();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(attr_at(wide_col(offset) + i, wide_row(offset)), feature_highlight_colour);
  EXPECT_EQ(char_at(73, 11), c.top_mark);
  EXPECT_EQ(char_at(73, 20), c.bottom_mark);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DirWideKeyTest,
    ::testing::Values(
        WideCase{"Start", 50, {}, 0, 0, ' ', down_arrow},
        WideCase{"PageDownGoesToTheFirstName", 50, {scan::right, scan::down, scan::page_down}, 0, 0, ' ', down_arrow},
        WideCase{"PageDownFromTheEndGoesToTheFirstName", 50, {scan::end, scan::page_down}, 0, 0, ' ', down_arrow},
        WideCase{"PageUpGoesToTheFirstName", 50, {scan::end, scan::page_up}, 0, 0, ' ', down_arrow},
        WideCase{"HomeGoesToTheFirstName", 50, {scan::end, scan::home}, 0, 0, ' ', down_arrow},
        WideCase{"EndShowsTheLastRows", 50, {scan::end}, 12, 49, up_arrow, ' '},
        WideCase{"UpInTheFirstRowStays", 50, {scan::right, scan::right, scan::up}, 0, 2, ' ', down_arrow},
        WideCase{"DownPastTheWindowScrollsOneRow", 50, seq({{scan::down, 10}}), 4, 40, up_arrow, down_arrow},
        WideCase{"UpPastTheWindowScrollsBack", 50, seq({{scan::end, 1}, {scan::up, 11}}), 4, 5, up_arrow,
                 down_arrow},
        WideCase{"DownWithFewerThanFourFollowingStays", 10, {scan::down, scan::down, scan::down}, 0, 8, ' ', ' '},
        WideCase{"RightStopsAtTheLast", 10, seq({{scan::right, 12}}), 0, 9, ' ', ' '},
        WideCase{"LeftStopsAtTheFirst", 10, {scan::right, scan::left, scan::left}, 0, 0, ' ', ' '}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

// ---- Delete goes on with what is left ----

class DeleteInBrowserTest : public DirBrowserTest, public ::testing::WithParamInterface<bool> {
 protected:
  void open_browser() {
    if (GetParam()) pc.key(scan::shift_f9);
  }
  std::string first_name_shown() const {
    return GetParam() ? text_at(17, 11, 12) : text_at(59, 9, 12);
  }
  std::string expected(const std::string& name) const { return GetParam() ? right_aligned(name) : padded(name); }
};

TEST_P(DeleteInBrowserTest, DeletingTheLastButOneKeepsTheBrowserOpenWithOneName) {
  make_file("ONE.810");
  make_file("TWO.810");
  open_browser();
  pc.key(scan::right).enter().text("O");
  ASSERT_TRUE(run_list(kind_delete));
  EXPECT_FALSE(exists("TWO.810"));
  EXPECT_TRUE(exists("ONE.810"));
  EXPECT_EQ(first_name_shown(), expected("ONE.810")) << dump();
  EXPECT_EQ(GetParam() ? text_at(31, 11, 12) : text_at(59, 10, 12), std::string(12, ' ')) << dump();
}

TEST_P(DeleteInBrowserTest, DeletingTheOnlyNameClosesTheBrowserForTheMainScreen) {
  make_file("ONE.810");
  open_browser();
  pc.enter().text("O");
  EXPECT_FALSE(run_list(kind_delete));
  EXPECT_FALSE(exists("ONE.810"));
  EXPECT_EQ(pending_command, cmd_esc);
}

TEST_P(DeleteInBrowserTest, CancelKeepsTheFileAndTheBrowserOnTheSameName) {
  make_numbered_files(3);
  open_browser();
  pc.key(scan::right).enter().text("C");
  ASSERT_TRUE(run_list(kind_delete));
  EXPECT_TRUE(exists("F02.810"));
  if (GetParam())
    EXPECT_EQ(attr_at(31, 11), feature_highlight_colour) << dump();
  else
    EXPECT_EQ(attr_at(59, 10), feature_highlight_colour) << dump();
}

INSTANTIATE_TEST_SUITE_P(Browsers, DeleteInBrowserTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FourColumns" : "OneColumn");
                         });

}  // namespace

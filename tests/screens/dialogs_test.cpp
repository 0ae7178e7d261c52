// The two-button dialogs and the disk checks, as the user sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "pc/dos.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;
namespace scan = testpc::scan;

constexpr int under = 30;   // the dialog keeps the screen in slot 30 and draws in 31

// The fixture fills slot 0 with dots so that a dialog drawn over it can be told from the screen
// beneath it. Every test in this group that looks for a '.' in a cell depends on that fill.
class DialogTest : public testpc::ScreenFixture {
 protected:
  DialogTest() {
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, 0x1F);
    put_text(0, 0, 0, "home screen");
    show_slot(0);
  }
  // Stays -1 when the dialog has not returned, a value that none of the answer cases expects.
  int result = -1;
  // True when the key script ran out while the dialog was still waiting, false when the dialog
  // returned by itself. Shape tests need true, because they look at a box that is still open;
  // answer tests need false, because they look at a result.
  bool ended = false;
  void run(const std::function<int()>& dialog) {
    ended = testpc::run_script([&] { result = dialog(); });
  }
  // Both cells lie under the box in each form used with it. Column 23, row 8 is the top left
  // corner of a 36-column one-line box and an inner blank of the 42-column two-line box; column
  // 40, row 12 is inside both. Dots in both cells therefore mean that the home screen has been
  // drawn again.
  static bool screen_is_back() { return ScriptedPc::char_at(23, 8) == '.' && ScriptedPc::char_at(40, 12) == '.'; }
};

// ---- Geometry ----

struct ShapeCase {
  // Also becomes the suffix of the test name, so it has to be made of letters and digits that
  // GoogleTest accepts there.
  const char* name;
  std::function<int(const char*, const char*)> ask;
  // Columns here and in the hot and bar fields are counted from the left edge of the screen, while
  // button_line starts one column inside the frame. For Ok/Cancel the inside starts at column 24;
  // seven blanks, a bracket and a blank put the O at 24 + 9 = 33, which is left_hot.
  int col, width;
  const char* button_line;   // inside the frame
  int left_hot, right_hot;
  int right_bar, right_cells;   // every dialog here starts on its right button
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise a failing case
// would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class DialogShapeTest : public DialogTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DialogShapeTest, OneLineBoxIs7RowsFromRow8) {
  const ShapeCase& c = GetParam();
  // No key is scripted, so the script is used up as soon as the dialog asks for input and the box
  // stays on the screen for the checks.
  run([&] { return c.ask("Delete the file ?", ""); });
  ASSERT_TRUE(ended);
  int right = c.col + c.width - 1;
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(ScriptedPc::char_at(c.col, 8), 0xC9) << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::char_at(right, 8), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(c.col, 14), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(right, 14), 0xBC);
  // The dots straight below and above the left corners prove the height of seven rows, 8 to 14.
  // The shadow does not reach this column: it starts one column further right.
  EXPECT_EQ(ScriptedPc::char_at(c.col, 15), '.');
  EXPECT_EQ(ScriptedPc::char_at(c.col, 7), '.');
  EXPECT_EQ(ScriptedPc::text_at(c.col + 1, 9, c.width - 2), std::string(static_cast<size_t>(c.width - 2), ' '));
  std::string line = ScriptedPc::text_at(c.col + 1, 10, c.width - 2);
  // 17 is the length of the question. In a 36-column box the inside is 34, so lead is (34 - 17) /
  // 2 = 8 and 9 blanks follow; in the 42-column box it is 11 and 12. The odd blank goes to the
  // right.
  size_t lead = (static_cast<size_t>(c.width - 2) - 17) / 2;
  EXPECT_EQ(line, std::string(lead, ' ') + "Delete the file ?" + std::string(c.width - 2 - 17 - lead, ' '));
  EXPECT_EQ(ScriptedPc::text_at(c.col + 1, 12, c.width - 2), c.button_line);
  EXPECT_EQ(ScriptedPc::attr_at(c.left_hot, 12), 0x7E) << "hot letter of the unselected button";
  for (int i = 0; i < c.right_cells; ++i) EXPECT_EQ(ScriptedPc::attr_at(c.right_bar + i, 12), 0x5F) << i;
  // The selection bar covers the word alone. The blanks between the word and its brackets keep the
  // 0x7F that was passed to the dialog.
  EXPECT_EQ(ScriptedPc::attr_at(c.right_bar - 1, 12), 0x7F);
  EXPECT_EQ(ScriptedPc::attr_at(c.right_bar + c.right_cells, 12), 0x7F);
  // The shadow is offset by one cell each way: the row under the box starts at col + 1, and the
  // column right of it starts one row below the top. It is checked by colour, not by character.
  EXPECT_EQ(ScriptedPc::attr_at(c.col + 1, 15), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(right + 1, 9), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 48), "  Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
}

// A second line makes the box two rows taller and moves its top up by one. The texts are then in
// rows 9 and 11 with a blank row between them, and the buttons move from row 12 to row 13.
TEST_P(DialogShapeTest, TwoLineBoxIs9RowsFromRow7) {
  const ShapeCase& c = GetParam();
  run([&] { return c.ask("Warning !!", "All data will be cleared."); });
  ASSERT_TRUE(ended);
  int right = c.col + c.width - 1;
  EXPECT_EQ(ScriptedPc::char_at(c.col, 7), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(right, 15), 0xBC);
  EXPECT_EQ(ScriptedPc::char_at(c.col, 16), '.');
  EXPECT_NE(ScriptedPc::text_at(c.col + 1, 9, c.width - 2).find("Warning !!"), std::string::npos);
  EXPECT_NE(ScriptedPc::text_at(c.col + 1, 11, c.width - 2).find("All data will be cleared."), std::string::npos);
  EXPECT_EQ(ScriptedPc::text_at(c.col + 1, 10, c.width - 2), std::string(static_cast<size_t>(c.width - 2), ' '));
  EXPECT_EQ(ScriptedPc::text_at(c.col + 1, 13, c.width - 2), c.button_line);
  EXPECT_EQ(ScriptedPc::attr_at(c.right_bar, 13), 0x5F);
}

// The lambdas fix the slot and the colour, so the tests pass nothing but the two text lines. An
// empty second line selects the one-line form.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogShapeTest,
    ::testing::Values(
        ShapeCase{"OkCancel", [](const char* a, const char* b) { return ask_ok_cancel(under, 0x7F, a, b); }, 23, 36,
                  "       [ Ok ]    [ Cancel ]       ", 33, 43, 43, 6},
        ShapeCase{"YesNo", [](const char* a, const char* b) { return ask_yes_no(under, 0x7F, a, b); }, 23, 36,
                  "       [ Yes ]       [ No ]       ", 33, 47, 47, 2},
        ShapeCase{"RetryCancel", [](const char* a, const char* b) { return ask_retry_cancel(under, 0x7F, a, b); },
                  20, 42, "        [ Retry ]     [ Cancel ]        ", 31, 45, 45, 6}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// ---- Initial selection of Ok/Cancel ----

struct TopicCase {
  uint16_t topic;
  uint8_t companion;
  // Topic 46 gives Ok when is_companion is set and Cancel when it is not. Topic 0 with
  // is_companion set still gives Cancel, so the flag alone is not enough.
  bool ok_first;
};

class OkCancelTopicTest : public DialogTest, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(OkCancelTopicTest, StartsOnOkOnlyForItsTopics) {
  help_topic = GetParam().topic;
  is_companion = GetParam().companion;
  run([] { return ask_ok_cancel(under, 0x7F, "Save ?", ""); });
  ASSERT_TRUE(ended);
  // Columns 33 and 43 hold the O of Ok and the C of Cancel. The bar colour 0x5F replaces the hot
  // letter colour 0x7E on the selected button, so exactly one of the two cells shows each.
  EXPECT_EQ(ScriptedPc::attr_at(33, 12), GetParam().ok_first ? 0x5F : 0x7E);
  EXPECT_EQ(ScriptedPc::attr_at(43, 12), GetParam().ok_first ? 0x7E : 0x5F);
}

INSTANTIATE_TEST_SUITE_P(Topics, OkCancelTopicTest,
                         ::testing::Values(TopicCase{3, 0, true}, TopicCase{7, 0, true}, TopicCase{104, 0, true},
                                           TopicCase{105, 0, true}, TopicCase{4, 0, false},
                                           TopicCase{46, 0, false}, TopicCase{46, 1, true},
                                           TopicCase{0, 1, false}));

// ---- Keys ----

struct AnswerCase {
  const char* name;
  std::function<int()> ask;
  // Queues the keys before the dialog is opened; the dialog then takes them while it runs.
  std::function<void(ScriptedPc&)> keys;
  // 1 for the left button, 0 for the right one and also for Esc and Alt. A caller that has to tell
  // a refusal from an abort must look at pending_command.
  int result;
  int pending;
  bool screen_back;   // the screen under the dialog is shown again
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class DialogAnswerTest : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DialogAnswerTest, AnswerAndPendingCommand) {
  const AnswerCase& c = GetParam();
  c.keys(pc);
  run(c.ask);
  ASSERT_FALSE(ended);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(pending_command, c.pending);
  EXPECT_EQ(screen_is_back(), c.screen_back) << ScriptedPc::screen_dump();
  // Both slots must be closed even in the cases where the box is left visible. Closing them and
  // showing the screen again are separate effects, and the cases expect the second just where the
  // answer is 1.
  EXPECT_FALSE(slot_is_open(under));
  EXPECT_FALSE(slot_is_open(under + 1));
  EXPECT_EQ(pc.beeps(), 1);
}

int ok_cancel() { return ask_ok_cancel(under, 0x7F, "Save ?", ""); }
int yes_no() { return ask_yes_no(under, 0x7F, "Overwrite ?", ""); }
int retry_cancel() { return ask_retry_cancel(under, 0x4E, "Check Connection.", "Retry or Cancel ?"); }
// The lambda keeps the pointer, not a copy of the text, so the string has to outlive the test
// case. The literals passed below do.
auto keys(const char* s) {
  return [s](ScriptedPc& p) { p.text(s); };
}

// Ok/Cancel leaves 1000 for every way out except Esc, which leaves 0. The other two leave a number
// of their own for each button and -3 for Alt. In IgnoresOtherKeys one right arrow moves from
// Cancel to Ok, so a result of 1 shows that the keys before it did not shift the selection. F2 and
// Enter also answer 1, but with 20 pending instead of the 60 of the letter y.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogAnswerTest,
    ::testing::Values(
        AnswerCase{"OkCancelEsc", ok_cancel, [](ScriptedPc& p) { p.esc(); }, 0, 0, false},
        AnswerCase{"OkCancelAlt", ok_cancel, [](ScriptedPc& p) { p.alt_tap(); }, 0, 1000, false},
        AnswerCase{"OkCancelOAcceptsAtOnce", ok_cancel, keys("o"), 1, 1000, true},
        AnswerCase{"OkCancelC", ok_cancel, keys("c"), 0, 1000, false},
        AnswerCase{"OkCancelEnterTakesCancelFirst", ok_cancel, [](ScriptedPc& p) { p.enter(); }, 0, 1000, false},
        AnswerCase{"OkCancelLeftThenEnter", ok_cancel, [](ScriptedPc& p) { p.left_arrow().enter(); }, 1, 1000, true},
        AnswerCase{"OkCancelSpaceTwiceThenEnter", ok_cancel, [](ScriptedPc& p) { p.text("  ").enter(); }, 0, 1000,
                   false},
        AnswerCase{"OkCancelIgnoresOtherKeys", ok_cancel,
                   [](ScriptedPc& p) { p.text("xy5").up_arrow().fkey(7).right_arrow().enter(); }, 1, 1000, true},
        AnswerCase{"YesNoEsc", yes_no, [](ScriptedPc& p) { p.esc(); }, 0, 0, false},
        AnswerCase{"YesNoAlt", yes_no, [](ScriptedPc& p) { p.alt_tap(); }, 0, -3, false},
        AnswerCase{"YesNoY", yes_no, keys("y"), 1, 60, true},
        AnswerCase{"YesNoN", yes_no, keys("N"), 0, 61, false},
        AnswerCase{"YesNoF2ThenEnter", yes_no, [](ScriptedPc& p) { p.fkey(2).enter(); }, 1, 20, true},
        AnswerCase{"RetryCancelAlt", retry_cancel, [](ScriptedPc& p) { p.alt_tap(); }, 0, -3, false},
        AnswerCase{"RetryCancelR", retry_cancel, keys("r"), 1, 64, true},
        AnswerCase{"RetryCancelC", retry_cancel, keys("c"), 0, 67, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The letter that answered the dialog must not be left in key_char, where the caller could take it
// for a new key.
TEST_F(DialogTest, OkCancelClearsTheClosingKey) {
  pc.text("o");
  run(ok_cancel);
  EXPECT_EQ(key_char, 0);
}

TEST_F(DialogTest, ConfirmedExitFromInsideADialogUnwindsItWithEsc) {
  // Replaces the exit window by a hook that confirms at once. F3 runs it while the dialog is
  // waiting, and the dialog then ends with the same result and pending command as after Esc.
  hot_key_windows.exit = [] { exit_requested = 1; };
  pc.fkey(3);
  run(yes_no);
  ASSERT_FALSE(ended);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(pending_command, 0);
}

// ---- Disk checks ----

class DiskCheckTest : public DialogTest {
 protected:
  DiskCheckTest() {
    std::string a = pc.drive_folder('A');
    std::filesystem::create_directories(a + "/DATA");
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before a check looks for them. Root and folder hold different names, which lets a case tell
    // where the search took place.
    std::ofstream(a + "/X.DAT") << "x";
    std::ofstream(a + "/DATA/Y.DAT") << "y";
  }
  // Room for 30 characters and the final zero. It is a member because check_path rewrites it in
  // place and the tests compare it afterwards.
  char path[31];
  int check(const char* p, const char* file) {
    std::memset(path, 0, sizeof path);
    // Copies at most 30 characters; the memset before it guarantees the final zero even for a
    // longer path.
    std::strncpy(path, p, sizeof path - 1);
    pc.text("k");   // the key a message waits for
    return check_path(path, file);
  }
  // Looks at one row at a time, so a text broken over two rows of a box would not be found.
  static bool shows(const char* text) {
    for (int r = 0; r < 25; ++r)
      if (ScriptedPc::row_text(r).find(text) != std::string::npos) return true;
    return false;
  }
};

struct PathCase {
  const char* name;
  const char* path;
  const char* file;
  // 0 when all is found, 1 when the folder exists without the file, and negative when the path
  // itself fails: -1 without a drive letter, -2 for drive B on this PC, -3 for a drive or folder
  // that is not there.
  int result;
  const char* path_after;
  const char* message;   // a text of the box shown, or nullptr for none
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class CheckPathTest : public DiskCheckTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(CheckPathTest, ResultPathAndMessage) {
  const PathCase& c = GetParam();
  EXPECT_EQ(check(c.path, c.file), c.result);
  EXPECT_STREQ(path, c.path_after);
  // The one scripted key tells whether a box waited: it is used up when there was a message and
  // still queued when there was none. A file that is not found gives 1 without any box, so telling
  // the user is left to the caller.
  if (c.message) {
    EXPECT_TRUE(shows(c.message)) << ScriptedPc::screen_dump();
    EXPECT_EQ(pc.beeps(), 2);
    EXPECT_EQ(pc.script_left(), 0u) << "the message waits for a key";
  } else {
    EXPECT_EQ(pc.beeps(), 0);
    EXPECT_EQ(pc.script_left(), 1u);
  }
  // Must be zero after failures too, or a later disk operation could be taken for failed.
  EXPECT_EQ(disk_error, 0);
}

// A bare drive gets a backslash and a root keeps it, while a folder loses its trailing one. Case
// is kept in the path but ignored in the search. An empty file name skips the file check. An
// absent folder and an absent drive both return -3 and differ only in the message.
INSTANTIATE_TEST_SUITE_P(
    Paths, CheckPathTest,
    ::testing::Values(
        PathCase{"BareDriveIsItsRoot", "A:", "X.DAT", 0, "A:\\", nullptr},
        PathCase{"BareDriveWithoutFile", "A:", "", 0, "A:\\", nullptr},
        PathCase{"RootWithoutTheFile", "A:\\", "Y.DAT", 1, "A:\\", nullptr},
        PathCase{"TrailingBackslashGoes", "A:\\DATA\\", "Y.DAT", 0, "A:\\DATA", nullptr},
        PathCase{"CutAtTheFirstBlank", "A:\\DATA   ", "Y.DAT", 0, "A:\\DATA", nullptr},
        PathCase{"LowerCaseNamesAsDosDoes", "a:\\data", "y.dat", 0, "a:\\data", nullptr},
        PathCase{"FileMissingInAnExistingFolder", "A:\\DATA", "Z.DAT", 1, "A:\\DATA", nullptr},
        PathCase{"NoDriveIsRefused", "DATA", "", -1, "DATA", "[DATA]"},
        PathCase{"MissingFolder", "A:\\NOPE", "X.DAT", -3, "A:\\NOPE", "Drive or Path not found."},
        PathCase{"DriveBOnAOneFloppyPc", "B:\\", "", -2, "B:\\", "Drive or Path not found."},
        PathCase{"DriveNotThere", "D:\\QDX", "", -3, "D:\\QDX", "Disk not inserted. Press any key."}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(DiskCheckTest, DriveBOnAOneFloppyPcNeverAsksDos) {
  // The box shows [B:\], so the path had already been completed when the drive was refused. The
  // text for a disk that is not inserted would have meant that the drive was accessed.
  check("B:", "X.DAT");
  EXPECT_FALSE(shows("Disk not inserted."));
  EXPECT_TRUE(shows("[B:\\]"));
}

// Derives straight from ScreenFixture, so it has neither the dotted screen nor the files of
// DiskCheckTest. Its test therefore passes an empty file name and checks just the root.
struct TwoFloppyPc : public testpc::ScreenFixture {
  TwoFloppyPc() : ScreenFixture("BC") {}
};

TEST_F(TwoFloppyPc, DriveBIsCheckedLikeAnyOther) {
  EXPECT_EQ(drive_b_missing(), 0);
  char path[31] = "B:";
  EXPECT_EQ(check_path(path, ""), 0);
  EXPECT_STREQ(path, "B:\\");
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(DiskCheckTest, OneFloppyPcMissesDriveB) { EXPECT_EQ(drive_b_missing(), -1); }

struct SpaceCase {
  const char* name;
  char drive;
  long long free_bytes;
  int32_t needed;
  // 0 when the space is enough, -1 when it is too small, -2 when the drive is not there.
  int result;
  const char* message;
};

void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.name; }

class FreeSpaceTest : public DiskCheckTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpaceTest, EnoughOrAMessage) {
  const SpaceCase& c = GetParam();
  // Replaces the free space that is reported, so the limits can be tested without filling a disk.
  // It does not make a drive exist: D and B still give -2 with plenty of space set here.
  pc::free_space_override = c.free_bytes;
  pc.text("k");
  EXPECT_EQ(check_free_space(c.drive, c.needed), c.result);
  if (c.message) {
    EXPECT_TRUE(shows(c.message)) << ScriptedPc::screen_dump();
    EXPECT_EQ(pc.beeps(), 2);
    EXPECT_EQ(pc.script_left(), 0u);
  } else {
    EXPECT_EQ(pc.beeps(), 0);
    EXPECT_EQ(pc.script_left(), 1u);
  }
  EXPECT_EQ(disk_error, 0);
}

// The limit is inclusive: 6244 free bytes satisfy a need of 6244, and 6243 do not. Drive 0 stands
// for the current drive, whereas the letter of an absent drive must not fall back to it.
INSTANTIATE_TEST_SUITE_P(
    Space, FreeSpaceTest,
    ::testing::Values(SpaceCase{"FloppyHoldsAnImage", 'A', 1457664, 6144 + 100, 0, nullptr},
                      SpaceCase{"ExactlyEnough", 'A', 6244, 6244, 0, nullptr},
                      SpaceCase{"OneByteShort", 'A', 6243, 6244, -1, "Disk Full. Press any key."},
                      SpaceCase{"DriveCIsAskedItself", 'C', 1457664, 6244, 0, nullptr},
                      SpaceCase{"AnAbsentDriveIsNotTheCurrentOne", 'D', 1457664, 10, -2,
                                "Disk not inserted. Press any key."},
                      SpaceCase{"NoLetterMeansTheCurrentDrive", 0, 1457664, 6244, 0, nullptr},
                      SpaceCase{"MissingDriveB", 'B', 1457664, 10, -2, "Disk not inserted. Press any key."}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

}  // namespace

// The Group Copy window (Shift-F3 of the group table): its layout, copies onto existing and new group
// numbers with the table behind it kept up to date, the target's limits, the free area, and a copy in a
// conventional system's 19-byte records.
#include <string>
#include <vector>

#include "editors/conventional_editor.h"
#include "trunking_editor_fixture.h"

namespace {

using testpc::ScriptedPc;
using trunkingtest::Bytes;
using trunkingtest::group_at;
using trunkingtest::image_bytes;
using trunkingtest::padded;
using trunkingtest::repeat;
namespace scan = testpc::scan;


// Drives the group table and its copy window through a scripted PC and checks both the screen and
// the radio image. Each test queues keys and `pc.check` callbacks first; nothing runs until
// `run_editor()`, which plays them in order, so a check sees the state left by the keys queued
// before it. `SetUp` gives system 1 the groups 1 and 5 and keeps group 1's record in `source`,
// against which the copies are compared. System and group arguments count from 0, while the screen
// and the records count groups from 1.
class GroupCopy : public trunkingtest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    make_group(0, 0, 5, 6, "SOURCE", 0xFEE6);
    make_group(0, 4, 9, 9, "FIVE", 0xFFFF);
    // The groups were put in by fixture helpers, so the global count is brought into line with the
    // image before the editor starts; the tests compare against this figure.
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    source = record_of(0, 0);
  }

  static Bytes record_of(int n, int k, int size = 13) {
    // A negative offset means the group does not exist. The empty result lets a test assert
    // absence by comparing with `Bytes()`.
    int at = group_at(n, k);
    return at < 0 ? Bytes() : Bytes(radio_image + at, radio_image + at + size);
  }
  // The source record as it must arrive under group number k + 1.
  Bytes copied_as(int k) const {
    Bytes r = source;
    // Byte 0 of a record holds its group number, so it is the one byte in which a copy differs
    // from its source: index 4 gives 5, index 249 gives 250.
    r[0] = static_cast<uint8_t>(k + 1);
    return r;
  }
  static std::string window_line() { return ScriptedPc::text_at(30, 11, 26); }

  Bytes source;
};

TEST_F(GroupCopy, WindowShowsSourceAndTargetOverTheTable) {
  pc.key(scan::shift_f3);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(29, 8, 28), "╔" + repeat("═", 26) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(30, 9, 26), "         Group Copy       ");
  EXPECT_EQ(utf8(29, 10, 28), "╟" + repeat("─", 26) + "╢");
  EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [  1]  ");
  EXPECT_EQ(utf8(29, 12, 28), "╚" + repeat("═", 26) + "╝");
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Enter:Input  Alt:Abort  Esc:Main", 80));
  // The table stays around it.
  EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 1 ");
}

TEST_F(GroupCopy, NotOpenedOnARowWithoutGroup) {
  // Only groups 1 and 5 exist, so one row down the cursor stands on the empty group 2.
  pc.down_arrow().key(scan::shift_f3);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(30, 9, 26).find("Group Copy"), std::string::npos);
  EXPECT_EQ(ScriptedPc::row_text(24).substr(0, 14), "  Arrows:Move ");
}

TEST_F(GroupCopy, OntoAnExistingGroupReplacesItAndKeepsTheCount) {
  Bytes before = image_bytes();
  pc.key(scan::shift_f3).text("5").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(record_of(0, 4), copied_as(4));
    EXPECT_EQ(record_of(0, 0), source);
    EXPECT_EQ(radio_image[group_count_at], 2);
    // The two 13-byte records of `SetUp` account for the 26; replacing group 5 takes no further
    // room.
    EXPECT_EQ(free_area_count, 5863 - 26);
    // The table behind the window shows the copy.
    EXPECT_EQ(row(4).substr(0, 25), "    5    5    6  SOURCE  ");
    EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [  5]  ");
  });
  pc.alt_tap();
  EXPECT_EQ(run_editor(), still_open);
  // Only the target's bytes changed.
  Bytes expected = before;
  // No record is inserted, so the offset of group 5 is the same in `before` as in the image now,
  // and overlaying 13 bytes there gives the whole expected image.
  Bytes copy = copied_as(4);
  std::copy(copy.begin(), copy.end(), expected.begin() + group_at(0, 4));
  EXPECT_EQ(image_bytes(), expected);
  EXPECT_EQ(ScriptedPc::row_text(24).substr(0, 14), "  Arrows:Move ");
}

TEST_F(GroupCopy, OntoNewNumbersInsertsRecordsAndRedisplaysTheFreeArea) {
  // Right: group 2; Left twice from 2: 250 (wrapping).
  pc.key(scan::shift_f3).right_arrow().enter();
  pc.check([&] {
    EXPECT_EQ(record_of(0, 1), copied_as(1));
    EXPECT_EQ(radio_image[group_count_at], 3);
    EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5824 bytes");
    EXPECT_EQ(row(1).substr(0, 25), "    2    5    6  SOURCE  ");
  });
  // The target stays at 2 after the first copy, so the arrows go 2, 1, 250. The second insertion
  // takes another 13 bytes: 5824 - 13 = 5811.
  pc.left_arrow().left_arrow().enter();
  pc.check([&] {
    EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [250]  ");
    EXPECT_EQ(record_of(0, 249), copied_as(249));
    EXPECT_EQ(radio_image[group_count_at], 4);
    EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5811 bytes");
  });
  pc.esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_TRUE(storagetest::image_consistent());
  // The home screen behind shows the new count.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5811 bytes");
}

TEST_F(GroupCopy, TargetsOutsideOneTo250AreBroughtInWithABeepAndNotCopied) {
  Bytes before = image_bytes();
  pc.key(scan::shift_f3).text("0").enter();
  pc.check([&] {
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [  1]  ");
  });
  // 0 was raised to 1; 300 is lowered to 250. The image comparison after it covers both rejected
  // entries.
  pc.text("300").enter();
  pc.check([&] {
    EXPECT_EQ(pc.beeps(), 2);
    EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [250]  ");
    EXPECT_EQ(image_bytes(), before);
  });
  pc.enter();   // Enter on the target as it stands copies
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(record_of(0, 249), copied_as(249));
}

TEST_F(GroupCopy, OntoItselfChangesNothing) {
  Bytes before = image_bytes();
  // The window opens with target 1, which is also the source, so the first Enter tries the default
  // and the second a typed 1. Unlike a number out of range, this gives no beep.
  pc.key(scan::shift_f3).enter().text("1").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(GroupCopy, ExhaustedFreeAreaShowsTheOverflowBoxAndCopiesNothing) {
  // Systems 2 and 3 take all but 2 bytes.
  make_system(1, 1);
  add_groups(1, 250);
  make_system(2, 1);
  add_groups(2, 195);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  // `SetUp` leaves 5837 bytes. The 250 + 195 groups take 445 * 13 = 5785 of them and the two
  // systems the other 50, so 2 remain, too few for a 13-byte record.
  ASSERT_EQ(free_area_count, 2);
  Bytes before = image_bytes();
  pc.key(scan::shift_f3).text("2").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_NE(ScriptedPc::text_at(21, 10, 38).find("Free Area Over Flow !!  Press Any Key."), std::string::npos);
  });
  // This Enter only dismisses the box; the window is still open underneath with target 2.
  pc.enter();
  pc.check([&] { EXPECT_EQ(window_line(), "  Grp 1   ---> Grp [  2]  "); });
  // Onto an existing group the copy needs no room.
  pc.text("5").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(radio_image[group_count_at], 2);
  EXPECT_EQ(record_of(0, 1), Bytes());
  EXPECT_EQ(record_of(0, 4), copied_as(4));
  EXPECT_EQ(free_area_count, 2);
  Bytes expected = before;
  Bytes copy = copied_as(4);
  std::copy(copy.begin(), copy.end(), expected.begin() + group_at(0, 4));
  EXPECT_EQ(image_bytes(), expected);
}

TEST_F(GroupCopy, WindowMovesAndKeepsItsPlace) {
  pc.key(scan::shift_f3).key(scan::ctrl_f10).key(scan::ctrl_f1).left_arrow().down_arrow().enter();
  pc.check([&] {
    // The frame's corner starts at column 29, row 8. One step left and one down makes it 28, 9,
    // and the title text moves from 30, 9 to 29, 10.
    EXPECT_EQ(window_places.group_copy.col, 28);
    EXPECT_EQ(window_places.group_copy.row, 9);
    EXPECT_EQ(ScriptedPc::text_at(29, 10, 26), "         Group Copy       ");
  });
  pc.alt_tap().key(scan::shift_f3);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(29, 10, 26), "         Group Copy       ");
}

TEST_F(GroupCopy, CopiesTheNineteenByteRecordsOfAConventionalSystem) {
  make_system(3, 2);
  ASSERT_EQ(add_group(3, 9), 0);
  int at = group_at(3, 9);
  // Bytes 1 to 18 get the distinct values 0x31 to 0x42, so a copy cut off at 13 bytes or shifted
  // would show. Byte 0 keeps the group number.
  for (int i = 1; i < 19; ++i) radio_image[at + i] = static_cast<uint8_t>(0x30 + i);
  Bytes conv_source = record_of(3, 9, 19);
  // In the conventional editor: Shift-F7 to group 10, Shift-F3 onto group 3, Esc back to the home screen.
  pc.key(scan::shift_f7).text("10").enter().key(scan::shift_f3).text("3").enter().esc();
  EXPECT_EQ(run_over_home(conventional_editor, 3), 0);
  EXPECT_EQ(pending_command, cmd_esc);
  Bytes expected = conv_source;
  expected[0] = 3;
  EXPECT_EQ(record_of(3, 2, 19), expected);
  // `record_of` looks the offset up again, so the check holds even if inserting group 3 moved
  // group 10's record.
  EXPECT_EQ(record_of(3, 9, 19), conv_source);
  EXPECT_EQ(radio_image[group_count_at + 3], 2);
  EXPECT_TRUE(storagetest::image_consistent());
}

}  // namespace

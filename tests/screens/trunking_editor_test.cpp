// The trunking system editor over the home screen: the group table and its cells, the cursor and the pages,
// stepping between systems, leaving, and the bytes the edits leave in the image.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_screens/file_operations.h"
#include "files/data_file.h"

#include "editors/data_group_check.h"
#include "editors/fixed_revert_call_window.h"
#include "editors/group_copy_window.h"
#include "editors/jump_group_window.h"
#include "editors/scan_list_window.h"
#include "editors/system_data_window.h"
#include "editors/trunking_editor.h"
#include "trunking_editor_fixture.h"

namespace {

using testpc::ScriptedPc;
using trunkingtest::Bytes;
using trunkingtest::image_bytes;
using trunkingtest::group_at;
using trunkingtest::padded;
using trunkingtest::repeat;
namespace scan = testpc::scan;

// Each test queues its keys on pc first and only then calls run_editor, which plays them against
// the real screen and image. A lambda given to pc.check runs at that point of the key script, so
// it sees the screen between two keys, while expectations after run_editor see the end state. The
// result is still_open when the keys run out with the table showing, 0 after leaving, or the
// number of a system handed back to the caller. Setup of the image therefore has to come before
// the run, and a check queued after it would not be reached by that run.
class GroupTable : public trunkingtest::EditorTest {};

// ---- Layout ----

TEST_F(GroupTable, FreshSystemShowsFrameHeadingsTenEmptyRowsAndKeyHelp) {
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(2, 4, 75), "╔" + repeat("═", 73) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(3, 5, 73), padded(" System No. : 1      Format : Trunking", 73));
  EXPECT_EQ(utf8(2, 6, 75), "╟" + repeat("─", 73) + "╢");
  EXPECT_EQ(ScriptedPc::text_at(3, 7, 73), padded("           ID                         Opt Group", 73));
  EXPECT_EQ(ScriptedPc::text_at(3, 8, 73), " F Grp  Enc  Dec  Grp-Name  Call Horn Sig Lockout Trnspnd TlkArnd Data   ");
  // The snprintf pads the group number to three places, so row 0 expects "    1" and row 9 "
  // 10". The other 64 of the 69 cells must be blank, which shows that a missing group draws its
  // number and nothing else.
  for (int r = 0; r < 10; ++r) {
    char number[12];
    std::snprintf(number, sizeof number, "%3d", r + 1);
    EXPECT_EQ(row(r), padded(std::string("  ") + number, 69)) << r;
  }
  EXPECT_EQ(utf8(2, 19, 75), "╚" + repeat("═", 73) + "╝");
  // Shadow right of the box and under it; the home screen stays around it.
  EXPECT_EQ(ScriptedPc::attr_at(77, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(3, 20), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 30), "Model Type : HX-310[800MHz]   ");
  // A single trunking system without groups takes 25 bytes, so 5888 bytes of record space leave
  // 5863.
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5863 bytes");
  EXPECT_EQ(ScriptedPc::row_text(24),
            padded("  Arrows:Move  Enter:Input  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main", 80));
  // The cursor row's group number carries the highlight.
  EXPECT_TRUE(shelltest::cells_have_attr(6, 9, 3, feature_highlight_colour));
  EXPECT_TRUE(shelltest::cells_have_attr(6, 10, 3, windows_colour));
  EXPECT_EQ(help_screen, 1231);
  EXPECT_EQ(help_topic, 61);
}

// The arguments after the zero-based group index are encode ID, decode ID, name and option word.
// The option bits are inverted: a cleared bit shows "Yes". An ID of 255 is an erased byte and
// shows as blanks.
TEST_F(GroupTable, RowShowsIdsNameOptionsMarkerAndBlanksErasedNameBytes) {
  // The literal is split because "\xFFC" would be read as one hex escape. The option word comes to
  // 0xFEF5, whose cleared bits 1, 3 and 8 give "Yes" in TlkArnd, Call and Data.
  make_group(0, 4, 12, 34, "AB\xFF" "C", 0xFEC0 | 0x0035);   // Call, TlkArnd and Data "Yes"
  make_group(0, 6, 255, 7, "", 0xFFFF);
  make_group(0, 7, 9, 255, "HIDDEN", 0x0000);   // no decode ID: no details
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 1);
  // Stored system and group numbers count from 1, while make_group counts from 0, so 5 here is the
  // group made with index 4.
  set_byte(fixed_call_group_at, 5);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(row(4), "*   5   12   34  AB C      Yes  No   No    No      No      Yes   Yes ");
  EXPECT_EQ(row(6), "    7         7            No   No   No    No      No      No    No  ");
  EXPECT_EQ(row(7), padded("    8    9", 69));
  // The fixed-call variant of the menu bar while the Aux switch is "Fixed Call".
  EXPECT_EQ(ScriptedPc::row_text(0), "  File  Model  Edit  Program  Setup                     F10=Fix Call  F1=Help   ");
}

// The marker depends on three things together: the Aux switch, the stored system and group, and a
// record for that group. Each run changes one of them and opens the editor afresh on the same
// image.
TEST_F(GroupTable, MarkerNeedsTheFixedCallAuxSwitchAndAnExistingGroup) {
  make_group(0, 0, 1, 1, "", 0xFFFF);
  set_byte(fixed_call_system_at, 1);
  set_byte(fixed_call_group_at, 1);
  set_aux_switch(0);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(0).substr(0, 2), "  ");
  EXPECT_EQ(ScriptedPc::row_text(0), "  File  Model  Edit  Program  Setup                                   F1=Help   ");

  set_aux_switch(1);
  set_byte(fixed_call_group_at, 2);   // a group that does not exist
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(0).substr(0, 2), "  ");
  EXPECT_EQ(row(1).substr(0, 2), "  ");

  // "Fixed Call" is bits 0-2 of the byte; the bits above belong to other settings.
  set_byte(fixed_call_group_at, 1);
  // 0xF9 has 1 in bits 0-2 with the higher bits set, so the marker must appear. A comparison of
  // the whole byte with 1 would miss it.
  set_byte(aux_switch_at, 0xF9);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(0).substr(0, 2), "* ");
  set_byte(aux_switch_at, 0x09 | 0x02);   // bits 0-2 are 3, "Auto Tel"
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(0).substr(0, 2), "  ");
}

// Group 2 starts with the option word 0xFFFF, Data "No", although it is the stored data group. No
// key is pressed, so drawing the table alone must clear bit 8 in the image and give 0xFEFF.
// Opening the editor can therefore change image bytes, which matters to tests that compare images.
TEST_F(GroupTable, DataGroupIsDrawnWithDataYesAndTheBitCleared) {
  make_group(0, 1, 5, 5, "", 0xFFFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 2);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(row(1).substr(65, 3), "Yes");
  EXPECT_EQ(get_word(group_at(0, 1) + 3), 0xFEFF);
}

// The bottom line depends on two things: the column, because options are selected and the other
// cells typed, and whether the cursor row has a group, because the copy key is offered in the
// Shift line only then. Columns count from 0 at Enc to 9 at Data.
struct HelpCase {
  const char* what;
  int column;
  bool group;
  const char* line;
  const char* shift_line;
};

class KeyHelp : public trunkingtest::EditorTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(KeyHelp, LineAndShiftVariantByColumnAndGroup) {
  const HelpCase& c = GetParam();
  if (c.group) make_group(0, 0, 3, 3, "", 0xFFFF);
  for (int i = 0; i < c.column; ++i) pc.right_arrow();
  // The plain line is checked inside the script, before Shift goes down, since the Shift variant
  // replaces it on the same screen row.
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::row_text(24), padded(std::string("  ") + c.line, 80));
    EXPECT_EQ(help_topic, 61 + c.column);
  });
  // Shift is pressed and not released, so its variant of the line is still on the screen when the
  // script ends.
  pc.down(pc::shift_left);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::row_text(24), padded(std::string("S+") + c.shift_line, 80));
}

const char* const enter_line = "Arrows:Move  Enter:Input  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main";
const char* const select_line = "Arrows:Move  Space,F2:Select  F6:Repeater  F9:Sys Data  Alt:Abort  Esc:Main";

INSTANTIATE_TEST_SUITE_P(
    Columns, KeyHelp,
    ::testing::Values(HelpCase{"EncWithGroup", 0, true, enter_line, "F3 Grp Copy  F7:Grp Jump"},
                      HelpCase{"NameWithoutGroup", 2, false, enter_line, "F7:Grp Jump"},
                      HelpCase{"CallWithGroup", 3, true, select_line, "F2:Select  F3:Grp Copy  F7:Grp Jump"},
                      HelpCase{"DataWithoutGroup", 9, false, select_line, "F2:Select  F7:Grp Jump"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.what); });

// ---- Encode and decode IDs ----

TEST_F(GroupTable, TwelveInEncOfAnEmptyRowCreatesTheGroupWithBothIds) {
  pc.text("12").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    int at = group_at(0, 0);
    ASSERT_EQ(at, 0x119);
    // A group record is 13 bytes: the group number, the decode ID, the encode ID, two option bytes
    // with the low one first, and eight name bytes. The decode ID comes before the encode ID here,
    // the reverse of the columns on the screen. A new record leaves options and name erased, which
    // reads as all "No" and a blank name.
    EXPECT_EQ(Bytes(radio_image + at, radio_image + at + 13),
              Bytes({1, 12, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(radio_image[group_count_at], 1);
    // One group takes 13 bytes from the free area: 5863 - 13 = 5850.
    EXPECT_EQ(free_area_count, 5850);
    EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5850 bytes");
    EXPECT_EQ(row(0), "    1   12   12            No   No   No    No      No      No    No  ");
    EXPECT_EQ(pc.beeps(), 0);
    // Enter moved the cursor to Dec.
    EXPECT_EQ(help_topic, 62);
  });
  // The home screen kept behind the editor shows the new count once the editor is left.
  pc.esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5850 bytes");
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
}

// An ID typed on an empty row fills both IDs whichever of the two columns it is typed in.
TEST_F(GroupTable, DecOfAnEmptyRowCreatesTheGroupWithBothIds) {
  pc.right_arrow().text("40").enter();
  EXPECT_EQ(run_editor(), still_open);
  int at = group_at(0, 0);
  ASSERT_GE(at, 0);
  EXPECT_EQ(radio_image[at + 1], 40);
  EXPECT_EQ(radio_image[at + 2], 40);
}

// The two IDs are not equal: a group lives by its decode ID. Blanking Dec removes the whole record
// and gives back its 13 bytes, while blanking Enc writes 0xFF into that one byte and keeps the
// rest.
TEST_F(GroupTable, ClearingDecDeletesTheGroupAndClearingEncBlanksOnlyTheEncodeId) {
  make_group(0, 0, 5, 6, "FIRE", 0x0000);
  make_group(0, 1, 7, 8, "POLICE", 0x0000);
  // The records were made directly in the image, so the running count has to be brought in line
  // before the editor starts adjusting it. With two groups it is 5863 - 26 = 5837, and the
  // deletion takes it to 5850.
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  // Row 1: blank Dec; row 2: blank Enc.
  pc.right_arrow().text(" ").enter();
  // Enter after the blank Dec has moved the cursor to the name column. Home goes to group 1
  // without changing the column, so two Lefts are needed to reach Enc on row 2.
  pc.key(scan::home).down_arrow().left_arrow().left_arrow().text("   ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(group_at(0, 0), -1);
  EXPECT_EQ(radio_image[group_count_at], 1);
  int at = group_at(0, 1);
  // With group 1 gone, the record of group 2 has closed up to the first place after the 25-byte
  // system record, 0x100 + 25 = 0x119.
  ASSERT_EQ(at, 0x119);
  EXPECT_EQ(radio_image[at + 1], 8);
  EXPECT_EQ(radio_image[at + 2], 0xFF);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(radio_image + at + 5), 6), "POLICE");
  EXPECT_EQ(free_area_count, 5850);
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5850 bytes");
  EXPECT_EQ(row(0), padded("    1", 69));
  EXPECT_EQ(row(1), "    2         8  POLICE    Yes  Yes  Yes   Yes     Yes     Yes   Yes ");
}

struct ClampCase {
  const char* typed;
  int stored;
  int beeps;
};

class IdClamp : public trunkingtest::EditorTest, public ::testing::WithParamInterface<ClampCase> {};

// Out-of-range IDs are corrected and stored, not refused: 0 becomes 1 and 300 becomes 250, each
// with one beep, while the limits 1 and 250 pass silently. The row is empty, so the corrected
// value has to arrive in both ID bytes.
TEST_P(IdClamp, IdsAreBroughtIntoOneTo250WithOneBeep) {
  const ClampCase& c = GetParam();
  pc.text(c.typed).enter();
  EXPECT_EQ(run_editor(), still_open);
  int at = group_at(0, 0);
  ASSERT_GE(at, 0);
  EXPECT_EQ(radio_image[at + 2], c.stored);
  EXPECT_EQ(radio_image[at + 1], c.stored);
  EXPECT_EQ(pc.beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Typed, IdClamp,
                         ::testing::Values(ClampCase{"0", 1, 1}, ClampCase{"300", 250, 1}, ClampCase{"1", 1, 0},
                                           ClampCase{"250", 250, 0}, ClampCase{"999", 250, 1}));

// A blank between digits is not clamped like a number out of range; the entry is refused and the
// old ID 5 stays. Only a field that is blank throughout counts as clearing the ID.
TEST_F(GroupTable, BlankAmongTheDigitsIsInvalidDataAndStoresNothing) {
  make_group(0, 0, 5, 5, "", 0xFFFF);
  Bytes before = image_bytes();
  pc.text("1 2").enter().enter();   // the second Enter answers the message
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  // The message was shown and the cursor stays on Enc.
  EXPECT_EQ(help_topic, 61);
  EXPECT_EQ(pc.beeps(), 2);
}

// The blank typed into Dec would delete the group if Enter ended the field. Esc drops the typed
// text and leaves the editor in the same keystroke, so the image must be byte for byte the same.
TEST_F(GroupTable, EscEndingATypedFieldStoresNothingAndLeaves) {
  make_group(0, 0, 5, 5, "", 0xFFFF);
  Bytes before = image_bytes();
  pc.right_arrow().text(" ").esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(image_bytes(), before);
}

// Copying the typed ID into both bytes belongs to creating a group. Once a decode ID is there,
// each column changes its own byte only.
TEST_F(GroupTable, AnExistingEncodeIdIsChangedWithoutTouchingTheDecodeId) {
  make_group(0, 0, 5, 9, "", 0xFFFF);
  pc.text("77").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(radio_image[group_at(0, 0) + 2], 77);
  EXPECT_EQ(radio_image[group_at(0, 0) + 1], 9);
}

// ---- Name and options ----

TEST_F(GroupTable, NameBeforeADecodeIdGivesTheErrorLineAndStoresNothing) {
  // Group 2 has encode ID 9 but no decode ID. The missing decode ID is what makes the name
  // refused, even though the message on the screen speaks of EncID.
  make_group(0, 1, 9, 255, "", 0xFFFF);
  Bytes before = image_bytes();
  pc.right_arrow().right_arrow().text("ALPHA").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(ScriptedPc::row_text(24), "               ERROR!!  First Input EncID Data.  Press any key                  ");
    EXPECT_TRUE(shelltest::cells_have_attr(0, 24, 80, screen_border_colour));
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(image_bytes(), before);
  });
  // The same on a group without a decode ID; the key after the line redraws the table.
  pc.enter().down_arrow().text("BRAVO").enter().enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(pc.beeps(), 2);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(ScriptedPc::row_text(24).substr(0, 30), "  Arrows:Move  Enter:Input  F6");
}

// Typed letters are stored as capitals, and the name bytes after the text become 0, so the tail of
// the longer old name "OLDNAME1" does not survive. The table draws those zeros as blanks.
TEST_F(GroupTable, NameIsStoredPaddedWithZeros) {
  make_group(0, 0, 1, 1, "OLDNAME1", 0xFFFF);
  pc.right_arrow().right_arrow().text("car 7").enter();
  EXPECT_EQ(run_editor(), still_open);
  int at = group_at(0, 0);
  EXPECT_EQ(Bytes(radio_image + at + 5, radio_image + at + 13), Bytes({'C', 'A', 'R', ' ', '7', 0, 0, 0}));
  EXPECT_EQ(row(0).substr(17, 8), "CAR 7   ");
}

TEST_F(GroupTable, YAndNSetOptionsAndActAsEnterAndSpaceToggles) {
  make_group(0, 0, 1, 1, "", 0xFFFF);
  // Call "Y" (moves on to Horn), Horn "Y", Sig Space (stays), then "N" there.
  for (int i = 0; i < 3; ++i) pc.right_arrow();
  pc.text("y").text("Y").text(" ");
  pc.check([&] {
    // The cleared bits are 0x0008 for Call, 0x0020 for Horn and 0x0001 for Sig. The bit order does
    // not follow the column order, so an option's mask can't be worked out from its column.
    EXPECT_EQ(get_word(group_at(0, 0) + 3), 0xFFFF & ~(0x0008 | 0x0020 | 0x0001));
    EXPECT_EQ(help_topic, 61 + 5);
  });
  // Space left the cursor on Sig, so this "n" undoes the toggle there: bit 0 is set again and the
  // cursor goes on to Lockout, topic 61 + 6.
  pc.text("n");
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_word(group_at(0, 0) + 3), 0xFFFF & ~(0x0008 | 0x0020));
  EXPECT_EQ(help_topic, 61 + 6);
}

// Row 1 has no group at all and row 2 has one without a decode ID; both refuse options. The
// refused "y" does not act as Enter either, so the keys after it still meet the Call column, topic
// 61 + 3 = 64.
TEST_F(GroupTable, OptionKeysOnARowWithoutDecodeIdChangeNothing) {
  make_group(0, 1, 4, 255, "", 0xFFFF);
  Bytes before = image_bytes();
  for (int i = 0; i < 3; ++i) pc.right_arrow();
  pc.text("y");               // nothing, no beep, no move
  pc.text(" ");               // one beep
  pc.down_arrow().text(" ");  // one beep
  pc.fkey(2);                 // one beep
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 3);
  EXPECT_EQ(help_topic, 64);
}

// Group 3 is the stored data group and already has Data "Yes" (bit 8 of 0xFEFF is clear). Turning
// it off has to be undone: the warning comes up with one beep, and after it closes the bit must be
// clear again.
TEST_F(GroupTable, DataNoOnTheDataGroupShowsTheWarningAndStaysYes) {
  make_group(0, 2, 3, 3, "", 0xFEFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 3);
  pc.down_arrow().down_arrow().left_arrow();   // Left from Enc wraps to Data
  pc.text("n");
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(ScriptedPc::text_at(21, 8, 43), "                  Error !!                 ");
    EXPECT_EQ(ScriptedPc::text_at(21, 10, 43), "   This group is programmed to the Data    ");
    EXPECT_EQ(ScriptedPc::text_at(21, 11, 43), " System/Group. \"Data\" must be set to \"Yes\".");
    EXPECT_EQ(ScriptedPc::text_at(21, 13, 43), "                  [ Ok ]                   ");
    EXPECT_TRUE(shelltest::cells_have_attr(41, 13, 2, feature_highlight_colour));
    EXPECT_TRUE(shelltest::cells_have_attr(21, 8, 43, general_message_colour));
    EXPECT_EQ(ScriptedPc::row_text(24), padded("  Enter:Select  Alt:Abort  Esc:Main", 80));
    EXPECT_EQ(pc.beeps(), 1);
  });
  // Keys other than Enter, Esc, Alt and O keep the box; O closes it, and Data is "Yes" again.
  pc.text("x");
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(21, 8, 43), "                  Error !!                 "); });
  pc.text("o");
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_word(group_at(0, 2) + 3) & 0x0100, 0);
  EXPECT_EQ(row(2).substr(65, 3), "Yes");
  // "N" acted as Enter: the cursor went on to the next row's Enc.
  EXPECT_EQ(help_topic, 61);
}

// The warning stands where the Data window's error boxes stand: where the user moved them, it comes up.
TEST_F(GroupTable, TheDataGroupWarningStandsWhereTheDataWindowsErrorBoxesStand) {
  make_group(0, 2, 3, 3, "", 0xFEFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 3);
  // The place is column first, then row, of the frame's top left corner. The text inside begins
  // one column and one row further, so the title is expected at 7, 4 where the unmoved box has it
  // at 21, 8.
  window_places.data_error_box = {6, 3};   // moved there from the Data window's error box
  pc.down_arrow().down_arrow().left_arrow();
  pc.text("n");
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(utf8(6, 3, 1), "╔");
    EXPECT_EQ(ScriptedPc::text_at(7, 4, 43), "                  Error !!                 ");
    EXPECT_EQ(ScriptedPc::text_at(7, 6, 43), "   This group is programmed to the Data    ");
  });
  pc.text("o");
  EXPECT_EQ(run_editor(), still_open);
}

// Here the stored data group is 4 and the cursor is on group 3, so the option is free to change.
// Space sets bit 8 again, turning 0xFEFF into 0xFFFF, with neither box nor beep.
TEST_F(GroupTable, DataNoOnAnotherGroupIsStored) {
  make_group(0, 2, 3, 3, "", 0xFEFF);
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 4);
  pc.down_arrow().down_arrow().left_arrow().text(" ");
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_word(group_at(0, 2) + 3), 0xFFFF);
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- Cursor and pages ----

// The cursor as the screen shows it: the group number of the highlighted row.
struct Cursor {
  int group;
  int row;
  bool operator==(const Cursor& o) const { return group == o.group && row == o.row; }
};
std::ostream& operator<<(std::ostream& out, const Cursor& c) { return out << "group " << c.group << " row " << c.row; }

// The position is found by colour: the first row whose number cell has the highlight gives the
// group number, and its place in the table, counted from 1, gives the row. The result is {0, 0}
// when no row is highlighted. The fixed coordinates hold only while the table stands at its
// default place.
Cursor shown_cursor() {
  for (int r = 0; r < 10; ++r)
    if (ScriptedPc::attr_at(6, 9 + r) == feature_highlight_colour)
      return {std::stoi(ScriptedPc::text_at(6, 9 + r, 3)), r + 1};
  return {0, 0};
}

int first_shown_group() { return std::stoi(ScriptedPc::text_at(6, 9, 3)); }

// A run of keys from group 1 on row 1, with the group and row the cursor must end on and the group
// number then shown in the top row. Cursor and page are checked apart because the same group can
// stand on different rows after scrolling.
struct PageCase {
  const char* what;
  std::vector<int> keys;   // scan codes
  Cursor cursor;
  int first;
};

// GoogleTest finds this overload through the argument's type and prints the case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class Pages : public trunkingtest::EditorTest, public ::testing::WithParamInterface<PageCase> {};

// The paging keys run by group number: PgUp goes towards group 250 and PgDn towards group 1. A
// page is a move of ten groups that keeps the row, except near the two ends, where the page is
// held at 1 or 241 and the row follows from the group.
TEST_P(Pages, CursorAndPage) {
  const PageCase& c = GetParam();
  for (int k : c.keys) pc.key(static_cast<uint8_t>(k));
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(shown_cursor(), c.cursor);
  EXPECT_EQ(first_shown_group(), c.first);
}

constexpr int dn = scan::down, up_ = scan::up, pu = scan::page_up, pd = scan::page_down, hm = scan::home,
              en = scan::end;

// Two traces show the ends. End, then ten Ups: nine reach group 241 on row 1, the tenth scrolls to
// 240 on row 1, and PgUp then gives 250, which page 241 shows on row 10. Twelve Downs scroll to
// group 13 on row 10; PgDn gives group 3, and since the page can't begin below 1, the cursor lands
// on row 3. Where ten further would pass 250, as from 245, the group stays and only the page and
// row settle.
INSTANTIATE_TEST_SUITE_P(
    Keys, Pages,
    ::testing::Values(
        PageCase{"PgUpFromGroup3Row3", {dn, dn, pu}, {13, 3}, 11},
        PageCase{"PgUpOnGroup245StaysOnRow5", {en, up_, up_, up_, up_, up_, pu}, {245, 5}, 241},
        PageCase{"PgUpOnGroup245AtTheBottomRow", {en, pd, dn, dn, dn, dn, dn, pu}, {245, 5}, 241},
        PageCase{"PgUpFromGroup240OnTheTopRowEndsOnPage241", {en, up_, up_, up_, up_, up_, up_, up_, up_, up_, up_, pu}, {250, 10}, 241},
        PageCase{"PgUpToGroup240OnTheTopRow", {en, pd, up_, up_, up_, up_, up_, up_, up_, up_, up_, up_, pu}, {240, 1}, 240},
        PageCase{"PgUpFromPage231", {en, pd, up_, up_, up_, up_, pu}, {246, 6}, 241},
        PageCase{"PgDnFromGroup13Row3", {dn, dn, pu, pd}, {3, 3}, 1},
        PageCase{"PgDnNearTheStartStopsAtPage1", {dn, dn, dn, dn, dn, dn, dn, dn, dn, dn, dn, dn, pd}, {3, 3}, 1},
        PageCase{"PgDnOnGroup5", {dn, dn, dn, dn, pd}, {5, 5}, 1},
        PageCase{"UpAtGroup1", {up_}, {1, 1}, 1},
        PageCase{"DownScrollsAtTheBottomRow", {dn, dn, dn, dn, dn, dn, dn, dn, dn, dn, dn}, {12, 10}, 3},
        PageCase{"UpScrollsAtTheTopRow", {en, pd, up_, up_, up_, up_, up_, up_, up_, up_, up_, up_}, {230, 1}, 230},
        PageCase{"EndShowsPage241", {en}, {250, 10}, 241},
        PageCase{"DownAtGroup250", {en, dn}, {250, 10}, 241},
        PageCase{"HomeAfterEnd", {en, hm}, {1, 1}, 1}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.what); });

// Enter and the arrows wrap differently. The tenth Enter leaves Data for Enc of the next row,
// while Left from Enc and Right from Data stay on the same row. After the Left, four Rights pass
// Enc, Dec and the name and end on Call, topic 64, still on row 2.
TEST_F(GroupTable, EnterAndLeftRightWalkTheColumnsAndWrapToTheNextRow) {
  for (int i = 0; i < 10; ++i) pc.enter();
  pc.check([&] {
    EXPECT_EQ(shown_cursor(), (Cursor{2, 2}));
    EXPECT_EQ(help_topic, 61);
  });
  pc.left_arrow();
  pc.check([&] {
    EXPECT_EQ(help_topic, 70);
    EXPECT_TRUE(shelltest::cells_have_attr(69, 10, 3, feature_highlight_colour));
  });
  pc.right_arrow().right_arrow().right_arrow().right_arrow();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(help_topic, 64);
  EXPECT_TRUE(shelltest::cells_have_attr(31, 10, 3, feature_highlight_colour));
  EXPECT_EQ(shown_cursor(), (Cursor{2, 2}));
}

TEST_F(GroupTable, JumpGroupMovesTheCursorByThePageRules) {
  pc.key(scan::shift_f7);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(utf8(25, 8, 29), "╔" + repeat("═", 27) + "╗");
    EXPECT_EQ(ScriptedPc::text_at(26, 9, 27), "     Jump Group Number     ");
    EXPECT_EQ(ScriptedPc::text_at(26, 11, 27), "        No. : [  1]        ");
    EXPECT_EQ(ScriptedPc::row_text(24), padded("  Alt:Abort  Enter:Jump", 80));
  });
  // A jump past 240 shows page 241, so group 247 stands on row 7 whatever row the cursor was on.
  pc.text("247").enter();
  pc.check([&] {
    EXPECT_EQ(shown_cursor(), (Cursor{247, 7}));
    EXPECT_EQ(first_shown_group(), 241);
  });
  // 0 gives 1 with a beep; a middle group keeps the row.
  pc.key(scan::shift_f7).text("0").enter();
  pc.check([&] {
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(shown_cursor(), (Cursor{1, 1}));
  });
  pc.down_arrow().down_arrow();
  // From row 3 the jump to 100 keeps the row, so the top row shows 100 - 2 = 98.
  pc.key(scan::shift_f7).text("100").enter();
  pc.check([&] {
    EXPECT_EQ(shown_cursor(), (Cursor{100, 3}));
    EXPECT_EQ(first_shown_group(), 98);
  });
  // Alt keeps the cursor and the editor.
  pc.key(scan::shift_f7).text("5").alt_tap();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(shown_cursor(), (Cursor{100, 3}));
  EXPECT_EQ(pc.beeps(), 1);
}

TEST_F(GroupTable, TheTableMovesWithCtrlF10CtrlF1AndKeepsItsPlace) {
  // Ctrl-F10 and Ctrl-F1 put the table into move mode, where the arrows shift the window instead
  // of the cursor until Enter. From column 2, row 4, two Downs and one Left give column 1, row 6.
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).down_arrow().down_arrow().left_arrow().enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(window_places.group_table.col, 1);
    EXPECT_EQ(window_places.group_table.row, 6);
    EXPECT_EQ(utf8(1, 6, 1), "╔");
    EXPECT_EQ(ScriptedPc::text_at(2, 7, 15), " System No. : 1");
  });
  pc.esc();
  EXPECT_EQ(run_editor(), 0);
  // Opened again: still at its new place.
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(utf8(1, 6, 1), "╔");
}

TEST_F(GroupTable, F6OpensTheRepeatersOfTheSystem) {
  pc.fkey(6);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_NE(dump().find("Repeater Information"), std::string::npos);
}

// ---- Other systems and leaving ----

TEST_F(GroupTable, F7StepsToTheNextTrunkingSystemAndWrapsToAConventionalOne) {
  make_system(2, 1);   // editing system 3; system 1 trunking, system 5 conventional
  make_system(4, 2);
  make_group(2, 0, 9, 9, "THIRD", 0xFFFF);
  pc.down_arrow().fkey(8);
  pc.check([&] {   // F8 from system 3 back to system 1, on group 1 again
    EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 1 ");
    EXPECT_EQ(shown_cursor(), (Cursor{1, 1}));
  });
  pc.fkey(7);
  pc.check([&] {   // system 3
    EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 3 ");
    EXPECT_EQ(row(0).substr(17, 5), "THIRD");
  });
  pc.fkey(7);   // system 5, conventional: handed back
  EXPECT_EQ(run_editor(2), 5);
  EXPECT_EQ(pending_command, cmd_f7);
  // The home screen is back.
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 22), "< System Information >");
}

TEST_F(GroupTable, F7OnTheLastTrunkingSystemWrapsToAConventionalFirstSystem) {
  // System 1 is trunking in the fresh image. It is set to not used first and then made again as
  // conventional, so that F7 from system 32 wraps to a system this editor can't show itself.
  set_system_format(0, format_not_used);
  make_system(0, 2);
  make_system(31, 1);
  pc.fkey(7);
  EXPECT_EQ(run_editor(31), 1);
}

TEST_F(GroupTable, F7WithNoOtherUsedSystemSaysSo) {
  pc.fkey(7);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_NE(ScriptedPc::text_at(21, 10, 38).find("Other Systems Not Used"), std::string::npos);
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 1 ");
}

// With the Aux switch on "Fixed Call" and no group stored, 255 in both bytes, neither Esc nor Alt
// gets out. Each shows the message, and the Enter after it only answers the message. F10 then
// Enter accepts the preselected [On] for group 1, after which Esc is let through.
TEST_F(GroupTable, FixedCallWithoutFixedGroupKeepsTheEditorOpen) {
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 255);
  set_byte(fixed_call_group_at, 255);
  make_group(0, 0, 1, 1, "", 0xFFFF);
  auto shows_the_message = [] {
    SCOPED_TRACE(ScriptedPc::screen_dump());
    EXPECT_NE(ScriptedPc::text_at(21, 10, 38).find("Set Fixed Group. Press Any Key."), std::string::npos);
  };
  pc.esc();
  pc.check(shows_the_message);
  pc.enter().alt_tap();
  pc.check(shows_the_message);
  // F10 sets the fixed group on group 1; then Esc leaves.
  pc.enter().fkey(10).enter().esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(get_byte(fixed_call_system_at), 1);
  EXPECT_EQ(get_byte(fixed_call_group_at), 1);
}

TEST_F(GroupTable, ConfirmedExitLeavesDespiteTheMissingFixedGroup) {
  set_aux_switch(1);
  set_byte(fixed_call_system_at, 255);
  set_byte(fixed_call_group_at, 255);
  hot_key_windows.exit = [] { exit_requested = 1; };
  pc.fkey(3);
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
}

// F3 is pressed inside the system data window. The exit request has to close that window and then
// the table below it without any further key, and the caller sees it as Esc.
TEST_F(GroupTable, ConfirmedExitInsideAWindowUnwindsTheEditor) {
  hot_key_windows.exit = [] { exit_requested = 1; };
  pc.fkey(9).fkey(3);
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
}

// Alt closes just the window and returns to the table with its own help screen. Esc in the same
// window leaves the table as well.
TEST_F(GroupTable, EscInAWindowGoesBackToTheHomeScreenAndAltStays) {
  pc.fkey(9).alt_tap();
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(3, 5, 16), " System No. : 1 ");
    EXPECT_EQ(help_screen, 1231);
  });
  pc.fkey(9).esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
}

// ---- Free area ----

TEST_F(GroupTable, OverflowBoxWhenTheFreeAreaIsExhausted) {
  // System 1 with 250 groups, system 2 with 199: one byte left.
  add_groups(0, 250);
  make_system(1, 1);
  add_groups(1, 199);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  // The 449 groups take 449 * 13 = 5837 bytes and the two system records 50, so 5888 - 5887 leaves
  // 1 byte. System 2 still has room under the limit of 250 groups, so the 13 bytes of a new record
  // are what fails here.
  ASSERT_EQ(free_area_count, 1);
  Bytes before = image_bytes();
  pc.key(scan::end).text("12").enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_NE(ScriptedPc::text_at(21, 10, 38).find("Free Area Over Flow !!  Press Any Key."), std::string::npos);
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.enter();
  EXPECT_EQ(run_editor(1), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(radio_image[group_count_at + 1], 199);
  EXPECT_EQ(row(9), padded("  250", 69));
}

TEST_F(GroupTable, The251stGroupIsRefusedWithoutAMessage) {
  add_groups(0, 250);
  // A count of 250 whose last record repeats number 249: row 250 has no group, and no room for one.
  radio_image[group_at(0, 249)] = 249;
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  Bytes before = image_bytes();
  pc.key(scan::end).text("12").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(row(9), padded("  250", 69));
  // The refused entry still moves the cursor from Enc to Dec, as an accepted Enter does; the row
  // staying empty is the only sign.
  EXPECT_EQ(help_topic, 62);
}

// ---- The bytes a short session leaves ----

TEST_F(GroupTable, ImageBytesAfterASessionEqualTheRecordsBuiltByHand) {
  make_system(1, 1);   // system 2 after system 1: its record moves as groups are added
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  Bytes before = image_bytes();

  // Group 1: Enc 12, Dec 20, name "ALPHA", Call Yes, Data Yes.
  pc.text("12").enter().text("20").enter().text("alpha").enter().text("y");
  // The "y" on Call has moved the cursor to Horn, column 4. Five Enters pass columns 4 to 8
  // unchanged and reach Data, column 9.
  for (int i = 4; i < 9; ++i) pc.enter();
  pc.text("y");
  // Group 3: Enc 7; group 250: Dec 99, then its Enc cleared.
  pc.key(scan::home).down_arrow().down_arrow().text("7").enter();
  // End keeps the Dec column that the Enter after "7" left the cursor in. So 99 goes into Dec,
  // creates group 250 with both IDs, and two Lefts from the name lead back to Enc to blank it.
  pc.key(scan::end).text("99").enter().left_arrow().left_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());

  Bytes expected = before;
  const int record_1 = 0x100, record_2 = 0x119;
  // Confirms that system 2's record really starts at 0x119 before the expected bytes are built on
  // that offset.
  ASSERT_EQ(expected[record_2] & 1, 1);
  // The records stand in order of group number. In the first one 0xF7 is the low option byte with
  // the Call bit cleared, and 0xFE the high one with the Data bit cleared.
  Bytes groups = {
      1, 20, 12, 0xF7, 0xFE, 'A', 'L', 'P', 'H', 'A', 0, 0, 0,
      3, 7, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      250, 99, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
  };
  // The insertion pushes everything behind system 1's record up by 39 bytes, as the editor has to
  // do. The resize then cuts the 39 erased bytes that went past the end.
  expected.insert(expected.begin() + record_1 + 25, groups.begin(), groups.end());
  expected.resize(image_size);
  expected[group_count_at] = 3;
  // System 2's table word follows its record (bit 14 kept).
  expected[2] = static_cast<uint8_t>(0x2600 + record_2 + 39);
  expected[3] = static_cast<uint8_t>(((0x2600 + record_2 + 39) >> 8) | 0x40);
  EXPECT_EQ(image_bytes(), expected);
  EXPECT_EQ(free_area_count, 5888 - 50 - 39);
  for (int k = record_1 + 50 + 39; k < image_size; ++k) ASSERT_EQ(radio_image[k], 0xFF) << k;
  EXPECT_TRUE(storagetest::image_consistent());
}

// ---- Fixed Revert Call (F10) ----

class FixedRevertCall : public trunkingtest::EditorTest {
 protected:
  // All tests of this group start with the Aux switch on "Fixed Call" and one group, number 3. The
  // cursor begins on group 1, which has no record, so two Downs are needed before F10 has a group
  // to work on.
  void SetUp() override {
    EditorTest::SetUp();
    set_aux_switch(1);
    make_group(0, 2, 3, 3, "", 0xFFFF);
  }
};

TEST_F(FixedRevertCall, OnMakesTheCursorGroupTheFixedCallGroup) {
  pc.down_arrow().down_arrow().fkey(10);
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(utf8(29, 7, 26), "╔" + repeat("═", 24) + "╗");
    EXPECT_EQ(ScriptedPc::text_at(30, 8, 24), "    Fixed Revert Call   ");
    EXPECT_EQ(utf8(29, 9, 26), "╟" + repeat("─", 24) + "╢");
    EXPECT_EQ(ScriptedPc::text_at(30, 10, 24), padded("", 24));
    EXPECT_EQ(ScriptedPc::text_at(30, 11, 24), "    [On]        [Off]   ");
    EXPECT_EQ(utf8(29, 13, 26), "╚" + repeat("═", 24) + "╝");
    EXPECT_TRUE(shelltest::cells_have_attr(34, 11, 4, feature_highlight_colour));
    EXPECT_TRUE(shelltest::cells_have_attr(46, 11, 5, windows_colour));
  });
  pc.right_arrow();
  pc.check([&] { EXPECT_TRUE(shelltest::cells_have_attr(46, 11, 5, feature_highlight_colour)); });
  // Right has moved the highlight to [Off]; Space moves it back to [On], and Enter stores system
  // 1, group 3.
  pc.text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_byte(fixed_call_system_at), 1);
  EXPECT_EQ(get_byte(fixed_call_group_at), 3);
  EXPECT_EQ(row(2).substr(0, 5), "*   3");
  EXPECT_EQ(row(0).substr(0, 5), "    1");
}

TEST_F(FixedRevertCall, OffClearsTheFixedCallGroupAndEscChangesNothing) {
  pc.down_arrow().down_arrow().fkey(10).key(scan::shift_f2).enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(fixed_call_system_at), 255);
    EXPECT_EQ(get_byte(fixed_call_group_at), 255);
  });
  // Esc closes the window and, as its key-help says, goes back towards the home screen, where the missing
  // fixed group holds the editor open.
  pc.fkey(10).esc();
  pc.check([&] {
    EXPECT_NE(ScriptedPc::text_at(21, 10, 38).find("Set Fixed Group. Press Any Key."), std::string::npos);
  });
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_byte(fixed_call_system_at), 255);
  EXPECT_EQ(get_byte(fixed_call_group_at), 255);
}

TEST_F(FixedRevertCall, OnlyForAnExistingGroupAndTheFixedCallAuxSwitch) {
  Bytes before = image_bytes();
  pc.fkey(10);   // group 1 does not exist
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(30, 8, 24).find("Fixed Revert"), std::string::npos); });
  // Had the window opened, this Enter would accept [On] and store group 1, and the image
  // comparison below would catch it. In the table it merely moves the cursor.
  pc.enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(image_bytes(), before);
  set_aux_switch(0);
  pc.down_arrow().down_arrow().fkey(10);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(30, 8, 24).find("Fixed Revert"), std::string::npos);
}

// ---- Save and reload ----

TEST_F(GroupTable, EveryFigureReadsBackAfterSaveAndReload) {
  set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0041));   // scan switch "Scan list"
  make_system(1, 2);
  set_text(data_dir, "A:\\");
  // Two groups with names and options, one on the second page.
  pc.text("12").enter().text("20").enter().text("alpha").enter().text("y").text("n").text("y");
  pc.enter().enter().enter().enter();   // on to group 2, Enc
  pc.text("7").enter().enter().text("bravo 2").enter().text(" ").right_arrow().right_arrow().text(" ");
  // PgUp goes from group 2 to group 12 on the second page. The cursor is on Sig, column 5, so five
  // Lefts bring it to Enc.
  pc.key(scan::page_up).left_arrow().left_arrow().left_arrow().left_arrow().left_arrow().text("133").enter();
  // System data: every item, then the scan list.
  pc.fkey(9).text("dispatch").enter().text(" ").enter().text("6").enter().text(" ").enter().text(" ").enter();
  pc.text("100").enter().text("101").enter().text(" ").enter().enter().enter().text(" ").enter().text(" ")
      .enter().enter();
  pc.text("10").enter().text("20").enter().text("30").enter().text("40").enter().text("50").enter().text("60")
      .enter();
  pc.down_arrow().fkey(10).down_arrow().text(" ");
  std::vector<std::string> shown;
  auto capture = [&shown] {
    // Takes the 18 screen rows 4 to 21, so four captures make the 72 lines asserted below. The
    // key-help line and the colours are not part of the comparison.
    for (int r = 4; r <= 21; ++r) shown.push_back(ScriptedPc::text_at(0, r, 80));
  };
  pc.check(capture);   // the scan list over the system data
  pc.alt_tap();
  pc.check(capture);   // the system data over the table
  pc.alt_tap().key(scan::home);
  pc.check(capture);   // the table, first page
  pc.key(scan::page_up);
  pc.check(capture);   // the second page
  pc.esc();
  ASSERT_EQ(run_editor(), 0);
  ASSERT_EQ(shown.size(), 4u * 18);
  // What was typed is there.
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  SCOPED_TRACE(all);
  EXPECT_NE(all.find(" System Name     : DISPATCH  "), std::string::npos);
  EXPECT_NE(all.find(" Scan Weight     : 6         "), std::string::npos);
  EXPECT_NE(all.find("  ID             : 100   101 "), std::string::npos);
  EXPECT_NE(all.find("  Decode         :  50 -  60 "), std::string::npos);
  EXPECT_NE(all.find("  2 No "), std::string::npos);
  EXPECT_NE(all.find("    1   12   20  ALPHA     Yes  No   Yes "), std::string::npos);
  EXPECT_NE(all.find("    2    7    7  BRAVO 2   Yes  No   Yes "), std::string::npos);
  EXPECT_NE(all.find("   12  133  133  "), std::string::npos);

  Bytes typed = image_bytes();
  ASSERT_EQ(save_data_file("ROUND.810", name_in_data_dir), 0);
  set_image_defaults();
  set_test_frequency_defaults_800();
  // Proves that the reset really removed the session's data. Without it a load that did nothing
  // could still pass the comparison.
  ASSERT_NE(image_bytes(), typed);
  ASSERT_EQ(load_data_file("ROUND.810", name_in_data_dir), 0);
  EXPECT_EQ(image_bytes(), typed);

  std::vector<std::string> again;
  auto capture_again = [&again] {
    for (int r = 4; r <= 21; ++r) again.push_back(ScriptedPc::text_at(0, r, 80));
  };
  // PgUp comes first so that the second page lies behind the windows, as it did in the first
  // session; the table text around them is captured along with them. The captures then follow in
  // the same order: scan list, system data, first page, second page.
  pc.key(scan::page_up).fkey(9).down_arrow().fkey(10).down_arrow();
  pc.check(capture_again);
  pc.alt_tap();
  pc.check(capture_again);
  pc.alt_tap().key(scan::home);
  pc.check(capture_again);
  pc.key(scan::page_up);
  pc.check(capture_again);
  pc.esc();
  ASSERT_EQ(run_editor(), 0);
  ASSERT_EQ(again.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(again[i], shown[i]) << "line " << i;
}

// ---- Corrupt images ----

// A sound image made through the storage, then damaged in the table words, the counts and the record bytes.
class CorruptImage : public trunkingtest::DamagedImageTest<trunkingtest::EditorTest> {
 protected:
  // Builds up to eight well-formed systems first, so that the damage falls on real records. Bytes
  // that aren't erased are then overwritten at a rate of about one in four, and one to six heavier
  // faults are added to the table words, counts and records. The random choices come from pick, so
  // the order of the calls is part of what a seed produces; adding one changes every image after
  // it.
  void damaged_image() {
    set_image_defaults();
    set_test_frequency_defaults_800();
    for (int n = 0; n < 8; ++n) {
      make_system(n, pick(0, 3) == 0 ? 2 : 1);
      for (int r = pick(0, 4); r > 0; --r) add_repeater(n, pick(0, 19));
      for (int g = pick(0, 60); g > 0; --g) add_group(n, pick(0, 249));
    }
    for (int k = 0x100; k < image_size - 400; ++k)
      if (radio_image[k] != 0xFF && pick(0, 3) == 0) radio_image[k] = static_cast<uint8_t>(pick(0, 255));
    for (int d = pick(1, 6); d > 0; --d) {
      int n = pick(0, 7);
      switch (pick(0, 5)) {
        // 0x3E00 - 0x2600 is 0x1800, so the word points 1 to 30 bytes before that offset, where a
        // 25-byte system record with groups no longer fits.
        case 0: set_word(2 * n, static_cast<uint16_t>(0x3E00 - pick(1, 30))); break;   // a record at the very end
        // Offsets below 0x100 lie before the first record, so the editor would take header bytes
        // for a system.
        case 1: set_word(2 * n, static_cast<uint16_t>(0x2600 + pick(0, 0xFF))); break;   // into the header
        case 2: radio_image[0x041 + n] = static_cast<uint8_t>(250 + pick(0, 5)); break;
        case 3: {
          // An earlier fault may have left this system without a readable record, so the offset
          // has to be tested before it is used as an index.
          int at = readable_record(n);
          if (at >= 0 && (radio_image[at] & 1)) radio_image[at + 24] = static_cast<uint8_t>(pick(21, 255));
          break;
        }
        // Takes the table word of a system picked at random, so two systems can share one record
        // and an edit to one changes the other.
        case 4: set_word(2 * n, static_cast<uint16_t>(get_word(2 * pick(0, 7)) & 0x7FFF)); break;   // onto another
        default: radio_image[0x041 + n] = static_cast<uint8_t>(pick(0, 255)); break;
      }
    }
    set_aux_switch(pick(0, 1));
    // Aims the data group at one of the first systems and groups, so that "n" on Data can also run
    // into the warning box.
    set_byte(data_system_at, static_cast<uint8_t>(pick(1, 3)));
    set_byte(data_group_at, static_cast<uint8_t>(pick(1, 12)));
  }

  // The keys go through every window and column without expecting anything of the screen, because
  // on a damaged image any of them may be refused or answered by a message. The surplus Enter, Esc
  // and Alt keys get past such boxes.
  void script() {
    pc.text("12").enter().text("250").enter().text("zz9").enter().text("y").text(" ").text("n");
    pc.key(scan::page_up).key(scan::end).text(" ").enter().key(scan::page_down).down_arrow().text("0").enter();
    pc.key(scan::home).right_arrow().text(" ").enter().left_arrow().left_arrow().text(" ").enter();
    pc.key(scan::shift_f3).text("3").enter().right_arrow().enter().left_arrow().enter().alt_tap();
    pc.key(scan::shift_f7).text("200").enter().text("5").enter();
    pc.fkey(9).text("name").enter().text(" ").enter().text("7").enter().text(" ").enter().text(" ").enter();
    pc.text("3").enter().text("4").enter().text(" ").enter().text(" ").enter().text(" ").enter().text(" ").enter();
    pc.text("9").enter().text("8").enter().text(" ").enter().text("40").enter().alt_tap();
    pc.fkey(10).right_arrow().enter();
    for (int i = 0; i < 12; ++i) pc.down_arrow().text("1").enter().text("y").text("n");
    pc.fkey(7).text("5").enter().fkey(8).esc().enter().esc();
  }
};

TEST_P(CorruptImage, EditorDrawsAndEditsInsideTheImage) {
  edit_damaged_images(1, [&](int) { damaged_image(); }, [&] { script(); });
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, CorruptImage, ::testing::Values(5u, 17u, 123u, 4242u));

// ---- Every window moves and keeps its place ----

struct MovedWindow {
  const char* what;
  void (*prepare)();
  const char* open;      // keys that open it: letters as typed, "J" Shift-F7, "9" F9, "0" F10, "D" Down
  uint8_t* col;
  uint8_t* row;
  const char* title;     // its title line, from the column after the frame
  bool reopen;           // Alt closes it and the same keys open it again
};

void PrintTo(const MovedWindow& c, std::ostream* os) { *os << c.what; }

class WindowMoves : public trunkingtest::EditorTest, public ::testing::WithParamInterface<MovedWindow> {
 protected:
  // Capitals J, D and L and the digits 9 and 0 stand for keys, L being Left; any other character
  // is typed as it is. A case that has to type "n" therefore uses the small letter.
  void press(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      switch (*k) {
        case 'J': pc.key(scan::shift_f7); break;
        case '9': pc.fkey(9); break;
        case '0': pc.fkey(10); break;
        case 'D': pc.down_arrow(); break;
        case 'L': pc.left_arrow(); break;
        default: pc.text(std::string(1, *k)); break;
      }
    }
  }
};

TEST_P(WindowMoves, RightAndDownInMoveModePutItOneColumnAndOneRowFurther) {
  const MovedWindow& c = GetParam();
  c.prepare();
  // The expected place is worked out before the run, because the move changes the values behind
  // the two pointers.
  int col = *c.col + 1, row = *c.row + 1;
  press(c.open);
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).right_arrow().down_arrow().enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(*c.col, col);
    EXPECT_EQ(*c.row, row);
    EXPECT_EQ(ScriptedPc::text_at(col + 1, row + 1, static_cast<int>(std::strlen(c.title))), c.title);
    EXPECT_EQ(utf8(col, row, 1), "╔");
  });
  // Only windows that Alt closes back to the table are opened a second time. For the others the
  // last check looks at the window still standing after the move.
  if (c.reopen) {
    pc.alt_tap();
    press(c.open);
  }
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(col + 1, row + 1, static_cast<int>(std::strlen(c.title))), c.title);
}

void prepare_fixed_call() {
  set_aux_switch(1);
  add_group(0, 0);
}
// The scan list opens only with the scan switch on "Scan list", for which bits 0x0041 of the
// option flags are cleared, and with bit 0x0080 cleared in the word at the start of the system's
// record.
void prepare_scan_list() {
  set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0041));
  int at = readable_record(0);
  set_word(at, static_cast<uint16_t>(get_word(at) & ~0x0080));
}
// Makes group 1 the stored data group and gives it a decode ID, since options are refused without
// one. The keys "Ln" then go Left from Enc to Data and ask for "No", which brings up the warning.
void prepare_data_group() {
  add_group(0, 0);
  int at = group_at(0, 0);
  radio_image[at + 1] = 1;
  set_byte(data_system_at, 1);
  set_byte(data_group_at, 1);
}
void prepare_nothing() {}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowMoves,
    ::testing::Values(
        MovedWindow{"JumpGroup", prepare_nothing, "J", &window_places.jump_group.col, &window_places.jump_group.row, "     Jump Group Number     ", true},
        MovedWindow{"FixedRevertCall", prepare_fixed_call, "0", &window_places.fixed_revert.col, &window_places.fixed_revert.row,
                    "    Fixed Revert Call   ", true},
        MovedWindow{"ScanList", prepare_scan_list, "9D0", &window_places.scan_list.col, &window_places.scan_list.row,
                    "        System Scan List        ", false},
        MovedWindow{"DataWarning", prepare_data_group, "Ln", &window_places.data_error_box.col, &window_places.data_error_box.row,
                    "                  Error !!                 ", false}),
    [](const ::testing::TestParamInfo<MovedWindow>& info) { return std::string(info.param.what); });

}  // namespace

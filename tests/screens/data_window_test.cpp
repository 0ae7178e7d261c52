// The Data window of Feature Option: System and Group typed and stepped, "Data PTT with QT/DQT", the two
// refusals to close with their boxes, the closing that turns the named group's "Data" switch to "Yes",
// and Exit, which no refusal may hold up.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "feature_options_fixture.h"
#include "shell/exit_dialog.h"

namespace {

using namespace featuretest;

// Screen places of the window at its first place (25, 10).
constexpr int system_value = 37, group_value = 52, id_row = 14, ptt_row = 15;

// Each test queues its keys on pc first and then calls run_feature(), which plays them. The result
// is true when Feature Option is still open after the last key and false once it has been left.
// Checks of the screen therefore see whatever the final key left there.
class DataWindowTest : public FeatureTest {
 protected:
  // Feature Option, End, Enter: the Data window.
  void open_data() { pc.key(scan::end).enter(); }

  // The image byte holds the system number as it is typed, so 2 means System 2. The value 255
  // stands for an empty field, and the same holds for the group byte.
  uint8_t data_system() const { return radio_image[data_system_at]; }
  uint8_t data_group() const { return radio_image[data_group_at]; }

  // A system of the format (1 trunking, 2 conventional) with the groups of the given numbers.
  static void make_system(int system, int format, std::vector<int> groups) {
    // Callers use the numbers seen on the screen, which start at 1, while the fixture's helpers
    // take indexes from 0. make_system(2, 1, {1, 3}) therefore builds index 1 with group indexes 0
    // and 2.
    make_system_of_format(system - 1, format);
    // A failed ASSERT_EQ returns from this helper alone, so the calling test goes on with the
    // groups added so far.
    for (int g : groups) ASSERT_EQ(add_group(system - 1, g - 1), 0);
  }

  // The image offset of the flags word of a group.
  static int group_flags_at(int system, int group) {
    // group_address() counts from image_address_base, so the base is taken off to get an index
    // into radio_image. The system must already be made, because its format decides where in the
    // group the flags word lies.
    int at = group_address(system - 1, group - 1) - image_address_base;
    return at + (system_format(system - 1) == format_trunking ? trk_group_flags_at : conv_group_flags_at);
  }

  // Both refusal boxes carry this title, so the search finds either of them.
  bool error_box_shown() { return dump().find("Error !!") != std::string::npos; }
};

TEST_F(DataWindowTest, FreshImageShowsAnEmptySystemAndGroup) {
  open_data();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(25, 10, 33), "╔" + repeat("═", 31) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(26, 11, 31), centred("Data", 31));
  EXPECT_EQ(screen_utf8(25, 12, 33), "╟" + repeat("─", 31) + "╢");
  EXPECT_EQ(ScriptedPc::text_at(27, 13, 17), "Data System/Group");
  EXPECT_EQ(ScriptedPc::text_at(27, id_row, 29), "System : [   ]  Group : [   ]");
  EXPECT_EQ(ScriptedPc::text_at(27, ptt_row, 29), "Data PTT with QT/DQT  : [Yes]");
  EXPECT_EQ(screen_utf8(25, 16, 33), "╚" + repeat("═", 31) + "╝");
  // The window opens with System as the current field: its label is highlighted while the cells in
  // the Group label keep the plain colour. The shadow row lies one row below the frame and starts
  // one column to the right of it.
  EXPECT_TRUE(cells_have_attr(27, id_row, 6, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(45, id_row, 5, windows_colour));
  EXPECT_TRUE(cells_have_attr(26, 17, 33, shadow_colour));
  const char* help = "  ↑↓:Move  Enter:Input  <-:Down  ->:Up  Tab:<- ->  Alt:Abort  Esc:Main";
  // The arrows take several bytes in UTF-8, so the width to read comes from cells() and not from
  // the byte length.
  EXPECT_EQ(screen_utf8(0, 24, cells(help)), help);
  EXPECT_EQ(help_screen, 1212);
  EXPECT_EQ(help_topic, 43);
}

// One row of the typing table: the two image bytes before, the keys pressed, then the bytes and
// the number of beeps expected after them.
struct IdCase {
  const char* what;
  uint8_t system_before, group_before;
  std::function<void(testpc::ScriptedPc&)> keys;
  uint8_t system, group;
  int beeps;
};

// Systems run from 1 to 32 and groups from 1 to 250. A larger number is cut to the top value with
// a beep, while 0 means none and is silent. Stepping goes round through none: up from 250 gives
// none and up again gives 1, while down from 1 gives none and down from none gives the top value.
TEST_F(DataWindowTest, SystemAndGroupAreTypedAndStepped) {
  auto tab = [](testpc::ScriptedPc& p) { p.key(scan::tab, 9); };
  const IdCase cases[] = {
      {"System 33 typed is stored as 32 with a beep", 255, 255,
       [](testpc::ScriptedPc& p) { p.text("33").enter(); }, 32, 255, 1},
      {"Group 0 typed is stored as none", 255, 7,
       [&](testpc::ScriptedPc& p) { tab(p); p.text("0").enter(); }, 255, 255, 0},
      {"Group 251 typed is stored as 250 with a beep", 255, 255,
       [&](testpc::ScriptedPc& p) { tab(p); p.text("251").enter(); }, 255, 250, 1},
      {"Left on an empty Group gives 250", 255, 255, [&](testpc::ScriptedPc& p) { tab(p); p.left_arrow(); },
       255, 250, 0},
      {"Right on Group 250 gives none", 255, 250, [&](testpc::ScriptedPc& p) { tab(p); p.right_arrow(); },
       255, 255, 0},
      {"F2 on an empty System gives 1", 255, 255, [](testpc::ScriptedPc& p) { p.fkey(2); }, 1, 255, 0},
      {"Shift-F2 on System 1 gives none", 1, 255, [](testpc::ScriptedPc& p) { p.key(scan::shift_f2); }, 255,
       255, 0},
      {"Left on an empty System gives 32", 255, 255, [](testpc::ScriptedPc& p) { p.left_arrow(); }, 32, 255,
       0},
      {"a blank inside a partly typed number is refused", 7, 255,
       [](testpc::ScriptedPc& p) { p.text("1 2").enter(); }, 7, 255, 1},
      {"three blanks empty the field", 7, 255, [](testpc::ScriptedPc& p) { p.text("   ").enter(); }, 255, 255,
       0},
      {"a field emptied with Backspace is none", 7, 255,
       [](testpc::ScriptedPc& p) { p.text("5").key(scan::backspace, 8).enter(); }, 255, 255, 0},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The image and the beep count carry over between cases, so both bytes and the counter are set
    // again before the keys are queued.
    radio_image[data_system_at] = c.system_before;
    radio_image[data_group_at] = c.group_before;
    pc.reset_beeps();
    open_data();
    c.keys(pc);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(data_system(), c.system);
    EXPECT_EQ(data_group(), c.group);
    EXPECT_EQ(pc.beeps(), c.beeps);
    // Half-filled pairs are fine here, because the pair is judged on closing and no case presses
    // Esc or Alt.
    EXPECT_FALSE(error_box_shown()) << dump();
  }
}

TEST_F(DataWindowTest, ValuesShowAsNumbersOrBlank) {
  radio_image[data_system_at] = 32;
  radio_image[data_group_at] = 7;
  open_data();
  // Moving to the PTT row takes the cursor off both numbers, so this checks how they look when
  // neither is being edited.
  pc.down_arrow();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(ScriptedPc::text_at(27, id_row, 29), "System : [ 32]  Group : [  7]") << dump();

  // The field being edited shows its number at the same place.
  open_data();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(ScriptedPc::text_at(system_value, id_row, 3), " 32") << dump();
  open_data();
  pc.key(scan::tab, 9);
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(ScriptedPc::text_at(group_value, id_row, 3), "  7") << dump();
}

// Enter walks a ring of three fields, so three presses come back to System. System and Group share
// help topic 43, and the PTT row has 44.
TEST_F(DataWindowTest, EnterGoesSystemGroupPttAndBack) {
  struct Step {
    int enters;
    int col, cells;   // the highlighted label
    int row;
    uint16_t topic;
  };
  const Step steps[] = {
      {0, 27, 6, id_row, 43}, {1, 43, 5, id_row, 43}, {2, 27, 20, ptt_row, 44}, {3, 27, 6, id_row, 43},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.enters);
    open_data();
    for (int i = 0; i < s.enters; ++i) pc.enter();
    EXPECT_TRUE(run_feature());
    EXPECT_TRUE(cells_have_attr(s.col, s.row, s.cells, feature_highlight_colour)) << dump();
    EXPECT_EQ(help_topic, s.topic);
  }
  // Up and Down switch rows; Tab switches System and Group.
  open_data();
  // Tab goes to Group, Down to the PTT row and Up back to Group. The upper row remembers which of
  // its two fields was current instead of starting at System again.
  pc.key(scan::tab, 9).down_arrow().up_arrow();
  EXPECT_TRUE(run_feature());
  EXPECT_TRUE(cells_have_attr(43, id_row, 5, feature_highlight_colour)) << dump();
}

TEST_F(DataWindowTest, DataPttTogglesOnEverySelectKey) {
  open_data();
  pc.down_arrow().key(scan::space, ' ');
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  // Bit 0x4000 set means "Yes". Clearing it turns 0xFFFB into 0xBFFB and must leave the other bits
  // alone.
  EXPECT_EQ(option_flags(), 0xFFFB & ~0x4000);
  EXPECT_EQ(ScriptedPc::text_at(27, ptt_row, 29), "Data PTT with QT/DQT  : [No ]");
  EXPECT_TRUE(cells_have_attr(27, ptt_row, 20, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(51, ptt_row, 5, feature_highlight_colour));
  const char* help = "  ↑↓:Move  <-,->,Space,F2:Select  Alt:Abort  Esc:Main";
  EXPECT_EQ(screen_utf8(0, 24, cells(help)), help);

  // The flags are not reset between keys, so the passes start from "No" and "Yes" in turn.
  // Comparing with the value before, XOR 0x4000, works from either state. With two choices, a step
  // forward and a step back have the same effect.
  for (uint8_t key : {scan::f2, scan::left, scan::right, scan::shift_f2}) {
    uint16_t before = option_flags();
    open_data();
    pc.down_arrow().key(key);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(option_flags(), before ^ 0x4000) << static_cast<int>(key);
  }
}

// ---- closing ----

TEST_F(DataWindowTest, SystemWithoutGroupShowsTheFirstErrorBox) {
  open_data();
  pc.text("3").enter().esc();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  // System 3 is in range and is accepted silently, so the one beep belongs to the refusal.
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(screen_utf8(20, 7, 39), "╔" + repeat("═", 37) + "╗");
  const char* const lines[] = {"Error !!", "", "Enter both System and Group number.", "", "[ Ok ]", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ScriptedPc::text_at(21, 8 + i, 37), centred(lines[i], 37)) << i;
  EXPECT_EQ(screen_utf8(20, 14, 39), "╚" + repeat("═", 37) + "╝");
  EXPECT_TRUE(cells_have_attr(20, 8, 17, general_message_colour));
  // "[ Ok ]" is centred in 37 cells from column 21, so it starts at 36 and its two letters fall on
  // 38 and 39. Only the letters are highlighted, not the brackets.
  EXPECT_TRUE(cells_have_attr(38, 12, 2, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(40, 12, 19, general_message_colour));
  EXPECT_TRUE(cells_have_attr(21, 15, 39, shadow_colour));
  const char* help = "  Enter:Select  Alt:Abort  Esc:Main";
  EXPECT_EQ(screen_utf8(0, 24, cells(help)), help);
  // The refusal by itself does not touch the typed number.
  EXPECT_EQ(data_system(), 3);
}

TEST_F(DataWindowTest, GroupWithoutSystemIsRefusedToo) {
  open_data();
  // This attempt to close uses Alt, which must be refused for a half-filled pair just as Esc is.
  pc.key(scan::tab, 9).text("4").enter().alt_tap();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(ScriptedPc::text_at(21, 10, 37), centred("Enter both System and Group number.", 37)) << dump();
}

TEST_F(DataWindowTest, EscInTheErrorBoxEmptiesBothAndLeavesFeatureOption) {
  open_data();
  // The first Esc tries to close the window and raises the box. The second one, pressed in the
  // box, gives up the pair: both bytes become 255 and Feature Option is left as well.
  pc.text("3").enter().esc().esc();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(data_system(), 255);
  EXPECT_EQ(data_group(), 255);
  EXPECT_EQ(dump().find("Feature Option"), std::string::npos) << dump();
}

TEST_F(DataWindowTest, EnterOrAltInTheErrorBoxReturnsToTheWindow) {
  for (bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "Enter" : "Alt");
    // The pair is preloaded half filled, so a single Esc raises the box without any typing.
    radio_image[data_system_at] = 3;
    radio_image[data_group_at] = 255;
    open_data();
    pc.esc();
    if (enter)
      pc.enter();
    else
      pc.alt_tap();
    EXPECT_TRUE(run_feature());
    SCOPED_TRACE(dump());
    EXPECT_FALSE(error_box_shown());
    EXPECT_EQ(ScriptedPc::text_at(27, id_row, 29), "System : [  3]  Group : [   ]");
    EXPECT_TRUE(cells_have_attr(27, id_row, 6, feature_highlight_colour));
    EXPECT_EQ(data_system(), 3);
  }
}

TEST_F(DataWindowTest, GroupTheImageDoesNotHoldShowsTheSecondErrorBox) {
  make_system(2, 1, {1, 3});
  make_system(4, 2, {5});
  struct Case {
    const char* what;
    const char* system;
    const char* group;
  };
  // The image keeps the pair of the previous case. Consecutive cases must differ in both numbers,
  // as 2/2, 3/1 and 2/5 do, or the check that exactly these two bytes changed would fail.
  const Case cases[] = {
      {"a group number the system lacks", "2", "2"},
      {"a system that is not used", "3", "1"},
      {"a group only another system holds", "2", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> before = image_bytes();
    pc.reset_beeps();
    open_data();
    pc.text(c.system).enter().text(c.group).enter().esc();
    EXPECT_TRUE(run_feature());
    SCOPED_TRACE(dump());
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(screen_utf8(20, 7, 45), "╔" + repeat("═", 43) + "╗");
    const char* const lines[] = {"Error !!",
                                 "",
                                 "Enter both System and Group number.",
                                 "Data System/Group must be selected",
                                 "from the programmed System/Group's.",
                                 "",
                                 "[ Ok ]",
                                 ""};
    // Eight lines fill rows 8 to 15, which puts the bottom frame on row 16, two rows lower than in
    // the shorter box.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ScriptedPc::text_at(21, 8 + i, 43), centred(lines[i], 43)) << i;
    EXPECT_EQ(screen_utf8(20, 16, 45), "╚" + repeat("═", 43) + "╝");
    EXPECT_TRUE(cells_have_attr(41, 14, 2, feature_highlight_colour));
    // Only the two numbers changed.
    EXPECT_EQ(changed_offsets(before), (std::vector<int>{data_system_at, data_group_at}));
  }
}

struct AcceptCase {
  const char* what;
  int format;
  bool close_with_esc;
};

TEST_F(DataWindowTest, ClosingOnAProgrammedGroupTurnsItsDataSwitchOn) {
  const AcceptCase cases[] = {
      {"trunking group, Alt", 1, false},
      {"conventional group, Esc", 2, true},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from the defaults lets the second pass build System 2 in the other format.
    set_image_defaults();
    // System 1 also holds a Group 5, so changing the flags of the wrong system would show up in
    // the comparison of the whole image.
    make_system(1, 1, {5});
    make_system(2, c.format, {3, 5, 9});
    int flags_at = group_flags_at(2, 5);
    // Every other flag of the group stays as it is.
    radio_image[flags_at] = 0x5A;
    // The lowest bit of this byte is the "Data" switch, and a set bit means it is off. Closing
    // must clear it, turning 0xA7 into 0xA6, while 0x5A in the byte before stays.
    radio_image[flags_at + 1] = 0xA7;
    std::vector<uint8_t> before = image_bytes();
    pc.reset_beeps();
    open_data();
    pc.text("2").enter().text("5").enter();
    if (c.close_with_esc)
      pc.esc();
    else
      pc.alt_tap();
    // Esc leaves Feature Option too, so the run ends with false. Alt closes just the Data window,
    // so it ends with true.
    EXPECT_EQ(run_feature(), !c.close_with_esc);
    SCOPED_TRACE(dump());
    if (c.close_with_esc) {
      EXPECT_EQ(pending_command, cmd_esc);
    }
    EXPECT_FALSE(error_box_shown());
    EXPECT_EQ(pc.beeps(), 0);

    std::vector<uint8_t> expected = before;
    expected[data_system_at] = 2;
    expected[data_group_at] = 5;
    expected[static_cast<size_t>(flags_at + 1)] = 0xA6;
    EXPECT_EQ(image_bytes(), expected);
    if (!c.close_with_esc) {
      // Alt leaves Feature Option open on "Data...".
      EXPECT_TRUE(cells_have_attr(42, 18, 18, feature_highlight_colour));
    }
  }
}

// ---- Exit ----

TEST_F(DataWindowTest, ExitConfirmedLeavesTheWindowWhateverItHolds) {
  install_exit_hot_key();
  open_data();
  // The pair is half filled when F3 asks for Exit and Enter confirms it. The check made on closing
  // is skipped, so no box appears and 3 with no group stays in the image.
  pc.text("3").enter().fkey(3).enter();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_FALSE(error_box_shown()) << dump();
  EXPECT_EQ(data_system(), 3);
  EXPECT_EQ(data_group(), 255);
}

TEST_F(DataWindowTest, ExitConfirmedInTheErrorBoxLeavesTheImageAsItWas) {
  install_exit_hot_key();
  open_data();
  // Here the refusal box is already up when Exit is confirmed. Unlike Esc in that box, which sets
  // both numbers to 255, this way out keeps System 3.
  pc.text("3").enter().esc().fkey(3).enter();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(data_system(), 3);
  EXPECT_EQ(data_group(), 255);
}

TEST_F(DataWindowTest, TheErrorBoxMovesAndEveryBoxComesUpThere) {
  open_data();
  pc.text("3").enter().esc();
  // The two Ctrl keys start moving the box, the arrows shift it one cell right and one down from
  // (20, 7), and Enter sets it down at (21, 8).
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).right_arrow().down_arrow().enter();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(window_places.data_error_box.col, 21);
  EXPECT_EQ(window_places.data_error_box.row, 8);
  EXPECT_EQ(screen_utf8(21, 8, 39), "╔" + repeat("═", 37) + "╗") << dump();
  EXPECT_EQ(ScriptedPc::text_at(22, 9, 37), centred("Error !!", 37));

  // A box moved to the bottom row of the first box's range keeps the taller one on the screen.
  window_places.data_error_box.row = 15;
  radio_image[data_system_at] = 255;
  // Group 5 is missing from this system, so the pair 2/5 is complete but not programmed and brings
  // up the taller box.
  make_system(2, 1, {1});
  open_data();
  pc.text("2").enter().text("5").enter().esc();
  EXPECT_TRUE(run_feature());
  // The first box is 8 rows high and from row 15 would end on row 22. The second has 10 rows and
  // would end on row 24, where the help line is, so it is drawn from row 13 to end on row 22 too.
  EXPECT_EQ(screen_utf8(21, 13, 45), "╔" + repeat("═", 43) + "╗") << dump();
  EXPECT_EQ(screen_utf8(21, 22, 45), "╚" + repeat("═", 43) + "╝");
  // The shift applies to the drawing alone. The saved row stays 15, so the place chosen for the
  // shorter box is not lost.
  EXPECT_EQ(window_places.data_error_box.row, 15);
}

}  // namespace

// Feature Option: the window and its 22 fields, typing and stepping the numbers, the selection fields with
// the 400 MHz Aux switch rule and the three-way cycles, the movement between fields and the help, and the
// Option Signalling and Mode sub-windows.
#include <cstdint>
#include <string>
#include <vector>

#include "feature_options_fixture.h"

namespace {

using namespace featuretest;

// Screen places of the Feature Option window at its first place (2, 5).
constexpr int left_label = 4, right_label = 42, left_value = 27, right_value = 64;
int field_row(int field) { return 8 + field % 11; }
int value_col(int field) { return field < 11 ? left_value : right_value; }

class FeatureOptionTest : public FeatureTest {
 protected:
  std::string value_text(int field, int len) { return ScriptedPc::text_at(value_col(field), field_row(field), len); }

  ::testing::AssertionResult label_highlighted(int field) {
    if (field < 11) return cells_have_attr(left_label, field_row(field), 19, feature_highlight_colour);
    return cells_have_attr(right_label, field_row(field), 18, feature_highlight_colour);
  }
};

// ---- the window ----

TEST_F(FeatureOptionTest, FreshImageShowsEveryFieldWithItsValue) {
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(2, 5, 75), "╔" + repeat("═", 73) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(3, 6, 73), centred("Feature Option", 73));
  EXPECT_EQ(screen_utf8(2, 7, 75), "╟" + repeat("─", 37) + "┬" + repeat("─", 35) + "╢");
  EXPECT_EQ(screen_utf8(2, 19, 75), "╚" + repeat("═", 37) + "╧" + repeat("═", 35) + "╝");
  const char* const lines[11][2] = {
      {"T.O.T.(Dispatch)    : [ 60] sec", "Sys search         : [None  ]"},
      {"T.O.T.(TEL)         : [180] sec", "Display character  : [Sys Grp ]"},
      {"Drop out delay time : [  3] sec", "Minimum volume     : [ 8]"},
      {"Dwell time          : [  3] sec", "Off hook scan      : [Disable]"},
      {"Transpnd delay time : [  3] sec", "Off hook horn alt  : [Disable]"},
      {"TX inhibit time     : [5.0] sec", "Off hook decode    : [Disable]"},
      {"Aux switch          : [N/A        ]", "Access logic sig   : [Sngl.Pulse]"},
      {"Scan switch         : [N/A        ]", "Horn alt logic sig : [Pulse     ]"},
      {"Revert sys type     : [Last Call]", "Option signalling..."},
      {"Free sys ring back  : [No ]", "Mode..."},
      {"Clear to talk       : [Yes]", "Data..."},
  };
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ScriptedPc::text_at(left_label, 8 + i, static_cast<int>(std::strlen(lines[i][0]))), lines[i][0]);
    EXPECT_EQ(screen_utf8(40, 8 + i, 1), "│");
    EXPECT_EQ(ScriptedPc::text_at(right_label, 8 + i, static_cast<int>(std::strlen(lines[i][1]))), lines[i][1]);
  }
  EXPECT_TRUE(label_highlighted(0));
  EXPECT_TRUE(cells_have_attr(left_label, 9, 19, windows_colour));
  EXPECT_TRUE(cells_have_attr(3, 20, 75, shadow_colour));
  const char* help = "  ↑↓:Move  Enter:Input <-:Down  ->:Up  Tab : <- ->  Alt:Abort  Esc:Main";
  EXPECT_EQ(screen_utf8(0, 24, cells(help)), help);
  EXPECT_EQ(help_screen, 121);
  EXPECT_EQ(help_topic, 14);
}

TEST_F(FeatureOptionTest, ShiftShowsTheSelectVariantOfTheHelpLine) {
  pc.down(pc::shift_left);
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 12), "S+F2:Select ") << dump();
}

TEST_F(FeatureOptionTest, ValueTooWideForItsFieldShowsBlanksInsideTheBrackets) {
  radio_image[tot_tel_at] = 0xFF;        // 3840 seconds
  radio_image[tx_inhibit_time_at] = 40;  // 20.5 seconds
  pc.down_arrow().down_arrow();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(left_label, 9, 31), "T.O.T.(TEL)         : [   ] sec");
  EXPECT_EQ(ScriptedPc::text_at(left_label, 13, 31), "TX inhibit time     : [   ] sec");
  EXPECT_EQ(radio_image[tot_tel_at], 0xFF);
  EXPECT_EQ(radio_image[tx_inhibit_time_at], 40);
}

// ---- number fields ----

struct TypeCase {
  const char* what;
  int field;
  const char* typed;
  int offset;
  uint8_t stored;
  const char* shown;
  int beeps;
};

TEST_F(FeatureOptionTest, TypedNumbersAreStoredAndBroughtIntoTheirRange) {
  const TypeCase cases[] = {
      {"TEL 100 is stored as 5 and shows 90", 1, "100", tot_tel_at, 5, " 90", 0},
      {"TEL 700 comes down to 600", 1, "700", tot_tel_at, 39, "600", 1},
      {"Dispatch 14 goes up to 15", 0, "14", tot_dispatch_at, 0, " 15", 1},
      {"Dispatch 600 is the top", 0, "600", tot_dispatch_at, 39, "600", 0},
      {"TX inhibit 3.7 is stored as 6 and shows 3.5", 5, "3.7", tx_inhibit_time_at, 6, "3.5", 0},
      {"TX inhibit 9 comes down to 8.0", 5, "9", tx_inhibit_time_at, 15, "8.0", 1},
      {"TX inhibit 0.2 goes up to 0.5", 5, "0.2", tx_inhibit_time_at, 0, "0.5", 1},
      {"Drop out 255 comes down to 254", 2, "255", drop_out_delay_at, 254, "254", 1},
      {"Dwell 0 is taken", 3, "0", dwell_time_at, 0, "  0", 0},
      {"Minimum volume 40 comes down to 31", 13, "40", minimum_volume_at, 31, "31", 1},
      {"a blank among the digits changes nothing", 4, "1 2", transpond_delay_at, 3, "  3", 1},
      {"a leading blank changes nothing", 2, " 7", drop_out_delay_at, 3, "  3", 1},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_image_defaults();
    pc.reset_beeps();
    to_field(c.field);
    pc.text(c.typed).enter();
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(radio_image[c.offset], c.stored);
    EXPECT_EQ(value_text(c.field, static_cast<int>(std::strlen(c.shown))), c.shown) << dump();
    EXPECT_EQ(pc.beeps(), c.beeps);
    // Enter went on to the next field.
    EXPECT_TRUE(label_highlighted(c.field + 1));
  }
}

struct StepCase {
  const char* what;
  int field;
  int offset;
  uint8_t start;
  uint8_t key;
  uint8_t stored;
  const char* shown;
};

TEST_F(FeatureOptionTest, KeysThatDoNotTypeStepTheNumberAndWrap) {
  const StepCase cases[] = {
      {"Right at TEL 600 gives 15", 1, tot_tel_at, 39, scan::right, 0, " 15"},
      {"Left at TEL 15 gives 600", 1, tot_tel_at, 0, scan::left, 39, "600"},
      {"F2 adds 15 seconds", 0, tot_dispatch_at, 3, scan::f2, 4, " 75"},
      {"Left at TX inhibit 0.5 gives 8.0", 5, tx_inhibit_time_at, 0, scan::left, 15, "8.0"},
      {"F2 at TX inhibit 8.0 gives 0.5", 5, tx_inhibit_time_at, 15, scan::f2, 0, "0.5"},
      {"Right at drop out 254 gives 0", 2, drop_out_delay_at, 254, scan::right, 0, "  0"},
      {"Shift-F2 at dwell 0 gives 254", 3, dwell_time_at, 0, scan::shift_f2, 254, "254"},
      {"Right at minimum volume 31 gives 0", 13, minimum_volume_at, 31, scan::right, 0, " 0"},
      {"Left at minimum volume 0 gives 31", 13, minimum_volume_at, 0, scan::left, 31, "31"},
      {"Right on an erased dispatch byte starts at 15", 0, tot_dispatch_at, 0xFF, scan::right, 0, " 15"},
      {"Left on an erased transpond byte gives 254", 4, transpond_delay_at, 0xFF, scan::left, 254, "254"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_image_defaults();
    radio_image[c.offset] = c.start;
    pc.reset_beeps();
    to_field(c.field);
    pc.key(c.key);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(radio_image[c.offset], c.stored);
    EXPECT_EQ(value_text(c.field, static_cast<int>(std::strlen(c.shown))), c.shown) << dump();
    EXPECT_EQ(pc.beeps(), 0);
    EXPECT_TRUE(label_highlighted(c.field));
  }
}

TEST_F(FeatureOptionTest, CtrlF10WhileTypingPutsTheOldValueBack) {
  pc.down_arrow().text("45").key(scan::ctrl_f10).down_arrow();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(radio_image[tot_tel_at], 11);
  EXPECT_EQ(value_text(1, 3), "180") << dump();
  // The key after Ctrl-F10 that is not Ctrl-F1 reached the window.
  EXPECT_TRUE(label_highlighted(2));
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(FeatureOptionTest, EscAfterTypingKeepsTheNumberAndClosesTheWindow) {
  reset_screen_state();
  draw_home_frame();
  std::string before = dump();
  pc.text("120").esc();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(radio_image[tot_dispatch_at], 7);
  // The screen under the window is back (the clock line aside).
  std::string after = dump();
  for (int row = 0; row < 25; ++row) {
    if (row == 23) continue;
    size_t at = static_cast<size_t>(row) * 81;
    EXPECT_EQ(after.substr(at, 80), before.substr(at, 80)) << row;
  }
}

// ---- selection fields ----

struct AuxCase {
  const char* what;
  uint8_t model;
  int start;
  uint8_t key;
  int result;
  const char* shown;
};

TEST_F(FeatureOptionTest, AuxSwitchStepsAndSkipsAutoTelOn400MHz) {
  const AuxCase cases[] = {
      {"Shift-F2 on ALP/sys.grp gives Horn Alert on F1", 2, 2, scan::shift_f2, 4, "Horn Alert "},
      {"F2 on Horn Alert gives ALP/sys.grp on F3", 4, 4, scan::f2, 2, "ALP/sys.grp"},
      {"Left is Shift-F2 on Sp", 5, 2, scan::left, 4, "Horn Alert "},
      {"Right is F2: from Del/Add to N/A", 3, 0, scan::right, 7, "N/A        "},
      {"Space is F2: Option Sig. from N/A", 2, 7, scan::space, 6, "Option Sig."},
      {"Shift-F2 on N/A wraps to Del/Add", 2, 7, scan::shift_f2, 0, "Del/Add    "},
      {"800 MHz offers Auto Tel", 1, 2, scan::shift_f2, 3, "Auto Tel   "},
      {"900 MHz offers Auto Tel", 0, 4, scan::f2, 3, "Auto Tel   "},
  };
  for (const AuxCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_image_defaults();
    model_type = c.model;
    radio_image[aux_switch_at] = static_cast<uint8_t>(0xA8 | c.start);
    to_field(6);
    pc.key(c.key, c.key == scan::space ? ' ' : 0);
    EXPECT_TRUE(run_feature());
    // Bits 3-7 are another field's.
    EXPECT_EQ(radio_image[aux_switch_at], 0xA8 | c.result);
    EXPECT_EQ(value_text(6, 11), c.shown) << dump();
  }
}

TEST_F(FeatureOptionTest, StoredAutoTelShowsNAAndBecomesSevenOn400MHzOnly) {
  model_type = model_400_f1;
  set_test_frequency_defaults_f1();
  radio_image[aux_switch_at] = 0x53;
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(value_text(6, 11), "N/A        ") << dump();
  EXPECT_EQ(radio_image[aux_switch_at], 0x57);

  model_type = model_800;
  radio_image[aux_switch_at] = 0x53;
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(value_text(6, 11), "Auto Tel   ") << dump();
  EXPECT_EQ(radio_image[aux_switch_at], 0x53);
}

// Each step opens the window again (the cycle counter lives on between them) and presses one key.
struct CycleStep {
  uint8_t key;
  const char* shown;
  bool first_bit, second_bit;
};

TEST_F(FeatureOptionTest, ScanSwitchCycleFollowsItsCounterAfterLoadingAScanListFile) {
  set_option_flags(static_cast<uint16_t>(option_flags() & ~(option_scan_na_bit | option_scan_fixed_bit)));
  save_and_reload("SCAN.810");
  ASSERT_EQ(option_flags() & (option_scan_na_bit | option_scan_fixed_bit), 0);

  const CycleStep steps[] = {
      // Two places on from 0 is position 2: "Scan list" again.
      {scan::f2, "Scan list  ", false, false},
      {scan::f2, "Fix sys scn", false, true},
      {scan::right, "N/A        ", true, true},
      {scan::shift_f2, "Fix sys scn", false, true},
      {scan::left, "Scan list  ", false, false},
      {scan::shift_f2, "N/A        ", true, true},
  };
  for (const CycleStep& s : steps) {
    SCOPED_TRACE(s.shown);
    uint16_t before = option_flags();
    to_field(7);
    pc.key(s.key);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(value_text(7, 11), s.shown) << dump();
    uint16_t now = option_flags();
    EXPECT_EQ((now & option_scan_na_bit) != 0, s.first_bit);
    EXPECT_EQ((now & option_scan_fixed_bit) != 0, s.second_bit);
    EXPECT_EQ(now & ~(option_scan_na_bit | option_scan_fixed_bit),
              before & ~(option_scan_na_bit | option_scan_fixed_bit));
  }
}

TEST_F(FeatureOptionTest, AFreshStartOfTheEditorsPutsTheCycleCounterBackAtZero) {
  // From position 0, F2 shows "Scan list"; from there it would show "Fix sys scn".
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    to_field(7);
    pc.key(scan::f2);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(value_text(7, 11), "Scan list  ") << dump();
    reset_editor_state();
  }
}

TEST_F(FeatureOptionTest, SysSearchCycleKeepsItsOwnCounter) {
  feature_option_state.scan_switch_position = 1;
  const CycleStep steps[] = {
      {scan::f2, "Auto  ", false, false},
      {scan::shift_f2, "None  ", true, true},
      {scan::shift_f2, "Manual", false, true},
      {scan::right, "None  ", true, true},
  };
  for (const CycleStep& s : steps) {
    SCOPED_TRACE(s.shown);
    tab();
    pc.key(s.key);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(value_text(11, 6), s.shown) << dump();
    EXPECT_EQ((option_flags() & option_sys_search_none_bit) != 0, s.first_bit);
    EXPECT_EQ((option_flags() & option_sys_search_manual_bit) != 0, s.second_bit);
  }
  EXPECT_EQ(feature_option_state.scan_switch_position, 1);
}

struct ToggleCase {
  int field;
  uint16_t bit;
  uint8_t key;
  const char* when_clear;
  const char* when_set;
};

TEST_F(FeatureOptionTest, TwoStateFieldsToggleTheirBitOnEverySelectKey) {
  const ToggleCase cases[] = {
      {8, 0x0020, scan::space, "Last Use ", "Last Call"},
      {9, 0x0010, scan::f2, "Yes", "No "},
      {10, 0x0004, scan::right, "Yes", "No "},
      {12, 0x0002, scan::left, "Grp Name", "Sys Grp "},
      {14, 0x0100, scan::shift_f2, "Enable ", "Disable"},
      {15, 0x0200, scan::space, "Enable ", "Disable"},
      {16, 0x0400, scan::f2, "Enable ", "Disable"},
      {17, 0x1000, scan::right, "Continuous", "Sngl.Pulse"},
      {18, 0x0800, scan::left, "Continuous", "Pulse     "},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.field);
    for (int round = 0; round < 2; ++round) {
      uint16_t before = option_flags();
      to_field(c.field);
      pc.key(c.key, c.key == scan::space ? ' ' : 0);
      EXPECT_TRUE(run_feature());
      EXPECT_EQ(option_flags(), before ^ c.bit);
      const char* shown = option_flags() & c.bit ? c.when_set : c.when_clear;
      EXPECT_EQ(value_text(c.field, static_cast<int>(std::strlen(shown))), shown) << dump();
    }
  }
}

// ---- moving between fields ----

struct MoveCase {
  const char* what;
  std::vector<uint8_t> keys;
  int field;
  uint16_t help_screen, help_topic;
  const char* help;
};

TEST_F(FeatureOptionTest, FieldMovesAndTheirHelp) {
  const char* number = "↑↓:Move  Enter:Input <-:Down  ->:Up  Tab : <- ->  Alt:Abort  Esc:Main";
  const char* select = "↑↓:Move  <-,->,Space,F2:Select  Tab : <- ->  Alt:Abort  Esc:Main";
  const char* open = "↑↓:Move  Enter:Open  Tab : <- ->  Alt:Abort  Esc:Main";
  const MoveCase cases[] = {
      {"Up from the first field goes to Data...", {scan::up}, 21, 1212, 1000, open},
      {"Down from Data... comes back to the first", {scan::end, scan::down}, 0, 121, 14, number},
      {"End goes to Data...", {scan::end}, 21, 1212, 1000, open},
      {"Home goes to the first field", {scan::down, scan::down, scan::home}, 0, 121, 14, number},
      {"Tab goes to the right column", {scan::down, scan::down, scan::down, scan::tab}, 14, 121, 28, select},
      {"Tab comes back from the right column", {scan::up, scan::up, scan::tab}, 9, 121, 23, select},
      {"Enter on a selection field goes on", {scan::end, scan::up, scan::up, scan::up, scan::up, scan::enter},
       18, 121, 32, select},
      {"Option signalling...", {scan::end, scan::up, scan::up}, 19, 1210, 1000, open},
      {"Mode...", {scan::end, scan::up}, 20, 1211, 1000, open},
      {"Minimum volume", {scan::tab, scan::down, scan::down}, 13, 121, 27, number},
      {"Keys without a meaning here stay", {scan::down, scan::down, scan::down, scan::down, scan::down,
                                            scan::down, scan::page_down, scan::ins},
       6, 121, 20, select},
  };
  set_image_defaults();
  const std::vector<uint8_t> fresh = image_bytes();
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint8_t k : c.keys) pc.key(k, k == scan::tab ? 9 : k == scan::enter ? 13 : 0);
    EXPECT_TRUE(run_feature());
    EXPECT_TRUE(label_highlighted(c.field)) << dump();
    EXPECT_EQ(help_screen, c.help_screen);
    EXPECT_EQ(help_topic, c.help_topic);
    EXPECT_EQ(screen_utf8(2, 24, cells(c.help)), c.help);
    // Moving changes nothing.
    EXPECT_EQ(image_bytes(), fresh);
  }
}

// ---- the sub-windows from Feature Option ----

struct SubCase {
  const char* what;
  int ups_from_end;   // 2 Option signalling, 1 Mode, 0 Data
  int col, row;       // where its title stands
  const char* title;
  const char* line;   // a text only the sub-window shows
};

TEST_F(FeatureOptionTest, SubWindowsOpenWithEnterAndReturnWithAltOrCloseAllWithEsc) {
  const SubCase cases[] = {
      {"Option Signalling", 2, 30, 11, "Option Signalling", "Alert       :"},
      {"Mode", 1, 35, 11, "Mode", "Dealer    :"},
      {"Data", 0, 39, 11, "Data", "Data System/Group"},
  };
  for (const SubCase& c : cases) {
    SCOPED_TRACE(c.what);
    pc.key(scan::end);
    for (int i = 0; i < c.ups_from_end; ++i) pc.up_arrow();
    pc.enter();
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(ScriptedPc::text_at(c.col, c.row, static_cast<int>(std::strlen(c.title))), c.title) << dump();

    // Alt closes the sub-window only; the field stays.
    pc.key(scan::end);
    for (int i = 0; i < c.ups_from_end; ++i) pc.up_arrow();
    pc.enter().alt_tap();
    EXPECT_TRUE(run_feature());
    EXPECT_TRUE(label_highlighted(21 - c.ups_from_end)) << dump();
    EXPECT_EQ(dump().find(c.line), std::string::npos);

    // Esc closes Feature Option as well.
    pc.key(scan::end);
    for (int i = 0; i < c.ups_from_end; ++i) pc.up_arrow();
    pc.enter().esc();
    EXPECT_FALSE(run_feature());
    EXPECT_EQ(pending_command, cmd_esc);
    EXPECT_EQ(dump().find("Feature Option"), std::string::npos);
  }
}

TEST_F(FeatureOptionTest, AltClosesTheWindowForTheMenu) {
  pc.down_arrow().alt_tap();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(pending_command, cmd_alt);
  EXPECT_EQ(dump().find("Feature Option"), std::string::npos);
}

TEST_F(FeatureOptionTest, EditMenuEntryOpensTheWindow) {
  menu_bar.current_menu = 2;
  pc.text("F");
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(3, 6, 73), centred("Feature Option", 73));
  EXPECT_EQ(help_screen, 121);
  EXPECT_EQ(help_topic, 14);
}

// ---- Option Signalling ----

class OptionSignallingTest : public FeatureOptionTest {
 protected:
  // Opens Option Signalling from Feature Option, then `keys`.
  void open_signalling() { pc.key(scan::end).up_arrow().up_arrow().enter(); }
  std::string line_text(int line) { return ScriptedPc::text_at(24, 13 + line, 29); }
};

TEST_F(OptionSignallingTest, FreshImageShowsTheSwitchesAndNoResetTimer) {
  open_signalling();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(22, 10, 33), "╔" + repeat("═", 31) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(23, 11, 31), centred("Option Signalling", 31));
  EXPECT_EQ(screen_utf8(22, 12, 33), "╟" + repeat("─", 31) + "╢");
  EXPECT_EQ(line_text(0), "Alert       : [Disable      ]");
  EXPECT_EQ(line_text(1), "Transpond   : [Disable      ]");
  EXPECT_EQ(line_text(2), "D.B.D.      : [TX Disable   ]");
  EXPECT_EQ(line_text(3), "Decode      : [Or           ]");
  EXPECT_EQ(line_text(4), "Auto Reset  : [Disable      ]");
  EXPECT_EQ(line_text(5), std::string(29, ' '));
  EXPECT_EQ(screen_utf8(22, 19, 33), "╚" + repeat("═", 31) + "╝");
  EXPECT_TRUE(cells_have_attr(24, 13, 11, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(38, 13, 15, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(24, 14, 11, windows_colour));
  EXPECT_TRUE(cells_have_attr(23, 20, 33, shadow_colour));
  const char* help = "↑↓:Move  <-,->,Space,F2:Select  Alt:Abort  Esc:Main";
  EXPECT_EQ(screen_utf8(2, 24, cells(help)), help);
  EXPECT_EQ(help_screen, 1210);
  EXPECT_EQ(help_topic, 33);
}

TEST_F(OptionSignallingTest, SwitchesToggleTheirBits) {
  struct Case {
    int line;
    uint8_t key;
    bool option_word;
    uint16_t bit;
    const char* shown;
  };
  const Case cases[] = {
      {0, scan::space, false, 0x0100, "Enable       "},
      {1, scan::f2, false, 0x0200, "Enable       "},
      {2, scan::left, false, 0x0400, "TX/RX Disable"},
      {3, scan::right, true, 0x8000, "And          "},
      {4, scan::shift_f2, false, 0x0800, "Enable       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    set_image_defaults();
    open_signalling();
    for (int i = 0; i < c.line; ++i) pc.down_arrow();
    pc.key(c.key, c.key == scan::space ? ' ' : 0);
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(option_flags(), c.option_word ? (0xFFFB ^ c.bit) : 0xFFFB);
    EXPECT_EQ(signalling_flags(), c.option_word ? 0xFFF0 : (0xFFF0 ^ c.bit));
    EXPECT_EQ(ScriptedPc::text_at(39, 13 + c.line, 13), c.shown) << dump();
    EXPECT_EQ(help_topic, 33 + c.line);
  }
}

TEST_F(OptionSignallingTest, AutoResetShowsAndHidesTheResetTimer) {
  open_signalling();
  for (int i = 0; i < 4; ++i) pc.down_arrow();
  pc.key(scan::space, ' ').down_arrow();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(line_text(4), "Auto Reset  : [Enable       ]");
  EXPECT_EQ(ScriptedPc::text_at(24, 18, 23), "Reset Timer : [ 30] sec");
  // The timer line highlights its label only.
  EXPECT_TRUE(cells_have_attr(24, 18, 11, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(35, 18, 4, windows_colour));
  const char* help = "↑↓:Move  Enter:Input <-:Down  ->:Up  Alt:Abort  Esc:Main";
  EXPECT_EQ(screen_utf8(2, 24, cells(help)), help);
  EXPECT_EQ(help_topic, 38);

  // Six lines while the timer shows: Down from the timer wraps to Alert, Up from Alert comes to it.
  open_signalling();
  pc.up_arrow().up_arrow().key(scan::space, ' ').down_arrow();
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(line_text(4), "Auto Reset  : [Disable      ]") << dump();
  EXPECT_EQ(line_text(5), std::string(29, ' '));
  // Five lines now: Down from Auto Reset came to Alert.
  EXPECT_TRUE(cells_have_attr(24, 13, 11, feature_highlight_colour));
  EXPECT_EQ(signalling_flags(), 0xFFF0);
}

TEST_F(OptionSignallingTest, ResetTimerTypesStepsAndShowsOffForZero) {
  set_signalling_flags(static_cast<uint16_t>(signalling_flags() & ~0x0800));
  struct Case {
    const char* what;
    const char* typed;   // nullptr: the key steps
    uint8_t key;
    uint8_t start, stored;
    const char* shown;
    int beeps;
  };
  const Case cases[] = {
      {"0 shows Off", "0", 0, 30, 0, "Off", 0},
      {"300 comes down to 254", "300", 0, 30, 254, "254", 1},
      {"Right at 254 wraps to Off", nullptr, scan::right, 254, 0, "Off", 0},
      {"Left at Off wraps to 254", nullptr, scan::left, 0, 254, "254", 0},
      {"F2 adds a second", nullptr, scan::f2, 30, 31, " 31", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    radio_image[reset_timer_at] = c.start;
    pc.reset_beeps();
    open_signalling();
    pc.up_arrow();
    if (c.typed) {
      pc.text(c.typed).enter().up_arrow();
    } else {
      pc.key(c.key);
    }
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(radio_image[reset_timer_at], c.stored);
    EXPECT_EQ(ScriptedPc::text_at(39, 18, 3), c.shown) << dump();
    EXPECT_EQ(pc.beeps(), c.beeps);
  }
}

// ---- Mode ----

TEST_F(FeatureOptionTest, ModeWindowTogglesTheFourModes) {
  pc.key(scan::end).up_arrow().enter();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(25, 10, 25), "╔" + repeat("═", 23) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(26, 11, 23), centred("Mode", 23));
  const char* const labels[] = {"Dealer    : [Disable]", "Tuning    : [Disable]", "Main prog : [Disable]",
                                "Clone     : [Disable]"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ScriptedPc::text_at(27, 13 + i, 21), labels[i]);
  EXPECT_EQ(screen_utf8(25, 17, 25), "╚" + repeat("═", 23) + "╝");
  EXPECT_TRUE(cells_have_attr(27, 13, 9, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(39, 13, 9, feature_highlight_colour));
  EXPECT_EQ(help_screen, 1211);
  EXPECT_EQ(help_topic, 39);

  // Dealer on; Main prog on; Up wraps from Dealer to Clone, which goes on too.
  pc.key(scan::end).up_arrow().enter();
  pc.key(scan::space, ' ').down_arrow().down_arrow().right_arrow().up_arrow().up_arrow().up_arrow();
  pc.key(scan::shift_f2);
  EXPECT_TRUE(run_feature());
  EXPECT_EQ(signalling_flags(), 0xFFF0 | 0x0001 | 0x0004 | 0x0008);
  EXPECT_EQ(ScriptedPc::text_at(27, 13, 21), "Dealer    : [Enable ]") << dump();
  EXPECT_EQ(ScriptedPc::text_at(27, 14, 21), "Tuning    : [Disable]");
  EXPECT_EQ(ScriptedPc::text_at(27, 15, 21), "Main prog : [Enable ]");
  EXPECT_EQ(ScriptedPc::text_at(27, 16, 21), "Clone     : [Enable ]");
  EXPECT_TRUE(cells_have_attr(27, 16, 9, feature_highlight_colour));
  EXPECT_EQ(help_topic, 42);
}

// ---- the bytes of a whole run ----

TEST_F(FeatureOptionTest, ARunOfEditsWritesExactlyTheExpectedBytes) {
  std::vector<uint8_t> before = image_bytes();
  pc.text("120").enter();                 // dispatch 120 s: 7
  pc.text("45").enter();                  // TEL 45 s: 2
  pc.right_arrow().down_arrow();          // drop out 4
  pc.left_arrow().down_arrow();           // dwell 2
  pc.text("9").enter();                   // transpond 9
  pc.text("1.5").enter();                 // TX inhibit 1.5 s: 2
  pc.key(scan::space, ' ').down_arrow();  // aux N/A -> Option Sig. (6)
  pc.key(scan::space, ' ').down_arrow();  // scan switch: Scan list (bits 0, 6 clear)
  pc.key(scan::space, ' ');               // revert: Last Use (bit 5 clear)
  pc.down_arrow().down_arrow().down_arrow();
  shift_f2();                             // sys search: Manual (bit 3 clear, bit 13 set)
  pc.down_arrow().down_arrow();
  pc.text("20").enter();                  // minimum volume 20
  pc.key(scan::space, ' ');               // off hook scan: Enable (bit 8 clear)
  pc.key(scan::end).up_arrow().enter();   // Mode
  pc.key(scan::space, ' ').down_arrow().down_arrow().down_arrow().key(scan::space, ' ').alt_tap();
  pc.up_arrow().enter();                  // Option Signalling
  pc.key(scan::space, ' ').down_arrow().down_arrow().down_arrow().key(scan::space, ' ').esc();
  EXPECT_FALSE(run_feature());

  std::vector<uint8_t> expected = before;
  const uint8_t header[] = {
      /* 0x061 */ 2, 7, 4, 2, 9, 2, 0xFE,
      /* 0x068 */ 1, 1,
      /* 0x06A option_flags 0x7E92 */ 0x92, 0x7E,
      /* 0x06C signalling_flags 0xFEF9 */ 0xF9, 0xFE,
      /* 0x06E */ 30, 20,
  };
  for (size_t i = 0; i < sizeof header; ++i) expected[0x061 + i] = header[i];
  EXPECT_EQ(image_bytes(), expected);
}

}  // namespace

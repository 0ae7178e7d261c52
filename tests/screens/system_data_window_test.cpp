// The System Data window of a trunking system (F9 of the group table) and the System Scan List window it
// opens: layout on both radio families, editing of every item, the cursor rules, and the scan list.
#include <string>
#include <vector>

#include "trunking_editor_fixture.h"

namespace {

using testpc::ScriptedPc;
using trunkingtest::padded;
using trunkingtest::repeat;
namespace scan = testpc::scan;

// Top left corner of the frame. The readers below work from this fixed place, so they hold only
// while the window has not been moved.
constexpr int win_x = 24, win_y = 4;
// Text inside the frame starts at win_x + 1 and the first value is its 20th cell, so column 44;
// the second value of the ID and option rows starts six cells on, at 50.
constexpr int first_value = win_x + 20, second_value = win_x + 26;

// Each test queues keys and checks on `pc`, and nothing happens until run_editor() plays them. A
// check placed between keys sees the state at that point. A result of still_open means that the
// script ran out with the window up, so the screen can be read afterwards; 0 is the result after
// Esc.
class SystemData : public trunkingtest::EditorTest {
 protected:
  // A fresh image has the scan switch "N/A", where the lockout and scan weight rows are left out; these
  // tests start from "Fix sys scn".
  void SetUp() override {
    // The base set-up has to come first, so that the cleared bit is a change to the state it
    // leaves.
    EditorTest::SetUp();
    set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0001));
  }

  // Address of the record of system 1, looked up anew on each call. The tests use this layout:
  // flag word at +0, fixed ID option word at +2, three Start/Stop byte pairs at +4 to +9, the two
  // fixed IDs at +10 and +11, and the scan list from +12. A byte of 255 is a blank number.
  int record() const { return readable_record(0); }
  // Bits 4 to 6 hold the scan weight less one, so weight 5 is stored as 4. The senses differ: a
  // clear 0x0002 shows Auto TEL "Yes" and a clear 0x0080 shows the scan list "Yes", but a clear
  // 0x4000 shows TA Busy "No".
  uint16_t flags() const { return get_word(record()); }
  // Two bits for each option row, the even one for the 1st ID and the odd one for the 2nd: call
  // 0x01 and 0x02, horn 0x04 and 0x08, signalling 0x10 and 0x20. A clear bit is "Yes", so 0xFFFF
  // means "No" throughout.
  uint16_t fix_flags() const { return get_word(record() + 2); }

  // The 29 cells inside the frame on screen row r.
  static std::string line(int r) { return ScriptedPc::text_at(win_x + 1, r, 29); }
  // The screen row whose label carries the highlight; 0 when none or several.
  static int highlighted_row() {
    // Zero can stand for "no row", because the items start at row 7.
    int found = 0;
    // Rows 7 to 20 are the 14 item rows of the 800 MHz layout. The 400 MHz window is one row
    // shorter, and its last row here is the bottom frame.
    for (int r = win_y + 3; r < win_y + 17; ++r) {
      if (!shelltest::cells_have_attr(win_x + 2, r, 15, feature_highlight_colour)) continue;
      // A second highlighted label gives 0, so a highlight left behind on the old row fails the
      // test instead of passing as the first one found.
      if (found) return 0;
      found = r;
    }
    return found;
  }
  // The value cell (first or second column) that carries the highlight: 1, 2, or 0 for none.
  static int highlighted_value(int r) {
    // Three cells cover "Yes" as well as "No" and its blank. On the name, ID and block rows the
    // tests expect 0 here, even while the cursor is on them.
    if (shelltest::cells_have_attr(first_value, r, 3, feature_highlight_colour)) return 1;
    if (shelltest::cells_have_attr(second_value, r, 3, feature_highlight_colour)) return 2;
    return 0;
  }

  // Only queues F9; the window opens when run_editor() plays the script. State that the window
  // must show at opening can therefore still be set after this call.
  void open_window() { pc.fkey(9); }
  void downs(int n) {
    for (int i = 0; i < n; ++i) pc.down_arrow();
  }
};

// The 18 rows are the frame top at 4, the title at 5, the rule at 6, 14 lines from 7 to 20 and the
// frame bottom at 21.
TEST_F(SystemData, FreshSystemOn800MhzShowsEighteenRowsWithTheDefaults) {
  open_window();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(win_x, win_y, 31), "╔" + repeat("═", 29) + "╗");
  EXPECT_EQ(line(5), "          System Data        ");
  EXPECT_EQ(utf8(win_x, 6, 31), "╟" + repeat("─", 29) + "╢");
  const char* const lines[] = {
      " System Name     :           ", " System Lockout  : No        ", " Scan Weight     : 1         ",
      " Auto TEL Search : No        ", " TA Busy Ch LO   : Yes       ", " Fix ID            1st   2nd ",
      "  ID             :           ", "  Call Indicator : No    No  ", "  Horn Alert     : No    No  ",
      "  Opt Signalling : No    No  ", " Block ID's       Start Stop ", "  Telephone      :     -     ",
      "  TX Inhibit     :     -     ", "  Decode         :     -     ",
  };
  for (int i = 0; i < 14; ++i) EXPECT_EQ(line(7 + i), lines[i]) << i;
  EXPECT_EQ(utf8(win_x, 21, 31), "╚" + repeat("═", 29) + "╝");
  // The frame is 31 cells wide, so win_x + 31 is the first column to its right, and row 22 is the
  // first row below it.
  EXPECT_EQ(ScriptedPc::attr_at(win_x + 31, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(win_x + 1, 22), shadow_colour);
  EXPECT_EQ(highlighted_row(), 7);
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", 80));
  EXPECT_EQ(help_topic, 48);
}

// Lockout and weight keep rows 8 and 9, and TA Busy takes row 10, which is Auto TEL on 800 MHz.
// With one item fewer the bottom frame is at row 20, not 21.
TEST_F(SystemData, On400MhzTheAutoTelRowIsLeftOutAndTheRestMovesUp) {
  model_type = model_400_f1;
  open_window();
  downs(3);   // name, lockout, weight, then TA busy
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(line(10), " TA Busy Ch LO   : Yes       ");
  EXPECT_EQ(line(19), "  Decode         :     -     ");
  EXPECT_EQ(utf8(win_x, 20, 31), "╚" + repeat("═", 29) + "╝");
  EXPECT_EQ(highlighted_row(), 10);
  EXPECT_EQ(highlighted_value(10), 1);
  // The help topic names the item, not its row.
  EXPECT_EQ(help_topic, 53);
}

TEST_F(SystemData, ShowsEveryFigureOfTheRecord) {
  int at = record();
  set_system_name(0, "DISPATCH");
  // The mask 0x0072 clears the three weight bits and the Auto TEL bit together; 4 << 4 then puts
  // in the new weight.
  set_word(at, static_cast<uint16_t>((flags() & ~0x0072 & ~0x4000) | (4 << 4)));   // weight 5, Auto TEL Yes, TA busy No
  // The lockout is kept in the word of the system table, not in the record.
  set_word(system_table_at, static_cast<uint16_t>(get_word(system_table_at) & ~0x4000));   // locked out
  set_word(at + 2, 0xFFFF & ~(0x01 | 0x08 | 0x20));   // call 1st, horn 2nd, opt 2nd "Yes"
  // Stored order, not screen order: the Telephone, TX Inhibit and Decode pairs come first and the
  // two fixed IDs last, although the window shows the IDs above the blocks.
  const uint8_t ids[8] = {10, 20, 30, 40, 50, 250, 12, 34};
  for (int i = 0; i < 8; ++i) set_byte(at + 4 + i, ids[i]);
  open_window();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(line(7), " System Name     : DISPATCH  ");
  EXPECT_EQ(line(8), " System Lockout  : Yes       ");
  EXPECT_EQ(line(9), " Scan Weight     : 5         ");
  EXPECT_EQ(line(10), " Auto TEL Search : Yes       ");
  EXPECT_EQ(line(11), " TA Busy Ch LO   : No        ");
  EXPECT_EQ(line(13), "  ID             :  12    34 ");
  EXPECT_EQ(line(14), "  Call Indicator : Yes   No  ");
  EXPECT_EQ(line(15), "  Horn Alert     : No    Yes ");
  EXPECT_EQ(line(16), "  Opt Signalling : No    Yes ");
  EXPECT_EQ(line(18), "  Telephone      :  10 -  20 ");
  EXPECT_EQ(line(19), "  TX Inhibit     :  30 -  40 ");
  EXPECT_EQ(line(20), "  Decode         :  50 - 250 ");
}

TEST_F(SystemData, ScanListModeNamesTheRowScanListAndReadsTheRecordBit) {
  // With bits 0 and 6 both clear, row 8 becomes the scan list row. Its value then comes from bit
  // 0x0080 of the record instead of the lockout bit in the table.
  set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0041));
  set_word(record(), static_cast<uint16_t>(flags() & ~0x0080));
  open_window();
  pc.down_arrow();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(line(8), " Scan List       : Yes       ");
  EXPECT_EQ(ScriptedPc::row_text(24),
            padded("  Arrows:Move  Space,F2:Select  F10:Scan List  Alt:Abort  Esc:Main", 80));
  EXPECT_EQ(help_topic, 50);
}

// Typed letters are stored as capitals and Enter moves to the next item. The "xyz" typed
// afterwards is ended with Esc instead of Enter, and the stored name stays as it was.
TEST_F(SystemData, NameIsStoredOnEnter) {
  open_window();
  pc.text("north 1").enter();
  pc.check([&] {
    EXPECT_EQ(line(7), " System Name     : NORTH 1   ");
    EXPECT_EQ(highlighted_row(), 8);
  });
  pc.up_arrow().text("xyz").esc();
  EXPECT_EQ(run_editor(), 0);
  uint8_t name[8];
  get_system_name(0, name);
  // Both strings are built with an explicit length of 8, so that the closing zero byte is compared
  // too; a plain C string would stop before it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), std::string("NORTH 1\0", 8));
}

// One on/off item: how to reach it from the name, the word and bit that hold it, and where the
// highlight must be.
struct ToggleCase {
  const char* what;
  bool scan_list_mode;   // option_flags bits 0 and 6 clear
  int downs;             // from the name
  int rights;
  int offset;            // 0 the table word of system 1, else 1 + the record offset
  uint16_t bit;
  int row, value;
};

// GoogleTest finds this through the namespace of the argument type, so it has to stay beside
// ToggleCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.what; }

class SystemDataToggle : public SystemData, public ::testing::WithParamInterface<ToggleCase> {};

// The three keys are tried in turn on the same bit: Space flips it, F2 flips it back and Shift+F2
// flips it again. Comparing the whole word with `before ^ bit` also shows that no neighbouring bit
// changes.
TEST_P(SystemDataToggle, SpaceF2AndShiftF2ToggleOneBit) {
  const ToggleCase& c = GetParam();
  if (c.scan_list_mode) set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0041));
  // The option rows are reached only with both fixed IDs set.
  set_byte(record() + 10, 1);
  set_byte(record() + 11, 2);
  // The 1 added to the offset keeps record offset 0 apart from the table: 1 gives the word at
  // record + 0 and 3 the word at record + 2.
  int word_at = c.offset == 0 ? system_table_at : record() + c.offset - 1;
  // Read before the script runs, as it is the reference for the checks after each key.
  uint16_t before = get_word(word_at);
  open_window();
  downs(c.downs);
  for (int i = 0; i < c.rights; ++i) pc.right_arrow();
  pc.text(" ");
  pc.check([&] {
    EXPECT_EQ(get_word(word_at), before ^ c.bit);
    EXPECT_EQ(highlighted_row(), c.row);
    EXPECT_EQ(highlighted_value(c.row), c.value);
    // Only the first 31 characters are compared, because the scan list row goes on with "F10:Scan
    // List" and the others do not.
    EXPECT_EQ(ScriptedPc::row_text(24).substr(0, 31), "  Arrows:Move  Space,F2:Select ");
  });
  pc.fkey(2);
  pc.check([&] { EXPECT_EQ(get_word(word_at), before); });
  pc.key(scan::shift_f2);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_word(word_at), before ^ c.bit);
}

// The Down count passes over the "Fix ID" heading: four reach TA Busy on row 11, five the IDs on
// row 13, and seven the horn alert on row 15. The case name becomes part of the test name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Items, SystemDataToggle,
    ::testing::Values(ToggleCase{"LockoutInTheTable", false, 1, 0, 0, 0x4000, 8, 1},
                      ToggleCase{"ScanListInTheRecord", true, 1, 0, 1, 0x0080, 8, 1},
                      ToggleCase{"AutoTelSearch", false, 3, 0, 1, 0x0002, 10, 1},
                      ToggleCase{"TaBusy", false, 4, 0, 1, 0x4000, 11, 1},
                      ToggleCase{"CallIndicator1st", false, 6, 0, 3, 0x0001, 14, 1},
                      ToggleCase{"HornAlert2nd", false, 7, 1, 3, 0x0008, 15, 2},
                      ToggleCase{"OptSignalling2nd", false, 8, 1, 3, 0x0020, 16, 2}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.what); });

// The arrows stop silently at 1 and 8, while a typed digit out of range is clamped with a beep.
// The stored figure is one less than the one shown: 0 is taken as 1 and stored as 0, 9 is taken as
// 8 and stored as 7, and 4 is stored as 3.
TEST_F(SystemData, ScanWeightStepsWithinOneToEightAndClampsTypedDigits) {
  open_window();
  pc.down_arrow().down_arrow();
  pc.left_arrow();
  pc.check([&] { EXPECT_EQ(line(9), " Scan Weight     : 1         "); });
  for (int i = 0; i < 9; ++i) pc.right_arrow();
  pc.check([&] {
    EXPECT_EQ(line(9), " Scan Weight     : 8         ");
    EXPECT_EQ(pc.beeps(), 0);
  });
  pc.text("0").enter();
  pc.check([&] {
    EXPECT_EQ((flags() >> 4) & 7, 0);
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(highlighted_row(), 10);   // Enter moved on
  });
  pc.up_arrow().text("9").enter();
  pc.check([&] {
    EXPECT_EQ((flags() >> 4) & 7, 7);
    EXPECT_EQ(pc.beeps(), 2);
  });
  pc.up_arrow().text("4").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ((flags() >> 4) & 7, 3);
  EXPECT_EQ(line(9), " Scan Weight     : 4         ");
  // The other bits of the word are untouched.
  EXPECT_EQ(flags() & ~0x0070, 0xC18F & ~0x0070);
}

// A Start typed into a blank block fills Stop with 250. A Stop below Start is refused with a beep,
// while a Start above Stop is accepted with a beep and puts Stop back to 250: 200 over 100 - 150
// gives 200 - 250.
TEST_F(SystemData, TelephoneBlockStartAndStopFollowEachOther) {
  int at = record();
  open_window();
  downs(6);   // the fixed ID is blank: Down skips its option rows
  pc.text("100").enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 4), 100);
    EXPECT_EQ(get_byte(at + 5), 250);
    EXPECT_EQ(ScriptedPc::text_at(first_value, 18, 9), "100 - 250");
    EXPECT_EQ(pc.beeps(), 0);
  });
  // Enter on Start has moved the cursor to Stop, so the 50 is typed there.
  pc.text("50").enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 5), 250);
    EXPECT_EQ(pc.beeps(), 1);
    EXPECT_EQ(highlighted_row(), 19);   // the TX inhibit block, Start
  });
  // Up from the next block comes back to Start, so Right is needed to reach Stop.
  pc.up_arrow().right_arrow().text("150").enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 4), 100);
    EXPECT_EQ(get_byte(at + 5), 150);
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.up_arrow().text("200").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_byte(at + 4), 200);
  EXPECT_EQ(get_byte(at + 5), 250);
  EXPECT_EQ(pc.beeps(), 2);
  EXPECT_EQ(ScriptedPc::text_at(first_value, 18, 9), "200 - 250");
}

TEST_F(SystemData, BlockStopBeforeItsStartBeepsAndABlankClearsBoth) {
  int at = record();
  open_window();
  downs(7);   // TX inhibit block
  // Stop is entered while Start is still blank; it is refused with one beep and both bytes stay
  // 255.
  pc.right_arrow().text("20").enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 6), 255);
    EXPECT_EQ(get_byte(at + 7), 255);
    EXPECT_EQ(pc.beeps(), 1);
  });
  pc.up_arrow().text("0").enter().text("300").enter();   // Start 0 gives 1, Stop 300 gives 250
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 6), 1);
    EXPECT_EQ(get_byte(at + 7), 250);
    EXPECT_EQ(pc.beeps(), 3);
  });
  // A blank Start empties the whole block, so Stop goes from 250 to 255 without being visited.
  pc.up_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_byte(at + 6), 255);
  EXPECT_EQ(get_byte(at + 7), 255);
  EXPECT_EQ(line(19), "  TX Inhibit     :     -     ");
}

TEST_F(SystemData, ClearingTheSecondFixedIdSetsItsThreeOptionsToNo) {
  int at = record();
  open_window();
  downs(5);
  // With the 1st ID blank, Enter goes from the 2nd ID straight to the call indicator of the 2nd
  // column, so the keys that follow change the odd bits only.
  pc.right_arrow().text("7").enter();   // 2nd ID 7; Enter visits the options of the 2nd column only
  pc.text(" ").down_arrow().text(" ").down_arrow().text(" ");
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 11), 7);
    EXPECT_EQ(fix_flags(), 0xFFFF & ~(0x02 | 0x08 | 0x20));
    EXPECT_EQ(line(14), "  Call Indicator : No    Yes ");
    EXPECT_EQ(line(16), "  Opt Signalling : No    Yes ");
    EXPECT_EQ(highlighted_value(16), 2);
  });
  // Three times Up goes from signalling over horn and call to the IDs, still in the 2nd column, so
  // the blank clears the 2nd ID.
  pc.up_arrow().up_arrow().up_arrow().text(" ").enter();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(get_byte(at + 11), 255);
  EXPECT_EQ(fix_flags(), 0xFFFF);
  EXPECT_EQ(line(13), "  ID             :           ");
  EXPECT_EQ(line(14), "  Call Indicator : No    No  ");
  EXPECT_EQ(line(15), "  Horn Alert     : No    No  ");
  EXPECT_EQ(line(16), "  Opt Signalling : No    No  ");
}

// IDs run from 1 to 250: 0 becomes 1 and 999 becomes 250, with one beep each. A blank between
// digits is not clamped but refused, and the old ID stays.
TEST_F(SystemData, FixedIdsClampAndRefuseABlankInsideTheNumber) {
  int at = record();
  open_window();
  downs(5);
  pc.text("0").enter().text("999").enter();
  pc.check([&] {
    EXPECT_EQ(get_byte(at + 10), 1);
    EXPECT_EQ(get_byte(at + 11), 250);
    EXPECT_EQ(pc.beeps(), 2);
  });
  // The first Enter offers "4 5" and brings up the Invalid Data box, the second answers the box.
  // The cursor then stays on the ID row.
  pc.up_arrow().text("4 5").enter().enter();   // Up from the option row to the IDs
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(get_byte(at + 10), 1);
  EXPECT_EQ(pc.beeps(), 4);   // the Invalid Data box beeps twice
  EXPECT_EQ(highlighted_row(), 13);
}

// ---- The cursor ----

struct MoveCase {
  const char* what;
  // 1 runs the 800 MHz layout and 2 the 400 MHz one.
  int model;
  bool scan_na;
  // 255 leaves an ID blank. Which IDs are set decides which option cells the cursor may enter.
  int id_1st, id_2nd;
  std::vector<int> keys;   // scan codes after F9
  int row;                 // screen row of the highlighted label
  int value;               // highlighted value cell: 0 none, 1 first, 2 second
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class SystemDataMoves : public SystemData, public ::testing::WithParamInterface<MoveCase> {};

// The model, scan switch and IDs are set directly in the state before the script runs, so the keys
// after F9 do nothing but move the cursor.
TEST_P(SystemDataMoves, CursorLandsOn) {
  const MoveCase& c = GetParam();
  model_type = static_cast<uint8_t>(c.model);
  if (c.scan_na) set_option_flags(static_cast<uint16_t>(option_flags() | 0x0041));
  set_byte(record() + 10, static_cast<uint8_t>(c.id_1st));
  set_byte(record() + 11, static_cast<uint8_t>(c.id_2nd));
  open_window();
  // Enter is sent with its character code 13, the arrows with 0 as they have no character.
  for (int k : c.keys) pc.key(static_cast<uint8_t>(k), k == scan::enter ? 13 : 0);
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(highlighted_row(), c.row);
  EXPECT_EQ(highlighted_value(c.row), c.value);
}

constexpr int dn = scan::down, up_ = scan::up, lt = scan::left, rt = scan::right, en = scan::enter;

// Up from a block looks at the ID of the column it is in: with IDs 5 and blank, Up from Telephone
// Start lands on row 16, but from Stop on row 13. Enter goes through the set columns row by row:
// with IDs 3 and 9 three presses from the 1st ID go to the 2nd ID, call 1st and call 2nd. With the
// scan switch "N/A" the first Down lands on row 10, so the later rows keep their places.
INSTANTIATE_TEST_SUITE_P(
    Keys, SystemDataMoves,
    ::testing::Values(
        MoveCase{"NaDownFromNameSkipsLockoutAndWeight", 1, true, 255, 255, {dn}, 10, 1},
        MoveCase{"NaUpFromAutoTelGoesToTheName", 1, true, 255, 255, {dn, up_}, 7, 0},
        MoveCase{"NaEnterOnTheNameGoesToAutoTel", 1, true, 255, 255, {en}, 10, 1},
        MoveCase{"NaOn400MhzDownFromNameGoesToTaBusy", 2, true, 255, 255, {dn}, 10, 1},
        MoveCase{"NaOn400MhzUpFromTaBusyGoesToTheName", 2, true, 255, 255, {dn, up_}, 7, 0},
        MoveCase{"UpFromTheNameWrapsToDecode", 1, false, 255, 255, {up_}, 20, 0},
        MoveCase{"DownFromDecodeWrapsToTheName", 1, false, 255, 255, {up_, dn}, 7, 0},
        MoveCase{"DownFromABlankFixedIdSkipsTheOptions", 1, false, 255, 255, {dn, dn, dn, dn, dn, dn}, 18, 0},
        MoveCase{"DownFromASetFixedIdEntersTheOptions", 1, false, 5, 255, {dn, dn, dn, dn, dn, dn}, 14, 1},
        MoveCase{"UpFromTelephoneWithABlankIdGoesToTheIds", 1, false, 5, 255, {up_, up_, up_, rt, up_}, 13, 0},
        MoveCase{"UpFromTelephoneWithASetIdGoesToOptSignalling", 1, false, 5, 255, {up_, up_, up_, up_}, 16, 1},
        MoveCase{"RightOnAnOptionRowNeedsTheOtherId", 1, false, 5, 255, {up_, up_, up_, up_, rt}, 16, 1},
        MoveCase{"RightOnAnOptionRowWithBothIds", 1, false, 5, 6, {up_, up_, up_, up_, rt}, 16, 2},
        MoveCase{"EnterWithBothIdsBlankGoesToTelephone", 1, false, 255, 255, {dn, dn, dn, dn, dn, en, en}, 18, 0},
        MoveCase{"EnterVisitsOnlyTheSecondColumn", 1, false, 255, 9, {dn, dn, dn, dn, dn, en, en}, 14, 2},
        MoveCase{"EnterFromTheSecondOptionGoesDown", 1, false, 255, 9, {dn, dn, dn, dn, dn, en, en, en}, 15, 2},
        MoveCase{"EnterGoesFromFirstToSecondOption", 1, false, 3, 9, {dn, dn, dn, dn, dn, en, en, en}, 14, 2},
        MoveCase{"EnterAfterOptSignallingGoesToTelephone", 1, false, 3, 255,
                 {dn, dn, dn, dn, dn, en, en, en, en, en}, 18, 0},
        MoveCase{"EnterAfterDecodeStopReturnsToTheName", 1, false, 255, 255, {up_, en, en}, 7, 0},
        MoveCase{"EnterWalksTheFirstItems", 1, false, 255, 255, {en, en, en, en}, 11, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.what); });

// After Ctrl+F10 and Ctrl+F1 the arrows move the window until Enter. Two steps right take column
// 24 to 26. The window is 18 rows high, so its top row can be 4 or 5, and Up from 4 wraps to 5.
TEST_F(SystemData, WindowMovesAndKeepsItsPlace) {
  open_window();
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).right_arrow().right_arrow().up_arrow().enter();
  pc.check([&] {
    SCOPED_TRACE(dump());
    EXPECT_EQ(window_places.system_data.col, 26);
    EXPECT_EQ(window_places.system_data.row, 5);   // rows wrap within 4 ... 23 - height
    EXPECT_EQ(utf8(26, 5, 1), "╔");
  });
  // Alt closes the window and F9 opens it again, which shows that the new place is read back from
  // window_places.
  pc.alt_tap().fkey(9);
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(utf8(26, 5, 1), "╔");
  // Read at the moved place, one cell inside the corner (26, 5); line() would still look at the
  // old one.
  EXPECT_EQ(ScriptedPc::text_at(27, 6, 29), "          System Data        ");
}

// ---- The System Scan List ----

class ScanList : public SystemData {
 protected:
  // The indexes given to make_system count from 0, so 2 and 31 are systems 3 and 32 on the screen.
  // Together with system 1 they are the ones the list shows as used. Without the cleared 0x0080
  // bit F10 would not open the list.
  void SetUp() override {
    SystemData::SetUp();
    set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0041));   // scan switch "Scan list"
    make_system(2, 2);
    make_system(31, 1);
    set_word(record(), static_cast<uint16_t>(flags() & ~0x0080));        // system 1 scanned: "Yes"
  }
  // Four bytes with one bit for each of the 32 systems, lowest bit first: system 3 is bit 2 of the
  // first byte, and system 32 is in the fourth.
  int list() const { return readable_record(0) + 12; }
  // Systems run down columns of eight, each column 8 cells from the last. System 32 has j = 31, so
  // it is read at column 26 + 24 = 50 and row 8 + 7 = 15.
  static std::string cell(int system) {
    int j = system - 1;
    return ScriptedPc::text_at(24 + 2 + 8 * (j / 8), 4 + 4 + j % 8, 6);
  }
  // The highlighted cell's system, 0 when none or several.
  static int cursor() {
    // Zero is free for "none", since systems are numbered from 1. Two highlighted cells also give
    // 0, so a highlight left behind is noticed.
    int found = 0;
    for (int j = 0; j < 32; ++j) {
      if (!shelltest::cells_have_attr(26 + 8 * (j / 8), 8 + j % 8, 6, feature_highlight_colour)) continue;
      if (found) return 0;
      found = j + 1;
    }
    return found;
  }
  // Down has to come before F10, because the list is opened from the Scan List row, and only while
  // that row says "Yes".
  void open_list() { pc.fkey(9).down_arrow().fkey(10); }
};

TEST_F(ScanList, ShowsFourColumnsOfEightSystems) {
  open_list();
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  EXPECT_EQ(utf8(24, 4, 34), "╔" + repeat("═", 32) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(25, 5, 32), "        System Scan List        ");
  EXPECT_EQ(ScriptedPc::text_at(25, 7, 32), " No Scn  No Scn  No Scn  No Scn ");
  EXPECT_EQ(ScriptedPc::text_at(25, 8, 32), "  1 Yes   9 ***  17 ***  25 *** ");
  EXPECT_EQ(ScriptedPc::text_at(25, 10, 32), "  3 Yes  11 ***  19 ***  27 *** ");
  EXPECT_EQ(ScriptedPc::text_at(25, 15, 32), "  8 ***  16 ***  24 ***  32 Yes ");
  EXPECT_EQ(utf8(24, 16, 34), "╚" + repeat("═", 32) + "╝");
  EXPECT_EQ(cursor(), 1);
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", 80));
}

TEST_F(ScanList, NotOfferedWhileTheSystemIsNotScannedOrTheLockoutIsFixed) {
  // Puts the row back to "No", which the set-up had made "Yes", so the first F10 leaves the System
  // Data window in place.
  set_word(record(), static_cast<uint16_t>(flags() | 0x0080));
  open_list();
  pc.check([&] { EXPECT_EQ(ScriptedPc::text_at(25, 5, 29), "          System Data        "); });
  pc.text(" ").fkey(10);   // "Yes" now: the list opens
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(ScriptedPc::text_at(25, 5, 32), "        System Scan List        ");
}

TEST_F(ScanList, TogglesUsedSystemsAndBeepsOnUnusedOnes) {
  uint8_t before[4];
  // Copied before the script runs, so that the test depends on which bits change and not on their
  // starting values.
  for (int i = 0; i < 4; ++i) before[i] = get_byte(list() + i);
  open_list();
  pc.down_arrow().down_arrow().text(" ");   // system 3 "No"
  pc.down_arrow().text(" ");                 // system 4 not used: beep
  pc.key(scan::end).fkey(2);                 // system 32 "No"
  pc.key(scan::shift_f2);                // and "Yes" again
  pc.key(scan::home).text(" ");              // system 1 "No"
  EXPECT_EQ(run_editor(), still_open);
  SCOPED_TRACE(dump());
  // 0x05 is bits 0 and 2, systems 1 and 3. System 32 was switched twice, so the last byte is back
  // at its old value, and the beep on system 4 changed nothing.
  EXPECT_EQ(get_byte(list()), before[0] ^ 0x05);
  EXPECT_EQ(get_byte(list() + 1), before[1]);
  EXPECT_EQ(get_byte(list() + 3), before[3]);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(cell(3), " 3 No ");
  EXPECT_EQ(cell(1), " 1 No ");
  EXPECT_EQ(cell(32), "32 Yes");
  EXPECT_EQ(cursor(), 1);
}

struct ScanMove {
  const char* what;
  std::vector<int> keys;
  int system;
};
void PrintTo(const ScanMove& c, std::ostream* os) { *os << c.what; }
// Takes over the set-up of ScanList, so the moves also pass over unused systems: the cursor stops
// on them as on the others.
class ScanListMoves : public ScanList, public ::testing::WithParamInterface<ScanMove> {};

TEST_P(ScanListMoves, CursorGoesTo) {
  open_list();
  for (int k : GetParam().keys) pc.key(static_cast<uint8_t>(k));
  EXPECT_EQ(run_editor(), still_open);
  EXPECT_EQ(cursor(), GetParam().system);
}

// Up and Down step by one system and wrap between 1 and 32, while Left and Right step by eight and
// stay in the row. Right from 2 gives 10, Left from 2 wraps to 26, and four times Right from 1
// comes back to 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScanListMoves,
    ::testing::Values(ScanMove{"UpFromOneWrapsTo32", {up_}, 32}, ScanMove{"DownFrom32WrapsTo1", {up_, dn}, 1},
                      ScanMove{"DownCrossesColumns", {dn, dn, dn, dn, dn, dn, dn, dn}, 9},
                      ScanMove{"RightKeepsTheRow", {dn, rt}, 10}, ScanMove{"LeftWrapsToTheLastColumn", {dn, lt}, 26},
                      ScanMove{"RightWrapsToTheFirstColumn", {rt, rt, rt, rt}, 1},
                      ScanMove{"End", {scan::end}, 32}, ScanMove{"Home", {scan::end, scan::home}, 1}),
    [](const ::testing::TestParamInfo<ScanMove>& info) { return std::string(info.param.what); });

TEST_F(ScanList, AltClosesTheListAndEscGoesBackToTheHomeScreen) {
  open_list();
  pc.alt_tap();
  pc.check([&] {
    EXPECT_EQ(ScriptedPc::text_at(25, 5, 29), "          System Data        ");
    EXPECT_EQ(ScriptedPc::text_at(25, 8, 29), " Scan List       : Yes       ");
  });
  // F10 works again at once, because the cursor is still on the Scan List row. Esc then leaves
  // both windows, unlike Alt, which closed only the list.
  pc.fkey(10).esc();
  EXPECT_EQ(run_editor(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
}

}  // namespace

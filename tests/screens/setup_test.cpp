// The Setup menu: the communication port, the display colour mode with the colour editor, the help path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/config.h"
#include "shell_fixture.h"
#include "shell/setup.h"

namespace {

using shelltest::cells_have_attr;
using testpc::ScriptedPc;
namespace fs = std::filesystem;
namespace scan = testpc::scan;

// The colour defaults, in the order of colour_block.
const std::vector<uint8_t> defaults = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};

// Copies the ten live bytes into a vector, so that a whole block compares with `defaults` in one
// EXPECT_EQ and a mismatch prints every entry.
std::vector<uint8_t> block() { return std::vector<uint8_t>(colour_block, colour_block + 10); }

// A key pressed with Alt held, as the keyboard delivers it: Alt down, the key, Alt up.
void alt_key(ScriptedPc& p, uint8_t scan_code) { p.down(pc::shift_alt).key(scan_code).up(pc::shift_alt); }

// Remembers, whenever the program looks at the keyboard, what one cell of the screen shows: the attribute
// and the nine characters from it (a colour name of the editor).
class WatchingPc : public ScriptedPc {
 public:
  // The first cell of the colour name on the editor's first row. A test that watches another role
  // sets `row` before the script runs.
  int col = 55, row = 7;
  std::vector<std::string> seen;   // "attr:text", each change once
  // The cell is read before the base class waits, so an entry holds what the user would see at the
  // moment the program asks for a key. Every key the script feeds can therefore leave its own
  // trace.
  void wait(uint64_t deadline_us, bool for_keys) override {
    char attr[8];
    std::snprintf(attr, sizeof attr, "%02X:", attr_at(col, row));
    std::string now = attr + text_at(col, row, 9);
    // The comparison is with the last entry alone: repeated looks at an unchanged screen collapse
    // into one, but a colour that comes back later is recorded again. A full cycle so ends with
    // the value it began with.
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    ScriptedPc::wait(deadline_us, for_keys);
  }
};

// The fixture is a template so that the same helpers drive the plain scripted PC and the watching
// one. The base class depends on Pc, which is why inherited members are reached through this->.
template <class Pc>
class SetupTestOn : public shelltest::ShellTestOn<Pc> {
 protected:
  // The base set-up runs first and the globals are then forced to a known state: colour mode 0
  // (Color), COM1, a colour display and a fixed help path. These are program globals that the
  // tests change, so a new global touched by the Setup menu belongs here too.
  void SetUp() override {
    shelltest::ShellTestOn<Pc>::SetUp();
    colour_mode = 0;
    apply_colour_block();
    com_port = 0;
    mono_display = 0;
    set_text(help_path, "A:\\QDX71R");
    // A non-empty name makes the port exist for the program. Tests that need a machine with one
    // port empty com[1].
    pc::machine.com[0] = "/dev/null";
    pc::machine.com[1] = "/dev/null";
  }

  // The menus from File to Setup, then the entry's hot letter.
  void open_setup(char letter) {
    // Four steps reach Setup only when the menu bar starts on File. A test that opens the menus a
    // second time must set menu_bar.current_menu to 0 first.
    for (int i = 0; i < 4; ++i) this->pc.right_arrow();
    this->pc.text(std::string(1, letter));
  }
  // Display color, Color: the colour editor.
  void open_editor() {
    // The "c" is the hot letter of Color in the mode dialog, so the editor is reached through that
    // dialog and colour mode 0 is chosen on the way.
    open_setup('d');
    this->pc.text("c");
  }
  // Runs the menus; true when the script ran out with them still open (a window waits for a key).
  bool menus_wait() {
    // The helpers above merely queue keys; the program runs here. Screen and globals are to be
    // checked after this call, and every key must be queued before it.
    this->start_menus();
    return testpc::run_script(this->menu_bar_on_slot_0);
  }
};

using SetupTest = SetupTestOn<ScriptedPc>;
using WatchedSetupTest = SetupTestOn<WatchingPc>;

// The top edge of a double-line box in the PC character set. The width counts both corners, so 36
// gives 34 bars between them; it must be at least 2, or the bar count would turn negative and
// become a huge size_t.
std::string box_top(int width) { return "\xC9" + std::string(static_cast<size_t>(width - 2), '\xCD') + "\xBB"; }

// ---- Communication port ----

TEST_F(SetupTest, OneSerialPortShowsTheNoCom2BoxAtOnceAndKeepsCom1) {
  pc::machine.com[1] = "";
  // Starting from COM2 as well shows that the port is really set back to COM1, not just left
  // alone.
  for (uint8_t before : {0, 1}) {
    SCOPED_TRACE(before);
    com_port = before;
    menu_bar.current_menu = 0;
    // The count is cleared each round, so the two beeps expected below belong to one showing of
    // the box.
    pc.reset_beeps();
    open_setup('c');
    ASSERT_TRUE(menus_wait());
    EXPECT_EQ(com_port, 0);
    EXPECT_EQ(ScriptedPc::text_at(29, 10, 22), "There is no COM2 port.") << dump();
    EXPECT_EQ(ScriptedPc::text_at(28, 11, 23), "COM1 port now selected.");
    EXPECT_EQ(ScriptedPc::text_at(33, 13, 14), "Press any key.");
    // The port dialog must not be on the screen behind the box: with one port there is nothing to
    // choose.
    EXPECT_EQ(dump().find("Setup Communication Port"), std::string::npos);
    EXPECT_EQ(pc.beeps(), 2);
  }
}

TEST_F(SetupTest, AfterTheNoCom2BoxEscClosesTheMenus) {
  pc::machine.com[1] = "";
  open_setup('c');
  pc.esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_EQ(com_port, 0);
  // The model line belongs to the home screen, so finding it shows that the screen under the menus
  // has been restored.
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]") << dump();
  EXPECT_EQ(dump().find("COM2"), std::string::npos);
}

// The box covers columns 30 to 65. The button [ COM1 ] has its inner cells at 38 to 43 and [ COM2
// ] at 50 to 55, which gives the column numbers checked below.
TEST_F(SetupTest, PortDialogShowsBothPortsWithTheBarOnTheCurrentOne) {
  com_port = 1;
  open_setup('c');
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(30, 4, 36), box_top(36)) << dump();
  EXPECT_EQ(ScriptedPc::text_at(30, 6, 36), "\xBA     Setup Communication Port     \xBA");
  EXPECT_EQ(ScriptedPc::text_at(30, 8, 36), "\xBA      [ COM1 ]    [ COM2 ]        \xBA");
  EXPECT_TRUE(cells_have_attr(50, 8, 6, feature_highlight_colour));
  // Four cells and not six, because column 42 holds the digit 1, which is drawn in the hot-key
  // colour.
  EXPECT_TRUE(cells_have_attr(38, 8, 4, windows_colour));
  // The hot letter takes its background from the box and its foreground from the hot-key colour:
  // 0x7F and 0x0E give 0x7E.
  EXPECT_EQ(ScriptedPc::attr_at(42, 8), 0x7E) << "hot digit 1";
  // The shadow lies one column right of the box and starts one row below its top: the box ends at
  // column 65, so column 66 is shadow.
  EXPECT_EQ(ScriptedPc::attr_at(66, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(31, 11), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 48), "  Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
  EXPECT_EQ(com_port, 1);
}

TEST_F(SetupTest, F10MovesTheBarToCom1WithoutAccepting) {
  com_port = 1;
  open_setup('c');
  pc.fkey(10);
  ASSERT_TRUE(menus_wait()) << "the dialog still waits";
  EXPECT_TRUE(cells_have_attr(38, 8, 6, feature_highlight_colour)) << dump();
  // Three cells, 51 to 53, since the hot digit 2 follows at column 54.
  EXPECT_TRUE(cells_have_attr(51, 8, 3, windows_colour));
  // Moving the bar does not touch the setting; com_port stays 1 until a choice is accepted.
  EXPECT_EQ(com_port, 1);
}

struct PortCase {
  const char* name;
  uint8_t before;
  std::function<void(ScriptedPc&)> keys;   // in the port dialog
  uint8_t after;
  bool menus_close;
};
// googletest finds this overload by argument lookup and prints the case by its name. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class PortKeys : public SetupTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortKeys, ChooseThePort) {
  const PortCase& c = GetParam();
  com_port = c.before;
  open_setup('c');
  // These keys are queued behind the ones that open the dialog, so they arrive while it is open.
  c.keys(pc);
  // menus_wait() is true while the menus are still open, the opposite sense of menus_close, hence
  // the negation.
  EXPECT_EQ(menus_wait(), !c.menus_close) << dump();
  EXPECT_EQ(com_port, c.after);
  if (c.menus_close) {
    EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]") << dump();
  }
}

// In the Esc and Alt cases the bar is moved first, so that a dialog which stored the bar's place
// on leaving would fail. In OtherKeysAreIgnored the bar starts on COM2 and the final Enter must
// still take it, giving 1. The closing lambda turns `name` into part of the test name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, PortKeys,
    ::testing::Values(
        PortCase{"EnterTakesTheBar", 0, [](ScriptedPc& p) { p.enter(); }, 0, true},
        PortCase{"RightThenEnterTakesCom2", 0, [](ScriptedPc& p) { p.right_arrow().enter(); }, 1, true},
        PortCase{"LeftTogglesToo", 1, [](ScriptedPc& p) { p.left_arrow().enter(); }, 0, true},
        PortCase{"DigitTwoTakesCom2AtOnce", 0, [](ScriptedPc& p) { p.text("2"); }, 1, true},
        PortCase{"DigitOneTakesCom1AtOnce", 1, [](ScriptedPc& p) { p.text("1"); }, 0, true},
        PortCase{"F10ThenEnterTakesCom1", 1, [](ScriptedPc& p) { p.fkey(10).enter(); }, 0, true},
        PortCase{"EscChangesNothing", 0, [](ScriptedPc& p) { p.right_arrow().esc(); }, 0, true},
        PortCase{"AltChangesNothingAndStaysInTheMenu", 1, [](ScriptedPc& p) { p.left_arrow().alt_tap(); }, 1,
                 false},
        PortCase{"OtherKeysAreIgnored", 1, [](ScriptedPc& p) { p.text("x3").up_arrow().enter(); }, 1, true}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// Alt goes back one level, to the open Setup menu, whereas Esc closes all the menus.
TEST_F(SetupTest, AltFromThePortDialogShowsTheSetupMenuAgain) {
  open_setup('c');
  pc.alt_tap();
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(dump().find("Setup Communication Port"), std::string::npos) << dump();
  EXPECT_EQ(ScriptedPc::text_at(30, 2, 18), "Communication port");
}

// ---- Display color ----

TEST_F(SetupTest, MonochromeDisplayRefusesColour) {
  mono_display = 1;
  colour_mode = 1;
  apply_monochrome();
  open_setup('d');
  ASSERT_TRUE(menus_wait()) << "the box waits for a key";
  EXPECT_EQ(ScriptedPc::text_at(20, 8, 40), box_top(40)) << dump();
  EXPECT_EQ(ScriptedPc::text_at(36, 10, 7), "ERROR !");
  EXPECT_EQ(ScriptedPc::text_at(30, 12, 20), "Can not Setup Color.");
  EXPECT_EQ(ScriptedPc::text_at(24, 13, 31), "This Display is Monochrome CRT.");
  EXPECT_EQ(ScriptedPc::text_at(33, 15, 14), "Press any key.");
  EXPECT_EQ(ScriptedPc::attr_at(30, 12), general_message_colour);
  EXPECT_EQ(pc.beeps(), 2);
}

TEST_F(SetupTest, MonochromeRefusalEndsWithAnyKeyInBlackAndWhite) {
  mono_display = 1;
  // The mode starts as Color, so the 1 expected below shows that the refusal itself switches to
  // black and white.
  colour_mode = 0;
  open_setup('d');
  pc.text("x");
  EXPECT_FALSE(menus_wait()) << "the menus close";
  EXPECT_EQ(colour_mode, 1);
  EXPECT_EQ(dump().find("Display Color Mode"), std::string::npos) << dump();
}

TEST_F(SetupTest, ModeDialogStartsOnTheModeInForce) {
  colour_mode = 1;
  apply_monochrome();
  open_setup('d');
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(20, 4, 36), box_top(36)) << dump();
  EXPECT_EQ(ScriptedPc::text_at(20, 6, 36), "\xBA        Display Color Mode        \xBA");
  EXPECT_EQ(ScriptedPc::text_at(20, 8, 36), "\xBA   [ Color ]   [ Black & White ]  \xBA");
  // The 15 cells are the words "Black & White" with the blank on each side, columns 37 to 51.
  EXPECT_TRUE(cells_have_attr(37, 8, 15, feature_highlight_colour));
  // The monochrome hot-key colour has the foreground of the box: the hot-key rule draws it in colour 2.
  EXPECT_EQ(ScriptedPc::attr_at(26, 8), 0x02) << "hot C";
  EXPECT_EQ(help_screen, 141);
  EXPECT_EQ(help_topic, 1000);

  // Second round with Color in force: the mode and the colours are put back together, and the menu
  // bar returns to File so that open_setup counts correctly.
  colour_mode = 0;
  apply_colour_block();
  menu_bar.current_menu = 0;
  open_setup('d');
  ASSERT_TRUE(menus_wait());
  EXPECT_TRUE(cells_have_attr(25, 8, 7, feature_highlight_colour)) << "Color in force\n" << dump();
}

struct ModeCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // in the mode dialog, from Color
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class BlackAndWhite : public SetupTest, public ::testing::WithParamInterface<ModeCase> {};

// Three key sequences must end in the same state. LeftEnter works because there are two choices
// and Left from the first wraps to the second.
TEST_P(BlackAndWhite, RepaintsTheScreenUnderTheMenusAtOnce) {
  open_setup('d');
  GetParam().keys(pc);
  EXPECT_FALSE(menus_wait()) << dump();
  EXPECT_EQ(colour_mode, 1);
  EXPECT_EQ(display_back_colour, 0x0F);
  EXPECT_EQ(screen_border_colour, 0x70);
  // Black and white changes the live colour roles but leaves colour_block alone, so a later return
  // to Color can bring the user's choice back.
  EXPECT_EQ(block(), defaults) << "the colour choice is kept for later";
  EXPECT_TRUE(cells_have_attr(0, 0, 80, 0x70)) << "menu bar";
  // ASSERT stops at the first wrong row; otherwise one missed repaint could report 23 failures.
  for (int row = 1; row < 24; ++row) ASSERT_TRUE(cells_have_attr(0, row, 80, 0x0F)) << row;
  EXPECT_TRUE(cells_have_attr(0, 24, 80, 0x70)) << "key-help line";
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]");
}

INSTANTIATE_TEST_SUITE_P(Keys, BlackAndWhite,
                         ::testing::Values(ModeCase{"HotB", [](ScriptedPc& p) { p.text("b"); }},
                                           ModeCase{"RightEnter", [](ScriptedPc& p) { p.right_arrow().enter(); }},
                                           ModeCase{"LeftEnter", [](ScriptedPc& p) { p.left_arrow().enter(); }}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(SetupTest, ModeDialogEscAndAltChangeNothing) {
  open_setup('d');
  // The unknown letter is ignored and the bar moves to Black & White, yet Esc must drop that
  // selection.
  pc.text("x").right_arrow().esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_EQ(colour_mode, 0);
  EXPECT_EQ(display_back_colour, 0x1F);

  menu_bar.current_menu = 0;
  open_setup('d');
  pc.alt_tap();
  ASSERT_TRUE(menus_wait()) << "Alt goes back to the Setup menu";
  EXPECT_EQ(ScriptedPc::text_at(30, 3, 13), "Display color") << dump();
  EXPECT_EQ(dump().find("Display Color Mode"), std::string::npos);
}

// ---- The colour editor ----

TEST_F(SetupTest, EditorShowsTheRolesWithTheirColoursInTheirOwnAttributes) {
  open_editor();
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(24, 4, 42), box_top(42)) << dump();
  EXPECT_EQ(ScriptedPc::text_at(24, 5, 42), "\xBA          Setup Display Color           \xBA");
  EXPECT_EQ(ScriptedPc::text_at(24, 6, 42), "\xC7" + std::string(40, '\xC4') + "\xB6");
  // Each row is 28 characters of label and 9 of colour name, so the names start at column 27 + 28
  // = 55. The name follows the background half of the attribute: 0x6F reads Brown and 0x4E reads
  // Red.
  const char* const rows[8] = {
      "Display back color        : Blue     ", "Input data color          : Brown    ",
      "Feature highlight color   : Magenta  ", "Screen border info. color : Green    ",
      "windows Menu color        : Cyan     ", "General message color     : Red      ",
      "Windows color             : lightgray", "Help window color         : lightgray"};
  // Eight rows for a block of ten: the hot-key and shadow colours, entries 8 and 9, have no row
  // and are changed with Alt and a function key.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ScriptedPc::text_at(27, 7 + i, 37), rows[i]) << i;
    EXPECT_TRUE(cells_have_attr(55, 7 + i, 9, defaults[static_cast<size_t>(i)])) << i;
  }
  EXPECT_EQ(ScriptedPc::text_at(24, 15, 42), "\xC8" + std::string(40, '\xCD') + "\xBC");
  EXPECT_TRUE(cells_have_attr(27, 7, 25, feature_highlight_colour)) << "the bar on the first role";
  EXPECT_EQ(ScriptedPc::attr_at(27, 8), 0x7E) << "hot I";
  // The hot letter here is the M of Menu, the ninth character of the row, because W already
  // selects "Windows color". The next cell shows that just the one letter is marked.
  EXPECT_EQ(ScriptedPc::attr_at(35, 11), 0x7E) << "hot M";
  EXPECT_EQ(ScriptedPc::attr_at(36, 11), windows_colour);
  EXPECT_EQ(ScriptedPc::row_text(24), shelltest::padded("  Arrows:Move  Space,F2:Change  F10:Default  Alt:Abort  Esc:Main", 80));
  EXPECT_EQ(help_screen, 141);
  EXPECT_EQ(help_topic, 96);
}

TEST_F(SetupTest, EditorShiftHelpLineAndHelpTopicFollowTheRow) {
  open_editor();
  // Shift is pressed and not released, so it is still held when the script runs out and the
  // key-help line shows its Shift form. The letter g puts the bar on row 5, hence topic 96 + 5 =
  // 101.
  pc.text("g").down(pc::shift_left);
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 11), "S+F2:Change") << dump();
  EXPECT_EQ(help_topic, 101);
  EXPECT_TRUE(cells_have_attr(27, 12, 25, feature_highlight_colour));
}

TEST_F(WatchedSetupTest, SpaceEightTimesBringsTheBackgroundBackWithoutEverBlinking) {
  open_editor();
  // Space adds 1 to the background, which has eight values: 1F goes up to 7F, then to 0F and back
  // to 1F. A step from 7F to 8F would set the blink bit, and the list of seen values would show
  // it.
  for (int i = 0; i < 8; ++i) pc.key(scan::space, ' ');
  ASSERT_TRUE(menus_wait());
  std::vector<std::string> want = {"1F:Blue     ", "2F:Green    ", "3F:Cyan     ", "4F:Red      ", "5F:Magenta  ",
                                   "6F:Brown    ", "7F:lightgray", "0F:Black    ", "1F:Blue     "};
  // What the cell showed before the editor opened comes first.
  ASSERT_GE(pc.seen.size(), want.size());
  // Compares the last entries alone, since the cell also recorded what stood there before the
  // editor opened. The size check above keeps the start of this range inside the vector.
  std::vector<std::string> tail(pc.seen.end() - static_cast<long>(want.size()), pc.seen.end());
  EXPECT_EQ(tail, want);
  EXPECT_EQ(colour_block[0], 0x1F);
  EXPECT_EQ(display_back_colour, 0x1F);
}

TEST_F(WatchedSetupTest, TabSixteenTimesBringsTheForegroundBack) {
  pc.row = 13;   // windows color, lightgray background
  open_editor();
  pc.text("w");
  // Tab is sent with character 9. The same scan code with character 0 stands for Shift+Tab, as in
  // the ShiftTab case further down.
  for (int i = 0; i < 16; ++i) pc.key(scan::tab, 9);
  ASSERT_TRUE(menus_wait());
  std::vector<std::string> want;
  for (int i = 0; i <= 16; ++i) {
    char attr[8];
    // The foreground wraps within its four bits and the background stays 7: i = 0 gives 7F, i = 1
    // gives 70, i = 16 gives 7F again. The name stays "lightgray" because it depends on the
    // background.
    std::snprintf(attr, sizeof attr, "%02X:", 0x70 | ((0x0F + i) & 0x0F));
    want.push_back(std::string(attr) + "lightgray");
  }
  ASSERT_GE(pc.seen.size(), want.size());
  std::vector<std::string> tail(pc.seen.end() - static_cast<long>(want.size()), pc.seen.end());
  EXPECT_EQ(tail, want);
  EXPECT_EQ(colour_block[6], 0x7F);
}

struct EditorCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // in the editor
  std::vector<uint8_t> block;              // colour_block afterwards
  int row;                                 // the role the bar stands on
};
void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

// Takes pairs of index and value and applies them to a copy of the defaults, so a case states just
// what differs: {{0, 0x2F}} is the default block with a green background for role 0. An index must
// lie within the ten entries.
std::vector<uint8_t> defaults_with(std::initializer_list<std::pair<int, uint8_t>> changes) {
  std::vector<uint8_t> b = defaults;
  for (const auto& [i, v] : changes) b[static_cast<size_t>(i)] = v;
  return b;
}

class EditorKeys : public SetupTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorKeys, ChangeTheColourBlockAndTheRolesAtOnce) {
  const EditorCase& c = GetParam();
  open_editor();
  c.keys(pc);
  ASSERT_TRUE(menus_wait()) << "the editor stays open\n" << dump();
  EXPECT_NE(dump().find("Setup Display Color"), std::string::npos) << dump();
  EXPECT_EQ(block(), c.block);
  EXPECT_TRUE(cells_have_attr(27, 7 + c.row, 25, feature_highlight_colour)) << dump();
  EXPECT_EQ(help_topic, 96 + c.row);
  // Must list the role variables in the order of colour_block, as the two are compared entry by
  // entry.
  const uint8_t roles[10] = {display_back_colour, input_data_colour,      feature_highlight_colour,
                             screen_border_colour, windows_menu_colour,   general_message_colour,
                             windows_colour,       help_window_colour,    hot_key_colour,
                             shadow_colour};
  EXPECT_EQ(std::vector<uint8_t>(roles, roles + 10), c.block) << "the roles follow the block";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ScriptedPc::attr_at(55, 7 + i), c.block[static_cast<size_t>(i)]) << i;
}

// The two halves of an attribute step separately and without carry: Tab on 6F gives 60, not 70,
// and two Lefts on 1F give 0F and then 7F, not FF. LetterD first goes to the last row, because the
// bar opens on row 0 and the letter would otherwise prove nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeys,
    ::testing::Values(
        EditorCase{"LetterI", [](ScriptedPc& p) { p.text("i"); }, defaults, 1},
        EditorCase{"LetterF", [](ScriptedPc& p) { p.text("f"); }, defaults, 2},
        EditorCase{"LetterS", [](ScriptedPc& p) { p.text("s"); }, defaults, 3},
        EditorCase{"LetterM", [](ScriptedPc& p) { p.text("m"); }, defaults, 4},
        EditorCase{"LetterG", [](ScriptedPc& p) { p.text("g"); }, defaults, 5},
        EditorCase{"LetterW", [](ScriptedPc& p) { p.text("w"); }, defaults, 6},
        EditorCase{"LetterH", [](ScriptedPc& p) { p.text("h"); }, defaults, 7},
        EditorCase{"LetterD", [](ScriptedPc& p) { p.text("hd"); }, defaults, 0},
        EditorCase{"DownAndEnterGoToTheNextRow", [](ScriptedPc& p) { p.down_arrow().enter(); }, defaults, 2},
        EditorCase{"UpWrapsToTheLastRow", [](ScriptedPc& p) { p.up_arrow(); }, defaults, 7},
        EditorCase{"DownWrapsToTheFirstRow", [](ScriptedPc& p) { p.text("h").down_arrow(); }, defaults, 0},
        EditorCase{"RightAddsToTheBackground", [](ScriptedPc& p) { p.right_arrow(); }, defaults_with({{0, 0x2F}}), 0},
        EditorCase{"F2AddsToTheBackground", [](ScriptedPc& p) { p.text("i").fkey(2); }, defaults_with({{1, 0x7F}}), 1},
        EditorCase{"LeftTakesFromTheBackground", [](ScriptedPc& p) { p.text("w").left_arrow(); },
                   defaults_with({{6, 0x6F}}), 6},
        EditorCase{"ShiftF2TakesFromTheBackground", [](ScriptedPc& p) { p.key(scan::shift_f2); },
                   defaults_with({{0, 0x0F}}), 0},
        EditorCase{"BlackMinusOneIsLightgrayWithoutBlink", [](ScriptedPc& p) { p.left_arrow().left_arrow(); },
                   defaults_with({{0, 0x7F}}), 0},
        EditorCase{"TabWrapsTheForeground", [](ScriptedPc& p) { p.text("i").key(scan::tab, 9); },
                   defaults_with({{1, 0x60}}), 1},
        EditorCase{"ShiftTabTakesFromTheForeground", [](ScriptedPc& p) { p.text("s").key(scan::tab, 0); },
                   defaults_with({{3, 0x2E}}), 3},
        EditorCase{"F10RestoresTheDefaults",
                   [](ScriptedPc& p) {
                     // Changes three entries, the background of role 0, the foreground of role 6
                     // and the hot key, so that F10 is seen to restore the whole block and not
                     // just the current row. The bar stays on row 6.
                     p.right_arrow().text("w").key(scan::tab, 9);
                     alt_key(p, scan::alt_f8);
                     p.fkey(10);
                   },
                   defaults, 6},
        EditorCase{"AltF7StepsTheHotKeyForeground", [](ScriptedPc& p) { alt_key(p, scan::alt_f7); },
                   defaults_with({{8, 0x0F}}), 0},
        EditorCase{"AltF8StepsTheHotKeyValue", [](ScriptedPc& p) { alt_key(p, scan::alt_f8); },
                   defaults_with({{8, 0x1E}}), 0},
        EditorCase{"AltF7ClearsTheHotKeyBackground",
                   [](ScriptedPc& p) {
                     // Alt+F8 takes 0E to 1E; Alt+F7 then steps the foreground and drops the
                     // background, giving 0F and not 1F.
                     alt_key(p, scan::alt_f8);
                     alt_key(p, scan::alt_f7);
                   },
                   defaults_with({{8, 0x0F}}), 0},
        EditorCase{"AltF9StepsTheShadowForeground", [](ScriptedPc& p) { alt_key(p, scan::alt_f9); },
                   defaults_with({{9, 0x02}}), 0},
        EditorCase{"AltF10StepsTheShadowValue",
                   [](ScriptedPc& p) {
                     // Alt stays down across both presses, so the key repeats without a new Alt
                     // press: 01, 11, 21.
                     p.down(pc::shift_alt).key(scan::alt_f10).key(scan::alt_f10).up(pc::shift_alt);
                   },
                   defaults_with({{9, 0x21}}), 0},
        EditorCase{"OtherKeysChangeNothing",
                   [](ScriptedPc& p) { p.text("x1").key(scan::page_up).key(scan::home).fkey(9); }, defaults, 0}),
    [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });

struct SeenCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // in the editor
  int col, row;                            // a cell of the screen under the editor
  uint8_t attr;                            // what it shows afterwards
};
void PrintTo(const SeenCase& c, std::ostream* out) { *out << c.name; }

class SeenAtOnce : public SetupTest, public ::testing::WithParamInterface<SeenCase> {};

// The editor is left open, and the cell read lies in something else on the screen or in the
// editor's own frame. A change must repaint all the layers at once, not when the editor closes.
TEST_P(SeenAtOnce, UnderTheMenusInTheMenuAndInTheModeBox) {
  const SeenCase& c = GetParam();
  open_editor();
  c.keys(pc);
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::attr_at(c.col, c.row), c.attr) << dump();
}

// Most values are the default plus one step, such as 3F to 4F for the menu colour. The hot letter
// on it becomes 4E, the new background with the hot-key foreground. After Alt+F7 the hot key is
// 0F, the same foreground as the menu's 3F, so the letter falls back to colour 2 and shows 32.
INSTANTIATE_TEST_SUITE_P(
    Cells, SeenAtOnce,
    ::testing::Values(
        SeenCase{"HomeScreenInTheNewBackColour", [](ScriptedPc& p) { p.right_arrow(); }, 4, 20, 0x2F},
        SeenCase{"MenuBarInTheNewBorderColour", [](ScriptedPc& p) { p.text("s").right_arrow(); }, 70, 0, 0x3F},
        SeenCase{"SetupMenuInTheNewMenuColour", [](ScriptedPc& p) { p.text("m").right_arrow(); }, 33, 2, 0x4F},
        SeenCase{"SetupMenuHotLetterOnTheNewMenuColour", [](ScriptedPc& p) { p.text("m").right_arrow(); }, 30, 2,
                 0x4E},
        SeenCase{"SetupMenuBarInTheNewHighlight", [](ScriptedPc& p) { p.text("f").key(scan::tab, 9); }, 31, 3, 0x50},
        SeenCase{"ModeBoxInTheNewWindowsColour", [](ScriptedPc& p) { p.text("w").right_arrow(); }, 21, 6, 0x0F},
        SeenCase{"EditorInTheNewWindowsColour", [](ScriptedPc& p) { p.text("w").right_arrow(); }, 25, 5, 0x0F},
        SeenCase{"SetupMenuHotLetterInTheNewHotKeyColour", [](ScriptedPc& p) { alt_key(p, scan::alt_f7); }, 30, 2,
                 0x32},
        SeenCase{"EditorShadowInTheNewShadowColour", [](ScriptedPc& p) { alt_key(p, scan::alt_f10); }, 66, 10, 0x11},
        SeenCase{"SetupMenuShadowInTheNewShadowColour", [](ScriptedPc& p) { alt_key(p, scan::alt_f10); }, 50, 2,
                 0x11},
        SeenCase{"ModeBoxShadowInTheNewShadowColour", [](ScriptedPc& p) { alt_key(p, scan::alt_f10); }, 22, 11,
                 0x11}),
    [](const ::testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

TEST_F(SetupTest, AltLeavesTheEditorForTheModeDialogInTheNewColours) {
  open_editor();
  pc.text("w").right_arrow().alt_tap();
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(dump().find("Setup Display Color"), std::string::npos) << dump();
  EXPECT_EQ(ScriptedPc::text_at(20, 6, 36), "\xBA        Display Color Mode        \xBA");
  EXPECT_EQ(ScriptedPc::attr_at(21, 6), 0x0F) << "the mode box in the new windows colour";
  EXPECT_TRUE(cells_have_attr(25, 8, 7, feature_highlight_colour)) << "Color selected";
  EXPECT_EQ(ScriptedPc::attr_at(33, 2), windows_menu_colour) << "the Setup menu under it";
  EXPECT_EQ(colour_mode, 0);
}

TEST_F(SetupTest, EnterInTheModeDialogAfterAltOpensTheEditorAgainOnTheFirstRole) {
  open_editor();
  // The letter h leaves the bar on the last role, so finding it on the first shows that the editor
  // starts afresh. Enter is enough because the mode dialog comes back with Color selected.
  pc.text("h").alt_tap().enter();
  ASSERT_TRUE(menus_wait());
  EXPECT_NE(dump().find("Setup Display Color"), std::string::npos) << dump();
  EXPECT_TRUE(cells_have_attr(27, 7, 25, feature_highlight_colour));
}

TEST_F(SetupTest, EscFromTheEditorClosesTheMenusWithTheColoursKept) {
  // Starting in black and white shows that choosing Color on the way to the editor changes the
  // mode, and that Esc from the editor does not undo it.
  colour_mode = 1;
  apply_monochrome();
  open_editor();
  pc.right_arrow().esc();
  EXPECT_FALSE(menus_wait()) << dump();
  EXPECT_EQ(colour_mode, 0);
  EXPECT_EQ(block(), defaults_with({{0, 0x2F}}));
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]");
  EXPECT_EQ(ScriptedPc::attr_at(40, 12), 0x2F) << "the home screen in the new colours";
  // Checks slots 0 to 119, so that a window left open by the quick way out through several levels
  // is noticed.
  for (int n = 0; n < 120; ++n) EXPECT_FALSE(slot_is_open(n)) << n;
}

// ---- Help path ----

class HelpPathTest : public SetupTest {
 protected:
  // Builds the folders on the scripted drive A: one without the help file, one with it, and one
  // whose names are in lower case. The base set-up must come first, as it prepares the PC whose
  // drive folder is used.
  void SetUp() override {
    SetupTest::SetUp();
    fs::create_directories(pc.drive_folder('A') + "/NOHELP1");
    fs::create_directories(pc.drive_folder('A') + "/HELPDIR");
    // The file starts with a zero byte. It is written as a std::string of length 1, because a C
    // string would end at that byte and write nothing. The temporary stream closes at the end of
    // the statement, so the file is complete before a test runs.
    std::ofstream(pc.drive_folder('A') + "/HELPDIR/QDX71R.HLP") << std::string(1, '\0') << "General help\n";
    fs::create_directories(pc.drive_folder('A') + "/lowhelp");
    std::ofstream(pc.drive_folder('A') + "/lowhelp/qdx71r.hlp") << std::string(1, '\0') << "General help\n";
  }
};

TEST_F(HelpPathTest, BoxShowsThePathInForce) {
  open_setup('h');
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(12, 7, 55), box_top(55)) << dump();
  EXPECT_EQ(ScriptedPc::text_at(18, 9, 24), "Drive & Path : A:\\QDX71R");
  EXPECT_EQ(ScriptedPc::text_at(12, 11, 55), "\xC8" + std::string(53, '\xCD') + "\xBC");
  // The box covers columns 12 to 66, so its shadow begins at column 67.
  EXPECT_EQ(ScriptedPc::attr_at(67, 8), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 34), "  Enter:Input  Alt:Abort  Esc:Main");
}

struct PathCase {
  const char* name;
  const char* typed;   // over the old path, then Enter
  const char* help_path;
  const char* message;   // what the screen shows afterwards; nullptr: the menus closed
};
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class HelpPaths : public HelpPathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(HelpPaths, AreTakenOnlyWithTheHelpFile) {
  const PathCase& c = GetParam();
  open_setup('h');
  // The first typed character replaces the old path instead of adding to it, so the case gives the
  // full new path.
  pc.text(c.typed).enter();
  // The result is kept because the call runs the script; a second call would start the menus
  // again.
  bool waits = menus_wait();
  EXPECT_EQ(waits, c.message != nullptr) << dump();
  EXPECT_STREQ(help_path, c.help_path);
  if (c.message) {
    EXPECT_NE(dump().find(c.message), std::string::npos) << dump();
  }
}

// A path is accepted in the letters typed, A:\LOWHELP, although the folder is in lower case. The
// two refused paths give different messages: one for a missing folder, one for a folder without
// the help file.
INSTANTIATE_TEST_SUITE_P(
    Paths, HelpPaths,
    ::testing::Values(PathCase{"FolderWithTheHelpFile", "A:\\HELPDIR", "A:\\HELPDIR", nullptr},
                      PathCase{"TrailingBackslashGoes", "A:\\HELPDIR\\", "A:\\HELPDIR", nullptr},
                      PathCase{"NamesMatchWithoutRegardToCase", "A:\\LOWHELP", "A:\\LOWHELP", nullptr},
                      PathCase{"FolderWithoutTheHelpFileKeepsTheOldPath", "A:\\NOHELP1", "A:\\QDX71R",
                               "File not found. Press any key."},
                      PathCase{"MissingFolderKeepsTheOldPath", "A:\\MISSING", "A:\\QDX71R",
                               "Drive or Path not found."}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(HelpPathTest, AfterFileNotFoundTheFieldComesBackWithTheOldPath) {
  open_setup('h');
  // The k serves as the "any key" that ends the message and must not reach the field.
  pc.text("A:\\NOHELP1").enter().text("k");
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(dump().find("File not found."), std::string::npos) << dump();
  // The 25th character is a blank on purpose: the refused path is one character longer than the
  // old one, so a leftover 1, or the k, would show there.
  EXPECT_EQ(ScriptedPc::text_at(18, 9, 25), "Drive & Path : A:\\QDX71R ");
  EXPECT_STREQ(help_path, "A:\\QDX71R");
}

TEST_F(HelpPathTest, EscAndAltLeaveThePathAsItWas) {
  open_setup('h');
  // The new path names a folder that would be accepted, so it is the missing Enter, and not a
  // failed check, that keeps the old one.
  pc.text("A:\\HELPDIR").esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_STREQ(help_path, "A:\\QDX71R");

  menu_bar.current_menu = 0;
  open_setup('h');
  pc.text("A:\\HELPDIR").alt_tap();
  ASSERT_TRUE(menus_wait()) << "back in the Setup menu";
  EXPECT_STREQ(help_path, "A:\\QDX71R");
  EXPECT_EQ(ScriptedPc::text_at(30, 4, 9), "Help path") << dump();
  EXPECT_EQ(dump().find("Drive & Path"), std::string::npos);
}

}  // namespace

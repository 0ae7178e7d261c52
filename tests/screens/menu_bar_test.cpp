// The menu bar and its pull-downs: how each one looks, moving between them and within them, the hot
// letters, the help context, and the hand-over to the companion program behind Program > Test mode.
#include <cstdio>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "pc/dos.h"
#include "shell/companion_start.h"
#include "shell/main_program.h"
#include "shell_fixture.h"

namespace {

using shelltest::cells_have_attr;
using shelltest::padded;
using shelltest::screen_utf8;
using testpc::ScriptedPc;

// A hot letter on the menu colour: the hot-key colour's yellow on the menu's cyan.
constexpr uint8_t hot_on_menu = 0x3E;

// Column and row are zero-based screen cells, and the letter is the exact character expected
// there, so "save As" gives 'A' at column 7 and not the lower-case 's' at column 2.
struct HotCell {
  int col, row;
  char letter;
};

// One pull-down as it should appear with its first entry selected. The title box lies on row 0 and
// lines[i] on row 1 + i. In the table lines_col equals title_col except for Help, whose 17 cells
// start at 62 so that they end at column 78 and leave column 79 for the shadow.
struct MenuLook {
  const char* name;
  int title_col;
  const char* title;
  int lines_col;
  std::vector<const char*> lines;
  std::vector<HotCell> hots;   // the first is the selected entry
  // The bar leaves out the frame and one blank on each side: bar_col is lines_col + 2 and
  // bar_width is width - 4, which for File gives column 2 and 10 cells.
  int bar_col, bar_width;
  int width;                   // of the lines, for the shadow
};

// The position in the vector is the menu number, since the tests index it with the value of
// menu_bar.current_menu. A menu added or moved in the program needs the same change here.
const std::vector<MenuLook>& menu_looks() {
  static const std::vector<MenuLook> looks = {
      {"File", 0, "│ File │", 0,
       {"├──────┴─────┐", "│ New        │", "│ Load       │", "│ Save(=F4)  │", "│ save As    │",
        "│ Delete     │", "├────────────┤", "│ Print(=F5) │", "├────────────┤", "│ Go to dos  │",
        "│ Exit (=F3) │", "└────────────┘"},
       {{2, 2, 'N'}, {2, 3, 'L'}, {2, 4, 'S'}, {7, 5, 'A'}, {2, 6, 'D'}, {2, 8, 'P'}, {2, 10, 'G'}, {2, 11, 'E'}},
       2, 10, 14},
      {"Model", 6, "│ Model │", 6,
       {"├───────┴──────────┐", "│ 1.HX-310[800MHz] │", "│ 2.HX-320[900MHz] │", "│ 3.HX-210[400MHz] │",
        "└──────────────────┘"},
       {{8, 2, '1'}, {8, 3, '2'}, {8, 4, '3'}},
       8, 16, 20},
      {"Edit", 13, "│ Edit │", 13,
       {"├──────┴───────────┐", "│ Test frequency   │", "│ Feature option   │", "│ System merge     │",
        "│ system Info.     │", "│ Embedded message │", "└──────────────────┘"},
       {{15, 2, 'T'}, {15, 3, 'F'}, {15, 4, 'S'}, {22, 5, 'I'}, {15, 6, 'E'}},
       15, 16, 20},
      {"Program", 19, "│ Program │", 19,
       {"├─────────┴───────┐", "│ Read from radio │", "│ Write to radio  │", "│ Test mode       │",
        "└─────────────────┘"},
       {{21, 2, 'R'}, {21, 3, 'W'}, {21, 4, 'T'}},
       21, 15, 19},
      {"Setup", 28, "│ Setup │", 28,
       {"├───────┴────────────┐", "│ Communication port │", "│ Display color      │", "│ Help path          │",
        "└────────────────────┘"},
       {{30, 2, 'C'}, {30, 3, 'D'}, {30, 4, 'H'}},
       30, 18, 22},
      {"Help", 68, "│ F1=Help │", 62,
       {"┌─────┴─────────┤", "│ General help  │", "│ Keyboard help │", "└───────────────┘"},
       {{64, 2, 'G'}, {64, 3, 'K'}},
       64, 13, 17},
  };
  // The table is built on the first call and shared afterwards, so the reference stays valid for
  // the whole test run.
  return looks;
}

// Counts screen cells by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. "│ File
// │" is 12 bytes long but gives 8, because each frame character takes three bytes.
int utf8_cells(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Checks one pull-down on the screen: texts, colours, hot letters, the bar on the first entry, the shadow.
void expect_menu_drawn(const MenuLook& m) {
  // Names the menu in each failure message, which matters when a loop checks all the menus with
  // the same expectations.
  SCOPED_TRACE(m.name);
  int title_cells = utf8_cells(m.title);
  EXPECT_EQ(screen_utf8(m.title_col, 0, title_cells), m.title);
  EXPECT_TRUE(cells_have_attr(m.title_col, 0, title_cells, windows_menu_colour));
  for (size_t i = 0; i < m.lines.size(); ++i)
    EXPECT_EQ(screen_utf8(m.lines_col, 1 + static_cast<int>(i), m.width), m.lines[i]) << "line " << i;
  EXPECT_TRUE(cells_have_attr(m.lines_col, 1, m.width, windows_menu_colour));
  // The row comes from hots[0], so the caller must put the selected entry first in that list. The
  // two checks that follow look at the cells beside the bar and so fix its width exactly.
  EXPECT_TRUE(cells_have_attr(m.bar_col, m.hots[0].row, m.bar_width, feature_highlight_colour));
  EXPECT_EQ(ScriptedPc::attr_at(m.bar_col - 1, m.hots[0].row), windows_menu_colour);
  EXPECT_EQ(ScriptedPc::attr_at(m.bar_col + m.bar_width, m.hots[0].row), windows_menu_colour);
  // Starts at 1 because the bar covers the hot letter of the selected entry, which therefore does
  // not have the hot colour.
  for (size_t i = 1; i < m.hots.size(); ++i) {
    const HotCell& h = m.hots[i];
    EXPECT_EQ(ScriptedPc::char_at(h.col, h.row), static_cast<uint8_t>(h.letter)) << h.letter;
    EXPECT_EQ(ScriptedPc::attr_at(h.col, h.row), hot_on_menu) << h.letter;
    // The cell after the letter must be back in the menu colour, so that exactly one letter is
    // picked out.
    EXPECT_EQ(ScriptedPc::attr_at(h.col + 1, h.row), windows_menu_colour) << h.letter;
  }
  // The shadow is shifted one cell right and one down. File has 12 lines on rows 1 to 12, so its
  // lower shadow is on row 13 in columns 1 to 14, and its right shadow is in column 14 on rows 2
  // to 12.
  int height = static_cast<int>(m.lines.size());
  EXPECT_TRUE(cells_have_attr(m.lines_col + 1, 1 + height, m.width, shadow_colour));
  for (int row = 2; row <= height; ++row)
    EXPECT_EQ(ScriptedPc::attr_at(m.lines_col + m.width, row), shadow_colour) << "shadow row " << row;
  // Beside the top line there is no shadow yet; a shadow that started one row too high would fail
  // here.
  EXPECT_NE(ScriptedPc::attr_at(m.lines_col + m.width, 1), shadow_colour);
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", 80));
}

class MenuBarTest : public shelltest::ShellTest {};

// With no keys scripted, run_menus draws the chosen menu and leaves it on the screen. The tests
// call run_menus where the menus are still open after the last key, and run_menus_to_the_end where
// the keys close them.
TEST_F(MenuBarTest, EveryPullDownIsDrawnExactly) {
  for (int m = 0; m < menu_count; ++m) {
    // Only the menu is chosen here. The selections must still be at their first entries, because
    // expect_menu_drawn looks for the bar there.
    menu_bar.current_menu = static_cast<uint8_t>(m);
    run_menus();
    expect_menu_drawn(menu_looks()[m]);
  }
}

TEST_F(MenuBarTest, TheBarTextBesideTheTitleBoxStays) {
  // Edit's title box covers columns 13 to 20, so the bar text is compared in two pieces: columns 0
  // to 12 and columns 21 to 79.
  menu_bar.current_menu = 2;
  run_menus();
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 13), "  File  Model");
  EXPECT_EQ(ScriptedPc::text_at(21, 0, 59), "Program  Setup                                   F1=Help   ");
  EXPECT_TRUE(cells_have_attr(0, 0, 13, screen_border_colour));
  // Below the menu the home screen stays as it was.
  EXPECT_EQ(ScriptedPc::text_at(43, 9, 13), "19 : Not Used");
}

TEST_F(MenuBarTest, RightOnHelpWrapsToFileAndLeftOnFileToHelp) {
  // Starts at the last menu, number 5, so a single Right has to wrap to 0. The second run goes on
  // from there, and Left has to lead back to 5.
  menu_bar.current_menu = 5;
  pc.right_arrow();
  run_menus();
  EXPECT_EQ(menu_bar.current_menu, 0);
  expect_menu_drawn(menu_looks()[0]);
  pc.left_arrow();
  run_menus();
  EXPECT_EQ(menu_bar.current_menu, 5);
  expect_menu_drawn(menu_looks()[5]);
}

TEST_F(MenuBarTest, RightWalksThroughAllSixMenus) {
  // The bar starts at File, and each run adds one Right to what the previous run left. Step 6
  // gives 6 % 6 = 0, so the last step also proves the wrap.
  for (int step = 1; step <= menu_count; ++step) {
    pc.right_arrow();
    run_menus();
    int m = step % menu_count;
    EXPECT_EQ(menu_bar.current_menu, m);
    EXPECT_EQ(screen_utf8(menu_looks()[m].title_col, 0, utf8_cells(menu_looks()[m].title)), menu_looks()[m].title);
  }
}

TEST_F(MenuBarTest, UpAndDownWrapOverTheEntries) {
  // From New, Up goes to Exit on row 11. The letter of New must then get its hot colour back,
  // which shows that the old bar position is repainted.
  pc.up_arrow();
  run_menus();
  EXPECT_TRUE(cells_have_attr(2, 11, 10, feature_highlight_colour)) << dump();   // Exit
  EXPECT_EQ(ScriptedPc::attr_at(2, 2), hot_on_menu);
  pc.down_arrow();
  run_menus();
  EXPECT_TRUE(cells_have_attr(2, 2, 10, feature_highlight_colour)) << dump();    // New
}

TEST_F(MenuBarTest, BarAndSelectionsAreKeptBetweenVisits) {
  menu_bar.current_menu = 2;
  // Two Downs select entry 2 of Edit, and Esc closes the menus with that selection in place.
  pc.down_arrow().down_arrow().esc();
  run_menus_to_the_end();
  EXPECT_EQ(pending_command, cmd_esc);
  // Right moves to Program, where Up wraps from entry 0 to entry 2, and Left returns to Edit.
  // Edit's bar must still be on row 4, so every menu needs a selection of its own.
  pc.right_arrow().up_arrow().left_arrow();
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(menu_bar.current_menu, 2);
  EXPECT_TRUE(cells_have_attr(15, 4, 16, feature_highlight_colour));   // System merge
  EXPECT_EQ(menu_bar.menu_selection[3], 2);                                     // Program: Test mode
}

TEST_F(MenuBarTest, AltAndEscCloseTheMenus) {
  // The second round opens the menus again after the first has closed them, so leaving with Alt
  // must not prevent a later visit.
  for (bool alt : {true, false}) {
    if (alt)
      pc.alt_tap();
    else
      pc.esc();
    run_menus_to_the_end();
    EXPECT_EQ(pending_command, alt ? cmd_alt : cmd_esc);
    // The corner of the home frame is back at a place where the open File menu has "├", so the
    // pull-down has been removed from the screen.
    EXPECT_EQ(screen_utf8(0, 1, 1), "╔");
  }
}

TEST_F(MenuBarTest, ProgramMenuHasTheEepromEntryOnlyWithTheAccessCode) {
  menu_bar.current_menu = 3;
  // Up from the first entry lands on the last one, so the resulting selection tells how many
  // entries there are: 2 means three entries.
  pc.up_arrow();
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(menu_bar.menu_selection[3], 2);
  EXPECT_TRUE(cells_have_attr(21, 4, 15, feature_highlight_colour));
  EXPECT_EQ(screen_utf8(19, 5, 19), "└─────────────────┘");
  EXPECT_TRUE(cells_have_attr(20, 6, 19, shadow_colour));

  // The flag adds a fourth entry on row 5, which pushes the bottom line to row 6 and the shadow to
  // row 7.
  eeprom_display_enabled = 1;
  // The first half left the selection at 2, from where Up would go to 1. Back at 0, it wraps to
  // the new last entry, 3.
  menu_bar.menu_selection[3] = 0;
  pc.up_arrow();
  run_menus();
  EXPECT_EQ(menu_bar.menu_selection[3], 3);
  EXPECT_EQ(screen_utf8(19, 5, 19), "│ Eeprom display  │");
  EXPECT_TRUE(cells_have_attr(21, 5, 15, feature_highlight_colour));
  EXPECT_EQ(screen_utf8(19, 6, 19), "└─────────────────┘");
  EXPECT_TRUE(cells_have_attr(20, 7, 19, shadow_colour));
  EXPECT_EQ(ScriptedPc::attr_at(21, 4), hot_on_menu);
  pc.down_arrow();
  run_menus();
  EXPECT_EQ(menu_bar.menu_selection[3], 0);
}

TEST_F(MenuBarTest, HelpContextFollowsTheSelectedEntry) {
  // The case gives the menu, the number of Downs from its first entry, and the two values that F1
  // help would find for that entry.
  struct HelpCase {
    int menu, downs;
    uint16_t screen, topic;
  };
  // Separator lines do not count as entries, so seven Downs in File reach Exit. The screen is
  // normally 10 + menu; the entries with 121, 123, 132 and 141 append their entry number to that,
  // as 12 and 3 give 123.
  const HelpCase cases[] = {
      {0, 0, 10, 2},   {0, 2, 10, 4},    {0, 7, 10, 9},    {1, 0, 11, 10},  {1, 2, 11, 12},
      {2, 0, 12, 13},  {2, 1, 121, 1000}, {2, 2, 12, 45},  {2, 3, 123, 46}, {2, 4, 12, 47},
      {3, 0, 13, 104}, {3, 1, 13, 105},  {3, 2, 132, 1000}, {4, 0, 14, 120}, {4, 1, 141, 1000},
      {4, 2, 14, 121}, {5, 0, 15, 125},  {5, 1, 15, 126},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "menu " << c.menu << " entry " << c.downs);
    menu_bar.current_menu = static_cast<uint8_t>(c.menu);
    // The cases share one fixture and several use the same menu, so the selection has to be reset
    // for the Downs to count from the first entry.
    menu_bar.menu_selection[c.menu] = 0;
    for (int i = 0; i < c.downs; ++i) pc.down_arrow();
    run_menus();
    EXPECT_EQ(help_screen, c.screen);
    EXPECT_EQ(help_topic, c.topic);
  }
}

TEST_F(MenuBarTest, HotLettersOfTheEditMenuSwitchTheHomeScreen) {
  menu_bar.current_menu = 2;
  pc.text("s");
  run_menus_to_the_end();
  EXPECT_EQ(merge_mode, 1);
  EXPECT_EQ(menu_bar.menu_selection[2], 2);
  EXPECT_EQ(pending_command, cmd_esc);

  // Runs after merge_mode has become 1, so that the return to 0 is a visible change.
  pc.text("I");
  run_menus_to_the_end();
  EXPECT_EQ(merge_mode, 0);
  EXPECT_EQ(menu_bar.menu_selection[2], 3);
}

TEST_F(MenuBarTest, FileNewAsksAndCancelKeepsTheMenuAndTheData) {
  // Gives the image a system that clearing would remove; on an untouched image a wrong clear could
  // go unnoticed.
  set_system_format(0, format_trunking);
  std::vector<uint8_t> before(radio_image, radio_image + image_size);
  pc.text("N");
  run_menus();
  SCOPED_TRACE(dump());
  // The box is 34 cells wide inside and the text has 10, so centred text starts at (34 - 10) / 2 =
  // 12.
  EXPECT_EQ(ScriptedPc::text_at(24, 9, 34).find("Warning !!"), 12u);
  EXPECT_NE(ScriptedPc::text_at(24, 11, 34).find("All data will be cleared."), std::string::npos);

  // Each run opens the menus afresh, so New has to be chosen again before C can answer its
  // question.
  pc.text("N").text("C");
  run_menus();
  EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before);
  expect_menu_drawn(menu_looks()[0]);
}

TEST_F(MenuBarTest, FileExitOpensTheExitDialogAndOkEndsTheMenus) {
  // Exit is the eighth entry, number 7, because the two separator lines are not counted. Enter
  // then does what the hot letter E does in the second run.
  menu_bar.menu_selection[0] = 7;
  pc.enter();
  run_menus();
  EXPECT_NE(dump().find("Return to DOS !"), std::string::npos) << dump();

  pc.text("E").text("O");
  run_menus_to_the_end();
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(hot_key_busy, 0);
}

// Print with no edit-data job registered (the print dialog opens nothing) and Go to dos once the shell has
// ended both leave the menus for the home screen.
TEST_F(MenuBarTest, PrintWithoutAJobAndGoToDosCloseTheMenus) {
  struct Entry {
    int menu;
    const char* letter;
  };
  const Entry entries[] = {{0, "P"}, {0, "G"}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(testing::Message() << "menu " << e.menu << " " << e.letter);
    menu_bar.current_menu = static_cast<uint8_t>(e.menu);
    pc.text(e.letter);
    run_menus_to_the_end();
    EXPECT_EQ(pending_command, cmd_esc);
    EXPECT_EQ(screen_utf8(0, 1, 1), "╔");
  }
}

// Zero means that the viewer was not called; the topics expected below are 125 and 126.
uint16_t help_opened_on = 0;
// Takes the place of the help viewer and keeps the topic as it is at the moment of the call, so a
// topic set too late would show up as a wrong number.
void record_help_topic() { help_opened_on = help_topic; }

TEST_F(MenuBarTest, HelpEntriesOpenTheHelpViewerOnTheirTopic) {
  hot_key_windows.help = record_help_topic;
  menu_bar.current_menu = 5;
  for (auto [letter, topic] : {std::pair{"G", 125}, std::pair{"K", 126}}) {
    SCOPED_TRACE(letter);
    // Cleared for each letter, so that the second entry cannot pass on the value left by the
    // first.
    help_opened_on = 0;
    pc.text(letter);
    run_menus();
    EXPECT_EQ(help_opened_on, topic);
    EXPECT_EQ(hot_key_popup, 0);
    // Back from the viewer the menu is drawn again.
    EXPECT_EQ(screen_utf8(68, 0, 11), "│ F1=Help │");
  }
}

TEST_F(MenuBarTest, HelpEntriesCloseTheMenusWithoutAHelpViewer) {
  // Nothing sets hot_key_windows.help in this test. Without a viewer to return from, the entry
  // ends the menus instead of drawing them again.
  menu_bar.current_menu = 5;
  pc.text("K");
  run_menus_to_the_end();
  EXPECT_EQ(pending_command, cmd_esc);
}

TEST_F(MenuBarTest, ReadAndWriteStartTheRadioTransfer) {
  // Set once for both letters, since the run with R leaves the bar on Program. The topics are
  // those that the help context test expects for these two entries.
  menu_bar.current_menu = 3;
  for (const char* letter : {"R", "W"}) {
    SCOPED_TRACE(letter);
    pc.text(letter);
    run_menus();
    EXPECT_NE(dump().find("Take radio out of scan."), std::string::npos) << dump();
    EXPECT_EQ(help_topic, letter[0] == 'R' ? 104 : 105);
  }
}

// The value for set_aux_switch, the help_screen in force, and the full 80-cell text expected on
// row 0.
struct BarLineCase {
  int aux;
  uint16_t screen;
  const char* text;
};

TEST_F(MenuBarTest, FixCallVariantOnlyInTheSystemEditorsWithFixedCall) {
  // Both texts are 80 cells long. The F10 text takes 12 of the 35 blanks before F1=Help, which
  // therefore stays at column 70.
  const char* normal = "  File  Model  Edit  Program  Setup                                   F1=Help   ";
  const char* fix = "  File  Model  Edit  Program  Setup                     F10=Fix Call  F1=Help   ";
  // Both conditions are needed: switch value 1 and screen 1231 or 1232. Screen 123 fails although
  // its digits begin the same way, and switch value 7 fails although it is not zero.
  const BarLineCase cases[] = {{1, 1231, fix}, {1, 1232, fix}, {1, 123, normal}, {0, 1231, normal},
                               {7, 1232, normal}};
  for (const BarLineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "aux " << c.aux << " screen " << c.screen);
    set_aux_switch(c.aux);
    help_screen = c.screen;
    // The line is drawn straight into a slot and shown, without running the menus, so help_screen
    // keeps the value of the case.
    open_slot(3);
    draw_menu_bar_line(3);
    show_slot(3);
    EXPECT_EQ(ScriptedPc::row_text(0), c.text);
    EXPECT_TRUE(cells_have_attr(0, 0, 80, screen_border_colour));
  }
}

// ---- Program > Test mode: the hand-over to the companion ----

TEST_F(MenuBarTest, MissingCompanionShowsFileNotFoundUntilCancelled) {
  // A precondition: if the companion could be found, T would start the hand-over and the box would
  // not appear.
  ASSERT_FALSE(pc::program_exists("qdxprn.exe")) << "the companion is in the test folder";
  menu_bar.current_menu = 3;
  pc.text("T");
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(screen_utf8(25, 9, 28), "╔══════════════════════════╗");
  EXPECT_EQ(ScriptedPc::text_at(26, 11, 26), "     File not found.      ");
  EXPECT_EQ(ScriptedPc::text_at(26, 12, 26), "   Insert Another Disk.   ");
  EXPECT_EQ(ScriptedPc::text_at(26, 13, 26), "      Press any key.      ");
  EXPECT_EQ(screen_utf8(25, 15, 28), "╚══════════════════════════╝");
  EXPECT_TRUE(cells_have_attr(25, 11, 28, general_message_colour));
  EXPECT_TRUE(cells_have_attr(26, 16, 28, shadow_colour));
  EXPECT_EQ(ScriptedPc::row_text(24), padded("  Esc,Alt:Cancel", 80));
  // No job may stay pending when the companion was not found.
  EXPECT_EQ(companion_job, 0);
}

TEST_F(MenuBarTest, AnyOtherKeyLooksAgainAndEscClosesTheMenus) {
  menu_bar.current_menu = 3;
  // T, Enter and "x" each lead to one failed search with one beep, three in all. Esc then leaves
  // the box and the menus together.
  pc.text("T").enter().text("x").esc();
  run_menus_to_the_end();
  EXPECT_EQ(pc.beeps(), 3);
  EXPECT_EQ(pending_command, cmd_esc);
  // The search comes before the hand-over, so neither a program start nor a temporary file may
  // result from it.
  EXPECT_TRUE(pc.execs.empty());
  EXPECT_FALSE(pc::dos_exists("qdx.tmp"));
}

TEST_F(MenuBarTest, AltInFileNotFoundGoesBackToTheProgramMenu) {
  menu_bar.current_menu = 3;
  pc.text("T").alt_tap();
  run_menus();
  SCOPED_TRACE(dump());
  // The look is written out here because Test mode is now the selected entry and must come first
  // in hots; menu_looks()[3] has Read from radio there.
  expect_menu_drawn({"Program", 19, "│ Program │", 19,
                     {"├─────────┴───────┐", "│ Read from radio │", "│ Write to radio  │", "│ Test mode       │",
                      "└─────────────────┘"},
                     {{21, 4, 'T'}, {21, 2, 'R'}, {21, 3, 'W'}},
                     21, 15, 19});
  EXPECT_EQ(dump().find("File not found."), std::string::npos);
}

TEST_F(MenuBarTest, OnDriveCTheBoxAsksForNoOtherDisk) {
  // The current drive follows from the current host folder. Drives are numbered from A = 0, so C
  // is 2.
  ASSERT_EQ(chdir(pc.drive_folder('C').c_str()), 0);
  ASSERT_EQ(pc::current_drive(), 2);
  menu_bar.current_menu = 3;
  pc.text("T");
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::text_at(26, 11, 26), "     File not found.      ");
  EXPECT_EQ(ScriptedPc::text_at(26, 12, 26), "      Press any key.      ");
  // Without the "Insert Another Disk." line the box is one row shorter and its bottom line moves
  // from row 15 to row 14.
  EXPECT_EQ(screen_utf8(25, 14, 28), "╚══════════════════════════╝");
}

// What the screen and the disk hold at the moment the program replaces itself.
class WatchingPc : public ScriptedPc {
 public:
  // Takes its readings before passing the call on, because after a failed start the caller puts
  // the screen and the timer back and removes the files.
  int exec_program(const char* path) override {
    temp_file_size = pc::dos_file_size("qdx.tmp");
    source_file_there = pc::dos_exists("qdxs.tmp");
    int fd_job = pc::dos_open("qdx.tmp", pc::OpenMode::read);
    if (fd_job >= 0) {
      uint8_t head[54] = {};
      pc::dos_read(fd_job, head, sizeof head);
      pc::dos_close(fd_job);
      job_byte = head[46];
    }
    screen_at_exec = screen_dump();
    // In text memory the attribute of each cell is at the odd offset after its character. The last
    // 96 bytes of the page are not looked at.
    for (int i = 1; i < pc::video_page_bytes - 96; i += 2) other_attrs += pc::video_memory[i] != 7;
    tick_hooked = pc::tick_handler() != nullptr;
    return ScriptedPc::exec_program(path);
  }
  // The values start as ones that the tests would reject, so a hand-over that never reaches
  // exec_program cannot pass; tick_hooked starts as true for the same reason.
  long temp_file_size = -1;
  bool source_file_there = false;
  int job_byte = -1;
  std::string screen_at_exec;
  bool tick_hooked = true;
  int other_attrs = 0;   // cells not light grey on black
};

class HandOverTest : public shelltest::ShellTestOn<WatchingPc> {
 protected:
  void SetUp() override {
    ShellTestOn<WatchingPc>::SetUp();
    // Installs the timer hook and the disk error handler that the hand-over has to deal with, so
    // the tests can see the hook gone at the start and both back after a failure.
    hook_timer_tick();
    install_disk_error_handler();
  }
  void TearDown() override {
    unhook_timer_tick();
    ShellTestOn<WatchingPc>::TearDown();
  }
  // The main loop's slot 0 around a hand-over from the menus.
  void hand_over(int job) {
    reset_screen_state();
    draw_home_frame();
    // In a test exec_program returns, so the lambda goes on to show_slot as the main loop would
    // after a failed start.
    testpc::run_script([job] {
      open_slot(0);
      hand_over_to_companion(job);
      show_slot(0);
    });
  }
};

TEST_F(HandOverTest, WritesTheTemporaryFilesBlanksTheScreenAndReplacesTheProgram) {
  // The start fails here as well, because the test process is not really replaced. This key
  // answers the message that follows.
  pc.enter();
  hand_over(2);
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_NE(pc.execs[0].find("qdxprn"), std::string::npos);
  EXPECT_EQ(pc.temp_file_size, 6198);
  EXPECT_TRUE(pc.source_file_there);
  EXPECT_EQ(pc.job_byte, 2);
  EXPECT_FALSE(pc.tick_hooked);
  // Drive A: blank screen with the "Now Loading Program." box.
  std::string blank_row(80, ' ');
  std::vector<std::string> rows;
  // The dump has 80 characters and a line end for each row, hence the step of 81.
  for (size_t at = 0; at < pc.screen_at_exec.size(); at += 81) rows.push_back(pc.screen_at_exec.substr(at, 80));
  ASSERT_EQ(rows.size(), 25u);
  // Samples rows outside the box; row 12 holds its text.
  for (int r : {0, 5, 9, 15, 23, 24}) EXPECT_EQ(rows[r], blank_row) << r;
  EXPECT_EQ(rows[12].substr(21, 38), "         Now Loading Program.         ");
}

TEST_F(HandOverTest, OnDriveCTheScreenIsBlankWithoutTheLoadingBox) {
  ASSERT_EQ(chdir(pc.drive_folder('C').c_str()), 0);
  pc.enter();
  hand_over(2);
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(pc.temp_file_size, 6198);
  std::string blank_screen;
  for (int r = 0; r < 25; ++r) blank_screen += std::string(80, ' ') + "\n";
  // Compares the whole screen, so any remnant of a box fails, while other_attrs covers colours
  // that blank cells would hide in the text.
  EXPECT_EQ(pc.screen_at_exec, blank_screen);
  EXPECT_EQ(pc.other_attrs, 0);
}

TEST_F(HandOverTest, FailedReplacementBringsTheHomeScreenBackWithAMessage) {
  pc.esc();
  hand_over(1);
  SCOPED_TRACE(dump());
  ASSERT_EQ(pc.execs.size(), 1u);
  // The message was shown and the key taken; the home screen is whole, with no slot error on it.
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(dump().find("Error"), std::string::npos);
  EXPECT_EQ(screen_utf8(0, 1, 1), "╔");
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]");
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(companion_job, 0);
  EXPECT_NE(pc::tick_handler(), nullptr);
  EXPECT_NE(pc::critical_error_handler(), nullptr);
  // A later start must not resume from a hand-over that did not happen.
  EXPECT_FALSE(pc::dos_exists("qdx.tmp"));
  EXPECT_FALSE(pc::dos_exists("qdxs.tmp"));
}

TEST_F(HandOverTest, FailedReplacementSaysSo) {
  // With no key scripted the run stops while the message is waiting, so its text is still on the
  // screen.
  hand_over(1);
  EXPECT_NE(dump().find("qdxprn.exe could not be started."), std::string::npos) << dump();
}

}  // namespace

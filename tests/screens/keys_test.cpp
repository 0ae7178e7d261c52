// get_command: the codes it delivers, in their order, with the shift keys, the hot keys and the key-help line.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

using testpc::Command;
using testpc::ScriptedPc;
namespace scan = testpc::scan;

class KeysTest : public testpc::ScreenFixture {};

// ---- Delivery order ----

struct DeliveryCase {
  const char* name;
  // Queues the events on the scripted PC; delivery starts later, when the test asks for the
  // commands.
  std::function<void(ScriptedPc&)> script;
  // Pairs of command code and character. The character is 0 for keys that have none.
  std::vector<Command> delivered;
};

void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }

class DeliveryTest : public KeysTest, public ::testing::WithParamInterface<DeliveryCase> {};

// The whole script is queued before the first command is taken, so the order compared is the one
// get_command makes of it, not the one in which the test calls it.
TEST_P(DeliveryTest, CodesArriveInOrder) {
  GetParam().script(pc);
  EXPECT_EQ(commands(), GetParam().delivered);
}

constexpr uint8_t alt = pc::shift_alt, ctrl = pc::shift_ctrl, shift = pc::shift_left;

// Shift gives -10 on both press and release, so a screen can change its help line. Alt gives -3
// only on release, after the code of a key pressed with it. Ctrl gives -5 ahead of such a key.
// Space shares code 2 with F2, and with Shift both give -12. On the keypad the character decides:
// scan home with '7' is the digit code 98, with 0 it is Home, 47.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, DeliveryTest,
    ::testing::Values(
        DeliveryCase{"AltAlone", [](ScriptedPc& p) { p.alt_tap(); }, {{-3, 0}}},
        DeliveryCase{"AltHeldWithF5", [](ScriptedPc& p) { p.down(alt).key(scan::alt_f5).up(alt); },
                     {{-35, 0}, {-3, 0}}},
        DeliveryCase{"AltHeldWithALetter", [](ScriptedPc& p) { p.down(alt).key(0x2E).up(alt); },
                     {{67, 0}, {-3, 0}}},
        DeliveryCase{"ShiftThenShiftF2ThenRelease",
                     [](ScriptedPc& p) { p.down(shift).key(scan::shift_f2).up(shift); },
                     {{-10, 0}, {-12, 0}, {-10, 0}}},
        DeliveryCase{"SpaceWhileShiftIsDown",
                     [](ScriptedPc& p) { p.down(shift).key(scan::space, ' ').up(shift).key(scan::space, ' '); },
                     {{-10, 0}, {-12, ' '}, {-10, 0}, {2, ' '}}},
        DeliveryCase{"CtrlHeldWithF10", [](ScriptedPc& p) { p.down(ctrl).key(scan::ctrl_f10).up(ctrl); },
                     {{-5, 0}, {-30, 0}}},
        DeliveryCase{"KeyTypedWhileCtrlIsDownComesAfterTheRelease",
                     [](ScriptedPc& p) { p.down(ctrl).key(0x2D, 24).wait_ms(3000).up(ctrl).text("q"); },
                     {{-5, 0}, {99, 24}, {99, 'Q'}}},
        DeliveryCase{"LettersInEitherCase", [](ScriptedPc& p) { p.text("qQaAy"); },
                     {{99, 'Q'}, {99, 'Q'}, {65, 'A'}, {65, 'A'}, {60, 'Y'}}},
        DeliveryCase{"KeypadSevenWithNumLock", [](ScriptedPc& p) { p.key(scan::home, '7'); }, {{98, '7'}}},
        DeliveryCase{"KeypadSevenWithoutNumLock",
                     [](ScriptedPc& p) { p.toggle(pc::shift_num_lock).key(scan::home, 0); }, {{47, 0}}},
        DeliveryCase{"KeypadArrowsAndDelWithNumLock",
                     [](ScriptedPc& p) { p.key(scan::up, '8').key(scan::del, '.').key(scan::ins, '0'); },
                     {{98, '8'}, {50, '.'}, {98, '0'}}},
        DeliveryCase{"BackspaceTabShiftTab",
                     [](ScriptedPc& p) { p.key(0x0E, 8).key(scan::tab, 9).key(scan::tab, 0); },
                     {{-100, 8}, {-6, 9}, {-7, 0}}}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

struct KeyCase {
  uint8_t scan, ch;
  int code;
};

// Ten letters have codes of their own, 60 to 69; another letter gives 99, a digit 98, and a key
// without a meaning -100. Function keys count upwards from their number: F2 is 2, while Shift,
// Ctrl and Alt with F1 give -11, -21 and -31.
TEST_F(KeysTest, EveryKeyOfTheTableHasItsCode) {
  const KeyCase table[] = {
      {scan::esc, 27, 0},       {scan::f2, 0, 2},          {scan::f6, 0, 6},          {scan::f10, 0, 10},
      {scan::enter, 13, 20},    {scan::up, 0, 41},         {scan::down, 0, 42},       {scan::left, 0, 43},
      {scan::right, 0, 44},     {scan::page_up, 0, 45},    {scan::page_down, 0, 46},  {scan::home, 0, 47},
      {scan::end, 0, 48},       {0x34, '.', 50},           {scan::ins, 0, -1},        {scan::del, 0, -2},
      {scan::space, ' ', 2},    {0x15, 'y', 60},           {0x31, 'n', 61},           {0x23, 'h', 62},
      {0x26, 'l', 63},          {0x13, 'r', 64},           {0x1E, 'a', 65},           {0x30, 'b', 66},
      {0x2E, 'c', 67},          {0x20, 'd', 68},           {0x18, 'o', 69},           {0x06, '5', 98},
      {0x0C, '-', -100},        {0x10, 0, 99},             {scan::shift_f1, 0, -11},  {0x5D, 0, -20},
      {scan::ctrl_f1, 0, -21},  {scan::alt_f1, 0, -31},    {0x71, 0, -40},            {0x2B, '\\', -100},
  };
  for (const KeyCase& k : table) pc.key(k.scan, k.ch);
  std::vector<int> got = codes();
  // This must stop the test on a mismatch, because the loop below uses the index of a delivered
  // code to read the table.
  ASSERT_EQ(got.size(), std::size(table));
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], table[i].code) << "scan " << std::hex << int(table[i].scan);
}

// The flag describes the last key delivered, so it has to be read before the next get_command
// replaces it.
TEST_F(KeysTest, KeyIsLetterTellsLettersApart) {
  pc.text("b7");
  get_command();
  EXPECT_EQ(key_is_letter, 1);
  get_command();
  EXPECT_EQ(key_is_letter, 0);
}

// Holding Ctrl for two seconds freezes the view, which uses two slots of its own. By the time -5
// is delivered both must be closed again and the text under them must be back.
TEST_F(KeysTest, CtrlFreezeLeavesTheScreenAsItWasAndFreesItsSlots) {
  open_slot(0);
  put_text(0, 0, 0, "frozen screen");
  show_slot(0);
  pc.down(ctrl).wait_ms(2000).up(ctrl);
  get_command();
  EXPECT_EQ(pending_command, -5);
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 13), "frozen screen");
  EXPECT_FALSE(slot_is_open(slot::ctrl_view));
  EXPECT_FALSE(slot_is_open(slot::ctrl_kept));
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- wait_key ----

TEST_F(KeysTest, WaitKeyConsumesTheKeyAndClearsTheCharacter) {
  // A value left over from an earlier key, so that the 0 expected after the wait proves that
  // wait_key clears it.
  key_char = 'Z';
  pc.text("xy");
  wait_key();
  EXPECT_EQ(key_char, 0);
  // The name is a negative: 0 means that a key is waiting, here the "y" that wait_key must leave
  // in the queue.
  EXPECT_EQ(no_key_waiting(), 0);
  get_command();
  EXPECT_EQ(key_char, 'Y');
  EXPECT_EQ(no_key_waiting(), 1);
}

// The tap counts as the key that was waited for. Were its release still to give -3, the screen
// after the wait would take it for a new Alt command.
TEST_F(KeysTest, WaitKeyEndsWhenAShiftKeyIsPressedAndReleased) {
  pc.alt_tap().text("y");
  wait_key();
  get_command();
  EXPECT_EQ(pending_command, 60) << "the Alt tap ended the wait and is not delivered again";
}

// Here "x" ends the wait while Alt is still down. shift_state keeps the mark shift_ended_wait, by
// which the later release is passed over, and the next command is the 60 of "y".
TEST_F(KeysTest, AShiftKeyHeldToEndAWaitDoesNotActOnItsRelease) {
  pc.down(alt).text("x").up(alt).text("y");
  wait_key();
  EXPECT_EQ(shift_state, shift_ended_wait);
  get_command();
  EXPECT_EQ(pending_command, 60) << "no -3 for the Alt that was held while the key ended the wait";
}

// ---- Hot keys ----

struct WindowLog {
  int calls = 0;
  uint16_t screen = 0, topic = 0;
  uint8_t popup = 0, busy = 0;
  std::string under;   // the screen seen from inside the window
  std::vector<int> inner;   // codes get_command delivers inside the window
};
// The hot-key windows are plain function pointers and cannot carry a test object with them, so
// they report through this global. The HotKeyTest constructor empties it for each test.
WindowLog window_log;

// Stands in for a real window: it notes the state it was called with, covers the screen and then
// reads keys through get_command as a window would. It does not stop at Esc but runs until the
// script is used up, so the last code it read is what it leaves in pending_command.
void record_window() {
  ++window_log.calls;
  window_log.screen = help_screen;
  window_log.topic = help_topic;
  window_log.popup = hot_key_popup;
  window_log.busy = hot_key_busy;
  // Has to be read before slot 60 is shown, which covers these same 11 cells with "hot window!".
  window_log.under = ScriptedPc::text_at(0, 0, 11);
  open_slot(60);
  put_text(60, 0, 0, "hot window!");
  show_slot(60);
  // Both tests are needed: events still queued may be shift keys or waits that are not yet a key,
  // and a key may be waiting when the queue is already empty.
  while (pc::queued_events() > 0 || no_key_waiting() == 0) {
    get_command();
    window_log.inner.push_back(pending_command);
  }
}

class HotKeyTest : public KeysTest {
 protected:
  HotKeyTest() {
    window_log = WindowLog{};
    // 123 and 45 differ from what the windows are expected to see, screen 10 with topic 9, 4 or 7.
    // A context that is not switched, or not put back, therefore shows.
    help_screen = 123;
    help_topic = 45;
    open_slot(0);
    put_text(0, 0, 0, "home screen");
    show_slot(0);
  }
};

struct HotKeyCase {
  int fkey;
  // A pointer to a member of HotKeyWindows that is itself a function pointer. It lets one test
  // body install its window for F3, F4 or F5.
  void (*HotKeyWindows::*window)();
  uint16_t topic;
};

class HotKeyWindowTest : public HotKeyTest, public ::testing::WithParamInterface<HotKeyCase> {};

// The values in window_log were seen from inside the window, those read directly are from after it
// closed. Together they show that get_command sets the context, runs the window, restores
// everything and then returns -99 so that the caller draws again.
TEST_P(HotKeyWindowTest, WindowRunsOverSlot7WithTheFileMenusHelpAndAsksForARedraw) {
  const HotKeyCase& c = GetParam();
  hot_key_windows.*c.window = record_window;
  pc.fkey(c.fkey);
  get_command();
  EXPECT_EQ(pending_command, -99);
  EXPECT_EQ(window_log.calls, 1);
  EXPECT_EQ(window_log.screen, 10);
  EXPECT_EQ(window_log.topic, c.topic);
  EXPECT_EQ(window_log.popup, c.fkey);
  EXPECT_EQ(window_log.busy, 1);
  EXPECT_EQ(window_log.under, "home screen");
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 11), "home screen") << "the screen under the window comes back";
  EXPECT_EQ(help_screen, 123);
  EXPECT_EQ(help_topic, 45);
  EXPECT_EQ(hot_key_popup, 0);
  EXPECT_EQ(hot_key_busy, 0);
  EXPECT_FALSE(slot_is_open(slot::hot_key_help));
}

INSTANTIATE_TEST_SUITE_P(Windows, HotKeyWindowTest,
                         ::testing::Values(HotKeyCase{3, &HotKeyWindows::exit, 9},
                                           HotKeyCase{4, &HotKeyWindows::save, 4},
                                           HotKeyCase{5, &HotKeyWindows::print, 7}));

// Screens 150 and 151 receive the plain code 5. The print window is installed all the same, so the
// count of 0 shows that it was passed over and not just absent.
TEST_F(HotKeyTest, F5OnTheHelpScreensIsDeliveredAsItIs) {
  hot_key_windows.print = record_window;
  for (uint16_t screen : {150, 151}) {
    help_screen = screen;
    pc.fkey(5);
    get_command();
    EXPECT_EQ(pending_command, 5);
  }
  EXPECT_EQ(window_log.calls, 0);
}

// Help has to know which screen it was called from, so 123 and 45 stay in place while it runs.
// Unlike the F3 to F5 windows it leaves hot_key_busy at 0.
TEST_F(HotKeyTest, F1RunsHelpKeepingTheHelpContext) {
  hot_key_windows.help = record_window;
  pc.fkey(1);
  get_command();
  EXPECT_EQ(pending_command, -99);
  EXPECT_EQ(window_log.calls, 1);
  EXPECT_EQ(window_log.screen, 123);
  EXPECT_EQ(window_log.topic, 45);
  EXPECT_EQ(window_log.popup, 1);
  EXPECT_EQ(window_log.busy, 0);
  EXPECT_EQ(hot_key_popup, 0);
}

// One get_command takes the first F5, and the window reads the other four keys. F3, F4 and the
// second F5 come through as plain codes, which keeps one hot-key window from opening on top of
// another.
TEST_F(HotKeyTest, InsideAHotKeyWindowOnlyHelpIsServed) {
  hot_key_windows.print = record_window;
  hot_key_windows.exit = record_window;
  pc.fkey(5).fkey(3).fkey(4).fkey(5).esc();
  get_command();
  EXPECT_EQ(window_log.calls, 1);
  EXPECT_EQ(window_log.inner, (std::vector<int>{3, 4, 5, 0}));
}

// The viewer sees -99 for F1 and 3 for F3. The last key it reads is Esc, and that 0 is also the
// result of the outer call, where help that ends without Esc gives -99.
TEST_F(HotKeyTest, F1InsideHelpIsARedrawForTheViewerAndOtherHotKeysPassThrough) {
  hot_key_windows.help = record_window;
  hot_key_windows.exit = record_window;
  pc.fkey(1).fkey(1).fkey(3).esc();
  get_command();
  EXPECT_EQ(window_log.calls, 1) << "help is not opened a second time";
  EXPECT_EQ(window_log.inner, (std::vector<int>{-99, 3, 0}));
  EXPECT_EQ(pending_command, 0) << "help left with Esc unwinds the screen under it";
  EXPECT_EQ(hot_key_popup, 0);
}

void open_help_inside() {
  window_log.popup = hot_key_popup;
  // Pushed from inside the window, so the F1 is certain to arrive while the exit window is the one
  // that is open.
  pc::push_key(testpc::scan::f1, 0);
  get_command();
  window_log.inner.push_back(pending_command);
  window_log.inner.push_back(hot_key_popup);
}

// The two entries are the code for help, -99, and hot_key_popup after it closed. The flag must be
// back to 3, the exit window's own key; a plain reset to 0 would make the window look closed while
// it still runs.
TEST_F(HotKeyTest, HelpFromInsideAHotKeyWindowGivesTheWindowItsFlagBack) {
  hot_key_windows.exit = open_help_inside;
  hot_key_windows.help = [] { ++window_log.calls; };
  pc.fkey(3);
  get_command();
  EXPECT_EQ(window_log.calls, 1) << "help ran inside the exit window";
  EXPECT_EQ(window_log.inner, (std::vector<int>{-99, 3}));
}

// This test installs no window, and each of the four keys must still give -99 rather than a call
// through an empty entry.
TEST_F(HotKeyTest, AMissingWindowIsARedraw) {
  pc.fkey(1).fkey(3).fkey(4).fkey(5);
  EXPECT_EQ(codes(), (std::vector<int>{-99, -99, -99, -99}));
}

// Both keys get the same recording function, so the count alone cannot tell which one ran. The
// logged popup number 5 does.
TEST_F(HotKeyTest, CompanionTurnsF3IntoARedrawWithoutTheExitWindow) {
  is_companion = 1;
  hot_key_windows.exit = record_window;
  hot_key_windows.print = record_window;
  pc.fkey(3).fkey(5);
  EXPECT_EQ(codes(), (std::vector<int>{-99, -99}));
  EXPECT_EQ(window_log.calls, 1) << "only F5 opened its window";
  EXPECT_EQ(window_log.popup, 5);
}

// With the exit confirmed, the result is 0 in place of the usual -99. The screens below take it as
// Esc and close one after another instead of drawing again.
TEST_F(HotKeyTest, ConfirmedExitUnwindsWithEsc) {
  hot_key_windows.save = [] { exit_requested = 1; };
  pc.fkey(4);
  get_command();
  EXPECT_EQ(pending_command, 0);
}

// The 0 that the window left in pending_command must survive; the redraw code may not overwrite
// it.
TEST_F(HotKeyTest, AWindowClosedWithEscLeavesEsc) {
  hot_key_windows.save = [] { pending_command = 0; };
  pc.fkey(4);
  get_command();
  EXPECT_EQ(pending_command, 0);
}

// ---- Key-help line ----

class HelpLineTest : public KeysTest {
 protected:
  // Slot 0 keeps both texts. Which one appears depends on the shift state at the moment of
  // drawing.
  void draw(const char* text, const char* shift_text) {
    open_slot(0);
    set_help_line(0, text, shift_text);
    show_slot(0);
  }
  // Needs an earlier draw, because it passes no text and relies on what slot 0 was given there.
  void redraw() {
    open_slot(0);
    redraw_help_line(0);
    show_slot(0);
  }
};

// Where the keyboard cannot report Alt alone, the key-help lines name the key that stands for it.
struct StandInCase {
  const char* text;
  const char* stand_in;
  const char* shown;
};

// Alt is replaced wherever it stands as a whole word, even after a comma or twice in a line, but
// not inside Salt or Alternate. F9 is one character shorter, so a blank is added after "Abort".
// Shift-F12 is written S-F12: that line grows from 74 to 76 characters and, with the indent of 2,
// ends within the 80 columns, where the full name would need 82.
TEST(HelpLineStandIn, NamesTheStandInInPlaceOfAlt) {
  const StandInCase cases[] = {
      {"Arrows:Move  Space,F2:Select  Alt:Menu", "F12", "Arrows:Move  Space,F2:Select  F12:Menu"},
      {"Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "F12", "Arrows:Move  Enter:Select  F12:Abort  Esc:Main"},
      // A shorter name keeps what follows in its columns.
      {"Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "F9", "Arrows:Move  Enter:Select  F9:Abort   Esc:Main"},
      {"Esc,Alt:Cancel", "F11", "Esc,F11:Cancel"},
      {"Arrow:Move  Alt Menu  Tab:Change  F7:Copy  Alt:Menu", "F12",
       "Arrow:Move  F12 Menu  Tab:Change  F7:Copy  F12:Menu"},
      {"Arrows:Move  Enter:Input  F9:Sys Data  Alt:Abort  Esc:Main  F2:QT/DQT List", "Shift-F12",
       "Arrows:Move  Enter:Input  F9:Sys Data  S-F12:Abort  Esc:Main  F2:QT/DQT List"},
      // Alt where it is reported, and words that only begin like it.
      {"Arrows:Move  Alt:Abort", "", "Arrows:Move  Alt:Abort"},
      {"Salt:Pepper  Alternate:On  F2:Select", "F12", "Salt:Pepper  Alternate:On  F2:Select"},
      {"", "F12", ""},
  };
  for (const StandInCase& c : cases)
    EXPECT_EQ(help_line_with_stand_in(c.text, c.stand_in), c.shown) << c.text << " / " << c.stand_in;
}

TEST_F(HelpLineTest, TheStandInIsNamedInTheLineAndItsShiftText) {
  pc.set_alt_stand_in("F12");
  draw("Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "Alt:Menu");
  EXPECT_EQ(ScriptedPc::row_text(24), testpc::padded("  Arrows:Move  Enter:Select  F12:Abort  Esc:Main"));
  shift_state = 3;
  redraw();
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 10), "S+F12:Menu");
  shift_state = 0;
}

// Columns 0 and 1 stay free for the "S+" marks, so the text does not shift when Shift is pressed.
// Behind the text, which ends at column 25, the cells hold character 0 but still have the border
// colour.
TEST_F(HelpLineTest, NormalTextFromColumn2InTheBorderColour) {
  draw("F3:Grp Copy  F7:Grp Jump", "F3:Sys Copy");
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 26), "  F3:Grp Copy  F7:Grp Jump");
  EXPECT_EQ(ScriptedPc::char_at(30, 24), 0);
  for (int c : {0, 2, 40, 79}) EXPECT_EQ(ScriptedPc::attr_at(c, 24), screen_border_colour) << c;
}

TEST_F(HelpLineTest, ShiftVariantWithTheMarksWhileShiftIsHeld) {
  draw("F3:Grp Copy  F7:Grp Jump", "F3:Sys Copy");
  pc.down(shift);
  get_command();
  ASSERT_EQ(pending_command, -10);
  // get_command only reports the change with -10; the line on the screen stays as it was until it
  // is redrawn.
  redraw();
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 13), "S+F3:Sys Copy");
  // Column 20 held the "p" of the second "Grp" in the normal text. The shift text ends at column
  // 12, so the rest of the row has to be cleared.
  EXPECT_EQ(ScriptedPc::char_at(20, 24), 0) << "nothing of the normal text is left";
  EXPECT_EQ(ScriptedPc::attr_at(0, 24), 0x2E) << "the marks in the hot-key colour";
  EXPECT_EQ(ScriptedPc::attr_at(1, 24), 0x2E);
  EXPECT_EQ(ScriptedPc::attr_at(2, 24), screen_border_colour);

  pc.up(shift);
  get_command();
  ASSERT_EQ(pending_command, -10);
  redraw();
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 13), "  F3:Grp Copy");
}

// An empty shift text means that there is no variant. The normal text then stays, without the
// marks, even though Shift is down.
TEST_F(HelpLineTest, WithoutAShiftVariantShiftShowsTheNormalText) {
  pc.down(shift);
  get_command();
  draw("Enter:Select", "");
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 14), "  Enter:Select");
}

// ---- Cursor ----

TEST_F(KeysTest, CursorShapes) {
  pc::set_cursor_shape(11, 12);
  // Must come before show_cursor and hide_cursor, which both set a shape of their own. The odd
  // shape 11 to 12 differs from either, so the restore cannot pass by chance.
  save_cursor_shape();
  show_cursor();
  uint8_t start, end;
  pc::get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  hide_cursor();
  pc::get_cursor_shape(&start, &end);
  // A start line of 15 with an end line of 0 is the shape expected for a hidden cursor.
  EXPECT_EQ(start, 15);
  EXPECT_EQ(end, 0);
  restore_cursor_shape();
  pc::get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
  set_cursor(33, 9);
  int col, row;
  pc::get_cursor_position(&col, &row);
  EXPECT_EQ(col, 33);
  EXPECT_EQ(row, 9);
}

}  // namespace

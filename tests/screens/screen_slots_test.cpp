// Screen slots, text output, the clock and the message boxes, as seen in video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;

// The tests run the slot functions against a scripted PC and judge them by its video memory.
// Opening a slot takes a copy of the screen, writers change that copy, and showing it puts the
// copy on the screen and closes the slot. A test therefore lays down a known base, opens slot 1
// over it, draws, shows, and then compares characters and attributes with the dots that should
// have survived. Beep counts and the keys left in the script tell whether a message appeared and
// whether it waited.
class SlotTest : public testpc::ScreenFixture {
 protected:
  // A recognisable base screen: slot 0 filled with '.' in attribute 0x1F, shown.
  void draw_base() {
    // The fills need an open slot, so opening comes first. Showing closes slot 0 again, which lets
    // a test reopen it without an error.
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, 0x1F);
    show_slot(0);
  }
  // Returns a copy rather than a pointer, so an image taken before an action stays fixed while
  // video memory changes.
  std::vector<uint8_t> screen() const { return {pc::video_memory, pc::video_memory + slot_bytes}; }
};

// ---- Guards ----

struct GuardCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Stored as a callable because the table is built before any fixture exists; the call has to run
  // later, inside the test body.
  std::function<void()> misuse;
  int beeps;
  int col, row;   // where the message appears
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface because the screen fixture already is a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class SlotGuardTest : public SlotTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(SlotGuardTest, ReportsOnTheBareScreenWaitsForAKeyAndDoesNothing) {
  const GuardCase& c = GetParam();
  open_slot(104);                    // an open slot for the cases that need one (above 99: no clock in it)
  pc::set_cursor_position(0, 20);    // where a message without a cursor move appears
  pc.text("x");                      // the key the message waits for
  // Taken after the open and before the misuse, so a difference found later can come only from the
  // misuse.
  std::vector<uint8_t> slot_before(slot_buffer(104), slot_buffer(104) + slot_bytes);
  c.misuse();
  EXPECT_EQ(pc.beeps(), c.beeps);
  // Compares just as many cells as the message has, so the expected text may be a prefix of what
  // is on the row.
  EXPECT_EQ(ScriptedPc::text_at(c.col, c.row, static_cast<int>(std::strlen(c.message))), c.message)
      << ScriptedPc::screen_dump();
  // Attribute 7 is light grey on black, the plain text colour of a PC screen.
  EXPECT_EQ(ScriptedPc::attr_at(c.col, c.row), 7);
  EXPECT_EQ(pc.script_left(), 0u) << "the message waits for a key";
  // The buffer is compared only while slot 104 is still open.
  if (slot_is_open(104)) {
    std::vector<uint8_t> slot_after(slot_buffer(104), slot_buffer(104) + slot_bytes);
    EXPECT_EQ(slot_after, slot_before) << "a refused write changes nothing";
  }
}

// Two kinds of refusal are told apart. A write that cannot be done gives 3 beeps and a message at
// column 1, row 1. An open, show or discard in the wrong state gives 5 beeps and prints at the
// cursor, which the test has put at column 0, row 20. The bar case reaches the same end as the
// text case: 24 * 160 + 86 * 2 = 4012.
INSTANTIATE_TEST_SUITE_P(
    Guards, SlotGuardTest,
    ::testing::Values(
        GuardCase{"WriteIntoClosedSlot", [] { put_text(12, 0, 0, "abc"); }, 3, 1, 1, "Error: Unsaving 12 "},
        GuardCase{"AttributeIntoClosedSlot", [] { fill_attr(13, 0, 0, 0x70, 4); }, 3, 1, 1,
                  "Error: Unsaving 13 "},
        // 24 * 160 + 79 * 2 = 3998, seven cells are 14 bytes: 4012 passes the 4010 bytes of a slot.
        GuardCase{"TextPastTheEnd", [] { put_text(104, 79, 24, "ABCDEFG"); }, 3, 1, 1,
                  "Error: Overflow 4012(104) "},
        GuardCase{"BarPastTheEnd", [] { fill_attr(104, 0, 24, 0x70, 86); }, 3, 1, 1, "Error: Overflow 4012(104) "},
        GuardCase{"OpenAnOpenSlot", [] { open_slot(104); }, 5, 0, 20, "Error: Can not save(104)..."},
        GuardCase{"ShowAClosedSlot", [] { show_slot(9); }, 5, 0, 20, "Error: Can not load(9)..."},
        GuardCase{"DiscardAClosedSlot", [] { discard_slot(11); }, 5, 0, 20, "Error: Can not cancel(11)..."}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(SlotTest, TheSixSpareCellsAfterTheScreenAreStillInsideTheSlot) {
  open_slot(4);
  // The start is 24 * 160 + 79 * 2 = 3998, the last visible cell, so 'A' is on the screen and 'B'
  // to 'F' use bytes 4000 to 4009. One more letter would end at 4012 and be refused.
  put_text(4, 79, 24, "ABCDEF");   // ends exactly at byte 4010
  EXPECT_EQ(pc.beeps(), 0);
  // Each cell is a character byte followed by an attribute byte, so the sixth letter is at 3998 +
  // 5 * 2 = 4008.
  EXPECT_EQ(slot_buffer(4)[3998], 'A');
  EXPECT_EQ(slot_buffer(4)[4008], 'F');
}

TEST_F(SlotTest, SlotNumbersAbove120FailSilently) {
  draw_base();
  std::vector<uint8_t> before = screen();
  // A number above 120 is reported by the nonzero result alone, unlike a wrong state of a valid
  // slot, which beeps and shows a message.
  EXPECT_NE(open_slot(121), 0);
  EXPECT_NE(show_slot(121), 0);
  EXPECT_NE(copy_slot(121, 0), 0);
  EXPECT_NE(discard_slot(200), 0);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(pc.waits_for_keys(), 0) << "no message waited for a key";
}

TEST_F(SlotTest, CopyBetweenOpenSlotsOnlyAndNothingWhenEitherIsClosed) {
  open_slot(20);
  open_slot(21);
  put_text(20, 5, 5, "copied");
  // The destination comes first, then the source: the text written into 20 turns up in 21.
  EXPECT_EQ(copy_slot(21, 20), 0);
  show_slot(21);
  EXPECT_EQ(ScriptedPc::text_at(5, 5, 6), "copied");
  // Slot 22 was never opened and 20 still is, so these two calls try a closed destination and then
  // a closed source. Both fail by result only, with no beep.
  EXPECT_NE(copy_slot(22, 20), 0);
  EXPECT_NE(copy_slot(20, 22), 0);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(SlotTest, FreeAllSlotsClosesSlots0To119) {
  // Picks both ends and the middle of the freed range, plus 120, a valid slot that lies just
  // outside it.
  for (int n : {0, 57, 119, 120}) open_slot(n);
  free_all_slots();
  for (int n : {0, 57, 119}) EXPECT_FALSE(slot_is_open(n)) << n;
  EXPECT_TRUE(slot_is_open(120));
  // Opening an open slot would beep and fail, so a zero result shows that the slot was really
  // released.
  EXPECT_EQ(open_slot(119), 0);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(SlotTest, OpenAndShowWithoutWritesLeavesTheScreenAsItWas) {
  draw_base();
  // Puts the clock on the screen before the image is taken, so it is part of both sides of the
  // comparison.
  update_clock(0);
  std::vector<uint8_t> before = screen();
  open_slot(1);
  show_slot(1);
  EXPECT_EQ(screen(), before);
}

TEST_F(SlotTest, DrawingGoesToTheScreenOnlyWhenTheSlotIsShown) {
  draw_base();
  open_slot(1);
  put_text_attr(1, 10, 3, 0x4E, "pop-up");
  // The text is still only in the slot's buffer, so the screen keeps its dots.
  EXPECT_EQ(ScriptedPc::text_at(10, 3, 6), "......");
  show_slot(1);
  // Reads one cell more on each side, to catch a write that spills over the six letters in columns
  // 10 to 15.
  EXPECT_EQ(ScriptedPc::text_at(9, 3, 8), ".pop-up.");
  EXPECT_EQ(ScriptedPc::attr_at(10, 3), 0x4E);
  EXPECT_EQ(ScriptedPc::attr_at(16, 3), 0x1F);
  // Showing uses the slot up; it must be opened again before it takes another write.
  EXPECT_FALSE(slot_is_open(1));
}

TEST_F(SlotTest, PutTextKeepsAttributesAndStopsAtANewline) {
  draw_base();
  open_slot(1);
  // The result is the length of the whole string, 5 with the newline and "cd", although drawing
  // stops after "ab".
  EXPECT_EQ(put_text(1, 3, 2, "ab\ncd"), 5);
  show_slot(1);
  EXPECT_EQ(ScriptedPc::text_at(2, 2, 5), ".ab..");
  EXPECT_EQ(ScriptedPc::attr_at(3, 2), 0x1F);
}

// ---- put_text_width ----

TEST_F(SlotTest, PutTextWidthTabGoesToTheNextFieldOffset) {
  draw_base();
  open_slot(1);
  // Tab stops lie at offsets 9 and 17. After 'A' the tab moves from offset 1 to 9; after nine
  // letters it moves from 9 to 17. The cells skipped, and those left over at the end of the width,
  // get character 0 and not a space.
  put_text_width(1, 0, 5, 12, "A\tB");
  put_text_width(1, 0, 6, 20, "ABCDEFGHI\tZ");
  show_slot(1);
  EXPECT_EQ(ScriptedPc::char_at(0, 5), 'A');
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(ScriptedPc::char_at(c, 5), 0) << c;
  EXPECT_EQ(ScriptedPc::char_at(9, 5), 'B');
  EXPECT_EQ(ScriptedPc::char_at(10, 5), 0);
  EXPECT_EQ(ScriptedPc::char_at(11, 5), 0);
  EXPECT_EQ(ScriptedPc::char_at(12, 5), '.') << "exactly 12 cells";
  EXPECT_EQ(ScriptedPc::char_at(17, 6), 'Z');
  EXPECT_EQ(ScriptedPc::char_at(16, 6), 0);
  EXPECT_EQ(ScriptedPc::attr_at(5, 5), 0x1F) << "characters only";
}

TEST_F(SlotTest, PutTextWidthWritesAMultiLineTextLineByLine) {
  const char* text = "first line is long\nsecond";
  draw_base();
  open_slot(1);
  // The result points past the newline even when the line was cut: five characters are drawn, the
  // rest of the first line is dropped, and the next call starts at "second".
  const char* rest = put_text_width(1, 0, 0, 5, text);
  EXPECT_STREQ(rest, "second");
  rest = put_text_width(1, 0, 1, 8, rest);
  // After the last line the result points at the string's terminator, so a caller can loop until
  // it reads 0.
  EXPECT_EQ(*rest, 0);
  show_slot(1);
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 6), "first.") << "the line is cut at the width";
  EXPECT_EQ(ScriptedPc::text_at(0, 1, 9), "second  .");
  // The padding is character 0; text_at turns it into a blank, which is why the string compared
  // above has spaces there.
  EXPECT_EQ(ScriptedPc::char_at(7, 1), 0);
}

// ---- center_text ----

struct CentreCase {
  const char* src;
  int width;
  int blanks;        // blanks before the text; -1 for an empty field
};

// No screen is involved: the function works on a plain buffer, so the bare GoogleTest fixture is
// enough.
class CentreTextTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentreTextTest, PutsTheTextInTheMiddle) {
  const CentreCase& c = GetParam();
  char dst[81];
  // The 'x' filling makes both missing zeros and writes beyond the field visible.
  std::memset(dst, 'x', sizeof dst);
  center_text(c.src, dst, c.width);
  // A text longer than the field is not cut; the whole field and its terminator become zeros.
  if (c.blanks < 0) {
    for (int i = 0; i <= c.width; ++i) EXPECT_EQ(dst[i], 0) << i;
    return;
  }
  // Blanks go only before the text. From its end up to and including dst[width] the buffer holds
  // zeros.
  EXPECT_EQ(std::string(dst), std::string(static_cast<size_t>(c.blanks), ' ') + c.src);
  for (int i = static_cast<int>(std::strlen(dst)); i <= c.width; ++i) EXPECT_EQ(dst[i], 0) << i;
  EXPECT_EQ(dst[c.width + 1], 'x') << "nothing written past the field and its terminator";
}

// The blanks are (width - length) / 2 rounded down: (38 - 7) / 2 = 15 for "Error !" and (5 - 2) /
// 2 = 1 for "ab". An empty text still gets half the field, 10 / 2 = 5.
INSTANTIATE_TEST_SUITE_P(Texts, CentreTextTest,
                         ::testing::Values(CentreCase{"Error !", 38, 15}, CentreCase{"ab", 5, 1},
                                           CentreCase{"", 10, 5},
                                           CentreCase{"exactly-thirty-eight-characters-long!!", 38, 0},
                                           CentreCase{"a text of thirty-nine characters, long!", 38, -1}));

// ---- put_char_attr ----

struct HotKeyCase {
  uint8_t attr;
  uint8_t stored;
};

class HotKeyColourTest : public SlotTest, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyColourTest, HotLetterTakesTheHotKeyColourOnTheBackground) {
  // Set here so the expected values don't depend on the default colours. The low four bits, 0x0E,
  // are the foreground that the rule compares.
  hot_key_colour = 0x0E;
  open_slot(1);
  put_char_attr(1, 40, 4, GetParam().attr, 'F');
  show_slot(1);
  EXPECT_EQ(ScriptedPc::char_at(40, 4), 'F');
  EXPECT_EQ(ScriptedPc::attr_at(40, 4), GetParam().stored);
}

// The high four bits of the attribute stay and the low four are replaced. 0x3F becomes 0x3E. Where
// the foreground is 0x0E already, the letter would not stand out, so another colour is taken: 1 if
// the high four bits are exactly 2, otherwise 2. The blink bit counts in that test, so 0xAE has
// 0xA there and becomes 0xA2.
INSTANTIATE_TEST_SUITE_P(Rule, HotKeyColourTest,
                         ::testing::Values(HotKeyCase{0x3F, 0x3E},    // menu colour: yellow on cyan
                                           HotKeyCase{0x2E, 0x21},    // same foreground on green: blue
                                           HotKeyCase{0x7E, 0x72},    // same foreground elsewhere: green
                                           HotKeyCase{0xAE, 0xA2}));  // blinking green is not green

// ---- Lines, frames, shadows, scrolling ----

TEST_F(SlotTest, FrameAndBoxUseDoubleLines) {
  draw_base();
  open_slot(1);
  // The frame takes its top and bottom rows and spans all 80 columns; the box takes column, row,
  // width and height, here columns 10 to 15 and rows 8 to 10. The codes are the double-line
  // characters of the PC character set.
  draw_frame(1, 2, 5);
  draw_box(1, 10, 8, 6, 3, 0x7F);
  show_slot(1);
  EXPECT_EQ(ScriptedPc::char_at(0, 2), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(40, 2), 0xCD);
  EXPECT_EQ(ScriptedPc::char_at(79, 2), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(0, 4), 0xBA);
  // The frame leaves its inside alone, while the box below blanks its own and colours it.
  EXPECT_EQ(ScriptedPc::char_at(1, 4), '.');
  EXPECT_EQ(ScriptedPc::char_at(79, 3), 0xBA);
  EXPECT_EQ(ScriptedPc::char_at(0, 5), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(79, 5), 0xBC);
  EXPECT_EQ(ScriptedPc::attr_at(0, 2), 0x1F) << "frame: characters only";
  EXPECT_EQ(ScriptedPc::text_at(10, 9, 6), "\xBA    \xBA");
  EXPECT_EQ(ScriptedPc::text_at(10, 10, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(ScriptedPc::attr_at(12, 9), 0x7F);
}

TEST_F(SlotTest, ShadowDarkensTheRowBelowAndTheColumnRightOfTheBox) {
  draw_base();
  open_slot(1);
  // Takes the measures of the box, not of the shadow. The box covers columns 10 to 15 and rows 8
  // to 10; the shadow lies one cell right and one down, on row 11 from column 11 and in column 16
  // from row 9.
  draw_shadow(1, 10, 8, 6, 3);
  show_slot(1);
  EXPECT_EQ(ScriptedPc::attr_at(10, 11), 0x1F);
  for (int c = 11; c <= 16; ++c) EXPECT_EQ(ScriptedPc::attr_at(c, 11), shadow_colour) << c;
  EXPECT_EQ(ScriptedPc::attr_at(17, 11), 0x1F);
  EXPECT_EQ(ScriptedPc::attr_at(16, 8), 0x1F);
  for (int r = 9; r <= 11; ++r) EXPECT_EQ(ScriptedPc::attr_at(16, r), shadow_colour) << r;
  EXPECT_EQ(ScriptedPc::char_at(12, 11), '.') << "the characters stay visible";
}

TEST_F(SlotTest, ShadowOfABoxAtTheScreenEdgeDoesNotWrapOntoTheNextRow) {
  draw_base();
  open_slot(1);
  // The box ends in column 79 and row 24, so its whole shadow is off the screen. In video memory
  // column 80 of a row is column 0 of the next, hence the check of column 0; a row 25 would run
  // past the slot and beep.
  draw_shadow(1, 70, 20, 10, 5);
  show_slot(1);
  EXPECT_EQ(pc.beeps(), 0);
  for (int r = 21; r <= 24; ++r) EXPECT_EQ(ScriptedPc::attr_at(0, r), 0x1F) << r;
}

TEST_F(SlotTest, ScrollUpAndDownMoveTheAreaAndWriteTheNewLine) {
  draw_base();
  open_slot(1);
  // Gives each row its own digit and attribute, so the checks can tell which row moved where.
  for (int r = 0; r < 4; ++r) put_text_attr(1, 5, 10 + r, static_cast<uint8_t>(0x40 + r), std::to_string(r).c_str());
  // The corners are inclusive: columns 5 to 7, rows 10 to 13. Row 10 is lost, the others move up
  // with their attributes, and the text goes into the freed bottom row.
  scroll_up_line(1, 5, 10, 7, 13, "new");
  show_slot(1);
  EXPECT_EQ(ScriptedPc::text_at(5, 10, 3), "1..");
  EXPECT_EQ(ScriptedPc::attr_at(5, 10), 0x41);
  EXPECT_EQ(ScriptedPc::text_at(5, 12, 3), "3..");
  EXPECT_EQ(ScriptedPc::text_at(5, 13, 3), "new");
  EXPECT_EQ(ScriptedPc::text_at(4, 10, 1), ".") << "columns outside the area stay";

  // The new slot starts from the scrolled screen, with 1, 2, 3 and "new" in rows 10 to 13.
  // Scrolling down drops "new" and frees row 10.
  open_slot(1);
  scroll_down_line(1, 5, 10, 7, 13, "top");
  show_slot(1);
  EXPECT_EQ(ScriptedPc::text_at(5, 10, 3), "top");
  EXPECT_EQ(ScriptedPc::text_at(5, 11, 3), "1..");
  EXPECT_EQ(ScriptedPc::text_at(5, 13, 3), "3..");
}

TEST_F(SlotTest, DirectWritersGoStraightToTheScreen) {
  draw_base();
  // No slot is opened: these writers change only characters in video memory, and the attributes
  // stay.
  put_text_direct(2, 3, "now");
  fill_char_direct(10, 3, '#', 4);
  EXPECT_EQ(ScriptedPc::text_at(1, 3, 14), ".now.....####.");
  EXPECT_EQ(ScriptedPc::attr_at(2, 3), 0x1F);
  fill_char_direct(78, 24, '#', 10);   // the end of the screen is the end
  EXPECT_EQ(ScriptedPc::text_at(78, 24, 2), "##");
}

// ---- Clock ----

TEST_F(SlotTest, ClockColonShowsOnOddSecondsAndABlankOnEvenOnes) {
  // The scripted clock starts at 10:15:00, an even second, so a blank stands where the colon would
  // be.
  update_clock(0);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20), "[ 12/22/2026 10 15 ]");
  pc.advance_ms(1000);
  update_clock(1);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20), "[ 12/22/2026 10:15 ]");
  EXPECT_STREQ(clock_text, "[ 12/22/2026 10:15 ]");
}

TEST_F(SlotTest, WithinOneSecondRepeatedClockCallsWriteNothing) {
  update_clock(0);
  // Overwrites the clock with a marker; it survives for as long as no call redraws the clock.
  put_text_direct(30, 23, "xxxxxxxxxxxxxxxxxxxx");
  pc.advance_ms(400);
  update_clock(1);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 4), "xxxx");
  // 400 + 600 ms complete the second, so the next call writes again.
  pc.advance_ms(600);
  update_clock(1);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 4), "[ 12");
}

TEST_F(SlotTest, ClockIsWrittenIntoOpenSlotsUpTo99Only) {
  update_clock(0);
  // Both slots are opened after the clock was drawn, so both copies begin with 10:15 and differ
  // only in what the update does to them.
  open_slot(10);
  open_slot(100);
  pc.advance_ms(61'000);   // 10:16:01
  update_clock(1);
  show_slot(100);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20), "[ 12/22/2026 10 15 ]") << "slot 100 keeps its snapshot";
  show_slot(10);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20), "[ 12/22/2026 10:16 ]");
}

TEST_F(SlotTest, ClockMode2WritesTheSlotsButNotTheScreen) {
  draw_base();
  // Slot 0 copies a base without a clock, so the time seen after showing it must come from the
  // mode 2 call.
  open_slot(0);
  update_clock(2);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 4), "....");
  show_slot(0);
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20), "[ 12/22/2026 10 15 ]");
}

TEST_F(SlotTest, ASlotOpenedAt1015AndShownAt1016ShowsTheNewTime) {
  update_clock(0);
  open_slot(3);
  pc.advance_ms(60'000);
  // Queues the key that ends the wait in get_command; it has to be in the script before the screen
  // runs.
  pc.key(testpc::scan::esc, 27);
  testpc::run_script([] { get_command(); });   // the clock runs while the screen waits for a key
  show_slot(3);
  // Position 13 is where the hours begin. The second is even, so a blank separates 10 and 16.
  EXPECT_EQ(ScriptedPc::text_at(30, 23, 20).substr(13, 6), "10 16 ");
}

// ---- Colour roles and the display ----

TEST_F(SlotTest, MonochromeAdapterIsDetectedFromTheEquipmentWord) {
  pc::machine.adapter = pc::Adapter::mono;
  detect_display();
  EXPECT_EQ(mono_display, 1);
  // Switching back shows that detection also clears the flag, rather than only setting it.
  pc::machine.adapter = pc::Adapter::colour;
  detect_display();
  EXPECT_EQ(mono_display, 0);
}

TEST_F(SlotTest, ColourRolesFromMonochromeBlockAndDefaults) {
  // Sets the colour roles directly and does not go through colour_block, so the user's colours can
  // be applied again later.
  apply_monochrome();
  EXPECT_EQ(display_back_colour, 0x0F);
  EXPECT_EQ(input_data_colour, 0x70);
  EXPECT_EQ(screen_border_colour, 0x70);
  EXPECT_EQ(windows_colour, 0x0F);
  EXPECT_EQ(shadow_colour, 0x00);
  EXPECT_EQ(colour_block[0], 0x1F) << "monochrome leaves the user's block alone";

  // Ten different values, one for each place in the block, so a role that read the wrong place
  // would show it.
  const uint8_t mine[10] = {0x17, 0x2E, 0x3A, 0x4B, 0x5C, 0x6D, 0x70, 0x71, 0x0C, 0x08};
  std::memcpy(colour_block, mine, sizeof mine);
  apply_colour_block();
  EXPECT_EQ(display_back_colour, 0x17);
  EXPECT_EQ(general_message_colour, 0x6D);
  EXPECT_EQ(help_window_colour, 0x71);
  EXPECT_EQ(hot_key_colour, 0x0C);
  EXPECT_EQ(shadow_colour, 0x08);

  // Resets both the roles and the block: places 5 and 9 no longer hold the values copied in above.
  set_colour_defaults();
  EXPECT_EQ(feature_highlight_colour, 0x5F);
  EXPECT_EQ(windows_menu_colour, 0x3F);
  EXPECT_EQ(colour_block[5], 0x4E);
  EXPECT_EQ(colour_block[9], 0x01);
}

// ---- Message and error boxes ----

struct BoxCase {
  const char* name;
  std::function<void()> show;
  int beeps;
  int col, row, width, height;
  uint8_t attr;
  std::vector<std::pair<int, std::string>> lines;   // row, text from the column inside the left frame
  // True if the box itself takes a key before it returns; otherwise the key stays in the script.
  bool waits;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxTest : public SlotTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, BoxAtItsPlaceWithItsBeeps) {
  const BoxCase& b = GetParam();
  draw_base();
  // One key is queued for each box, so the number left, 0 or 1, shows whether the box read it.
  pc.text("k");
  b.show();
  EXPECT_EQ(pc.beeps(), b.beeps);
  EXPECT_EQ(pc.script_left(), b.waits ? 0u : 1u);
  // Last column and row of the box, both inclusive: column 20 with width 40 gives 59, row 8 with
  // height 7 gives 14.
  int right = b.col + b.width - 1;
  int bottom = b.row + b.height - 1;
  EXPECT_EQ(ScriptedPc::char_at(b.col, b.row), 0xC9) << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::char_at(right, b.row), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(b.col, bottom), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(right, bottom), 0xBC);
  // This cell lies in the shadow, which changes attributes only, so the dot of the base must still
  // be there.
  EXPECT_EQ(ScriptedPc::char_at(right + 1, bottom), '.') << "box no wider than stated";
  EXPECT_EQ(ScriptedPc::char_at(b.col, bottom + 1), '.') << "box no taller than stated";
  EXPECT_EQ(ScriptedPc::attr_at(b.col, b.row), b.attr);
  // The shadow starts one cell in from the corner, below the box and to its right.
  EXPECT_EQ(ScriptedPc::attr_at(b.col + 1, bottom + 1), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(right + 1, b.row + 1), shadow_colour);
  // The leading blanks are part of the expected text and so check the centring as well.
  for (const auto& [row, text] : b.lines)
    EXPECT_EQ(ScriptedPc::text_at(b.col + 1, row, static_cast<int>(text.size())), text) << "row " << row;
  // Every box also clears the bottom row and gives it the border colour, whatever was there
  // before.
  EXPECT_EQ(ScriptedPc::row_text(24), std::string(80, ' ')) << "empty key-help line";
  EXPECT_EQ(ScriptedPc::attr_at(40, 24), screen_border_colour);
}

// Errors beep twice, a mismatch or a finished message once, a wait box not at all. Texts are
// centred between the frames: in a box 40 wide, a line of 28 characters gets (38 - 28) / 2 = 5
// blanks. The path is the exception, with a fixed 5 blanks before its bracket. An empty second
// line makes the wait box one row lower, 5 instead of 6.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    ::testing::Values(
        BoxCase{"Error", [] { error_disk_full(); }, 2, 20, 8, 40, 7, 0x4E,
                {{10, "               Error !"}, {12, "      Disk Full. Press any key.      "}}, false},
        BoxCase{"WriteProtect", [] { error_disk(1); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, "    Write Protect. Press any key."}}, false},
        BoxCase{"NotInserted", [] { error_disk(2); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, "  Disk not inserted. Press any key."}}, false},
        BoxCase{"FileNotFound", [] { error_file_not_found(); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, "    File not found. Press any key."}}, false},
        BoxCase{"InvalidData", [] { error_invalid_data(); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, "     Invalid Data. Press any key."}}, false},
        BoxCase{"HelpFile", [] { error_help_file_not_found(); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, " Help file not found. Press any key."}}, false},
        BoxCase{"DriveName", [] { error_input_drive_name(); }, 2, 20, 8, 40, 7, 0x4E,
                {{12, "   Input Drive Name. Press any key."}}, false},
        BoxCase{"NoCom2", [] { show_no_com2_box(); }, 2, 20, 8, 40, 8, 0x4E,
                {{10, "        There is no COM2 port."}, {11, "       COM1 port now selected."},
                 {13, "            Press any key."}},
                false},
        BoxCase{"PathNotFound", [] { show_path_not_found_box("A:\\NOWHERE"); }, 2, 20, 8, 40, 9, 0x4E,
                {{10, "               ERROR !"}, {11, "       Drive or Path not found."},
                 {12, "            Press any key."}, {14, "     [A:\\NOWHERE]   "}},
                false},
        BoxCase{"ModelMismatch", [] { show_model_mismatch_box(); }, 1, 20, 8, 42, 8, 0x4E,
                {{10, "          Model Name Mismatch."}, {11, "     First Execute Read From Radio."},
                 {13, "             Press any key."}},
                false},
        BoxCase{"Message", [] { show_message_box("Done Reading The Radio Data.", "Press any key."); }, 1, 20, 8,
                40, 6, 0x7F, {{10, "     Done Reading The Radio Data."}, {11, "            Press any key."}},
                true},
        BoxCase{"WaitOneLine", [] { show_wait_box("Please wait.", ""); }, 0, 21, 8, 40, 5, 0x7F,
                {{10, "             Please wait."}}, false},
        BoxCase{"WaitTwoLines", [] { show_wait_box("Please wait for printing", "the Edit Data."); }, 0, 21, 8,
                40, 6, 0x7F, {{10, "       Please wait for printing"}, {11, "            the Edit Data."}},
                false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(SlotTest, WaitBoxTextBlinks) {
  show_wait_box("Please wait.", "");
  // The 12 letters start at column 21 + 1 + 13 = 35. Blinking is bit 0x80 of the attribute: 0x7F +
  // 0x80 = 0xFF.
  EXPECT_EQ(ScriptedPc::attr_at(35, 10), 0xFF);
  EXPECT_EQ(ScriptedPc::attr_at(21, 10), 0x7F) << "the frame does not blink";
}

TEST_F(SlotTest, WaitBoxTextIsTheWindowsColourLess128) {
  const struct {
    uint8_t windows, text;
  } cases[] = {{0x7F, 0xFF}, {0x1E, 0x9E}, {0xF0, 0x70}, {0x80, 0x00}};
  // The subtraction wraps within a byte, which flips the top bit: 0x1E - 0x80 gives 0x9E, and
  // 0xF0, which blinks already, gives a steady 0x70.
  for (const auto& c : cases) {
    windows_colour = c.windows;
    show_wait_box("Please wait.", "Reading.");
    EXPECT_EQ(ScriptedPc::attr_at(35, 10), c.text) << int(c.windows);
    // "Reading." is centred from column 37, so column 35 is a blank before it: the text colour
    // covers the padding too.
    EXPECT_EQ(ScriptedPc::attr_at(35, 11), c.text) << int(c.windows);
    EXPECT_EQ(ScriptedPc::attr_at(21, 8), c.windows) << int(c.windows);
  }
}

TEST_F(SlotTest, ALongPathStaysInsideThePathBox) {
  draw_base();
  show_path_not_found_box("A:\\A-VERY-LONG\\PATH-THAT-GOES-ON-AND-ON\\X");
  // Column 59 is the right frame, 20 + 40 - 1. The 41-character path must be cut so that its
  // closing bracket still fits, at column 57.
  EXPECT_EQ(ScriptedPc::char_at(59, 14), 0xBA);
  EXPECT_EQ(ScriptedPc::char_at(57, 14), ']');
}

}  // namespace

// The repeater information editor of a trunked system, driven by the scripted stand-in PC: what the window
// shows in its two forms, repeaters created by typing and removed by blanking, the switches, the cursor, the
// home-repeater warning on leaving, and the bytes the edits leave in the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "edit_window_fixture.h"
#include "editors/repeaters.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;
namespace scan = testpc::scan;
using namespace windowtest;

// The index is zero-based. A neighbour on each side lets whole-image comparisons catch an edit
// that disturbs system 1 or fails to move system 3 along.
constexpr int edited = 1;   // system 2: between a conventional system 1 and a trunking system 3

// Words are stored low byte first. Nothing checks the range, so `at + 1` must lie inside the
// buffer.
uint16_t word_in(const Bytes& b, int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
void put_word_in(Bytes& b, int at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The image starts with one table word per system. Its low 14 bits hold an address counted from
// 0x2600, so masking and subtracting gives an offset into the image; the upper two bits are not
// part of the address.
int record_of(int n) { return (word_in(image_bytes(), 2 * n) & 0x3FFF) - 0x2600; }

// A 5-byte repeater entry as the radio stores it.
struct Entry {
  // Counts from 1, so the repeater that the helpers call k is stored as k + 1.
  uint8_t number;   // with the raster flags in bits 6 and 7
  uint16_t rx, tx;
};

// The image `before` (the edited system without repeaters) with `entries` put after the edited system's
// record: everything behind moves up, the later systems' table words with it, and the repeater count says
// how many there are. Computed here byte by byte, without the storage module.
Bytes with_repeaters(const Bytes& before, const std::vector<Entry>& entries) {
  // The input must hold no repeaters for the edited system: the count byte is overwritten rather
  // than added to, and the entries go straight behind the record. They are written in the order
  // given, so callers list them by ascending repeater number.
  Bytes out = before;
  int record = (word_in(before, 2 * edited) & 0x3FFF) - 0x2600;
  // Every entry takes 5 bytes, so three repeaters move everything behind them by 15.
  int length = 5 * static_cast<int>(entries.size());
  Bytes block;
  for (const Entry& e : entries) {
    block.push_back(e.number);
    block.push_back(static_cast<uint8_t>(e.rx & 0xFF));
    block.push_back(static_cast<uint8_t>(e.rx >> 8));
    block.push_back(static_cast<uint8_t>(e.tx & 0xFF));
    block.push_back(static_cast<uint8_t>(e.tx >> 8));
  }
  // The system record is 25 bytes long and its groups follow it. Inserting here puts the repeaters
  // between the two and pushes the groups of this system and the later systems up together.
  out.insert(out.begin() + record + 25, block.begin(), block.end());
  // The insertion made the copy longer than an image. Cutting it back drops as many bytes from the
  // end, which is right as long as the end is unused free area.
  out.resize(image_size);
  // Offset 24, the last byte of the record, holds the number of repeaters.
  out[record + 24] = static_cast<uint8_t>(entries.size());
  // The loop starts behind the edited system because its own record stays where it is; what moves
  // lies after it. This relies on later systems being stored behind it.
  for (int n = edited + 1; n < 32; ++n) {
    uint16_t word = word_in(out, 2 * n);
    // An address of 0x3FFF marks a system that is not there. Adding the length to it would turn
    // the marker into a false address.
    if ((word & 0x3FFF) == 0x3FFF) continue;
    // Just the 14 address bits are moved and the two upper bits are put back unchanged. With three
    // entries, an address of 0x2700 becomes 0x270F.
    put_word_in(out, 2 * n, static_cast<uint16_t>((word & 0xC000) | ((word & 0x3FFF) + length)));
  }
  return out;
}

// Tests build an image with start(), may add repeaters or change flags directly, queue the keys,
// and then call run(). Afterwards they read the scripted screen through the place helpers and the
// result through radio_image. Queued keys are used up by one run, while the image and the beep
// count carry over to the next.
class RepeaterEditor : public EditWindowTest {
 protected:
  // A fresh image of the model: system 1 conventional with a group, system 2 trunking with groups 1 and 2
  // and no repeaters (home repeater 1), system 3 trunking with a group.
  void start(int model) {
    fresh_image(model);
    set_system_format(0, format_conventional);
    add_group(0, 0);
    set_system_format(edited, format_trunking);
    init_trunking_system(edited);
    add_group(edited, 0);
    add_group(edited, 1);
    // The name lies 5 bytes into the group and fills 8 characters without a terminator. Giving
    // group 2 a recognisable name lets a later test find it again after the groups have moved.
    std::memcpy(radio_image + (group_address(edited, 1) - 0x2600 + 5), "GROUP 2 ", 8);
    set_system_format(2, format_trunking);
    init_trunking_system(2);
    add_group(2, 4);
    for (int n = 0; n < 3; ++n) add_to_scan_lists(n);
    // This count is held apart from the image, so after changes made without the editor it has to
    // be brought into step with the computed value.
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    // The flag is global and would otherwise carry over from a case that confirmed an exit.
    exit_requested = 0;
  }

  // The editor on system 2 over the screen of dots with the free area line (run_over).
  static bool run() { return run_over([] { edit_repeaters(edited); }, true); }

  // Adds repeater k with these words (as a file or the radio would have it).
  static void put_repeater(int k, uint16_t rx, uint16_t tx, uint8_t raster = 0) {
    // add_repeater makes the room and moves what lies behind; the lines below then overwrite the
    // entry's contents. A failed ASSERT returns from this helper alone, not from the test that
    // called it.
    ASSERT_EQ(add_repeater(edited, k), 0);
    int at = repeater_address(edited, k) - 0x2600;
    // The raster flags share the byte with the number: k = 4 with 0xC0 gives 0xC5.
    radio_image[at] = static_cast<uint8_t>((k + 1) | raster);
    put_word(at + 1, rx);
    put_word(at + 3, tx);
    free_area_count = static_cast<uint16_t>(free_area_bytes());
  }
  // Groups of systems 1 and 3 and repeaters of system 3 until fewer than 5 bytes are free.
  static void fill_free_area() {
    // The area is filled from coarse to fine: groups of the conventional system take 19 bytes,
    // trunking groups 13 and repeaters 5. Each loop stops when its own piece no longer fits.
    // Counting starts at 1 and, below, at 5 because start() has already made group 0 of system 1
    // and group 4 of system 3.
    for (int k = 1; k < 250 && free_area_bytes() >= 19; ++k) ASSERT_EQ(add_group(0, k), 0);
    for (int k = 5; k < 250 && free_area_bytes() >= 13; ++k) ASSERT_EQ(add_group(2, k), 0);
    // Once the group loops have brought the area below 13 bytes, at most two repeaters still fit.
    // They go to system 3, so the edited system stays without any.
    for (int k = 0; free_area_bytes() >= 5; ++k) ASSERT_EQ(add_repeater(2, k), 0);
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    // Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, since a failure here would otherwise
    // let them go on with an area that still has room.
    ASSERT_LT(free_area_count, 5);
  }
  // Takes an image offset, not an address, so callers subtract 0x2600 first.
  static void put_word(int at, uint16_t v) {
    radio_image[at] = static_cast<uint8_t>(v & 0xFF);
    radio_image[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // The first word of the system record. The tests find the area code in bit 13 and the home
  // repeater in bits 8 to 12.
  static uint16_t flags() {
    return static_cast<uint16_t>(radio_image[record_of(edited)] | (radio_image[record_of(edited) + 1] << 8));
  }
  // Replaces bits 8 to 12 and leaves the others alone. The value must be 0 to 31; a larger one
  // would spill into the area code bit. Home repeater 7 is written as 0x0700.
  static void set_home(int home) {
    int at = record_of(edited);
    put_word(at, static_cast<uint16_t>((flags() & ~0x1F00) | (home << 8)));
  }

  // Screen places at the start positions: 800/900 MHz form at (19, 4), 400 MHz form at (9, 4).
  static bool fcc() { return has_fcc_channels(model_type); }
  // The helpers assume the window stands at its start position. After a test has moved it, the
  // places must be worked out from the new corner instead.
  static int x() { return fcc() ? 19 : 9; }
  // Ten repeaters stand below each other in each half, so repeater 2 (k = 1) and repeater 12 (k =
  // 11) share screen row 12.
  static int row_of(int k) { return 4 + 7 + k % 10; }
  static int number_col(int k) { return x() + (k < 10 ? 2 : (fcc() ? 24 : 32)); }
  static int field_col(int k, int field) {
    static const int fcc_cols[2][3] = {{6, 12, 18}, {28, 34, 40}};
    static const int uhf_cols[2][3] = {{6, 16, 26}, {36, 46, 56}};
    const int* half = fcc() ? fcc_cols[k < 10 ? 0 : 1] : uhf_cols[k < 10 ? 0 : 1];
    return x() + half[field];
  }
  static std::string field(int k, int f) {
    // Receive and Transmit show eight characters such as "500.0000"; channel, -12.5 and TEL take
    // three.
    int width = (!fcc() && f < 2) ? 8 : 3;
    return ScriptedPc::text_at(field_col(k, f), row_of(k), width);
  }
  static std::string status() { return ScriptedPc::text_at(29, 21, 27); }
  static std::string free_area_line() { return ScriptedPc::text_at(3, 3, 23); }

  // The cursor as row * 10 + column (rows 0 Area Code, 1 Home Repeater, 2-21 repeaters 1-20; columns 0-5),
  // read from the highlights; rows 0 and 1 show no column and give row * 10. -1 when the highlights name
  // no place or more than one.
  static int cursor() {
    // The first match is kept and a second one turns the result into -2, which no later match can
    // change. Both that and "nothing found" are returned as -1, so a highlight left behind by a
    // cursor move makes a test fail instead of being overlooked.
    int found = -1;
    auto hit = [&](int value) { found = found == -1 ? value : -2; };
    for (int r = 0; r < 2; ++r)
      if (cells_are(x() + 2, 4 + 3 + r, 13, feature_highlight_colour)) hit(r * 10);
    for (int k = 0; k < 20; ++k) {
      // The highlighted repeater number settles the row, and the fields are looked at just for
      // that row. If none of them carries its expected colour, the repeater counts as not found.
      if (!cells_are(number_col(k), row_of(k), 2, feature_highlight_colour)) continue;
      int half = k / 10;
      for (int f = 0; f < 3; ++f) {
        // Fields that take typing are shown in the input colour under the cursor, while switches
        // get the highlight colour. On 800/900 MHz just the channel is typed; on 400 MHz both
        // frequencies are.
        bool typed = f == 0 || (!fcc() && f == 1);
        int width = (!fcc() && f < 2) ? 8 : 3;
        // Columns run on across the halves: repeater 12 (k = 11) on its second field gives (11 +
        // 2) * 10 + 3 + 1 = 134.
        if (cells_are(field_col(k, f), row_of(k), width, typed ? field_attr() : feature_highlight_colour))
          hit((k + 2) * 10 + 3 * half + f);
      }
    }
    return found < 0 ? -1 : found;
  }
};

TEST_F(RepeaterEditor, The800MhzFormShowsAreaCodeHomeRepeaterAndTwentyRepeaters) {
  start(1);
  // Bit 15 of the Receive word is clear when TEL is Yes and set when it is No. The rest is the
  // channel index, here 1 for channel 1.
  put_repeater(0, 0x0001, 0x0001);    // channel 1, TEL Yes
  put_repeater(11, 0x8000 | 1305, 0x8000 | 1305);   // channel 700, TEL No
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::char_at(19, 4), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(63, 4), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(19, 21), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(63, 21), 0xBC);
  EXPECT_EQ(ScriptedPc::text_at(20, 5, 43), line_of(43, {{11, "Repeater Information"}}));
  EXPECT_EQ(ScriptedPc::char_at(19, 6), 0xC7);
  EXPECT_EQ(ScriptedPc::char_at(63, 6), 0xB6);
  EXPECT_EQ(ScriptedPc::text_at(20, 7, 43), line_of(43, {{1, "Area Code     :"}, {17, "0"}}));
  EXPECT_EQ(ScriptedPc::text_at(20, 8, 43), line_of(43, {{1, "Home Repeater :"}, {17, "1 "}}));
  EXPECT_EQ(ScriptedPc::text_at(20, 9, 43), std::string(43, ' '));
  EXPECT_EQ(ScriptedPc::text_at(20, 10, 43), line_of(43, {{1, "No  FCC  -12.5  TEL   No  FCC  -12.5  TEL"}}));
  // Window columns from 1: number at 2 and 24, channel at 6 and 28, shift at 12 and 34, TEL at 18 and 40.
  EXPECT_EQ(ScriptedPc::text_at(20, 11, 43),
            line_of(43, {{1, " 1"}, {5, "  1"}, {11, "No "}, {17, "Yes"}, {23, "11"}}));
  // Channel 700 has no -12.5 position, so its shift column shows stars instead of Yes or No.
  EXPECT_EQ(ScriptedPc::text_at(20, 12, 43),
            line_of(43, {{1, " 2"}, {23, "12"}, {27, "700"}, {33, "***"}, {39, "No "}}));
  EXPECT_EQ(ScriptedPc::text_at(20, 20, 43), line_of(43, {{1, "10"}, {23, "20"}}));
  EXPECT_EQ(ScriptedPc::text_at(20, 21, 43), std::string(43, '\xCD')) << "no status on Area Code";
  EXPECT_EQ(cursor(), 0);
  EXPECT_TRUE(cells_are(37, 7, 1, field_attr())) << "the area code field";
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"));
  EXPECT_EQ(ScriptedPc::attr_at(20, 22), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(64, 5), shadow_colour);
  // The dots left of the window must survive, which shows that drawing stays inside the frame and
  // its shadow.
  EXPECT_EQ(ScriptedPc::text_at(0, 12, 19), std::string(19, '.'));
}

TEST_F(RepeaterEditor, RepeaterRowsShowTheirStatusAndTheSwitchesTheirHelp) {
  start(1);
  put_repeater(0, 0x0001, 0x0001);
  // Two steps down pass Area Code and Home Repeater and reach repeater 1. In general n steps down
  // land on repeater n - 1.
  pc.down_arrow().down_arrow();
  ASSERT_TRUE(run());
  EXPECT_EQ(status(), "< FCC No. 1: 851.0125 MHz >") << dump();
  // The cell just left of the status text must still be the frame, so the text is laid into the
  // bottom border without widening.
  EXPECT_EQ(ScriptedPc::char_at(28, 21), 0xCD);
  EXPECT_EQ(cursor(), 20);
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main"));
  pc.right_arrow();
  ASSERT_TRUE(run()) << "a new visit starts on Area Code";
  EXPECT_EQ(cursor(), 0);
  pc.down_arrow().down_arrow().down_arrow().right_arrow();
  ASSERT_TRUE(run());
  EXPECT_EQ(cursor(), 31);
  EXPECT_EQ(status(), "< FCC No. 2:   No Data    >");
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main"));
  // Shift is pressed and not released, so the run ends while the help line for held Shift is on
  // show.
  pc.down_arrow().down_arrow().down_arrow().right_arrow().down(pc::shift_left);
  ASSERT_TRUE(run());
  EXPECT_EQ(help_line(), padded("S+F2:Select"));
}

TEST_F(RepeaterEditor, TypingAChannelCreatesTheRepeaterAndBlankingRemovesIt) {
  start(1);
  Bytes before = image_bytes();
  int free_before = free_area_bytes();
  // Four steps down reach repeater 3, leaving 1 and 2 empty. The new entry must therefore carry
  // its number, since its position in storage does not give it.
  pc.down_arrow().down_arrow().down_arrow().down_arrow().text("5").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  char line[32];
  std::snprintf(line, sizeof line, "Free Area  : %4d bytes", free_before - 5);
  EXPECT_EQ(free_area_line(), line);
  EXPECT_EQ(free_area_count, free_before - 5);
  EXPECT_EQ(field(2, 0), "  5");
  EXPECT_EQ(field(2, 1), "No ");
  EXPECT_EQ(field(2, 2), "No ") << "a new entry starts with TEL No";
  EXPECT_EQ(cursor(), 41) << "Enter goes on to the -12.5 column";
  EXPECT_EQ(status(), "< FCC No. 3: 851.1125 MHz >");
  // Channel 5 has index 2 * 5 - 1 = 9, and bit 15 is set in both words. Comparing the whole image
  // also checks the count byte, the moved groups and the table word of system 3.
  EXPECT_EQ(image_bytes(), with_repeaters(before, {{3, 0x8000 | 9, 0x8000 | 9}}));

  // Three blanks in the channel take the repeater out again.
  pc.down_arrow().down_arrow().down_arrow().down_arrow().text("   ").enter();
  ASSERT_TRUE(run());
  // Removal has to undo every effect of the creation, including the moved table word and the bytes
  // at the end of the image.
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(field(2, 0), "   ");
  EXPECT_EQ(field(2, 2), "   ");
  std::snprintf(line, sizeof line, "Free Area  : %4d bytes", free_before);
  EXPECT_EQ(free_area_line(), line);
}

TEST_F(RepeaterEditor, ChannelsAreBroughtIntoRangeAndBlanksInsideAreRefused) {
  start(1);
  put_repeater(0, 0x0001, 0x0001);
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().text("1 2").enter();
  ASSERT_TRUE(run());
  // The run ends with the box still open, because no key is left to close it.
  EXPECT_EQ(ScriptedPc::text_at(21, 12, 38), "     Invalid Data. Press any key.     ") << dump();
  EXPECT_EQ(image_bytes(), before);

  // The same input is played again with one more key, so that the state after closing the box can
  // be seen.
  pc.down_arrow().down_arrow().text("1 2").enter().key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(cursor(), 20) << "the key that closed the box moved nothing";

  // 999 is brought to channel 911 with a beep; the raster flags are cleared.
  start(1);
  // Beeps add up over runs, so the count is cleared before the part that checks it.
  pc.reset_beeps();
  put_repeater(0, 0xFFFF, 0xFFFF, 0xC0);   // a repeater without channel, as a file may hold one
  pc.down_arrow().down_arrow().text("999").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(field(0, 0), "911");
  EXPECT_EQ(field(0, 1), "***");
  EXPECT_EQ(cursor(), 22) << "no -12.5 position: Enter goes on to TEL";
  int at = repeater_address(edited, 0) - 0x2600;
  // The plain number 1 shows that typing a channel cleared both raster flags that were put in as
  // 0xC0.
  EXPECT_EQ(radio_image[at], 1);
  EXPECT_EQ(radio_image[at + 1] | (radio_image[at + 2] << 8), 0x8000 | 1520);
  EXPECT_EQ(radio_image[at + 3] | (radio_image[at + 4] << 8), 0x8000 | 1520);
}

TEST_F(RepeaterEditor, TheSwitchesChangeTheirBitsOnlyOnARepeaterThatExists) {
  start(1);
  put_repeater(2, 0x8000 | 9, 0x8000 | 9);   // channel 5, TEL No
  // -12.5 on: index 8, Transmit with it; TEL Yes.
  pc.down_arrow().down_arrow().down_arrow().down_arrow().right_arrow().fkey(2).right_arrow().key(scan::space, ' ');
  // Turning -12.5 on lowers the index by one in both words, 9 to 8. TEL Yes clears bit 15 in
  // Receive alone, which is why the two words differ afterwards.
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  int at = repeater_address(edited, 2) - 0x2600;
  EXPECT_EQ(field(2, 1), "Yes");
  EXPECT_EQ(field(2, 2), "Yes");
  EXPECT_EQ(radio_image[at + 1] | (radio_image[at + 2] << 8), 8);
  EXPECT_EQ(radio_image[at + 3] | (radio_image[at + 4] << 8), 0x8000 | 8) << "Transmit keeps its bit 15";
  EXPECT_EQ(status(), "< FCC No. 3: 851.1000 MHz >");
  EXPECT_EQ(pc.beeps(), 0);

  // On a row without a repeater F2 beeps and the image stays as it is.
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().down_arrow().right_arrow().fkey(2).right_arrow().key(scan::shift_f2);
  ASSERT_TRUE(run());
  // The first run ended with no beeps, so these two come from F2 on -12.5 and Shift-F2 on TEL, one
  // each.
  EXPECT_EQ(pc.beeps(), 2);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(field(1, 1), "   ");
  EXPECT_EQ(field(1, 2), "   ");
}

TEST_F(RepeaterEditor, A900MhzChannelGoesStraightToTel) {
  start(0);
  pc.down_arrow().down_arrow().text("400").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 1);
  // 399 is the highest channel of this model, so 400 is lowered to it with a beep rather than
  // refused.
  EXPECT_EQ(field(0, 0), "399");
  EXPECT_EQ(field(0, 1), "***");
  EXPECT_EQ(field(0, 2), "No ");
  EXPECT_EQ(cursor(), 22);
  EXPECT_EQ(status(), "< FCC No. 1: 939.9875 MHz >");
  pc.down_arrow().down_arrow().right_arrow().fkey(2);
  ASSERT_TRUE(run());
  // The count includes the beep from the first run; the refused F2 adds the second.
  EXPECT_EQ(pc.beeps(), 2) << "a 900 MHz channel has no -12.5 position";
  EXPECT_EQ(field(0, 1), "***");
}

TEST_F(RepeaterEditor, The400MhzFormTypesReceiveFillsTransmitAndBlankingTransmitRemoves) {
  start(3);   // F2, 488-520 MHz
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().text("500").enter();
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(field(0, 0), "500.0000");
  // The empty Transmit is filled with Receive plus 5 MHz.
  EXPECT_EQ(field(0, 1), "505.0000");
  EXPECT_EQ(field(0, 2), "No ");
  EXPECT_EQ(cursor(), 21);
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Enter:Input  F6:Rx+5MHz  Alt:Abort  Esc:Main"));
  // 500 MHz is 16000 steps of 12.5 kHz above 300 MHz, 505 MHz 16400; both raster flags set.
  EXPECT_EQ(image_bytes(), with_repeaters(before, {{0xC1, 0x8000 | 16000, 0x8000 | 16400}}));

  // One step right goes from Receive to Transmit, and eight blanks cover the whole field. Blanking
  // Transmit takes out the entire repeater, not just its Transmit frequency.
  pc.down_arrow().down_arrow().right_arrow().text("        ").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(field(0, 0), "        ");
  EXPECT_EQ(field(0, 1), "        ");
  EXPECT_EQ(field(0, 2), "   ");
}

TEST_F(RepeaterEditor, The400MhzFormShowsTheBandAndBothHalves) {
  start(4);
  // Frequencies count in steps of 12.5 kHz from 300 MHz, 80 steps to the MHz: 9600 / 80 = 120
  // gives 420 MHz, and 9200 / 80 = 115 gives 415 MHz.
  put_repeater(0, 0x0000 | 9600, 0x8000 | 9200, 0xC0);   // 420 and 415 MHz, TEL Yes
  // A Transmit word of 0xFFFF stands for no frequency and is shown as blanks, although the
  // repeater itself exists.
  put_repeater(19, 0x8000 | 10000, 0xFFFF, 0x40);        // 425 MHz, TEL No, no Transmit
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(ScriptedPc::char_at(9, 4), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(69, 21), 0xBC);
  EXPECT_EQ(ScriptedPc::text_at(10, 7, 59),
            line_of(59, {{1, "Area Code     :"}, {17, "0"}, {35, "( 403-430 MHz Radio )"}}));
  EXPECT_EQ(ScriptedPc::text_at(10, 9, 59), line_of(59, {{6, "Radio Frequency"}, {36, "Radio Frequency"}}));
  EXPECT_EQ(ScriptedPc::text_at(10, 10, 59),
            line_of(59, {{1, "No  Receive   Transmit  TEL   No  Receive   Transmit  TEL"}}));
  // Window columns from 1: number at 2 and 32, Receive at 6 and 36, Transmit at 16 and 46, TEL at 26 and 56.
  EXPECT_EQ(ScriptedPc::text_at(10, 11, 59),
            line_of(59, {{1, " 1"}, {5, "420.0000"}, {15, "415.0000"}, {25, "Yes"}, {31, "11"}}));
  EXPECT_EQ(ScriptedPc::text_at(10, 20, 59), line_of(59, {{1, "10"}, {31, "20"}, {35, "425.0000"}, {55, "No "}}));
  EXPECT_EQ(ScriptedPc::text_at(10, 21, 59), std::string(59, '\xCD')) << "no status line on 400 MHz";
}

TEST_F(RepeaterEditor, TransmitOfAMissingRepeaterAsksForReceiveFirst) {
  const std::string error = "           ERROR!!  First Input Rx Frequency Data.  Press any key                  ";
  start(2);
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().right_arrow().text("455").enter();
  ASSERT_TRUE(run());
  // The message is longer than the line, so it is cut to the 78 columns that remain after the two
  // leading blanks.
  EXPECT_EQ(help_line(), "  " + error.substr(0, 78)) << dump();
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(image_bytes(), before);

  // F6 and blanks there change nothing either; the error line goes with the next key.
  pc.down_arrow().down_arrow().right_arrow().text("455").enter().key(scan::space, ' ').fkey(6).text(" ").enter();
  // The space is used up by closing the error message. F6 and the blank then work on Transmit of a
  // repeater that still does not exist, and neither may create one.
  ASSERT_TRUE(run());
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(cursor(), 22) << "Enter after the blank went on to TEL";
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main"));
}

TEST_F(RepeaterEditor, TransmitF6AndTypedFrequenciesOn400Mhz) {
  start(2);   // F1, 450-488 MHz
  put_repeater(4, 0x8000 | 12800, 0x8000 | 13200, 0xC0);   // 460 / 465 MHz
  // F6 on Transmit: 465; Shift-F6: 463; a typed 470; a typed Receive of 486 keeps Transmit.
  pc.key(scan::down).key(scan::down).key(scan::down).key(scan::down).key(scan::down).key(scan::down).right_arrow();
  pc.key(scan::shift_f6);
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  // Shift-F6 sets Transmit to Receive plus 3 MHz, so 460 gives 463 whatever Transmit held before.
  EXPECT_EQ(field(4, 1), "463.0000");
  pc.key(scan::down).key(scan::down).key(scan::down).key(scan::down).key(scan::down).key(scan::down).right_arrow();
  // Enter after 470 goes on to TEL, so two steps left lead back to Receive. A Receive typed into
  // an existing repeater must not fill Transmit again, or 470 would be lost.
  pc.text("470").enter().left_arrow().left_arrow().text("486").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(field(4, 0), "486.0000");
  EXPECT_EQ(field(4, 1), "470.0000");
  int at = repeater_address(edited, 4) - 0x2600;
  // 0xC5 is repeater number 5 with both raster flags set.
  EXPECT_EQ(radio_image[at], 0xC5);
  EXPECT_EQ(radio_image[at + 1] | (radio_image[at + 2] << 8), 0x8000 | 14880);
  EXPECT_EQ(radio_image[at + 3] | (radio_image[at + 4] << 8), 0x8000 | 13600);
}

TEST_F(RepeaterEditor, AreaCodeAndHomeRepeaterAreBroughtIntoRange) {
  const struct {
    const char* area;
    const char* home;
    // Values too high or too low are brought to the nearest permitted one, with one beep for each
    // correction: area code 5 and home repeater 0 both become 1 and give two beeps.
    int area_code, home_repeater, beeps;
  } cases[] = {
      {"1", "7", 1, 7, 0},
      {"5", "0", 1, 1, 2},
      {"0", "25", 0, 20, 1},
      {"0", "20", 0, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " / " + c.home);
    start(1);
    // The mask covers bits 8 to 13, the home repeater and the area code together. What is left
    // must come through both edits unchanged.
    uint16_t other_bits = flags() & ~0x3F00;
    pc.reset_beeps();
    pc.text(c.area).enter().text(c.home).enter();
    ASSERT_TRUE(run());
    EXPECT_EQ(pc.beeps(), c.beeps);
    EXPECT_EQ((flags() >> 13) & 1, c.area_code);
    EXPECT_EQ((flags() >> 8) & 0x1F, c.home_repeater);
    EXPECT_EQ(flags() & ~0x3F00, other_bits);
    char shown[12];
    // The number is left-aligned in two columns, so 7 is shown as "7 ".
    std::snprintf(shown, sizeof shown, "%-2d", c.home_repeater);
    EXPECT_EQ(ScriptedPc::text_at(37, 8, 2), shown);
    EXPECT_EQ(cursor(), 20) << "Enter on Home Repeater goes to repeater 1";
  }
  // A blank home repeater (0 or 31) shows nothing.
  start(1);
  set_home(31);
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::text_at(37, 8, 2), "  ");
}

// One cursor move to check: the keys that lead up to and include the move, and the place that
// cursor() must then report. Repeater n is on row n + 1, so 124 means repeater 11 on the first
// switch of the right half.
struct MoveCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;
  int expected;   // row * 10 + column
};

TEST_F(RepeaterEditor, CursorMovesOverRowsAndHalves) {
  auto keys = [](std::initializer_list<uint8_t> scans) {
    // The scan codes are copied because the array behind an initializer_list is gone when the
    // returned function runs. The lambda owns its copy for the same reason.
    std::vector<uint8_t> list(scans);
    return [list](ScriptedPc& p) {
      for (uint8_t s : list) p.key(s);
    };
  };
  // Puts n steps down in front of the keys under test: 2 reaches repeater 1, 11 reaches repeater
  // 10 and 12 reaches repeater 11.
  auto downs = [](int n, std::initializer_list<uint8_t> then) {
    std::vector<uint8_t> list(static_cast<size_t>(n), scan::down);
    list.insert(list.end(), then);
    return [list](ScriptedPc& p) {
      for (uint8_t s : list) p.key(s);
    };
  };
  // The up and down cases treat the twenty repeaters as one list that closes through Area Code and
  // Home Repeater. Left and right instead go round the six columns of a single screen row, so
  // right from repeater 3's TEL leads to repeater 13.
  const MoveCase cases[] = {
      {"Down from repeater 10 to repeater 11, same kind of column", downs(11, {scan::right, scan::down}), 124},
      {"Down from repeater 10's TEL to repeater 11's TEL", downs(11, {scan::right, scan::right, scan::down}), 125},
      {"Up from repeater 11 to repeater 10", downs(12, {scan::right, scan::up}), 111},
      {"Up from Area Code to repeater 20", keys({scan::up}), 213},
      {"Down from repeater 20 to Area Code and on into repeater 1",
       keys({scan::up, scan::right, scan::down, scan::down, scan::down}), 21},
      {"Right on Area Code does nothing", keys({scan::right, scan::right, scan::down, scan::down}), 20},
      {"Right from the left TEL to the right first field", downs(4, {scan::right, scan::right, scan::right}), 143},
      {"Right from the right TEL back to the left",
       downs(4, {scan::right, scan::right, scan::right, scan::right, scan::right, scan::right}), 40},
      {"Left from the left first field to the right TEL", downs(3, {scan::left}), 135},
      {"Left from the right first field to the left TEL", downs(3, {scan::left, scan::left, scan::left, scan::left}),
       32},
      {"Enter on Area Code and Home Repeater", keys({scan::enter, scan::enter}), 20},
      {"Enter from TEL to the next repeater's first field", downs(2, {scan::left, scan::enter}), 133},
      {"Enter from repeater 10's TEL to repeater 11", downs(11, {scan::right, scan::right, scan::enter}), 123},
      {"Enter from repeater 20's TEL to Area Code", keys({scan::up, scan::right, scan::right, scan::enter}), 0},
      {"Enter on an empty row's channel goes to TEL", downs(2, {scan::enter}), 22},
      {"Enter on -12.5 goes to TEL", downs(2, {scan::right, scan::enter}), 22},
      {"other keys stay", downs(2, {scan::page_down, scan::home, scan::end, scan::tab}), 20},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(1);
    c.keys(pc);
    ASSERT_TRUE(run());
    EXPECT_EQ(cursor(), c.expected) << dump();
  }
}

// Unlike on 800/900 MHz, where Enter on an empty channel skips -12.5, Enter here stops at Transmit
// even when the row is empty.
TEST_F(RepeaterEditor, EnterOn400MhzGoesReceiveTransmitTel) {
  start(5);
  pc.down_arrow().down_arrow().enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(cursor(), 21) << dump();
  pc.down_arrow().down_arrow().enter().enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(cursor(), 22);
  EXPECT_EQ(help_line(), padded("  Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main"));
}

// The home repeater lies outside the repeaters that exist, which is the condition for the warning.
// Tests that want to leave without it change the home repeater or request an exit.
class RepeaterEditorLeaving : public RepeaterEditor {
 protected:
  // Repeaters 1-5, home repeater 7.
  void SetUp() override {
    start(1);
    // The index 2 * k + 1 gives channel k + 1, so repeaters 1 to 5 get channels 1 to 5 with TEL
    // No.
    for (int k = 0; k < 5; ++k)
      put_repeater(k, static_cast<uint16_t>(0x8000 | (2 * k + 1)), static_cast<uint16_t>(0x8000 | (2 * k + 1)));
    set_home(7);
  }
};

TEST_F(RepeaterEditorLeaving, AHomeRepeaterThatIsNoneOfTheRepeatersWarns) {
  pc.down_arrow().esc();
  // True here means that the warning box is still waiting for an answer.
  ASSERT_TRUE(run());
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(ScriptedPc::char_at(24, 8), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(54, 15), 0xBC);
  EXPECT_EQ(ScriptedPc::text_at(25, 9, 29), line_of(29, {{10, "Warning !"}}));
  EXPECT_EQ(ScriptedPc::text_at(25, 10, 29), line_of(29, {{4, "Home Repeater Number"}}));
  EXPECT_EQ(ScriptedPc::text_at(25, 11, 29), line_of(29, {{6, "is not correct !!"}}));
  EXPECT_EQ(ScriptedPc::text_at(25, 12, 29), line_of(29, {{8, "Are you sure?"}}));
  EXPECT_EQ(ScriptedPc::text_at(25, 14, 29), line_of(29, {{4, "[ Ok ]      [Cancel]"}}));
  EXPECT_TRUE(cells_are(29, 14, 6, feature_highlight_colour)) << "Ok is selected at first";
  // Columns 41 and 44 belong to the Cancel button, which must not be highlighted while Ok is
  // selected.
  EXPECT_EQ(ScriptedPc::attr_at(41, 14), general_message_colour);
  EXPECT_EQ(ScriptedPc::attr_at(44, 14), general_message_colour);
  EXPECT_EQ(ScriptedPc::attr_at(25, 9), general_message_colour);
}

TEST_F(RepeaterEditorLeaving, CancelStaysAndOkLeaves) {
  const struct {
    const char* name;
    std::function<void(ScriptedPc&)> answer;
    bool leaves;
  } cases[] = {
      {"C", [](ScriptedPc& p) { p.text("c"); }, false},
      {"Right, Enter", [](ScriptedPc& p) { p.right_arrow().enter(); }, false},
      {"F2, Enter", [](ScriptedPc& p) { p.fkey(2).enter(); }, false},
      {"Del, Enter", [](ScriptedPc& p) { p.key(scan::del).enter(); }, false},
      {"Esc", [](ScriptedPc& p) { p.esc(); }, false},
      {"Left, Left, Enter", [](ScriptedPc& p) { p.left_arrow().left_arrow().enter(); }, true},
      {"Enter", [](ScriptedPc& p) { p.enter(); }, true},
      {"O", [](ScriptedPc& p) { p.text("o"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stepping down first puts the cursor on Home Repeater. A cursor that was merely reset to Area
    // Code after Cancel would then be noticed.
    pc.down_arrow().esc();
    c.answer(pc);
    // The image is not rebuilt between cases: neither answer changes it, so the home repeater
    // stays wrong and each new visit warns again.
    EXPECT_EQ(run(), !c.leaves);
    if (c.leaves) {
      EXPECT_EQ(pending_command, cmd_esc);
      EXPECT_EQ(ScriptedPc::text_at(0, 10, 80), std::string(80, '.')) << "the screen under the editor is back";
    } else {
      EXPECT_EQ(cursor(), 10) << "the editor stays, the cursor where it was\n" << dump();
      EXPECT_EQ(ScriptedPc::text_at(21, 8, 15), "Home Repeater :") << "the box has gone";
    }
  }
}

TEST_F(RepeaterEditorLeaving, AltLeavesWithAltAfterOk) {
  // Enter answers the warning with Ok. The command that asked to leave has to outlast the box, so
  // Alt must not turn into Esc.
  pc.alt_tap().enter();
  EXPECT_FALSE(run());
  EXPECT_EQ(pending_command, cmd_alt);
}

TEST_F(RepeaterEditorLeaving, AHomeRepeaterThatExistsLeavesAtOnce) {
  // Repeater 5 is the last one that exists, so the search has to reach the end of the list. No key
  // is queued to answer a warning.
  set_home(5);
  pc.esc();
  EXPECT_FALSE(run());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(RepeaterEditorLeaving, AnExitConfirmedMeanwhileIsNotHeldUpByTheWarning) {
  // Takes the place of the exit window and acts as if the user had confirmed at once. F3 reaches
  // it through the hot keys.
  hot_key_windows.exit = [] { exit_requested = 1; };
  pc.down_arrow().fkey(3);
  EXPECT_FALSE(run());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(pc.beeps(), 0) << "no warning";

  // F3 inside the warning box leaves as well.
  exit_requested = 0;
  // Esc opens the warning and F3 then runs the hook from inside it. The confirmed exit has to
  // close the box and the editor together, without an answer to the question.
  pc.esc().fkey(3);
  EXPECT_FALSE(run());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(ScriptedPc::text_at(0, 10, 80), std::string(80, '.'));
}

TEST_F(RepeaterEditor, ARepeaterTheFreeAreaRefusesWritesNothing) {
  start(1);
  ASSERT_NO_FATAL_FAILURE(fill_free_area());
  // Taken after the filling, so that the comparison covers just what the refused edit did.
  Bytes before = image_bytes();
  pc.down_arrow().down_arrow().down_arrow().text("5").enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::text_at(21, 10, 38), "Free Area Over Flow !!  Press Any Key.") << dump();
  EXPECT_EQ(image_bytes(), before);

  // The extra key closes the message box, which makes the cursor and the empty field behind it
  // visible.
  pc.down_arrow().down_arrow().down_arrow().text("5").enter().key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(cursor(), 30) << "a refused repeater moves nothing";
  EXPECT_EQ(field(1, 0), "   ");

  // The same on 400 MHz through Receive.
  start(2);
  ASSERT_NO_FATAL_FAILURE(fill_free_area());
  before = image_bytes();
  // Typing Receive would create the repeater and fill Transmit. With no room neither may happen,
  // and the cursor stays on Receive instead of going on.
  pc.down_arrow().down_arrow().text("460").enter().key(scan::space, ' ');
  ASSERT_TRUE(run());
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(cursor(), 20);
}

TEST_F(RepeaterEditor, TheFreeAreaGoesIntoEveryScreenKeptUnderTheEditor) {
  start(1);
  int free_before = free_area_bytes();
  // The script is run directly below instead of through run(), because the slots have to be opened
  // after the screen is drawn and before the editor starts.
  draw_screen_under(true);
  // The slots the home screen and the trunking editor keep open under this editor.
  for (int slot : {4, 11}) {
    open_slot(slot);
    // The filling makes it visible which cells the editor writes into a kept screen.
    fill_slot_chars(slot, '-');
  }
  pc.down_arrow().down_arrow().text("1").enter();
  ASSERT_TRUE(testpc::run_script([] { edit_repeaters(edited); }));
  char line[32];
  std::snprintf(line, sizeof line, "Free Area  : %4d bytes", free_before - 5);
  for (int slot : {4, 11}) {
    uint8_t* buf = slot_buffer(slot);
    ASSERT_NE(buf, nullptr);
    std::string shown;
    // A kept screen has 160 bytes per row, a character and an attribute for each of 80 cells. Row
    // 3, column 3 is therefore at byte 3 * 160 + 6 = 486, and stepping by two skips the
    // attributes.
    for (int i = 0; i < 23; ++i) shown += static_cast<char>(buf[3 * 160 + (3 + i) * 2]);
    EXPECT_EQ(shown, line) << "slot " << slot;
    // Column 2, just before the text, must still hold the filling.
    EXPECT_EQ(buf[3 * 160 + 2 * 2], '-');
  }
  EXPECT_EQ(free_area_line(), line);
}

TEST_F(RepeaterEditor, EachFormMovesOnItsOwnAndKeepsItsPlace) {
  start(1);
  put_repeater(0, 0x0001, 0x0001);
  // Two steps left and one down take the corner from (19, 4) to (17, 5), and Enter ends the move.
  pc.key(scan::ctrl_f10).key(scan::ctrl_f1).left_arrow().left_arrow().down_arrow().enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::char_at(17, 5), 0xC9) << dump();
  // The channel is looked up from the moved corner because field() still works from the start
  // position.
  EXPECT_EQ(ScriptedPc::text_at(17 + 6, 5 + 7, 3), "  1");
  EXPECT_EQ(ScriptedPc::char_at(19, 4), '.');
  pc.esc();
  EXPECT_FALSE(run());
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::char_at(17, 5), 0xC9) << "the place holds for the next visit";

  // Changing the model selects the other form. It must appear at its own start position, untouched
  // by the move of the first.
  model_type = model_400_f1;
  ASSERT_TRUE(run());
  EXPECT_EQ(ScriptedPc::char_at(9, 4), 0xC9) << dump();
}

// Runs of edits against the bytes the radio expects, computed here: the entries after the system record,
// the groups and the later systems moved by 5 bytes per repeater.
TEST_F(RepeaterEditor, EditsLeaveTheRadiosBytes800Mhz) {
  start(1);
  Bytes before = image_bytes();
  // Repeater 12: channel 600, -12.5 on, TEL Yes. Repeater 3: channel 700 (Enter goes to TEL), TEL Yes
  // then No again. Repeater 1: channel 10. Repeater 2: made and removed. Home repeater 12.
  pc.enter().text("12").enter();                           // home 12, on to repeater 1
  pc.text("10").enter().enter().enter();                   // repeater 1 channel 10, on to repeater 2
  // The detour through repeater 2 must leave no trace: it is missing from the expected entries,
  // and its 5 bytes must be free again.
  pc.text("44").enter().key(scan::left).text(" ").enter();  // repeater 2 made and removed; Enter to TEL
  pc.enter();                                              // on to repeater 3
  // A new entry starts with TEL No, so three presses end on Yes. That is why the expected Receive
  // word of repeater 3 has bit 15 clear.
  pc.text("700").enter().fkey(2).fkey(2).fkey(2).enter();  // Enter goes to TEL; TEL 3 times; on to 4
  for (int i = 0; i < 8; ++i) pc.down_arrow();             // repeater 12's channel
  // Channel 600 has index 1199, which -12.5 lowers to 1198 in both words.
  pc.text("600").enter().fkey(2).enter().fkey(2);
  // Home repeater 12 exists by now, so Esc leaves without a question.
  pc.esc();
  EXPECT_FALSE(run()) << dump();
  // The record does not move when its own repeaters are added, so its offset in the edited image
  // also fits the copy taken before.
  uint16_t flags_before = word_in(before, record_of(edited));
  Bytes expected = with_repeaters(before, {{1, 0x8000 | 19, 0x8000 | 19},
                                           {3, 0x0000 | 1305, 0x8000 | 1305},
                                           {12, 0x0000 | 1198, 0x8000 | 1198}});
  put_word_in(expected, record_of(edited), static_cast<uint16_t>((flags_before & ~0x1F00) | (12 << 8)));
  EXPECT_EQ(image_bytes(), expected);
  // The groups of the system moved with it: group 2's name 15 bytes further on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(radio_image + record_of(edited) + 25 + 15 + 13 + 5), 8), "GROUP 2 ");
  // What is in use: 14 + 19 bytes for system 1 and its group, 25 + 15 + 26 for system 2 with three
  // repeaters and two groups, and 25 + 13 for system 3 and its group.
  EXPECT_EQ(free_area_count, free_area_size - (14 + 19) - (25 + 15 + 26) - (25 + 13));
}

TEST_F(RepeaterEditor, EditsLeaveTheRadiosBytes400Mhz) {
  start(5);   // Sp, 403-520 MHz
  Bytes before = image_bytes();
  // Repeater 20: Receive 403.0125, Transmit filled (408.0125), then Shift-F6 (406.0125). Repeater 11:
  // Receive 519, Transmit filled and brought to 520, TEL Yes. Repeater 10: Receive 450.004 (down to the
  // raster: 450.0000), Transmit typed 455.5.
  pc.key(scan::up).text("403.0125").enter().key(scan::shift_f6);
  // Nine steps up lead from repeater 20 to repeater 11, still on Transmit, so one step left is
  // needed to reach Receive.
  pc.key(scan::up).key(scan::up).key(scan::up).key(scan::up).key(scan::up).key(scan::up).key(scan::up);
  pc.key(scan::up).key(scan::up).key(scan::left).text("519").enter().enter().fkey(2);
  // Up from repeater 11 crosses into the left half and keeps the TEL column, so two steps left
  // reach Receive of repeater 10.
  pc.key(scan::up).key(scan::left).key(scan::left);
  pc.text("450.004").enter().text("455.5").enter();
  ASSERT_TRUE(run()) << dump();
  // Adding 0.5 rounds to the nearest step. 403.0125 MHz is step 8241, but the product may come out
  // slightly below that and plain truncation would then give 8240. Bit 15 is set for TEL No.
  auto steps = [](double mhz) { return static_cast<uint16_t>(0x8000 | static_cast<int>((mhz - 300.0) * 80 + 0.5)); };
  // The repeaters were typed in the order 20, 11, 10 but must be stored by ascending number, so
  // new entries have to be inserted in front of existing ones.
  Bytes expected = with_repeaters(before, {{0xC0 | 10, steps(450.0), steps(455.5)},
                                           {0xC0 | 11, static_cast<uint16_t>(steps(519.0) & 0x7FFF), steps(520.0)},
                                           {0xC0 | 20, steps(403.0125), steps(406.0125)}});
  EXPECT_EQ(image_bytes(), expected) << dump();
  EXPECT_EQ(field(19, 0), "403.0125");
  EXPECT_EQ(field(19, 1), "406.0125");
  // Receive plus 5 MHz would be 524, above the band's upper end of 520, so the filled value is
  // brought down to that end.
  EXPECT_EQ(field(10, 1), "520.0000");
  EXPECT_EQ(field(10, 2), "Yes");
}

}  // namespace

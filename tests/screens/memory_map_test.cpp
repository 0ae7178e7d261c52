// Program > Eeprom display: the memory map of the image, its cursor keys, page following and byte edit, and
// the screens that read the image after raw edits.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/storage.h"
#include "link/memory_map.h"
#include "pc/render.h"
#include "shell_fixture.h"

namespace {

using shelltest::cells_have_attr;
using shelltest::screen_utf8;
using testpc::repeat;
using testpc::ScriptedPc;
namespace scan = testpc::scan;

// What a row of the map shows from column 12: the radio address of its first byte without the last digit,
// the divider, the 16 bytes of the image from `start`.
std::string map_row(int start) {
  char text[80];
  int len = std::snprintf(text, sizeof text, "%03X_ \xB3 ", (0xE600 + start) >> 4);
  for (int i = 0; i < 16; ++i) len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "%02X ", radio_image[start + i]);
  return std::string(text, 54);
}

// Whether the 16 rows show the 256 bytes from `top`, the first row at the bottom.
::testing::AssertionResult shows_page(int top) {
  for (int i = 0; i < 16; ++i) {
    std::string got = ScriptedPc::text_at(12, 21 - i, 54);
    std::string want = map_row(top + 16 * i);
    if (got != want)
      return ::testing::AssertionFailure() << "row " << 21 - i << " shows \"" << got << "\", not \"" << want << "\"\n"
                                           << ScriptedPc::screen_dump();
  }
  return ::testing::AssertionSuccess();
}

std::string address_mark() { return ScriptedPc::text_at(11, 4, 6); }

// A key pressed `times` times.
ScriptedPc& press(ScriptedPc& p, int times, uint8_t scan_code) {
  for (int i = 0; i < times; ++i) p.key(scan_code);
  return p;
}

// A pattern that tells every byte of the header apart, and some bytes at the end of the image.
void fill_pattern() {
  for (int k = 0; k < 256; ++k) radio_image[k] = static_cast<uint8_t>(k ^ 0x5A);
  for (int k = image_size - 300; k < image_size; ++k) radio_image[k] = static_cast<uint8_t>(k * 7);
}

template <class Pc>
class MemoryMapTestOn : public shelltest::ShellTestOn<Pc> {
 protected:
  void SetUp() override {
    shelltest::ShellTestOn<Pc>::SetUp();
    eeprom_display_enabled = 1;
    fill_pattern();
  }
  // The menus from File to Program, then "Eeprom display".
  void open_map() {
    for (int i = 0; i < 3; ++i) this->pc.right_arrow();
    this->pc.text("e");
  }
  // Runs the menus; true when the script ran out with them still open.
  bool menus_wait() {
    this->start_menus();
    return testpc::run_script(this->menu_bar_on_slot_0);
  }
};

using MemoryMapTest = MemoryMapTestOn<ScriptedPc>;

TEST_F(MemoryMapTest, WindowShowsTheFirstPageWithTheRowsGrowingUpwards) {
  open_map();
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(screen_utf8(10, 1, 58), "╔" + repeat("═", 56) + "╗") << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::text_at(11, 2, 56), std::string(23, ' ') + "Memory Map" + std::string(23, ' '));
  EXPECT_EQ(ScriptedPc::text_at(19, 4, 47), "_0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F");
  EXPECT_EQ(address_mark(), "[E600]");
  EXPECT_EQ(screen_utf8(16, 5, 3), "─┬─");
  EXPECT_EQ(screen_utf8(16, 22, 3), "═╧═");
  EXPECT_TRUE(shows_page(0));
  EXPECT_EQ(ScriptedPc::text_at(12, 21, 12), "E60_ \xB3 5A 5B");
  EXPECT_EQ(ScriptedPc::text_at(12, 6, 7), "E6F_ \xB3 ");
  // The cursor byte, offset 0, in the selection colour.
  EXPECT_TRUE(cells_have_attr(19, 21, 2, feature_highlight_colour));
  EXPECT_TRUE(cells_have_attr(22, 21, 2, windows_colour));
  EXPECT_EQ(ScriptedPc::attr_at(68, 10), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(40, 23), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 47), "  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main");
}

TEST_F(MemoryMapTest, DigitsShiftIntoTheByteAndShowAtOnce) {
  open_map();
  pc.text("1a");
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(ScriptedPc::text_at(19, 21, 2), "1A");
  EXPECT_TRUE(cells_have_attr(19, 21, 2, feature_highlight_colour));
  EXPECT_EQ(radio_image[0], 0x5A) << "nothing stored yet";
}

TEST_F(MemoryMapTest, OneTwoThreeEnterStores23AtE600AndMovesToE601) {
  open_map();
  pc.text("123").enter();
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(address_mark(), "[E601]");
  EXPECT_EQ(ScriptedPc::text_at(19, 21, 2), "23");
  EXPECT_TRUE(cells_have_attr(19, 21, 2, windows_colour)) << "the stored byte back in the window colour";
  EXPECT_TRUE(cells_have_attr(22, 21, 2, feature_highlight_colour)) << "the cursor on E601";
  EXPECT_EQ(radio_image[0], 0x5A) << "the image changes only when the map is left";
}

TEST_F(MemoryMapTest, SevenThenRightStoresNothing) {
  open_map();
  pc.text("7").right_arrow().esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_EQ(radio_image[0], 0x5A);
  EXPECT_EQ(radio_image[1], 0x5B);
}

TEST_F(MemoryMapTest, TheTypedValueIsLostOnEveryKeyThatEndsTheEdit) {
  for (uint8_t key : {scan::up, scan::down, scan::left, scan::page_up, scan::page_down, scan::home, scan::end}) {
    SCOPED_TRACE(static_cast<int>(key));
    fill_pattern();
    menu_bar.current_menu = 0;
    open_map();
    pc.text("12").key(key).esc();
    EXPECT_FALSE(menus_wait());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(radio_image[k], static_cast<uint8_t>(k ^ 0x5A)) << k;
  }
}

TEST_F(MemoryMapTest, OtherKeysAreIgnoredInTheByteEdit) {
  open_map();
  pc.text("4xg").key(scan::tab, 9).text("2").enter().esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_EQ(radio_image[0], 0x42);
}

struct LeaveCase {
  const char* name;
  std::function<void(ScriptedPc&)> leave;
  bool menus_stay;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class LeavingTheMap : public MemoryMapTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheMap, AppliesTheChanges) {
  open_map();
  pc.text("c3").enter();   // E600
  pc.key(scan::end).text("9f").enter();   // FDFF, the last byte; Enter stays there
  GetParam().leave(pc);
  EXPECT_EQ(menus_wait(), GetParam().menus_stay) << ScriptedPc::screen_dump();
  EXPECT_EQ(radio_image[0], 0xC3);
  EXPECT_EQ(radio_image[image_size - 1], 0x9F);
  EXPECT_EQ(radio_image[1], 0x5B);
  if (GetParam().menus_stay) {
    EXPECT_EQ(ScriptedPc::text_at(21, 5, 14), "Eeprom display") << "back in the Program menu";
    EXPECT_EQ(ScriptedPc::screen_dump().find("Memory Map"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingTheMap,
                         ::testing::Values(LeaveCase{"Esc", [](ScriptedPc& p) { p.esc(); }, false},
                                           LeaveCase{"Alt", [](ScriptedPc& p) { p.alt_tap(); }, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(MemoryMapTest, EveryEntryStartsAtE600WithAFreshCopyOfTheImage) {
  open_map();
  pc.key(scan::end).text("12").alt_tap();   // typed, not stored, and left
  pc.text("e");                             // the map again from the Program menu
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(address_mark(), "[E600]");
  EXPECT_TRUE(shows_page(0));
}

struct MoveCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // after the map opened at E600
  const char* mark;                           // the address of the cursor byte
  int top;                                    // the offset the bottom row shows
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class CursorKeys : public MemoryMapTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorKeys, MoveTheCursorAndThePageFollows) {
  const MoveCase& c = GetParam();
  open_map();
  c.keys(pc);
  ASSERT_TRUE(menus_wait());
  EXPECT_EQ(address_mark(), c.mark) << ScriptedPc::screen_dump();
  EXPECT_TRUE(shows_page(c.top));
  // The cursor byte in the selection colour at its place in the page.
  unsigned mark = 0;
  ASSERT_EQ(std::sscanf(c.mark, "[%4X]", &mark), 1);
  int n = static_cast<int>(mark) - 0xE600;
  EXPECT_TRUE(cells_have_attr(19 + 3 * ((n - c.top) % 16), 21 - (n - c.top) / 16, 2, feature_highlight_colour))
      << ScriptedPc::screen_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursorKeys,
    ::testing::Values(
        MoveCase{"Right", [](ScriptedPc& p) { p.right_arrow(); }, "[E601]", 0},
        MoveCase{"EnterWithoutDigitsMovesOn", [](ScriptedPc& p) { p.enter().enter(); }, "[E602]", 0},
        MoveCase{"LeftFromTheFirstByte", [](ScriptedPc& p) { p.left_arrow(); }, "[E600]", 0},
        MoveCase{"LeftBack", [](ScriptedPc& p) { p.right_arrow().right_arrow().left_arrow(); }, "[E601]", 0},
        MoveCase{"UpGoesSixteenOn", [](ScriptedPc& p) { p.right_arrow().up_arrow(); }, "[E611]", 0},
        MoveCase{"DownFromTenDoesNothing", [](ScriptedPc& p) { press(p, 10, scan::right).down_arrow(); },
                 "[E60A]", 0},
        MoveCase{"DownFromSixteen", [](ScriptedPc& p) { p.up_arrow().down_arrow(); }, "[E600]", 0},
        MoveCase{"UpFrom6130DoesNothing",
                 [](ScriptedPc& p) {
                   p.key(scan::end);
                   press(p, 13, scan::left);
                   p.up_arrow();
                 },
                 "[FDF2]", 5888},
        MoveCase{"UpFrom6127", [](ScriptedPc& p) { p.key(scan::end); press(p, 16, scan::left); p.up_arrow(); },
                 "[FDFF]", 5888},
        MoveCase{"RightFromTheLastByte", [](ScriptedPc& p) { p.key(scan::end).right_arrow(); }, "[FDFF]", 5888},
        MoveCase{"EndShowsTheLastPage", [](ScriptedPc& p) { p.key(scan::end); }, "[FDFF]", 5888},
        MoveCase{"HomeAfterEnd", [](ScriptedPc& p) { p.key(scan::end).key(scan::home); }, "[E600]", 0},
        MoveCase{"PageUpPutsTheNextPageStartOnTheTopRow", [](ScriptedPc& p) { p.key(scan::page_up); },
                 "[E700]", 16},
        MoveCase{"PageUpTwice", [](ScriptedPc& p) { p.key(scan::page_up).key(scan::page_up); },
                 "[E800]", 272},
        MoveCase{"PageUpFromInsideAPage", [](ScriptedPc& p) { press(p, 5, scan::up).key(scan::page_up); },
                 "[E700]", 16},
        MoveCase{"PageUpOnTheLastPageDoesNothing",
                 [](ScriptedPc& p) { p.key(scan::end).key(scan::page_up); }, "[FDFF]", 5888},
        MoveCase{"PageDownOnTheFirstPageDoesNothing",
                 [](ScriptedPc& p) { press(p, 3, scan::up).key(scan::page_down); }, "[E630]", 0},
        MoveCase{"PageDownBackToTheFirstPage",
                 [](ScriptedPc& p) { p.key(scan::page_up).key(scan::page_down); }, "[E600]", 0},
        MoveCase{"PageDownFromTheLastByte", [](ScriptedPc& p) { p.key(scan::end).key(scan::page_down); },
                 "[FC00]", 5632},
        MoveCase{"UpPastTheTopRowScrollsOneLine", [](ScriptedPc& p) { press(p, 16, scan::up); }, "[E700]", 16},
        MoveCase{"DownPastTheBottomRowScrollsOneLine",
                 [](ScriptedPc& p) {
                   press(p, 17, scan::up);
                   press(p, 17, scan::down);
                 },
                 "[E600]", 0},
        MoveCase{"DownWithinTheRowsKeepsThePage",
                 [](ScriptedPc& p) {
                   press(p, 17, scan::up);
                   press(p, 10, scan::down);
                 },
                 "[E670]", 32},
        MoveCase{"RightFromTheTopRightByteScrolls",
                 [](ScriptedPc& p) {
                   press(p, 15, scan::up);
                   press(p, 15, scan::right);
                   p.right_arrow();
                 },
                 "[E700]", 16},
        MoveCase{"LeftFromTheBottomLeftByteScrolls",
                 [](ScriptedPc& p) {
                   press(p, 16, scan::up);
                   press(p, 15, scan::down);
                   p.left_arrow();
                 },
                 "[E60F]", 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---- What the terminal is sent ----

// Renders every frame the program shows as the terminal back end does, and counts the bytes.
class TerminalPc : public ScriptedPc {
 public:
  std::vector<size_t> sent;   // bytes of each frame that changed something
  void wait(uint64_t deadline_us, bool for_keys) override {
    std::string out;
    pc::render_update(&shown, pc::capture_frame(), pc::RenderOptions{}, &out);
    if (!out.empty()) sent.push_back(out.size());
    ScriptedPc::wait(deadline_us, for_keys);
  }
  size_t repaint_bytes() {
    pc::Shown fresh;
    std::string out;
    pc::render_repaint(&fresh, pc::capture_frame(), pc::RenderOptions{}, &out);
    return out.size();
  }
  pc::Shown shown;
};

using MemoryMapTerminalTest = MemoryMapTestOn<TerminalPc>;

TEST_F(MemoryMapTerminalTest, TheTerminalGetsOnlyWhatChanges) {
  // The rows of the first pages all alike (erased memory), so that a one-line scroll changes the row
  // labels and what comes in; the last page different in every byte.
  for (int k = 0; k < 1024; ++k) radio_image[k] = 0xFF;
  open_map();
  press(pc, 15, scan::up);   // E6F0, the top row: no scroll
  pc.right_arrow();           // one byte on: a move in the page
  pc.up_arrow();              // E701: one-line scroll
  pc.key(scan::end);          // the last page: every row again
  pc.key(scan::home);         // the first page again
  ASSERT_TRUE(menus_wait());
  ASSERT_GE(pc.sent.size(), 4u);
  size_t repaint = pc.repaint_bytes();
  std::vector<size_t> last(pc.sent.end() - 4, pc.sent.end());
  size_t in_page = last[0], scroll = last[1], to_end = last[2], to_home = last[3];
  SCOPED_TRACE("in page " + std::to_string(in_page) + ", scroll " + std::to_string(scroll) + ", to the end " +
               std::to_string(to_end) + ", home " + std::to_string(to_home) + ", repaint " + std::to_string(repaint));
  EXPECT_LT(in_page, 80u) << "two cells and the address";
  EXPECT_LT(scroll, 300u) << "the labels and the new row";
  EXPECT_GT(scroll, in_page);
  EXPECT_GT(to_end, scroll) << "every row's bytes differ";
  EXPECT_LT(to_end, repaint / 2) << "never the whole screen";
  EXPECT_LT(to_home, repaint / 2);
  EXPECT_EQ(address_mark(), "[E600]");
}

// ---- The screens that read the image after raw edits ----

TEST_F(MemoryMapTest, AfterRawEditsTheHomeScreenAndTheEditorsStayInsideTheImage) {
  set_image_defaults();
  set_test_frequency_defaults_800();
  // Systems 1 and 3 trunking, system 2 conventional, as the home screen makes them.
  ASSERT_EQ(make_system_of_format(0, format_trunking), format_trunking);
  ASSERT_EQ(make_system_of_format(1, format_conventional), format_conventional);
  ASSERT_EQ(make_system_of_format(2, format_trunking), format_trunking);
  ASSERT_EQ(add_group(0, 0), 0);

  open_map();
  pc.text("F0").enter().text("3F").enter();   // system 1's record far beyond the image (0x3FF0)
  pc.text("20").enter().text("26").enter();   // system 2's record inside the header (0x2620)
  pc.text("E2").enter().text("3D").enter();   // system 3's record in the last 30 bytes (0x3DE2)
  press(pc, 4, scan::up);
  press(pc, 6, scan::left);                  // E640: the system count
  pc.text("00").enter();
  pc.text("FA").enter().text("FA").enter().text("FA").enter();   // 250 groups for systems 1-3
  pc.esc();
  EXPECT_FALSE(menus_wait());
  EXPECT_EQ(get_word(0), 0x3FF0);
  EXPECT_EQ(get_word(4), 0x3DE2);
  EXPECT_EQ(get_byte(system_count_at), 0);
  EXPECT_EQ(get_byte(group_count_at + 2), 250);

  // The home screen as it comes up: records beyond the image or in the header are no systems.
  run_home();
  EXPECT_EQ(ScriptedPc::text_at(3, 7, 17), " 1 : Not Used    ") << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::text_at(3, 8, 17), " 2 : Not Used    ");
  EXPECT_EQ(ScriptedPc::text_at(3, 9, 17), " 3 : Trunking    ") << "a record that fits, with 250 groups claimed";

  // System 3's editor opens on what its record claims.
  pc.down_arrow().down_arrow().enter();
  run_home();
  EXPECT_EQ(help_screen, 1231) << "in the trunking editor\n" << ScriptedPc::screen_dump();

  // Then every system opened, its format pop-up, a new format.
  home_screen.home_row = 0;
  for (int n = 0; n < 3; ++n) pc.enter().esc().down_arrow();
  pc.key(scan::home).key(scan::space, ' ').down_arrow().enter();
  pc.down_arrow().key(scan::space, ' ').enter().enter().enter().esc();
  run_home();
  SCOPED_TRACE(ScriptedPc::screen_dump());
  EXPECT_EQ(ScriptedPc::text_at(3, 8, 17), " 2 : Not Used    ") << "no readable record in the header";
  EXPECT_LE(free_area_count, free_area_size);
  unsigned shown_free = 0;
  ASSERT_EQ(std::sscanf(ScriptedPc::text_at(3, 3, 23).c_str(), "Free Area  : %u bytes", &shown_free), 1);
  EXPECT_LE(shown_free, static_cast<unsigned>(free_area_size));
  for (int n = 0; n < system_slots; ++n) {
    int at = readable_record(n);
    if (at < 0) continue;
    EXPECT_LE(at + (system_format(n) == format_trunking ? trunking_record_size : conventional_record_size), image_size) << n;
  }
}

}  // namespace

// The QT/DQT pick list over an editor screen, driven by the scripted stand-in PC.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "editors/tones.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;
namespace scan = testpc::scan;

constexpr int list_col = 60, list_row = 7, rows = 10;

class PickTone : public ::testing::Test {
 protected:
  void SetUp() override {
    free_all_slots();
    set_colour_defaults();
    // The editor screen under the list: dots in the display colour.
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, display_back_colour);
    show_slot(0);
    std::strcpy(text, "12345XY");
  }
  void TearDown() override { free_all_slots(); }

  // Runs the list with the script given; true when the list closed by itself (false: it was still waiting
  // for a key when the script ran out, and the screen shows it as it stands).
  bool run() {
    try {
      pick_tone(text);
    } catch (const testpc::ScriptEnded&) {
      return false;
    }
    return true;
  }

  static std::string cell_at(int column, int row) { return ScriptedPc::text_at(list_col + 6 * column, list_row + row, 5); }

  // The one highlighted cell as column * 100 + row; -1 when none or more than one, or a cell is only
  // partly highlighted.
  static int cursor() {
    int found = -1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < 3; ++c) {
        int lit = 0;
        for (int k = 0; k < 5; ++k) lit += ScriptedPc::attr_at(list_col + 6 * c + k, list_row + r) == feature_highlight_colour;
        if (lit == 0) continue;
        if (lit != 5 || found >= 0) return -1;
        found = c * 100 + r;
      }
    }
    return found;
  }

  // The ten rows show cells top ... top + 9 of the three columns between the dividers, in the window colour.
  static void expect_rows_from(int top) {
    for (int r = 0; r < rows; ++r) {
      std::string line = std::string(tone_list_cell(0, top + r)) + "\xB3" + tone_list_cell(1, top + r) + "\xB3" +
                         tone_list_cell(2, top + r);
      EXPECT_EQ(ScriptedPc::text_at(list_col, list_row + r, 17), line) << "row " << r << "\n" << ScriptedPc::screen_dump();
      EXPECT_EQ(ScriptedPc::attr_at(list_col + 5, list_row + r), windows_colour);
      EXPECT_EQ(ScriptedPc::attr_at(list_col + 11, list_row + r), windows_colour);
    }
  }

  ScriptedPc pc;
  char text[8];
};

TEST_F(PickTone, OpensOverTheEditorWithTheFirstQtToneUnderTheCursor) {
  EXPECT_FALSE(run());
  // Frame, title and dividers.
  const struct {
    int col, row;
    uint8_t ch;
  } frame[] = {
      {59, 4, 0xC9}, {60, 4, 0xCD}, {77, 4, 0xBB}, {59, 5, 0xBA}, {77, 5, 0xBA}, {59, 6, 0xC7}, {60, 6, 0xC4},
      {65, 6, 0xC2}, {71, 6, 0xC2}, {77, 6, 0xB6}, {59, 7, 0xBA}, {65, 7, 0xB3}, {71, 16, 0xB3}, {77, 16, 0xBA},
      {59, 17, 0xC8}, {64, 17, 0xCD}, {65, 17, 0xCF}, {71, 17, 0xCF}, {77, 17, 0xBC},
  };
  for (const auto& f : frame) EXPECT_EQ(ScriptedPc::char_at(f.col, f.row), f.ch) << f.col << "," << f.row;
  EXPECT_EQ(ScriptedPc::text_at(59, 5, 19), "\xBA     QT/DQT      \xBA");
  EXPECT_EQ(ScriptedPc::attr_at(65, 5), windows_colour);
  expect_rows_from(0);
  EXPECT_EQ(cell_at(0, 0), " 67.0");
  EXPECT_EQ(cursor(), 0);
  // Shadow below and right of the box; the editor screen around it stays.
  EXPECT_EQ(ScriptedPc::attr_at(60, 18), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(78, 5), shadow_colour);
  EXPECT_EQ(ScriptedPc::char_at(58, 10), '.');
  EXPECT_EQ(ScriptedPc::attr_at(58, 10), display_back_colour);
  EXPECT_EQ(ScriptedPc::text_at(2, 24, 45), "Arrows:Move  Alt:Abort  Enter:Input  Esc:Main");
}

struct MoveCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;
  int top, column, row;
};

TEST_F(PickTone, CursorAndListMoves) {
  auto repeat = [](ScriptedPc& p, int n, uint8_t key) {
    for (int i = 0; i < n; ++i) p.key(key);
  };
  const MoveCase cases[] = {
      {"Up at the first cell", [](ScriptedPc& p) { p.up_arrow(); }, 0, 0, 0},
      {"Down one row", [](ScriptedPc& p) { p.down_arrow(); }, 0, 0, 1},
      {"End", [](ScriptedPc& p) { p.key(scan::end); }, 73, 0, 9},
      {"End then Down", [](ScriptedPc& p) { p.key(scan::end).down_arrow(); }, 73, 0, 9},
      {"Down at the last cell", [&](ScriptedPc& p) { repeat(p, 83, scan::down); }, 73, 0, 9},
      {"Left from the QT column", [](ScriptedPc& p) { p.left_arrow(); }, 0, 2, 0},
      {"Right from the I column", [](ScriptedPc& p) { p.left_arrow().right_arrow(); }, 0, 0, 0},
      {"Right twice", [](ScriptedPc& p) { p.right_arrow().right_arrow(); }, 0, 2, 0},
      {"PgDn", [](ScriptedPc& p) { p.down_arrow().down_arrow().key(scan::page_down); }, 10, 0, 0},
      {"F7", [](ScriptedPc& p) { p.fkey(7); }, 10, 0, 0},
      {"PgDn stops at 73", [&](ScriptedPc& p) { repeat(p, 8, scan::page_down); }, 73, 0, 0},
      {"F7 and PgDn together", [](ScriptedPc& p) { p.fkey(7).key(scan::page_down).fkey(7); }, 30, 0, 0},
      {"PgUp from the end", [](ScriptedPc& p) { p.key(scan::end).key(scan::page_up); }, 63, 0, 0},
      {"F8 from the end", [](ScriptedPc& p) { p.key(scan::end).fkey(8).fkey(8); }, 53, 0, 0},
      {"PgUp stops at 0", [](ScriptedPc& p) { p.down_arrow().key(scan::page_up); }, 0, 0, 0},
      {"F8 from top 5", [&](ScriptedPc& p) {
         repeat(p, 14, scan::down);
         p.fkey(8);
       }, 0, 0, 0},
      {"Home", [](ScriptedPc& p) { p.key(scan::end).right_arrow().key(scan::home); }, 0, 1, 0},
      {"the column stays on vertical moves", [](ScriptedPc& p) {
         p.right_arrow().key(scan::page_down).down_arrow().key(scan::end).up_arrow();
       }, 73, 1, 8},
      {"scroll down by one line", [&](ScriptedPc& p) { repeat(p, 10, scan::down); }, 1, 0, 9},
      {"scroll down then up by one line", [&](ScriptedPc& p) {
         repeat(p, 12, scan::down);
         repeat(p, 11, scan::up);
       }, 1, 0, 0},
      {"scroll up to the first line", [&](ScriptedPc& p) {
         repeat(p, 12, scan::down);
         repeat(p, 20, scan::up);
       }, 0, 0, 0},
      {"other keys are ignored", [](ScriptedPc& p) { p.down_arrow().text("5A ").key(scan::tab, 9).key(scan::ins); }, 0, 0, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.keys(pc);
    ASSERT_FALSE(run());
    expect_rows_from(c.top);
    EXPECT_EQ(cursor(), c.column * 100 + c.row) << ScriptedPc::screen_dump();
    EXPECT_STREQ(text, "12345XY");
    free_all_slots();
  }
}

TEST_F(PickTone, EnterCopiesTheCellAndClosesTheList) {
  pc.down_arrow().right_arrow().enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(pending_command, cmd_enter);
  // Five characters; the caller's text after them stays.
  EXPECT_STREQ(text, "D025NXY");
  // The editor screen is back.
  EXPECT_EQ(ScriptedPc::text_at(59, 4, 19), std::string(19, '.'));
  EXPECT_EQ(ScriptedPc::attr_at(60, 8), display_back_colour);
}

TEST_F(PickTone, EnterAfterScrollingCopiesTheCellUnderTheCursor) {
  for (int i = 0; i < 12; ++i) pc.down_arrow();
  pc.left_arrow().enter();
  ASSERT_TRUE(run());
  EXPECT_EQ(pending_command, cmd_enter);
  EXPECT_STREQ(text, "D073IXY");   // cell 12 of the "I" column
}

TEST_F(PickTone, EscClosesAndLeavesTheText) {
  pc.down_arrow().right_arrow().esc();
  ASSERT_TRUE(run());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_STREQ(text, "12345XY");
  EXPECT_EQ(ScriptedPc::text_at(59, 7, 19), std::string(19, '.'));
}

TEST_F(PickTone, AltClosesAsAnOrdinaryKeySoTheEditorStaysOpen) {
  pc.down_arrow().alt_tap();
  ASSERT_TRUE(run());
  EXPECT_EQ(pending_command, 99);
  EXPECT_STREQ(text, "12345XY");
  EXPECT_EQ(ScriptedPc::text_at(59, 7, 19), std::string(19, '.'));
}

// A conventional 800 MHz group whose Encode tone is picked from the list.
class PickToneForGroup : public PickTone {
 protected:
  void SetUp() override {
    PickTone::SetUp();
    model_type = model_800;
    set_image_defaults();
    set_system_format(0, format_conventional);
    add_group(0, 0);
    char tone[tone_text_size] = " 67.0";
    ASSERT_EQ(store_tone(0, 0, 1, tone), 0);
  }
};

TEST_F(PickToneForGroup, ABlankQtCellIsPickedAndTheStoreRejectsIt) {
  // Cell 40 of the QT column, one of the blank cells after the 38 tones, under the cursor.
  for (int i = 0; i < 4; ++i) pc.key(scan::page_down);
  ASSERT_FALSE(run());
  expect_rows_from(40);
  EXPECT_EQ(cell_at(0, 0), "     ");
  EXPECT_EQ(cell_at(1, 0), "D306N");
  EXPECT_EQ(cursor(), 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ScriptedPc::attr_at(list_col + k, list_row), feature_highlight_colour);
  EXPECT_EQ(ScriptedPc::attr_at(list_col + 6, list_row), windows_colour);
  free_all_slots();

  // Picked with Enter, the blank text goes to the store, which rejects it: the editor shows the error.
  for (int i = 0; i < 4; ++i) pc.key(scan::page_down);
  pc.enter();
  std::strcpy(text, " 67.0");
  ASSERT_TRUE(run());
  ASSERT_EQ(pending_command, cmd_enter);
  EXPECT_STREQ(text, "     ");
  uint8_t before[image_size];
  std::memcpy(before, radio_image, image_size);
  EXPECT_EQ(store_tone(0, 0, 1, text), tone_not_code);
  EXPECT_EQ(std::memcmp(before, radio_image, image_size), 0);
  char shown[tone_text_size];
  show_tone(0, 0, 1, shown);
  EXPECT_STREQ(shown, " 67.0");
  error_invalid_data();
  EXPECT_NE(ScriptedPc::row_text(12).find("Invalid Data. Press any key."), std::string::npos)
      << ScriptedPc::screen_dump();
}

TEST_F(PickToneForGroup, APickedCodeIsStoredAsTheGroupsTone) {
  for (int i = 0; i < 82; ++i) pc.down_arrow();
  pc.right_arrow().right_arrow().enter();
  std::strcpy(text, " 67.0");
  ASSERT_TRUE(run());
  EXPECT_STREQ(text, "D754I");
  EXPECT_EQ(store_tone(0, 0, 1, text), 0);
  char shown[tone_text_size];
  show_tone(0, 0, 1, shown);
  EXPECT_STREQ(shown, "D754I");
}

}  // namespace

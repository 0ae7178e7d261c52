// The window move (Ctrl-F10, then Ctrl-F1): the outline with "Move  Mode", the arrows with their row and
// column limits and the wrap, the new place kept for the run, a key after Ctrl-F10 that is not Ctrl-F1
// handed back to the window, and every movable window of the feature settings offering it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "feature_options_fixture.h"
#include "shell/exit_dialog.h"

namespace {

using namespace featuretest;

class MoveWindowTest : public FeatureTest {
 protected:
  void start_move() { pc.key(scan::ctrl_f10).key(scan::ctrl_f1); }

  // The Feature Option frame (75 x 15) with its title at (col, row).
  void expect_feature_window_at(int col, int row) {
    EXPECT_EQ(screen_utf8(col, row, 75), "╔" + repeat("═", 73) + "╗");
    EXPECT_EQ(ScriptedPc::text_at(col + 1, row + 1, 73), centred("Feature Option", 73));
    EXPECT_EQ(ScriptedPc::text_at(col + 2, row + 3, 31), "T.O.T.(Dispatch)    : [ 60] sec");
    EXPECT_EQ(screen_utf8(col, row + 14, 1), "╚");
  }
};

TEST_F(MoveWindowTest, MoveModeShowsAnOutlineOfTheWindowWithItsShadow) {
  start_move();
  pc.right_arrow();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(3, 5, 75), "╔" + repeat("═", 73) + "╗");
  for (int r = 6; r < 19; ++r) {
    if (r == 12) continue;
    EXPECT_EQ(screen_utf8(3, r, 75), "║" + std::string(73, ' ') + "║") << r;
  }
  EXPECT_EQ(ScriptedPc::text_at(3 + 32, 12, 10), "Move  Mode");
  EXPECT_EQ(screen_utf8(3, 19, 75), "╚" + repeat("═", 73) + "╝");
  EXPECT_TRUE(cells_have_attr(4, 20, 75, shadow_colour));
  EXPECT_EQ(window_places.feature_window.col, 2);   // not before the move ends
}

TEST_F(MoveWindowTest, WindowRedrawsAtItsNewPlaceAndKeepsItForTheRun) {
  start_move();
  pc.right_arrow().right_arrow().down_arrow().enter();
  EXPECT_TRUE(run_feature());
  SCOPED_TRACE(dump());
  EXPECT_EQ(window_places.feature_window.col, 4);
  EXPECT_EQ(window_places.feature_window.row, 6);
  expect_feature_window_at(4, 6);
  EXPECT_EQ(dump().find("Move  Mode"), std::string::npos);
  // The window is still on its field, and the move changed no byte of the image.
  EXPECT_TRUE(cells_have_attr(6, 9, 19, feature_highlight_colour));

  pc.esc();
  EXPECT_FALSE(run_feature());
  EXPECT_TRUE(run_feature());
  expect_feature_window_at(4, 6);
}

struct WrapCase {
  const char* what;
  int col, row;
  uint8_t key;
  int times;
  int to_col, to_row;
};

// Feature Option is 75 x 15: rows 4 to 23 - 15, columns 0 to 79 - 75.
TEST_F(MoveWindowTest, MovesWrapAtEachEdge) {
  const WrapCase cases[] = {
      {"up from row 4 comes in at row 8", 2, 4, scan::up, 1, 2, 8},
      {"down from row 8 comes in at row 4", 2, 8, scan::down, 1, 2, 4},
      {"left from column 0 comes in at column 4", 0, 5, scan::left, 1, 4, 5},
      {"right from column 4 comes in at column 0", 4, 5, scan::right, 1, 0, 5},
      {"five rows down go round once", 2, 5, scan::down, 5, 2, 5},
      {"keys other than arrows and the three that end do nothing", 2, 5, scan::home, 3, 2, 5},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    window_places.feature_window.col = static_cast<uint8_t>(c.col);
    window_places.feature_window.row = static_cast<uint8_t>(c.row);
    start_move();
    for (int i = 0; i < c.times; ++i) pc.key(c.key);
    pc.enter();
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(window_places.feature_window.col, c.to_col);
    EXPECT_EQ(window_places.feature_window.row, c.to_row);
    expect_feature_window_at(c.to_col, c.to_row);
  }
}

TEST_F(MoveWindowTest, EscAndAltEndMoveModeLikeEnterAndTheWindowStaysOpen) {
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "Alt");
    window_places.feature_window.col = 2;
    start_move();
    pc.left_arrow();
    if (esc)
      pc.esc();
    else
      pc.alt_tap();
    EXPECT_TRUE(run_feature());
    EXPECT_EQ(window_places.feature_window.col, 1);
    expect_feature_window_at(1, 5);
  }
}

struct HandBackCase {
  const char* what;
  std::function<void(testpc::ScriptedPc&)> keys;
  std::function<void()> check;
};

TEST_F(MoveWindowTest, KeyAfterCtrlF10ThatIsNotCtrlF1ReachesTheWindow) {
  const HandBackCase cases[] = {
      {"Down moves to the next field",
       [](testpc::ScriptedPc& p) { p.key(scan::ctrl_f10).down_arrow(); },
       [] { EXPECT_TRUE(cells_have_attr(4, 9, 19, feature_highlight_colour)); }},
      {"Right steps a number field",
       [](testpc::ScriptedPc& p) { p.down_arrow().key(scan::ctrl_f10).right_arrow(); },
       [] { EXPECT_EQ(radio_image[tot_tel_at], 12); }},
      {"Space toggles a selection field",
       [](testpc::ScriptedPc& p) {
         for (int i = 0; i < 9; ++i) p.down_arrow();
         p.key(scan::ctrl_f10).key(scan::space, ' ');
       },
       [] { EXPECT_EQ(option_flags() & option_free_sys_ring_back_bit, 0); }},
      {"Tab switches the column",
       [](testpc::ScriptedPc& p) { p.key(scan::ctrl_f10).key(scan::tab, 9); },
       [] { EXPECT_TRUE(cells_have_attr(42, 8, 18, feature_highlight_colour)); }},
  };
  for (const HandBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_image_defaults();
    c.keys(pc);
    EXPECT_TRUE(run_feature());
    c.check();
    EXPECT_EQ(dump().find("Move  Mode"), std::string::npos) << dump();
    EXPECT_EQ(window_places.feature_window.col, 2);
    EXPECT_EQ(window_places.feature_window.row, 5);
  }

  // Esc after Ctrl-F10 closes the window.
  pc.key(scan::ctrl_f10).esc();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(pending_command, cmd_esc);
}

TEST_F(MoveWindowTest, ExitConfirmedDuringMoveModeUnwindsTheWindow) {
  install_exit_hot_key();
  start_move();
  pc.right_arrow().fkey(3).enter();
  EXPECT_FALSE(run_feature());
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(dump().find("Move  Mode"), std::string::npos) << dump();
}

// Every movable window of the feature settings offers the move and keeps its new place.
struct WindowCase {
  const char* what;
  std::function<void(testpc::ScriptedPc&)> open;
  bool message_window;   // opened by the Edit menu, not from Feature Option
  uint8_t* col;
  uint8_t* row;
  int width;
  const char* title;   // on the window's second line, centred
};

TEST_F(MoveWindowTest, EachWindowMovesAndStaysMoved) {
  auto from_feature = [](int ups) {
    return [ups](testpc::ScriptedPc& p) {
      p.key(scan::end);
      for (int i = 0; i < ups; ++i) p.up_arrow();
      p.enter();
    };
  };
  const WindowCase cases[] = {
      {"Feature Option", [](testpc::ScriptedPc&) {}, false, &window_places.feature_window.col, &window_places.feature_window.row, 75,
       "Feature Option"},
      {"Option Signalling", from_feature(2), false, &window_places.signalling_window.col, &window_places.signalling_window.row, 33,
       "Option Signalling"},
      {"Mode", from_feature(1), false, &window_places.mode_window.col, &window_places.mode_window.row, 25, "Mode"},
      {"Data", from_feature(0), false, &window_places.data_window.col, &window_places.data_window.row, 33, "Data"},
      {"Embedded message", [](testpc::ScriptedPc&) {}, true, &window_places.message_window.col, &window_places.message_window.row, 40,
       "Embedded message"},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    int col = *c.col;
    int row = *c.row;
    c.open(pc);
    start_move();
    pc.left_arrow().left_arrow().up_arrow().enter();
    EXPECT_TRUE(c.message_window ? run_message() : run_feature());
    EXPECT_EQ(*c.col, col - 2);
    EXPECT_EQ(*c.row, row - 1);
    EXPECT_EQ(screen_utf8(col - 2, row - 1, c.width), "╔" + repeat("═", c.width - 2) + "╗") << dump();
    EXPECT_EQ(ScriptedPc::text_at(col - 1, row, c.width - 2), centred(c.title, c.width - 2));

    // Opened again, it comes up at its new place.
    c.open(pc);
    EXPECT_TRUE(c.message_window ? run_message() : run_feature());
    EXPECT_EQ(ScriptedPc::text_at(col - 1, row, c.width - 2), centred(c.title, c.width - 2)) << dump();
  }
}

}  // namespace

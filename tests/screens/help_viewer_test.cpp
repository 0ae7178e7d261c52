// The help viewer with small help files made for each case: the index and topic windows with their keys and
// scroll marks, F1 climbing up the index tree, the full-screen pages, help printing, and the limits and
// failures of loading the file.
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "pc/printer.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/host.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

using testpc::content_of;
using testpc::padded;
namespace fs = std::filesystem;
namespace scan = testpc::scan;
using testpc::repeat;
using testpc::ScriptedPc;

// Code page 437 box characters.
const std::string dh = "\xCD", dv = "\xBA", sv = "\xB3";
const std::string up_mark = "\x1E", down_mark = "\x1F";

// A topic as the help file holds it: NUL, the title line, the text lines, CR LF ends.
std::string topic(const std::string& title, const std::vector<std::string>& lines = {}) {
  // The count-and-character constructor is needed here: a literal "\0" reads as an empty C string,
  // so appending one would drop the NUL that starts the topic.
  std::string out(1, '\0');
  out += title + "\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// "stem 1" ... "stem n".
std::vector<std::string> numbered(const std::string& stem, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(stem + " " + std::to_string(i));
  return out;
}

// Topics from .. to-1 titled "Topic N", each with one line "text of N".
std::string plain_topics(int from, int to) {
  // The range stops before `to`. The tests address a topic by its place in the file, so
  // plain_topics(5) followed by one topic(...) gives that topic the number 5, and plain_topics(2,
  // 20) must follow exactly two other topics for "Topic 2" to be number 2.
  std::string out;
  for (int n = from; n < to; ++n) out += topic("Topic " + std::to_string(n), {"text of " + std::to_string(n)});
  return out;
}
std::string plain_topics(int count) { return plain_topics(0, count); }

// The index window's rows: the top frame with the title, and an entry row (28 cells between its frames).
std::string index_top(const std::string& title) {
  // One corner, 30 bars, the divider, one bar and a corner make 34 cells. The title overwrites
  // from cell 2, which is screen column 24 for a window at column 22. Code page 437 has one byte
  // per cell, so string positions and columns agree.
  std::string line = "\xC9" + repeat(dh, 30) + "\xD1" + dh + "\xBB";
  return line.replace(2, title.size(), title);
}
std::string index_row(const std::string& entry, const std::string& mark = " ") {
  // Frame, blank, 28 cells, blank, divider, mark and frame also make 34 cells. The mark is cell
  // 32, so with the window at column 22 the tests read it at column 54.
  return dv + " " + padded(entry, 28) + " " + sv + mark + dv;
}
// The topic window's top frame with "< title >" and a text row (38 cells).
std::string topic_top(const std::string& title) {
  // The topic window is 44 cells wide and starts at column 18. Its text therefore begins at column
  // 20 and its scroll mark, cell 42 of a row, is at column 60.
  std::string line = "\xC9" + repeat(dh, 40) + "\xD1" + dh + "\xBB";
  std::string shown = "< " + title + " >";
  return line.replace(2, shown.size(), shown);
}
std::string topic_row(const std::string& text, const std::string& mark = " ") {
  return dv + " " + padded(text, 38) + " " + sv + mark + dv;
}

const char index_help[] = "Arrows:Move  F1:Help Index  Enter:Select  Alt:Abort  Esc:Main";
const char topic_help[] = "Arrows:Move  F1:Help Index  Alt:Abort  Esc:Main";

// A help file in A:\QDX71R (the default help path), a screen under help, the help viewer behind F1 and the
// help printing registered, as the programs start.
class HelpViewer : public testpc::ScreenFixture {
 protected:
  void SetUp() override {
    install_help_hot_key();
    set_text(help_path, "A:\\QDX71R");
    set_text(help_file_name, "QDX71R.HLP");
    fs::create_directories(pc.drive_folder('A') + "/QDX71R");
    pc.set_local_time({2026, 12, 22, 10, 15, 0, 0});
    draw_screen_under();
  }
  static void draw_screen_under() {
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, display_back_colour);
    put_text(0, 2, 3, "THE SCREEN UNDER HELP");
    show_slot(0);
  }
  // The screen under help as a fresh run starts on it, without the clock.
  static std::string screen_under() {
    draw_screen_under();
    return screen_without_clock();
  }
  static std::string screen_without_clock() {
    // The dump's rows are 80 characters and a line feed; the clock is 23 cells at (30, 23).
    std::string s = ScriptedPc::screen_dump();
    s.replace(23 * 81 + 30, 23, std::string(23, '#'));
    return s;
  }
  void TearDown() override { pc::printer_reset(); }

  void write_help(const std::string& bytes, const std::string& folder = "QDX71R") {
    fs::create_directories(pc.drive_folder('A') + "/" + folder);
    // Binary mode keeps NUL, CR LF and Ctrl-Z as given. The stream is a temporary, so the file is
    // closed and complete at the end of this statement, and a second call for the same folder
    // replaces the first file.
    std::ofstream(pc.drive_folder('A') + "/" + folder + "/QDX71R.HLP", std::ios::binary) << bytes;
  }

  // F1 on a screen whose help context is (screen, topic), then the keys `more` adds; the commands the screen
  // gets until the script runs out.
  template <class More>
  std::vector<testpc::Command> f1_on(uint16_t screen, uint16_t topic_number, More&& more) {
    // A run the script ended inside help left its slots and flags: each run starts afresh.
    reset_screen_state();
    reset_keyboard_state();
    draw_screen_under();
    // The help context is set after the resets and before the run, because it is what F1 looks up
    // to choose its topic or index.
    help_screen = screen;
    help_topic = topic_number;
    // The keys are only queued here, F1 first and then those from `more`. Nothing runs until
    // commands() plays the script, so a callback cannot look at the screen between two keys.
    pc.fkey(1);
    more(pc);
    return commands();
  }
  std::vector<testpc::Command> f1_on(uint16_t screen, uint16_t topic_number) {
    // With no key after F1 the script runs out while help is still open, which leaves the window
    // on the screen for the test to read.
    return f1_on(screen, topic_number, [](ScriptedPc&) {});
  }

  static std::string row(int col, int r, int len) { return ScriptedPc::text_at(col, r, len); }
  static std::string index_title() { return row(24, 8, 28); }
  // The index's entry texts on the eight rows, blanks cut.
  static std::vector<std::string> entries_shown() {
    std::vector<std::string> out;
    for (int r = 9; r <= 16; ++r) {
      std::string s = row(24, r, 28);
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the entry becomes
      // an empty string and the list still has eight elements.
      out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    return out;
  }
  // The row (9-16) whose entry is highlighted, or -1.
  static int highlighted_row() {
    // Looking at column 24 alone is enough because the bar begins there. Its full width, columns
    // 24 to 51, is checked once in the first index test.
    for (int r = 9; r <= 16; ++r)
      if (ScriptedPc::attr_at(24, r) == feature_highlight_colour) return r;
    return -1;
  }
  std::string dump() const { return ScriptedPc::screen_dump(); }
};

// ---- the index window ----

TEST_F(HelpViewer, TheIndexWindowShowsItsListInTheFrameWithTheFirstEntrySelected) {
  write_help(plain_topics(10));
  // Passing help_index_topic in place of a topic number asks for the index that belongs to the
  // screen, here the File Index of screen 10.
  f1_on(10, help_index_topic);
  EXPECT_EQ(row(22, 8, 34), index_top("< File Index >")) << dump();
  const char* entries[8] = {"New", "Load", "Save", "Save As", "Delete", "Print", "Go to DOS", "Exit"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row(22, 9 + i, 34), index_row(entries[i])) << i;
  EXPECT_EQ(row(22, 17, 34), "\xC8" + repeat(dh, 30) + "\xCF" + dh + "\xBC");
  EXPECT_EQ(row(0, 24, 80), padded("  " + std::string(index_help), 80));
  // The help window colour, the bar on the first entry, the shadow right and below.
  EXPECT_EQ(ScriptedPc::attr_at(22, 8), help_window_colour);
  EXPECT_EQ(ScriptedPc::attr_at(53, 12), help_window_colour);
  EXPECT_EQ(highlighted_row(), 9);
  for (int c = 24; c < 52; ++c) EXPECT_EQ(ScriptedPc::attr_at(c, 9), feature_highlight_colour) << c;
  EXPECT_EQ(ScriptedPc::attr_at(52, 9), help_window_colour);
  // The window covers columns 22 to 55 and rows 8 to 17. Its shadow is moved one cell right and
  // down, so it starts at column 56 on the right and at column 23 on row 18, and cell (22, 18)
  // keeps the screen's own colour.
  EXPECT_EQ(ScriptedPc::attr_at(56, 9), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(56, 18), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(23, 18), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(22, 18), display_back_colour);
  // Outside the window the screen under help stays.
  EXPECT_EQ(row(2, 3, 21), "THE SCREEN UNDER HELP");
}

TEST_F(HelpViewer, ArrowsMoveTheBarAndStopAtTheEnds) {
  write_help(plain_topics(10));
  struct Case {
    std::vector<uint8_t> keys;
    int row;
  };
  // Right acts as Down and Left as Up. In the second case the bar goes from row 9 to 10, to 11 and
  // back to 10. The bar stops at either end and does not wrap round.
  const Case cases[] = {
      {{scan::down, scan::down}, 11},
      {{scan::right, scan::right, scan::left}, 10},
      {{scan::up}, 9},
      {{scan::left}, 9},
      {{scan::end}, 16},
      {{scan::end, scan::down, scan::right}, 16},
      {{scan::end, scan::home}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, row " << c.row);
    f1_on(10, help_index_topic, [&](ScriptedPc& p) {
      for (uint8_t k : c.keys) p.key(k);
    });
    EXPECT_EQ(highlighted_row(), c.row) << dump();
    // Eight entries fill the eight rows exactly, so neither mark may appear, wherever the bar
    // stands.
    EXPECT_EQ(row(54, 9, 1), " ");
    EXPECT_EQ(row(54, 16, 1), " ");
  }
}

TEST_F(HelpViewer, ALongListScrollsByOneRowWithTheMarks) {
  write_help(plain_topics(125));
  // The Trunking index: 27 entries.
  f1_on(1231, help_index_topic);
  EXPECT_EQ(row(22, 8, 34), index_top("< Trunking >"));
  EXPECT_EQ(row(54, 9, 1), " ");
  EXPECT_EQ(row(54, 16, 1), down_mark);
  EXPECT_EQ(entries_shown().front(), "System Name");

  f1_on(1231, help_index_topic, [](ScriptedPc& p) {
    // Seven presses take the bar from row 9 to row 16. The eighth leaves it there and scrolls the
    // list by one, so entry 1 is on top and entry 8 is under the bar.
    for (int i = 0; i < 8; ++i) p.down_arrow();
  });
  EXPECT_EQ(highlighted_row(), 16);
  EXPECT_EQ(entries_shown().front(), "System Lockout");
  EXPECT_EQ(entries_shown().back(), "Fixed Horn Alert");
  EXPECT_EQ(row(54, 9, 1), up_mark);
  EXPECT_EQ(row(54, 16, 1), down_mark);

  // Back up past the top row: the list follows by one row.
  f1_on(1231, help_index_topic, [](ScriptedPc& p) {
    for (int i = 0; i < 8; ++i) p.down_arrow();
    // The bar first climbs the seven rows to row 9, and only the eighth press scrolls the list
    // back to entry 0. The up mark goes with it.
    for (int i = 0; i < 8; ++i) p.up_arrow();
  });
  EXPECT_EQ(highlighted_row(), 9);
  EXPECT_EQ(entries_shown().front(), "System Name");
  EXPECT_EQ(row(54, 9, 1), " ");

  f1_on(1231, help_index_topic, [](ScriptedPc& p) { p.key(scan::end); });
  EXPECT_EQ(highlighted_row(), 16);
  // Of 27 entries the last eight begin at entry 19, counted from 0, so End puts that one on the
  // top row.
  EXPECT_EQ(entries_shown().front(), "Group Scan Lockout");
  EXPECT_EQ(entries_shown().back(), "Jump Group");
  EXPECT_EQ(row(54, 9, 1), up_mark);
  EXPECT_EQ(row(54, 16, 1), " ");
}

TEST_F(HelpViewer, EnterOpensASubIndexOnItsFirstEntryAndATopicInTheTopicWindow) {
  write_help(plain_topics(125));
  // General Index, "Edit" (the third entry), then "Feature Option".
  f1_on(1, help_index_topic, [](ScriptedPc& p) {
    // The bar starts on the first entry of a newly opened index. Two presses reach the third entry
    // here, and in the Edit Index one press reaches the second.
    p.down_arrow().down_arrow().enter();
    p.down_arrow().enter();
  });
  EXPECT_EQ(row(22, 8, 34), index_top("< Feature Option Index >")) << dump();
  EXPECT_EQ(highlighted_row(), 9);
  EXPECT_EQ(entries_shown().front(), "Option Signalling");

  // "Mode", then its "Clone" topic.
  f1_on(121, help_index_topic, [](ScriptedPc& p) {
    p.down_arrow().enter();
    p.key(scan::end).enter();
  });
  // The heading comes from the title line in the help file, not from the index entry, so "Clone"
  // opens a window titled "Topic 42".
  EXPECT_EQ(row(18, 8, 44), topic_top("Topic 42")) << dump();
  EXPECT_EQ(row(18, 9, 44), topic_row("text of 42"));
  EXPECT_EQ(row(0, 24, 80), padded("  " + std::string(topic_help), 80));
}

// ---- F1 inside help ----

TEST_F(HelpViewer, F1ClimbsFromATopicToItsIndexAndOnToTheGeneralIndex) {
  write_help(plain_topics(125));
  // The File menu's Save entry.
  f1_on(10, 4);
  EXPECT_EQ(row(18, 8, 44), topic_top("Topic 4")) << dump();

  // A screen can be read only after its script has ended, so each further step of the climb
  // replays the whole way from the first F1.
  f1_on(10, 4, [](ScriptedPc& p) { p.fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< File Index >")) << dump();
  // Save is entry 2 of the File Index, counted from 0, so the bar must be on row 9 + 2 = 11.
  // Climbing selects the entry help came from, not the first one.
  EXPECT_EQ(highlighted_row(), 11);
  EXPECT_EQ(row(24, 11, 4), "Save");

  f1_on(10, 4, [](ScriptedPc& p) { p.fkey(1).fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< General Index >")) << dump();
  EXPECT_EQ(highlighted_row(), 9);
  EXPECT_EQ(row(24, 9, 4), "File");

  // On the General Index F1 does nothing.
  f1_on(10, 4, [](ScriptedPc& p) { p.fkey(1).fkey(1).fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< General Index >"));
  EXPECT_EQ(highlighted_row(), 9);
}

TEST_F(HelpViewer, AfterF1TheListIsScrolledSoThatTheSelectedEntryShows) {
  write_help(plain_topics(125));
  struct Case {
    uint16_t screen, topic;
    const char* index;
    const char* first_shown;
    int bar_row;
    const char* entry;
  };
  // The first entry shown is the selected one rounded down to a multiple of 8, but at most the
  // list's length less 8. For Trunking with 27 entries, entry 13 gives 8 and row 9 + 5 = 14. Entry
  // 25 would give 24, is held at 19 and lands on row 9 + 6 = 15.
  const Case cases[] = {
      {1231, 48, "< Trunking >", "System Name", 9, "System Name"},                      // entry 0: from the top
      {1231, 61, "< Trunking >", "Fixed Horn Alert", 14, "Encode ID"},                  // entry 13: from entry 8
      {1231, 69, "< Trunking >", "Call", 14, "Talk Around"},                            // entry 21: from entry 16
      {1231, 123, "< Trunking >", "Group Scan Lockout", 15, "Group Copy"},              // entry 25: the last eight
      {1232, 79, "< Conventional >", "Decode", 9, "Decode"},                            // entry 8: from entry 8
      {1232, 122, "< Conventional >", "Option Signalling", 14, "Fixed Revert Call"},    // entry 17: the last eight
      {121, 20, "< Feature Option Index >", "TX Inhibit Time", 10, "Aux Switch"},       // entry 9: from entry 8
      {121, 30, "< Feature Option Index >", "System Search", 14, "Off Hook Decode"},    // entry 19: the last eight
      {132, 117, "< Test Mode Index >", "RF Power", 15, "Frequency Adjustment"},        // entry 11: the last eight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "topic " << c.topic);
    f1_on(c.screen, c.topic, [](ScriptedPc& p) { p.fkey(1); });
    EXPECT_EQ(row(22, 8, 34), index_top(c.index)) << dump();
    EXPECT_EQ(entries_shown().front(), c.first_shown);
    EXPECT_EQ(highlighted_row(), c.bar_row);
    // Row 9 is element 0 of the entry list, so taking 9 from a screen row gives the element under
    // the bar.
    EXPECT_EQ(entries_shown()[static_cast<size_t>(c.bar_row - 9)], c.entry);
  }
}

TEST_F(HelpViewer, F1InTheRepeaterIndexSelectsRepeaterInTheTrunkingIndexShownFromIt) {
  write_help(plain_topics(125));
  // Climbing from an index differs from climbing from a topic. Repeater, entry 24 of 27, comes to
  // the top row although only two entries follow it, and five rows stay blank. The limit of the
  // last eight entries does not apply here.
  f1_on(12310, help_index_topic, [](ScriptedPc& p) { p.fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< Trunking >")) << dump();
  EXPECT_EQ(entries_shown(), (std::vector<std::string>{"Repeater", "Group Copy", "Jump Group", "", "", "", "", ""}));
  EXPECT_EQ(highlighted_row(), 9);
  EXPECT_EQ(row(54, 9, 1), up_mark);
  EXPECT_EQ(row(54, 16, 1), " ");
  // On up through System Information and Edit.
  f1_on(12310, help_index_topic, [](ScriptedPc& p) { p.fkey(1).fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< System Information Index >"));
  // Asking for the highlighted row, instead of naming it, keeps this check on which entry is
  // selected and not on where the list is scrolled.
  EXPECT_EQ(row(24, highlighted_row(), 8), "Trunking");
  f1_on(12310, help_index_topic, [](ScriptedPc& p) { p.fkey(1).fkey(1).fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< Edit Index >"));
  EXPECT_EQ(row(24, highlighted_row(), 18), "System Information");
}

TEST_F(HelpViewer, AScreenNamingNoIndexOpensTheGeneralIndex) {
  write_help(plain_topics(125));
  f1_on(0, help_index_topic);
  EXPECT_EQ(row(22, 8, 34), index_top("< General Index >")) << dump();
  // A topic no index of that screen lists climbs to an index that does.
  f1_on(0, 88, [](ScriptedPc& p) { p.fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< Repeater Index >")) << dump();
  // Topic 88 is the first entry of the Repeater Index, so the bar belongs on the top row even
  // though screen 0 names no index.
  EXPECT_EQ(highlighted_row(), 9);
}

// ---- the topic window ----

TEST_F(HelpViewer, TheTopicWindowShowsSixLinesAndScrollsWithItsMarks) {
  // Five plain topics take the numbers 0 to 4, which makes "Ten Lines" topic 5, the number F1 is
  // given below.
  write_help(plain_topics(5) + topic("Ten Lines", numbered("line", 10)));
  f1_on(1, 5);
  EXPECT_EQ(row(18, 8, 44), topic_top("Ten Lines")) << dump();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(row(18, 9 + i, 44), topic_row("line " + std::to_string(i + 1)));
  EXPECT_EQ(row(18, 14, 44), topic_row("line 6", down_mark));
  EXPECT_EQ(row(18, 15, 44), "\xC8" + repeat(dh, 40) + "\xCF" + dh + "\xBC");
  // This window covers columns 18 to 61 and rows 8 to 15, so its shadow begins at column 62 on the
  // right and at column 19 on row 16.
  EXPECT_EQ(ScriptedPc::attr_at(62, 9), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(19, 16), shadow_colour);
  EXPECT_EQ(ScriptedPc::attr_at(20, 9), help_window_colour);

  struct Case {
    std::vector<uint8_t> keys;
    int first;
    bool up, down;
  };
  const Case cases[] = {
      {{scan::down}, 2, true, true},
      {{scan::right, scan::right, scan::right, scan::right}, 5, true, false},
      {{scan::down, scan::down, scan::down, scan::down, scan::down}, 5, true, false},   // stops at the last six
      {{scan::down, scan::up}, 1, false, true},
      {{scan::left}, 1, false, true},
      {{scan::end}, 5, true, false},
      {{scan::end, scan::home}, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, first line " << c.first);
    f1_on(1, 5, [&](ScriptedPc& p) {
      for (uint8_t k : c.keys) p.key(k);
    });
    EXPECT_EQ(row(20, 9, 38), padded("line " + std::to_string(c.first), 38)) << dump();
    EXPECT_EQ(row(20, 14, 38), padded("line " + std::to_string(c.first + 5), 38));
    EXPECT_EQ(row(60, 9, 1), c.up ? up_mark : " ");
    EXPECT_EQ(row(60, 14, 1), c.down ? down_mark : " ");
  }
}

TEST_F(HelpViewer, EndOnAShortTopicKeepsItsFirstLine) {
  write_help(plain_topics(5) + topic("Four Lines", numbered("line", 4)));
  // Four lines less six rows would give a top line below zero, so End has to stay at the first
  // line. The Down after it must not scroll either, since every line is already in view.
  f1_on(1, 5, [](ScriptedPc& p) { p.key(scan::end).down_arrow(); });
  EXPECT_EQ(row(20, 9, 6), "line 1") << dump();
  EXPECT_EQ(row(20, 12, 6), "line 4");
  EXPECT_EQ(row(20, 13, 38), std::string(38, ' '));
  EXPECT_EQ(row(60, 9, 1), " ");
  EXPECT_EQ(row(60, 14, 1), " ");
}

// Every line of a long topic is shown once and in order, the 70th and the last ones too.
TEST_F(HelpViewer, ALongTopicShowsEachOfItsLinesOnce) {
  write_help(plain_topics(5) + topic("Long", numbered("line", 80)));
  f1_on(1, 5, [](ScriptedPc& p) {
    for (int i = 0; i < 65; ++i) p.down_arrow();
  });
  for (int r = 0; r < 6; ++r) EXPECT_EQ(row(20, 9 + r, 38), padded("line " + std::to_string(66 + r), 38)) << dump();
  f1_on(1, 5, [](ScriptedPc& p) { p.key(scan::end); });
  for (int r = 0; r < 6; ++r) EXPECT_EQ(row(20, 9 + r, 38), padded("line " + std::to_string(75 + r), 38)) << dump();
  EXPECT_EQ(row(60, 14, 1), " ");
}

TEST_F(HelpViewer, ATitleOfFiftyCharactersShowsItsFirstForty) {
  std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
  write_help(plain_topics(5) + topic(title, {"text"}));
  f1_on(1, 5);
  EXPECT_EQ(row(20, 8, 44), "< " + title.substr(0, 40) + " >") << dump();
  EXPECT_EQ(std::string(help_viewer.help_topics[5].title), title.substr(0, 40));
}

TEST_F(HelpViewer, EscAndAltEndHelpAndPutTheScreenBack) {
  write_help(plain_topics(10));
  std::string before = screen_under();
  // F1 first climbs from the topic to its index, so this also shows that Esc in an index ends help
  // altogether and does not return to the topic. The screen gets a single command for the whole
  // visit.
  auto esc = f1_on(10, 4, [](ScriptedPc& p) { p.fkey(1).esc(); });
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].code, cmd_esc);
  EXPECT_EQ(screen_without_clock(), before);
  // The climb moved help to another context, yet the screen's own values must be back afterwards,
  // or its next F1 would open the wrong help.
  EXPECT_EQ(help_screen, 10);
  EXPECT_EQ(help_topic, 4);
  EXPECT_EQ(hot_key_popup, 0);

  auto alt = f1_on(10, 4, [](ScriptedPc& p) { p.alt_tap(); });
  ASSERT_EQ(alt.size(), 1u);
  // Alt hands the screen a redraw where Esc hands on the Esc itself, so after Alt the caller stays
  // where it was.
  EXPECT_EQ(alt[0].code, cmd_redraw);
  EXPECT_EQ(screen_without_clock(), before);
  EXPECT_EQ(help_topic, 4);
}

TEST_F(HelpViewer, TheHotKeysOfOtherWindowsAreNotServedInsideHelp) {
  write_help(plain_topics(10));
  int opened = 0;
  // The hooks are lambdas without captures, which cannot reach the local counter. They can name a
  // static pointer, and it is aimed at this run's counter before they are set.
  static int* count = nullptr;
  count = &opened;
  hot_key_windows.exit = [] { ++*count; };
  hot_key_windows.save = [] { ++*count; };
  hot_key_windows.print = [] { ++*count; };
  f1_on(10, 4, [](ScriptedPc& p) { p.fkey(3).fkey(4).fkey(5); });
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(row(18, 8, 44), topic_top("Topic 4")) << dump();
}

// ---- the full-screen viewer ----

// General Help of 45 lines: two page separators, so 47 display lines.
class HelpPages : public HelpViewer {
 protected:
  void SetUp() override {
    // The base class comes first because it sets the help path and makes the folder. The file then
    // has General Help and Keyboard Help as topics 0 and 1, ahead of the plain topics numbered
    // from 2.
    HelpViewer::SetUp();
    write_help(topic("General Help", numbered("general", 45)) + topic("Keyboard Help", numbered("keys", 3)) +
               plain_topics(2, 20));
  }
  static std::string text_row(int r) { return row(2, r, 76); }
  static std::string separator(int page) {
    // For a page of one digit this is 34 dashes, 5 characters of label and 37 dashes. The right
    // side is filled up from the label's length, so the line stays 76 wide when the number grows.
    std::string s = std::string(34, '-') + "< " + std::to_string(page) + " >";
    return s + std::string(76 - s.size(), '-');
  }
  static std::string help_line() {
    std::string s = row(2, 24, 78);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(HelpPages, TheLoaderCountsOneSeparatorPerTwentyLinesOfTopicsZeroAndOne) {
  f1_on(15, general_help_entry, [](ScriptedPc& p) { p.esc(); });
  ASSERT_EQ(help_viewer.help_loaded, 1);
  EXPECT_EQ(help_viewer.help_topics[0].line_count, 47);
  EXPECT_EQ(help_viewer.help_topics[0].text_lines, 45);
  EXPECT_EQ(help_viewer.help_topics[1].line_count, 3);
  EXPECT_EQ(help_viewer.help_topics[2].line_count, 1);
}

TEST_F(HelpPages, TheHelpMenuOpensTheFrameWithTheFirstPage) {
  f1_on(15, general_help_entry);
  EXPECT_EQ(row(0, 1, 80), "\xC9" + dh + dh + dh + "< General Help >" + repeat(dh, 78 - 3 - 16) + "\xBB") << dump();
  for (int r = 0; r < 20; ++r)
    EXPECT_EQ(text_row(2 + r), padded("general " + std::to_string(r + 1), 76)) << r;
  // Twenty text lines and their separator fill rows 2 to 22, so one full page is 21 display lines.
  EXPECT_EQ(text_row(22), separator(1));
  EXPECT_EQ(row(0, 2, 2), dv + " ");
  EXPECT_EQ(row(78, 2, 2), " " + dv);
  // The bottom line, where the clock runs on.
  EXPECT_EQ(row(0, 23, 30), "\xC8" + repeat(dh, 29));
  // Columns 30 to 52 are left out of these two checks because the clock is drawn over the frame
  // there.
  EXPECT_EQ(row(53, 23, 27), repeat(dh, 26) + "\xBC");
  EXPECT_EQ(help_line(), "Arrows:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main");
  EXPECT_EQ(ScriptedPc::attr_at(40, 12), help_window_colour);
  EXPECT_EQ(ScriptedPc::attr_at(0, 23), help_window_colour);
}

TEST_F(HelpPages, PagesLinesAndTheirKeyHelp) {
  struct Case {
    std::vector<uint8_t> keys;
    int top;   // the display line on row 2
  };
  const Case cases[] = {
      {{scan::page_down}, 21},
      {{scan::page_down, scan::page_down}, 42},
      {{scan::page_down, scan::page_down, scan::page_down}, 42},
      {{scan::end}, 42},
      {{scan::end, scan::down}, 42},
      {{scan::end, scan::up}, 41},
      {{scan::end, scan::up, scan::page_up}, 21},
      {{scan::end, scan::page_up}, 21},
      {{scan::end, scan::page_up, scan::page_up}, 0},
      {{scan::page_up}, 0},
      {{scan::up}, 0},
      {{scan::down, scan::right}, 2},
      {{scan::down, scan::page_down}, 21},
      {{scan::end, scan::home}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys to line " << c.top);
    f1_on(15, general_help_entry, [&](ScriptedPc& p) {
      for (uint8_t k : c.keys) p.key(k);
    });
    for (int r = 0; r < 21; ++r) {
      int d = c.top + r;
      std::string expected = d >= 47 ? std::string(76, ' ')
                             : d % 21 == 20 ? separator(d / 21 + 1)
                                            : padded("general " + std::to_string(d - d / 21 + 1), 76);
      EXPECT_EQ(text_row(2 + r), expected) << "display line " << d << "\n" << dump();
    }
    // A page key is named only where it can move: no PgUp at the very top, no PgDn from the last
    // page's start, and both in between.
    const char* help = c.top == 0    ? "Arrows:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main"
                       : c.top >= 42 ? "Arrows:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main"
                                     : "Arrows:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
    EXPECT_EQ(help_line(), help);
  }
}

TEST_F(HelpPages, AOnePageTopicHasNoPageKeys) {
  // Both keys are pressed although neither can move a text of three lines, and the first line must
  // still be on the top row.
  f1_on(15, keyboard_help_entry, [](ScriptedPc& p) { p.key(scan::page_down).down_arrow(); });
  EXPECT_EQ(row(4, 1, 17), "< Keyboard Help >") << dump();
  EXPECT_EQ(text_row(2), padded("keys 1", 76));
  EXPECT_EQ(text_row(5), std::string(76, ' '));
  EXPECT_EQ(help_line(), "Arrows:Move  F5:Print  Alt:Abort  Esc:Main");
}

TEST_F(HelpPages, F1GoesToTheHelpIndexAndEnterBackToThePages) {
  f1_on(15, keyboard_help_entry, [](ScriptedPc& p) { p.fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< Help Index >")) << dump();
  EXPECT_EQ(highlighted_row(), 10);
  EXPECT_EQ(row(24, 10, 13), "Keyboard Help");

  f1_on(15, keyboard_help_entry, [](ScriptedPc& p) { p.fkey(1).fkey(1); });
  EXPECT_EQ(row(22, 8, 34), index_top("< General Index >")) << dump();
  EXPECT_EQ(row(24, highlighted_row(), 4), "Help");

  // The Help Index opens with the bar on Keyboard Help, the page it was reached from, so Up moves
  // to General Help and Enter opens that page.
  f1_on(15, keyboard_help_entry, [](ScriptedPc& p) { p.fkey(1).up_arrow().enter(); });
  EXPECT_EQ(row(4, 1, 16), "< General Help >") << dump();

  // Alt in pages opened from the Help Index ends help.
  auto alt = f1_on(15, keyboard_help_entry, [](ScriptedPc& p) { p.fkey(1).enter().alt_tap(); });
  ASSERT_EQ(alt.size(), 1u);
  EXPECT_EQ(alt[0].code, cmd_redraw);
  EXPECT_EQ(row(2, 3, 21), "THE SCREEN UNDER HELP");
}

// Write's "Model Type is wrong." question stays open under help: F1 there and on up to General Help opens the
// full-screen pages over it, and Alt there puts the question back as it stood.
TEST_F(HelpPages, ThePagesOpenOverWritesModelWarning) {
  help_screen = 15;
  help_topic = general_help_entry;
  pc.fkey(1);
  testpc::run_script([] {
    ask_ok_cancel(slot::model_warning, general_message_colour, "WARNING !!", "Model Type is wrong. Overwrite ?");
  });
  EXPECT_EQ(row(4, 1, 16), "< General Help >") << dump();
  EXPECT_EQ(text_row(2), padded("general 1", 76));

  reset_screen_state();
  reset_keyboard_state();
  draw_screen_under();
  help_screen = 15;
  help_topic = general_help_entry;
  pc.fkey(1).alt_tap();
  testpc::run_script([] {
    ask_ok_cancel(slot::model_warning, general_message_colour, "WARNING !!", "Model Type is wrong. Overwrite ?");
  });
  EXPECT_NE(dump().find("Model Type is wrong. Overwrite ?"), std::string::npos) << dump();
  EXPECT_EQ(dump().find("Can not save"), std::string::npos) << dump();
}

TEST_F(HelpPages, EscLeavesThePagesToTheCallerAndAltPutsTheScreenBack) {
  auto esc = f1_on(15, general_help_entry, [](ScriptedPc& p) { p.esc(); });
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].code, cmd_esc);
  EXPECT_EQ(help_screen, 15);
  EXPECT_EQ(help_topic, general_help_entry);
  EXPECT_FALSE(slot_is_open(slot::full_help_under));
  EXPECT_FALSE(slot_is_open(slot::help_under));

  auto alt = f1_on(15, general_help_entry, [](ScriptedPc& p) { p.alt_tap(); });
  ASSERT_EQ(alt.size(), 1u);
  EXPECT_EQ(alt[0].code, cmd_redraw);
  EXPECT_EQ(row(2, 3, 21), "THE SCREEN UNDER HELP") << dump();
}

// ---- printing ----

const std::string header_page_1 = std::string(5, ' ') +
                                  "<< VANTREL HX-310/320/230 Radio Programming Information >>\n\r" +
                                  std::string(65, ' ') + "Page : 1\n\r\n\r" + std::string(48, ' ') +
                                  "Dec. 22 2026\t10:15 AM\n\r\n\r";

std::string header_of_page(int page) {
  std::string h = header_page_1;
  size_t at = h.find("Page : 1");
  // The label is replaced together with its number, so a page number of two digits just makes the
  // string longer and leaves the blanks before it alone.
  return h.replace(at, 8, "Page : " + std::to_string(page));
}

// The bytes of a printed topic: per page the header, the title after 8 blanks, an empty line, then the
// lines and a form feed.
std::string printed(const std::string& title, const std::vector<std::string>& lines, size_t per_page) {
  std::string out;
  size_t i = 0;
  int page = 1;
  // The test stands at the end so that a topic without lines still gives one page with header,
  // title and form feed. It also means that exactly per_page lines end the loop after one page,
  // with no empty second page.
  do {
    out += header_of_page(page++) + std::string(8, ' ') + title + "\n\r\n\r";
    for (size_t k = 0; k < per_page && i < lines.size(); ++k) out += lines[i++] + "\n\r";
    out += "\f";
  } while (i < lines.size());
  return out;
}

TEST_F(HelpPages, F5PrintsTheGeneralHelpToTheLpt1File) {
  std::string lpt1 = pc.root() + "/lpt1.prn";
  pc::attach_printer(lpt1.c_str());
  // Ok, then the key that closes "Print Out Complete.".
  f1_on(15, general_help_entry, [](ScriptedPc& p) { p.fkey(5).text("o").enter(); });
  EXPECT_EQ(content_of(lpt1), printed("General Help", numbered("general", 45), 54));
  // Back in the pages.
  EXPECT_EQ(row(4, 1, 16), "< General Help >") << dump();
  EXPECT_EQ(text_row(2), padded("general 1", 76));
}

TEST_F(HelpPages, CancelAtThePrintQuestionPrintsNothing) {
  std::string captured;
  pc::printer_capture = &captured;
  // The script ends after the answer with the pages still open, so the first page can be read from
  // the screen below.
  f1_on(15, general_help_entry, [](ScriptedPc& p) { p.fkey(5).text("c"); });
  EXPECT_EQ(captured, "");
  EXPECT_EQ(text_row(2), padded("general 1", 76)) << dump();
}

// Esc at the print question is Esc in the pages: help ends and the caller unwinds.
TEST_F(HelpPages, EscAtThePrintQuestionEndsThePagesAndHelp) {
  std::string captured;
  pc::printer_capture = &captured;
  auto got = f1_on(15, general_help_entry, [](ScriptedPc& p) { p.fkey(5).esc(); });
  ASSERT_EQ(got.size(), 1u) << dump();
  EXPECT_EQ(got[0].code, cmd_esc);
  EXPECT_EQ(captured, "");
  EXPECT_FALSE(slot_is_open(slot::full_help_under));
  EXPECT_EQ(help_topic, general_help_entry);
  EXPECT_EQ(hot_key_popup, 0);
}

TEST_F(HelpViewer, EveryLineOfALongTopicIsPrinted54APage) {
  std::vector<std::string> lines = numbered("line", 110);
  // The tab is expected in the print as it stands, not widened to blanks.
  lines[3] = "a\ttab";
  write_help(plain_topics(3) + topic("Long Topic", lines) + topic("Exactly 54", numbered("row", 54)) +
             topic("Empty"));
  // print_help_topic works on topics already in memory, so a test that calls it directly has to
  // load the file first.
  ASSERT_EQ(load_help_file(), 0);
  std::string captured;
  pc::printer_capture = &captured;
  struct Case {
    int topic;
    std::string expected;
  };
  const Case cases[] = {
      {3, printed("Long Topic", lines, 54)},
      {4, printed("Exactly 54", numbered("row", 54), 54)},
      {5, printed("Empty", {}, 54)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    captured.clear();
    EXPECT_EQ(print_help_topic(c.topic), 1);
    EXPECT_EQ(captured, c.expected);
  }
  // Three pages of 54, 54 and 2 lines; two form feeds for the page of exactly 54.
  captured.clear();
  print_help_topic(3);
  EXPECT_EQ(std::count(captured.begin(), captured.end(), '\f'), 3);
  captured.clear();
  print_help_topic(4);
  // Exactly 54 lines fit on one page, so there is one form feed and no blank page after it.
  EXPECT_EQ(std::count(captured.begin(), captured.end(), '\f'), 1);
}

TEST_F(HelpViewer, ATopicBeyondTheLoadedOnesPrintsNothing) {
  write_help(plain_topics(3));
  std::string captured;
  pc::printer_capture = &captured;
  ASSERT_EQ(load_help_file(), 0);
  // Three topics have the numbers 0 to 2. The calls try the first number past them, one below zero
  // and one past the 140 topics that can be loaded, and each must return 0 without sending even a
  // header.
  EXPECT_EQ(print_help_topic(3), 0);
  EXPECT_EQ(print_help_topic(-1), 0);
  EXPECT_EQ(print_help_topic(200), 0);
  EXPECT_EQ(captured, "");
}

// The companion's job 0 prints before help was ever opened: the job loads the file first.
TEST_F(HelpViewer, ThePrintJobLoadsTheHelpFileFirst) {
  write_help(plain_topics(3));
  std::string captured;
  pc::printer_capture = &captured;
  ASSERT_EQ(help_viewer.help_loaded, 0);
  ASSERT_NE(print_jobs.help_text, nullptr);
  EXPECT_EQ(print_jobs.help_text(2), 1);
  EXPECT_EQ(help_viewer.help_loaded, 1);
  EXPECT_EQ(captured, printed("Topic 2", {"text of 2"}, 54));
  captured.clear();
  EXPECT_EQ(print_jobs.help_text(7), 0);
  EXPECT_EQ(captured, "");
}

TEST_F(HelpViewer, ThePrintJobWithoutAHelpFileSaysSoAndPrintsNothing) {
  std::string captured;
  pc::printer_capture = &captured;
  int result = -1;
  pc.enter();
  testpc::run_script([&] { result = print_jobs.help_text(0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(captured, "");
  // The one key queued has been taken, which shows that the job stopped at a message and waited.
  // The starting value of -1 also tells a job that returned 0 from one that never returned.
  EXPECT_EQ(pc.script_left(), 0u);
}

// The companion started without "qdx.tmp" runs job 0 on its defaults: topic 0, loaded by the job itself.
TEST_F(HelpViewer, TheCompanionsJobZeroLoadsAndPrintsTheGeneralHelp) {
  write_help(topic("General Help", numbered("general", 3)) + plain_topics(1, 5));
  std::string captured;
  pc::printer_capture = &captured;
  pc.enter();   // "Print Out Complete."
  bool waits = testpc::run_script([] {
    char name[] = "qdxprn";
    char* argv[] = {name, nullptr};
    companion_start_up(1, argv);
    run_companion_job();
  });
  unhook_timer_tick();
  EXPECT_FALSE(waits);
  EXPECT_EQ(captured, printed("General Help", numbered("general", 3), 54));
  EXPECT_EQ(help_viewer.help_loaded, 1);
}

// ---- loading ----

TEST_F(HelpViewer, LoadingReadsATextFileOfTopics) {
  // Bytes before the first NUL belong to no topic; CR LF becomes LF; Ctrl-Z ends the file.
  write_help("no topic\r\nof its own\r\n" + topic("First", {"one", "two"}) + std::string(1, '\0') +
             "Second\nLF only\n" + topic("Third", {"three"}) + "\x1A" + topic("After Ctrl-Z", {"never"}));
  ASSERT_EQ(load_help_file(), 0);
  EXPECT_EQ(help_viewer.help_topics_loaded, 3);
  EXPECT_STREQ(help_viewer.help_topics[0].title, "First");
  EXPECT_EQ(help_viewer.help_topics[0].text_lines, 2);
  EXPECT_STREQ(help_text_line(0, 1), "two\n");
  EXPECT_STREQ(help_viewer.help_topics[1].title, "Second");
  EXPECT_EQ(help_viewer.help_topics[1].text_lines, 1);
  EXPECT_STREQ(help_viewer.help_topics[2].title, "Third");
  EXPECT_EQ(help_text_line(2, 1), nullptr);
  EXPECT_EQ(help_text_line(3, 0), nullptr);
}

TEST_F(HelpViewer, The141stTopicIsIgnored) {
  write_help(plain_topics(141));
  f1_on(1, 139, [](ScriptedPc& p) { p.esc(); });
  EXPECT_EQ(help_viewer.help_topics_loaded, 140);
  EXPECT_STREQ(help_viewer.help_topics[139].title, "Topic 139");
  EXPECT_EQ(help_viewer.help_topics[139].text_lines, 1);
  EXPECT_STREQ(help_text_line(139, 0), "text of 139\n");
  // Topic 140 is not there: an empty window.
  f1_on(1, 140);
  EXPECT_EQ(row(18, 8, 44), topic_top("")) << dump();
  EXPECT_EQ(row(20, 9, 38), std::string(38, ' '));
  std::string captured;
  pc::printer_capture = &captured;
  EXPECT_EQ(print_help_topic(140), 0);
  EXPECT_EQ(captured, "");
}

TEST_F(HelpViewer, OnlyTheFirst60000BytesAreLoaded) {
  // LF line ends: what is loaded is the file's own bytes. The 60001st byte starts a topic.
  std::string head = std::string(1, '\0') + "Big\n";
  std::string text;
  while (head.size() + text.size() + 10 <= 60000) text += "123456789\n";
  std::string file = head + text;
  file += std::string(60000 - file.size() - 1, 'x') + "\n";
  ASSERT_EQ(file.size(), 60000u);
  file += std::string(1, '\0') + "Beyond\n";
  write_help(file.substr(0, 60001));
  ASSERT_EQ(load_help_file(), 0);
  EXPECT_EQ(help_viewer.help_topics_loaded, 1);
  int lines = static_cast<int>(std::count(file.begin(), file.begin() + 60000, '\n')) - 1;
  EXPECT_EQ(help_viewer.help_topics[0].text_lines, lines);

  // With CR LF ends the limit counts the bytes as read, without their CRs.
  std::string crlf = topic("Short Lines", std::vector<std::string>(16000, "ab")) + topic("Last", {"kept"});
  ASSERT_GT(crlf.size(), 60000u);
  ASSERT_LT(crlf.size() - 16003, 60000u);
  write_help(crlf);
  ASSERT_EQ(load_help_file(), 0);
  EXPECT_EQ(help_viewer.help_topics_loaded, 2);
  EXPECT_STREQ(help_text_line(1, 0), "kept\n");
}

TEST_F(HelpViewer, AMissingOrEmptyHelpFileIsSaidAndHelpDoesNotOpen) {
  std::string before = screen_under();
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    if (empty) write_help("");
    auto got = f1_on(10, 4, [](ScriptedPc& p) { p.enter(); });
    // The key after the message leaves help unopened; the screen is as it was.
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got.empty() ? 0 : got[0].code, cmd_redraw);
    EXPECT_EQ(screen_without_clock(), before);
    EXPECT_EQ(help_viewer.help_loaded, 0);
    f1_on(10, 4);
    EXPECT_NE(dump().find("Help file not found. Press any key."), std::string::npos) << dump();
  }
}

TEST_F(HelpViewer, AFailedLoadIsTriedAgainAtTheNextF1) {
  f1_on(10, 4, [](ScriptedPc& p) { p.enter(); });
  EXPECT_EQ(help_viewer.help_loaded, 0);
  write_help(plain_topics(10));
  f1_on(10, 4);
  EXPECT_EQ(row(18, 8, 44), topic_top("Topic 4")) << dump();
}

TEST_F(HelpViewer, AHelpPathOnAMissingDriveIsADiskError) {
  set_text(help_path, "B:\\QDX71R");
  f1_on(10, 4);
  EXPECT_NE(dump().find("Disk not inserted. Press any key."), std::string::npos) << dump();
  EXPECT_EQ(disk_error, 2);
  f1_on(10, 4, [](ScriptedPc& p) { p.enter(); });
  EXPECT_EQ(disk_error, 0);
  EXPECT_EQ(help_viewer.help_loaded, 0);
}

TEST_F(HelpViewer, ANewHelpPathLoadsTheFileFromThereNextTime) {
  write_help(topic("Old Help", {"old"}));
  write_help(topic("New Help", {"new"}), "NEWHELP");
  f1_on(1, 0);
  EXPECT_EQ(row(18, 8, 44), topic_top("Old Help")) << dump();
  // Nothing frees the buffer between the two F1 presses. The changed path by itself has to make
  // the viewer drop the topics it holds and read the other file.
  set_text(help_path, "A:\\NEWHELP");
  f1_on(1, 0);
  EXPECT_EQ(row(18, 8, 44), topic_top("New Help")) << dump();
}

TEST_F(HelpViewer, WithoutAHelpBufferF1OpensNothing) {
  write_help(plain_topics(10));
  // The hot key installed by SetUp stays in place, so F1 still reaches the viewer, which then has
  // nowhere to load the file.
  free_help_buffer();
  std::string before = screen_under();
  auto got = f1_on(10, 4);
  ASSERT_EQ(got.size(), 1u);
  // No key follows F1 in this run, so the redraw also shows that no message is waiting, unlike the
  // case of a missing file.
  EXPECT_EQ(got[0].code, cmd_redraw);
  EXPECT_EQ(screen_without_clock(), before);
  // The load reports 1 for failure and 0 for success, and it fails here although the file itself
  // is present.
  EXPECT_EQ(load_help_file(), 1);
}

}  // namespace

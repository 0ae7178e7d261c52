// What a terminal shows of the real screens while they scroll: every frame the program shows is rendered as
// the terminal back end renders it and applied to a terminal emulator (libvterm), which must then show video
// memory exactly, cell by cell with colours and attributes. The group tables of both editors, the memory map,
// the help topic window and the full-screen help, moved a line at a time both ways and by pages, on an
// xterm (with left and right margins or without) and on the Linux console (IL/DL), in ANSI colours, the
// 256-colour palette and true colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "editors/conventional_editor.h"
#include "editors/trunking_editor.h"
#include "help/help_indexes.h"
#include "help/help_viewer.h"
#include "image/image.h"
#include "image/storage.h"
#include "link/memory_map.h"
#include "pc/render.h"
#include "shell_fixture.h"
#include "support/vterm_screen.h"
#include "ui/slots.h"

namespace {

namespace fs = std::filesystem;
namespace scan = testpc::scan;
using testpc::ScriptedPc;

// The scripted PC with a terminal: each time the program waits, the frame goes to the emulator, which must
// show it.
class VtermPc : public ScriptedPc {
 public:
  testpc::RenderedScreen terminal;
  int frames = 0;
  std::string fault;

  void wait(uint64_t deadline_us, bool for_keys) override {
    pc::Frame f = pc::capture_frame();
    terminal.render(f);
    ++frames;
    if (fault.empty()) {
      ::testing::AssertionResult shown = terminal.shows(f);
      if (!shown) fault = "frame " + std::to_string(frames) + ": " + shown.message() + ScriptedPc::screen_dump();
    }
    ScriptedPc::wait(deadline_us, for_keys);
  }
};

struct Look {
  const char* name;
  pc::Colours colours;
  pc::CursorStyle cursor;
  bool margins = false;   // left and right margins (xterm that said so)
};

class ScrollingScreens : public shelltest::ShellTestOn<VtermPc>, public ::testing::WithParamInterface<Look> {
 protected:
  void SetUp() override {
    ShellTestOn<VtermPc>::SetUp();
    pc.terminal.options.colours = GetParam().colours;
    pc.terminal.options.cursor = GetParam().cursor;
    pc.terminal.options.margins = GetParam().margins;
    if (GetParam().margins) pc.terminal.screen.feed("\x1b[?69h");  // as the terminal back end takes it
    pc.set_local_time({2026, 12, 22, 10, 15, 0, 0});
  }
  void TearDown() override { free_help_buffer(); }

  void press(uint8_t key, int times) {
    for (int i = 0; i < times; ++i) pc.key(key);
  }
  // Down through a page's end and on, back up through its top, a page each way.
  void scroll_both_ways(int down, int up) {
    press(scan::down, down);
    press(scan::up, up);
    press(scan::page_down, 2);
    press(scan::down, 3);
    press(scan::page_up, 1);
  }
  // `scrolls`: the screen is one where a scroll always costs less than the cells; `beside`: its window has
  // columns of another screen (or of its own frame) beside it, which a terminal with margins keeps.
  void expect_shown(bool scrolls = true, bool beside = true) {
    EXPECT_EQ(pc.fault, "");
    EXPECT_GT(pc.frames, 20);
    if (scrolls) {
      EXPECT_GT(pc.terminal.scrolls, 5) << "the screen was to be scrolled";
    }
    if (GetParam().margins && beside) {
      EXPECT_GT(pc.terminal.margin_scrolls, 5) << "a window's columns were to be scrolled within margins";
    } else if (!GetParam().margins) {
      EXPECT_EQ(pc.terminal.margin_scrolls, 0);
    }
  }
  // A full system: every group with IDs or channels, a name and options.
  static void fill_groups(int format) {
    set_system_format(0, format);
    add_to_scan_lists(0);
    if (format == 1) init_trunking_system(0);
    for (int k = 0; k < max_group_count; ++k) {
      add_group(0, k);
      int at = group_address(0, k) - image_address_base;
      char name[16];
      std::snprintf(name, sizeof name, "UNIT%04d", k + 1);
      int name_at = format == 1 ? 5 : 11;
      if (format == 1) {
        set_byte(at + 1, static_cast<uint8_t>(k % 250 + 1));
        set_byte(at + 2, static_cast<uint8_t>((k * 7) % 250 + 1));
        set_word(at + 3, static_cast<uint16_t>(0xFE00 | (k * 37 & 0xFF)));
      } else {
        set_word(at + 1, static_cast<uint16_t>(2 * (k + 1) - 1));
        set_word(at + 3, static_cast<uint16_t>(2 * (k + 1) - 1));
        set_word(at + 5, static_cast<uint16_t>(0xC29E + k));
        set_word(at + 9, static_cast<uint16_t>(0xFEC0 | (k * 37 & 0x3F)));
      }
      for (int i = 0; i < 8; ++i) set_byte(at + name_at + i, static_cast<uint8_t>(name[i]));
    }
    free_area_count = static_cast<uint16_t>(free_area_bytes());
  }
  // The help file built with the programs, in A:\QDX71R.
  bool put_help_file() {
    fs::create_directories(pc.drive_folder('A') + "/QDX71R");
    std::error_code ec;
    fs::copy_file(std::string(QDX_BINARY_DIR) + "/QDX71R.HLP", pc.drive_folder('A') + "/QDX71R/QDX71R.HLP", ec);
    if (ec) return false;
    set_text(help_path, "A:\\QDX71R");
    set_text(help_file_name, "QDX71R.HLP");
    free_help_buffer();
    install_help_hot_key();
    return load_help_file() == 0;
  }
};

TEST_P(ScrollingScreens, TrunkingGroupTable) {
  fill_groups(1);
  scroll_both_ways(30, 30);
  reset_screen_state();
  draw_home_frame();
  open_slot(slot::editor_home);
  testpc::run_script([] { trunking_editor(0); });
  expect_shown();
}

TEST_P(ScrollingScreens, ConventionalGroupTable) {
  fill_groups(2);
  scroll_both_ways(30, 30);
  reset_screen_state();
  draw_home_frame();
  open_slot(slot::editor_home);
  testpc::run_script([] { conventional_editor(0); });
  expect_shown();
}

TEST_P(ScrollingScreens, MemoryMap) {
  for (int k = 0; k < image_size; ++k) radio_image[k] = static_cast<uint8_t>(k * 37 + k / 256);
  // The rows grow upwards: Up through the page's top row and on, then back down.
  press(scan::up, 40);
  press(scan::down, 40);
  press(scan::page_up, 2);
  press(scan::up, 3);
  reset_screen_state();
  draw_home_frame();
  testpc::run_script([] { edit_memory_map(); });
  expect_shown();
}

TEST_P(ScrollingScreens, HelpTopicWindow) {
  ASSERT_TRUE(put_help_file());
  int longest = 2;
  for (int t = 2; t < help_viewer.help_topics_loaded; ++t)
    if (help_viewer.help_topics[t].text_lines > help_viewer.help_topics[longest].text_lines) longest = t;
  ASSERT_GT(help_viewer.help_topics[longest].text_lines, 12);
  help_screen = general_index;
  help_topic = static_cast<uint16_t>(longest);
  press(scan::down, 12);
  press(scan::up, 12);
  reset_screen_state();
  draw_home_frame();
  testpc::run_script([] { open_help(); });
  // Six rows of 38 cells in a window over another screen: the cells may well cost less than the scroll.
  expect_shown(false);
}

TEST_P(ScrollingScreens, FullScreenHelp) {
  ASSERT_TRUE(put_help_file());
  scroll_both_ways(25, 25);
  reset_screen_state();
  draw_home_frame();
  testpc::run_script([] { show_full_text(0); });
  expect_shown(true, false);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ScrollingScreens,
    ::testing::Values(Look{"xterm_ansi", pc::Colours::ansi, pc::CursorStyle::decscusr},
                      Look{"xterm_truecolour", pc::Colours::truecolour, pc::CursorStyle::decscusr},
                      Look{"xterm_256", pc::Colours::palette256, pc::CursorStyle::decscusr},
                      Look{"xterm_margins", pc::Colours::ansi, pc::CursorStyle::decscusr, true},
                      Look{"xterm_margins_truecolour", pc::Colours::truecolour, pc::CursorStyle::decscusr, true},
                      Look{"linux_console", pc::Colours::ansi, pc::CursorStyle::linux_console}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace

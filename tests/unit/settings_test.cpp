// The Setup choices in the settings file QDX71R.BK: written at exit and at the hand-over to the companion,
// 80 bytes laid out as colour block, colour mode, port, data folder, help folder, zeros.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/config.h"
#include "shell/main_program.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "support/host.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
namespace scan = testpc::scan;
using testpc::read_host;
using testpc::ScriptedPc;
using testpc::write_host;

// Remembers the settings file as it is when the program replaces itself by the companion.
class HandOverPc : public ScriptedPc {
 public:
  std::vector<uint8_t> settings_at_exec;
  int exec_program(const char* path) override {
    settings_at_exec = read_host(drive_folder('A') + "/QDX71R.BK");
    return ScriptedPc::exec_program(path);
  }
};

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testpc::reset_all_state();
    pc::machine.com[0] = "/dev/null";
    pc::machine.com[1] = "/dev/null";
    fs::create_directories(pc.drive_folder('A') + "/HELPDIR");
    std::ofstream(pc.drive_folder('A') + "/HELPDIR/QDX71R.HLP") << std::string(1, '\0') << "General help\n";
  }
  void TearDown() override { testpc::reset_all_state(); }

  std::string settings_path() const { return pc.drive_folder('A') + "/QDX71R.BK"; }

  // From the home screen: COM2, the colour editor with a change to four entries, the help folder.
  void setup_choices() {
    pc.alt_tap();
    for (int i = 0; i < 4; ++i) pc.right_arrow();
    pc.text("c").text("2");                                 // Communication port: COM2
    pc.alt_tap().text("d").text("c");                       // Display color: Color, the editor
    pc.key(scan::space, ' ');                               // display back color: blue -> green
    pc.text("w").key(scan::tab, 9);                         // windows color: foreground 15 -> 0
    pc.down(pc::shift_alt).key(scan::alt_f8).up(pc::shift_alt);   // hot-key colour + 16
    pc.down(pc::shift_alt).key(scan::alt_f9).up(pc::shift_alt);   // shadow foreground + 1
    pc.esc();
    pc.alt_tap().text("h").text("A:\\HELPDIR").enter();    // Help path
  }

  void run_main_program() {
    char arg0[] = "qdx71r";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(main_program(1, argv), 0);
    EXPECT_EQ(pc.script_left(), 0u) << ScriptedPc::screen_dump();
  }

  static std::vector<uint8_t> expected_record() {
    std::vector<uint8_t> r(80, 0);
    const uint8_t colours[10] = {0x2F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x70, 0x7F, 0x1E, 0x02};
    std::memcpy(r.data(), colours, 10);
    r[10] = 0;   // colour
    r[11] = 1;   // COM2
    std::memcpy(r.data() + 12, "A:\\QDX71R\\DATA", 14);
    std::memcpy(r.data() + 40, "A:\\HELPDIR", 10);
    return r;
  }

  HandOverPc pc;
};

TEST_F(SettingsFile, ColourEditsThePortAndTheHelpFolderAreWrittenAtExit) {
  pc.key(scan::space, ' ');   // the title screen
  setup_choices();
  pc.fkey(3).text("o");
  run_main_program();
  EXPECT_EQ(read_host(settings_path()), expected_record());

  // The next start takes them all back.
  init_program();
  load_settings();
  EXPECT_EQ(com_port, 1);
  EXPECT_EQ(colour_mode, 0);
  EXPECT_EQ(display_back_colour, 0x2F);
  EXPECT_EQ(windows_colour, 0x70);
  EXPECT_EQ(hot_key_colour, 0x1E);
  EXPECT_EQ(shadow_colour, 0x02);
  EXPECT_STREQ(help_path, "A:\\HELPDIR");
}

TEST_F(SettingsFile, TheyAreWrittenBeforeTheHandOverToTheCompanion) {
  std::string companion = pc.root() + "/qdxprn";
  std::ofstream(companion) << "#!/bin/sh\n";
  ASSERT_EQ(chmod(companion.c_str(), 0755), 0);
  pc.key(scan::space, ' ');
  setup_choices();
  pc.alt_tap().left_arrow().text("t");   // Program > Test mode
  pc.text("k");                          // the companion did not start: the message, a key
  pc.fkey(3).text("o");
  run_main_program();
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(pc.settings_at_exec, expected_record());
}

TEST_F(SettingsFile, BlackAndWhiteIsWrittenWithTheColourBlockKept) {
  pc.key(scan::space, ' ');
  pc.alt_tap();
  for (int i = 0; i < 4; ++i) pc.right_arrow();
  pc.text("d").text("c").key(scan::space, ' ').esc();   // a colour change, in colour
  pc.alt_tap().text("d").text("b");                       // then Black & White
  pc.fkey(3).text("o");
  run_main_program();
  std::vector<uint8_t> saved = read_host(settings_path());
  ASSERT_EQ(saved.size(), 80u);
  EXPECT_EQ(saved[0], 0x2F) << "the colour choice stays for the next Color";
  EXPECT_EQ(saved[10], 1);
  EXPECT_EQ(saved[11], 0);
}

}  // namespace

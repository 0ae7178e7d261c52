// File > Go to dos: the screen the shell starts on, the way back, and a shell that cannot be started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell/dos_shell.h"
#include "shell_fixture.h"

namespace {

using testpc::ScriptedPc;
namespace fs = std::filesystem;

class DosShellTest : public shelltest::ShellTest {
 protected:
  // File > Go to dos from the menus over the home screen; true when the script ran out in a window.
  bool go_to_dos(const std::string& then = "") {
    pc.text("g").text(then);
    start_menus();
    return testpc::run_script(menu_bar_on_slot_0);
  }
  static std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  }
};

TEST_F(DosShellTest, TheShellStartsBelowTheNoteWithTheCursorShown) {
  pc::set_cursor_shape(6, 7);
  save_cursor_shape();
  EXPECT_FALSE(go_to_dos());
  ASSERT_EQ(pc.shell_runs, 1);
  std::string want = std::string(20, ' ') + "\xC9" + std::string(38, '\xCD') + "\xBB" + std::string(20, ' ') + "\n";
  want += std::string(20, ' ') + "\xBA" + std::string(38, ' ') + "\xBA" + std::string(20, ' ') + "\n";
  want += std::string(20, ' ') + "\xBA" + "      Type EXIT to return to MXT      " + "\xBA" + std::string(20, ' ') + "\n";
  want += std::string(20, ' ') + "\xBA" + std::string(38, ' ') + "\xBA" + std::string(20, ' ') + "\n";
  want += std::string(20, ' ') + "\xC8" + std::string(38, '\xCD') + "\xBC" + std::string(20, ' ') + "\n";
  for (int row = 5; row < 25; ++row) want += std::string(80, ' ') + "\n";
  EXPECT_EQ(pc.screen_at_shell, want);
  EXPECT_EQ(pc.shell_cursor_col, 0);
  EXPECT_EQ(pc.shell_cursor_row, 5);
  EXPECT_EQ(pc.shell_cursor_start, 6) << "the cursor shape of the start";
  EXPECT_EQ(pc.shell_cursor_end, 7);
}

TEST_F(DosShellTest, TheNoteIsInLightGreyOnBlack) {
  pc.in_shell = [] {
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) ASSERT_EQ(ScriptedPc::attr_at(col, row), 7) << col << "," << row;
    EXPECT_EQ(ScriptedPc::char_at(0, 0), 0) << "blank cells hold NUL";
  };
  go_to_dos();
  EXPECT_EQ(pc.shell_runs, 1);
}

TEST_F(DosShellTest, AfterTheShellTheMenusCloseOnTheHomeScreenInTheProgramsFolder) {
  std::string folder = cwd();
  std::string elsewhere = pc.drive_folder('C');
  pc.in_shell = [&] { ASSERT_EQ(chdir(elsewhere.c_str()), 0); };
  EXPECT_FALSE(go_to_dos()) << "the menus closed";
  EXPECT_EQ(cwd(), folder);
  EXPECT_EQ(pending_command, 0);
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]") << dump();
  EXPECT_EQ(dump().find("Type EXIT"), std::string::npos);
  uint8_t start = 0, end = 0;
  pc::get_cursor_shape(&start, &end);
  EXPECT_GT(start, end) << "the cursor hidden again";
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(DosShellTest, AShellThatCannotBeStartedIsReported) {
  pc.shell_result = 1;
  EXPECT_TRUE(go_to_dos()) << "the message waits for a key";
  EXPECT_NE(dump().find("The DOS shell could not be started."), std::string::npos) << dump();
  EXPECT_NE(dump().find("Press any key."), std::string::npos);
  EXPECT_EQ(pc.beeps(), 1);

  menu_bar.current_menu = 0;
  EXPECT_FALSE(go_to_dos("k")) << "a key ends the message and the menus close";
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 27), "Model Type : HX-310[800MHz]") << dump();
}

}  // namespace

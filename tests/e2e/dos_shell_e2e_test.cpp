// The real main program in tmux: File > Go to dos runs /bin/sh on the normal terminal below the note, in the
// program's folder; "exit" brings the program's screen back as it was; the terminal is given back at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/host.h"
#include "support/tmux_session.h"

namespace {

using testpc::TmuxSession;
using testpc::without_clock;
namespace fs = std::filesystem;

bool file_appears(const std::string& path, int timeout_ms) {
  return testpc::eventually([&] { return fs::exists(path) && fs::file_size(path) > 0; }, timeout_ms);
}

// The main program at its home screen, started with SHELL set to `shell` (tmux sets SHELL in its panes to
// its own default shell, so the variable is given on the program's command line).
bool start_with_shell(TmuxSession& s, const std::string& shell) {
  return s.start("/usr/bin/env", {"SHELL=" + shell, testpc::built_program("qdx71r")}) &&
         s.pass_title_screen("Source File");
}

TEST(DosShell, GoToDosRunsTheShellBelowTheNoteAndExitBringsTheScreenBack) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(start_with_shell(s, "/bin/sh")) << s.screen();
  std::string home = without_clock(s.screen());

  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Go to dos")) << s.screen();
  s.send_keys("g", true);
  ASSERT_TRUE(s.wait_for("Type EXIT to return to MXT")) << s.screen();
  EXPECT_EQ(s.text_at(20, 0, 1), "\xE2\x95\x94");   // the double box of the note, on the normal screen
  EXPECT_EQ(s.text_at(27, 2, 26), "Type EXIT to return to MXT");
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "0");
  EXPECT_EQ(s.pane_format("#{cursor_flag}"), "1") << "the cursor is shown";
  // The shell's prompt comes at (0, 5).
  testpc::eventually([&] { return !s.row(5).empty(); });
  EXPECT_EQ(s.pane_format("#{cursor_y}"), "5") << s.screen();
  EXPECT_TRUE(s.row(4).find("\xE2\x95\x9A") != std::string::npos) << s.screen();

  // A command line typed as in any shell (the terminal in its usual mode), run in the program's folder.
  s.send_keys("stty -a > modes.txt; echo made > shellfile.txt; cd /", true);
  s.send_keys("Enter");
  ASSERT_TRUE(file_appears(s.drive_a() + "/shellfile.txt", 10000)) << s.screen();
  {
    std::ifstream in(s.drive_a() + "/shellfile.txt");
    std::string word;
    in >> word;
    EXPECT_EQ(word, "made");
  }
  ASSERT_TRUE(file_appears(s.drive_a() + "/modes.txt", 10000));
  {
    std::string modes = testpc::content_of(s.drive_a() + "/modes.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
  }

  s.send_keys("exit", true);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Source File")) << s.screen();
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "1");
  EXPECT_EQ(s.pane_format("#{cursor_flag}"), "0") << "the cursor hidden again";
  EXPECT_EQ(without_clock(s.screen()), home) << "the program's screen as it was";

  // The program is in its own folder again: the settings file goes there at exit.
  ASSERT_TRUE(s.exit_main_program()) << s.screen();
  EXPECT_TRUE(fs::exists(s.drive_a() + "/QDX71R.BK"));
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "0") << "the terminal given back";
}

TEST(DosShell, AShellThatCannotBeStartedIsReportedAndTheProgramGoesOn) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(start_with_shell(s, "/nonexistent/shell")) << s.screen();
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Go to dos")) << s.screen();
  s.send_keys("g", true);
  ASSERT_TRUE(s.wait_for("The DOS shell could not be started.")) << s.screen();
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "1");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Source File")) << s.screen();
  EXPECT_EQ(s.screen().find("could not be started"), std::string::npos) << s.screen();
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

// The real main program in tmux at 80 x 25: start, title screen, home screen, exit.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "support/tmux_session.h"

namespace {

using testpc::TmuxSession;

TEST(Startup, TitleScreenThenHomeScreenThenExitWritesTheSettingsFile) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
  ASSERT_TRUE(s.wait_for("Press any key to start.")) << s.screen();
  EXPECT_EQ(s.text_at(22, 5, 34), "QDX-71R RADIO PROGRAMMING SOFTWARE");
  EXPECT_EQ(s.text_at(22, 7, 32), " FOR HX-310/320/210 SERIES RADIO");
  EXPECT_EQ(s.text_at(22, 11, 22), "       VERSION    3.02");
  EXPECT_EQ(s.text_at(22, 12, 28), "       RELEASE    04/06/1998");
  EXPECT_EQ(s.text_at(0, 0, 3), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90");   // the double frame, as UTF-8
  // tmux reports no lone Alt: the title screen names its stand-in.
  EXPECT_EQ(s.text_at(12, 21, 56), "Alt alone (the menu bar, Abort) is F12 on this terminal.");

  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("HX-310[800MHz]")) << s.screen();
  ASSERT_TRUE(s.exit_main_program()) << s.screen();
  EXPECT_TRUE(std::filesystem::exists(s.drive_a() + "/QDX71R.BK"));
  EXPECT_TRUE(std::filesystem::is_directory(s.drive_a() + "/QDX71R/DATA"));
  EXPECT_TRUE(std::filesystem::exists(s.drive_a() + "/QDX71R/QDX71R.HLP"));
}

TEST(Startup, ATerminalBelow80x25GetsAMessageUntilItIsEnlarged) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  s.resize(70, 25);
  ASSERT_TRUE(s.wait_for("Please enlarge it.")) << s.screen();
  EXPECT_EQ(s.row(0), "This program needs a terminal of at least 80 x 25 characters; this one");
  EXPECT_EQ(s.row(1), "is 70 x 25. Please enlarge it.");
  EXPECT_EQ(s.screen().find("HX-310"), std::string::npos) << s.screen();
  s.resize(80, 25);
  ASSERT_TRUE(s.wait_for("HX-310[800MHz]")) << s.screen();
  EXPECT_EQ(s.text_at(0, 0, 13), "  File  Model");
  EXPECT_EQ(s.text_at(0, 1, 2), "\xE2\x95\x94\xE2\x95\x90");
  EXPECT_EQ(s.text_at(3, 2, 27), "Model Type : HX-310[800MHz]");
  EXPECT_EQ(s.screen().find("enlarge"), std::string::npos) << s.screen();
}

TEST(Startup, SigtermAndSighupGiveTheTerminalBack) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TmuxSession s;
    ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
    ASSERT_TRUE(s.wait_for("Press any key to start.")) << s.screen();
    ASSERT_EQ(s.pane_format("#{alternate_on}"), "1");
    int pid = std::stoi(s.pane_format("#{pane_pid}"));
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(s.wait_for_exit()) << s.screen();
    EXPECT_EQ(s.pane_format("#{alternate_on}"), "0") << "the alternate screen is left";
  }
}

}  // namespace

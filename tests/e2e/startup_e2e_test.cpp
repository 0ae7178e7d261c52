// The real main program in tmux at 80 x 25: start, title screen, home screen, exit.
#include <gtest/gtest.h>

#include <filesystem>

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

  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("HX-310[800MHz]")) << s.screen();
  s.send_keys("F3");
  ASSERT_TRUE(s.wait_for("Return to DOS !")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for_exit()) << s.screen();
  EXPECT_TRUE(std::filesystem::exists(s.drive_a() + "/QDX71R.BK"));
  EXPECT_TRUE(std::filesystem::is_directory(s.drive_a() + "/QDX71R/DATA"));
  EXPECT_TRUE(std::filesystem::exists(s.drive_a() + "/QDX71R/QDX71R.HLP"));
}

}  // namespace

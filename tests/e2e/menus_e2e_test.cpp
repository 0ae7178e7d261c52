// The real main program in tmux: into the menus with F12 (Alt alone), a walk through the six pull-downs,
// a model change, and back out.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace {

using testpc::TmuxSession;

TEST(Menus, WalkAllSixMenusThenChangeTheModelTo900MHz) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();

  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  // Each menu by an entry only it has, walking right; the last Right wraps round to File.
  const char* const menus[] = {"HX-320[900MHz] ", "Embedded message", "Read from radio", "Communication port",
                               "Keyboard help", "Go to dos"};
  for (const char* entry : menus) {
    s.send_keys("Right");
    ASSERT_TRUE(s.wait_for(entry)) << entry << "\n" << s.screen();
  }
  EXPECT_EQ(s.screen().find("Keyboard help"), std::string::npos) << s.screen();

  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("2.HX-320[900MHz]")) << s.screen();
  s.send_keys("2", true);
  ASSERT_TRUE(s.wait_for("All data will be cleared.")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Model Type : HX-320[900MHz]")) << s.screen();
  EXPECT_NE(s.screen().find("QDX71R.910"), std::string::npos) << s.screen();

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

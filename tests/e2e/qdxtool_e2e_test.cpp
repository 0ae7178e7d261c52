// qdxtool on a data file that the real main program wrote: a trunking and a conventional system made on
// the home screen, saved with F4, then inspected and checked from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::CommandResult;
using testpc::TmuxSession;

TEST(Qdxtool, InspectsAndChecksAFileTheMainProgramSaved) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home("Free Area  : 5888 bytes")) << s.screen();
  // System 1 trunking, system 2 conventional.
  ASSERT_NO_FATAL_FAILURE(testpc::trunking_and_conventional_systems(s));

  ASSERT_NO_FATAL_FAILURE(testpc::confirm_save_with_f4(s, "QDX71R.810"));
  std::string file = s.drive_a() + "/QDX71R/DATA/QDX71R.810";
  ASSERT_TRUE(testpc::eventually([&] { return fs::exists(file); }, 5000)) << s.screen();

  CommandResult check = testpc::run_qdxtool({"check", file});
  EXPECT_EQ(check.status, 0) << check.out;
  CommandResult info = testpc::run_qdxtool({"info", file});
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("5849"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("runk"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("onventional"), std::string::npos) << info.out;

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

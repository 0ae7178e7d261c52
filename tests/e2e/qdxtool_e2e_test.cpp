// qdxtool on a data file that the real main program wrote: a trunking and a conventional system made on
// the home screen, saved with F4, then inspected and checked from the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::TmuxSession;

struct CommandResult {
  int status;
  std::string out;
};

CommandResult run(const std::string& command) {
  CommandResult r{-1, ""};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(Qdxtool, InspectsAndChecksAFileTheMainProgramSaved) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home("Free Area  : 5888 bytes")) << s.screen();
  // System 1 trunking, system 2 conventional.
  s.send_keys("F2");
  ASSERT_TRUE(s.wait_for("System Format")) << s.screen();
  s.send_keys("Down");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Free Area  : 5863 bytes")) << s.screen();
  s.send_keys("Down");
  s.send_keys("F2");
  ASSERT_TRUE(s.wait_for("System Format")) << s.screen();
  s.send_keys("Down");
  s.send_keys("Down");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Free Area  : 5849 bytes")) << s.screen();

  s.send_keys("F4");
  ASSERT_TRUE(s.wait_for("Which type of file do you want to save as ?")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save file name : QDX71R.810")) << s.screen();
  s.send_keys("o", true);
  std::string file = s.drive_a() + "/QDX71R/DATA/QDX71R.810";
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(file)) << s.screen();

  std::string tool = testpc::built_program("qdxtool");
  CommandResult check = run("'" + tool + "' check '" + file + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  CommandResult info = run("'" + tool + "' info '" + file + "'");
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("5849"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("runk"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("onventional"), std::string::npos) << info.out;

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

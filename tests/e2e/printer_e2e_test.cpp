// The real programs in tmux with a printer command that takes its time: the wait box is on the terminal
// while the command runs, and a command that never finishes is ended at the printer's time-out with the
// reason in "Print Out Failed.".
#include <gtest/gtest.h>

#include <string>

#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using testpc::eventually;
using testpc::TmuxSession;

TEST(PrinterE2e, TheWaitBoxIsSeenWhileASlowPrinterCommandRuns) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  // The command takes the job, then holds on until the test lets it go.
  testpc::HeldPrinter printer;
  TmuxSession s(printer.config());
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  ASSERT_TRUE(printer.start_print(s)) << s.screen();

  // The command has the job and has not finished: the box drawn before it is on the terminal.
  EXPECT_TRUE(s.wait_for("Please wait for printing", 3000)) << s.screen();
  EXPECT_TRUE(s.shows("the Edit Data.")) << s.screen();
  EXPECT_FALSE(s.shows("Print Out Complete.")) << s.screen();

  // The companion shows the home screen as its backdrop: the key for the Exit goes to the main program.
  ASSERT_TRUE(printer.finish_print(s)) << s.screen();
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

TEST(PrinterE2e, APrinterCommandThatNeverFinishesIsEndedAtTheTimeOut) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s("[printer]\nLPT1 = |sleep 40\ntimeout = 1\n");
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  s.send_keys("F5");
  ASSERT_TRUE(s.wait_for("Edit data print out.")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Print Out Failed.", 8000)) << s.screen();
  std::string screen = s.screen();
  EXPECT_NE(screen.find("sleep did not finish within 1 second"), std::string::npos) << screen;
  EXPECT_NE(screen.find("and was ended"), std::string::npos) << screen;
  // The dialog goes on: a key closes the box and the companion hands back.
  s.send_keys("Enter");
  ASSERT_TRUE(eventually([&] { return s.running_program() == "qdx71r"; })) << s.screen();
  ASSERT_TRUE(s.wait_for("HX-310[800MHz]")) << s.screen();
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

// The real main program in tmux with the help file the build made, copied to A:\QDX71R at first start: F1
// on the home screen, climbing the indexes, the General Help pages from the Help menu and their print.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/host.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using testpc::TmuxSession;

class HelpE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    lpt1 = s.print_to_file();
  }
  TmuxSession s;
  std::string lpt1;
};

TEST_F(HelpE2e, F1OnTheHomeScreenShowsItsTopicAndClimbsToTheGeneralIndex) {
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  s.send_keys("F1");
  ASSERT_TRUE(s.wait_for("< System Information >\xE2\x95\x90")) << s.screen();
  EXPECT_EQ(s.text_at(18, 8, 24), "\xE2\x95\x94\xE2\x95\x90< System Information >");
  EXPECT_NE(s.text_at(20, 9, 38).find_first_not_of(' '), std::string::npos) << "the topic has a text";
  // tmux reports no lone Alt: the key-help line names its stand-in.
  EXPECT_EQ(s.row(24), "  Arrows:Move  F1:Help Index  F12:Abort  Esc:Main");

  s.send_keys("F1");
  ASSERT_TRUE(s.wait_for("< System Information Index >")) << s.screen();
  s.send_keys("F1");
  ASSERT_TRUE(s.wait_for("< Edit Index >")) << s.screen();
  s.send_keys("F1");
  ASSERT_TRUE(s.wait_for("< General Index >")) << s.screen();
  EXPECT_EQ(s.text_at(24, 9, 4), "File");

  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("Arrows:Move  Space,F2:Select  F12:Menu")) << s.screen();
  EXPECT_EQ(s.screen().find("General Index"), std::string::npos) << s.screen();
  ASSERT_TRUE(s.exit_main_program()) << s.screen();
}

TEST_F(HelpE2e, TheGeneralHelpPagesFromTheHelpMenuArePrintedWithF5) {
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  // F12 stands for Alt alone: the menu bar, then Left to the Help menu and its General help entry.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("\xE2\x94\x82 File \xE2\x94\x82")) << s.screen();
  s.send_keys("Left");
  ASSERT_TRUE(s.wait_for("General help")) << s.screen();
  s.send_keys("g", true);
  ASSERT_TRUE(s.wait_for("< General Help >")) << s.screen();
  EXPECT_EQ(s.text_at(0, 22, 2), "\xE2\x95\x91 ");
  EXPECT_EQ(s.text_at(2, 22, 40), "----------------------------------< 1 >-");
  s.send_keys("PageDown");
  ASSERT_TRUE(s.wait_for("PgUp:Page Up  PgDn:Page Down")) << s.screen();

  s.send_keys("F5");
  ASSERT_TRUE(s.wait_for("Help file print out.")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Print Out Complete.")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("PgUp:Page Up  PgDn:Page Down")) << s.screen();

  std::string printed = content_of(lpt1);
  EXPECT_EQ(printed.rfind("     << VANTREL HX-310/320/230 Radio Programming Information >>\n\r", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n\r        General Help\n\r\n\r"), std::string::npos);
  EXPECT_EQ(printed.back(), '\f');
  // A form feed ends each page, and each page has its header.
  long headers = 0;
  for (size_t at = printed.find("Page : "); at != std::string::npos; at = printed.find("Page : ", at + 1)) ++headers;
  EXPECT_GT(headers, 0);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), headers);
  EXPECT_EQ(printed.find("----------------------------------< 1 >"), std::string::npos) << "no page separators";

  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("Arrows:Move  Space,F2:Select  F12:Menu")) << s.screen();
  ASSERT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

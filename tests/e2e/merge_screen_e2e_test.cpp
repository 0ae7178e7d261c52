// The real main program in tmux: two systems of a radio copied into a library (direction 1) and saved as
// a source file, a fresh image built from that library onto systems 5 and 9 (direction 0) and saved, and
// qdxtool listing the systems of the saved data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::eventually;
using testpc::TmuxSession;

// Types an assignment into the middle column's current row and enters it.
void assign(TmuxSession& s, const std::string& number) {
  s.send_keys(number, true);
  s.send_keys("Enter");
}

TEST(MergeScreen, BuildsALibraryAndARadioFromIt) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home("Free Area  : 5888 bytes")) << s.screen();
  const std::string data = s.drive_a() + "/QDX71R/DATA";

  // A radio with system 1 trunking and system 2 conventional.
  ASSERT_NO_FATAL_FAILURE(testpc::trunking_and_conventional_systems(s));

  // Edit > System merge.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("Right");
  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("System merge")) << s.screen();
  s.send_keys("s", true);
  ASSERT_TRUE(s.wait_for("< Merge Information >")) << s.screen();
  EXPECT_EQ(s.text_at(3, 7, 13), " 1 : Trunking") << s.screen();
  EXPECT_EQ(s.text_at(50, 7, 13), " 1 : Not Used") << s.screen();

  // Direction 1: data 1 onto source 1, data 2 onto source 2, F7, Ok.
  s.send_keys("Tab");
  ASSERT_TRUE(s.wait_for("Data Sys.  ->")) << s.screen();
  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("Enter:Input")) << s.screen();
  assign(s, "1");
  assign(s, "2");
  ASSERT_TRUE(eventually([&] { return s.text_at(41, 8, 2) == " 2"; })) << s.screen();
  s.send_keys("F7");
  ASSERT_TRUE(s.wait_for("Copy Data System")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return s.text_at(50, 8, 17) == " 2 : Conventional"; })) << s.screen();
  EXPECT_EQ(s.text_at(50, 7, 13), " 1 : Trunking") << s.screen();

  // File > save As a source file "LIB".
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("System merge")) << s.screen();
  s.send_keys("Left");
  s.send_keys("Left");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("a", true);
  ASSERT_TRUE(s.wait_for("Drive & Path : A:\\QDX71R\\DATA")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(testpc::save_as(s, "LIB", "LIB.81S", {"Down"}));
  ASSERT_TRUE(s.wait_for("Source File : LIB.81S")) << s.screen();
  ASSERT_TRUE(s.wait_for("< Merge Information >")) << s.screen();
  EXPECT_EQ(fs::file_size(data + "/LIB.81S"), 8u + 60u + 25u + 14u);

  // File > New: a fresh image and no source set.
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "n", "All data will be cleared."));
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return s.text_at(3, 7, 13) == " 1 : Not Used" && s.text_at(50, 7, 13) == " 1 : Not Used"; }))
      << s.screen();

  // File > Load of the library.
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "l", "Drive & Path :"));
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("LIB.81S")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Load file name : LIB.81S")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return s.text_at(50, 8, 17) == " 2 : Conventional"; })) << s.screen();
  EXPECT_TRUE(s.wait_for("Source File : LIB.81S")) << s.screen();

  // Direction 0: source 1 onto data 5, source 2 onto data 9, F7, Ok.
  s.send_keys("Tab");
  ASSERT_TRUE(s.wait_for("<-Source Sys.")) << s.screen();
  s.send_keys("Home");
  for (int i = 0; i < 4; ++i) s.send_keys("Down");
  assign(s, "1");
  for (int i = 0; i < 3; ++i) s.send_keys("Down");
  assign(s, "2");
  ASSERT_TRUE(eventually([&] { return s.text_at(45, 11, 2) == " 1" && s.text_at(45, 15, 2) == " 2"; }))
      << s.screen();
  s.send_keys("F7");
  ASSERT_TRUE(s.wait_for("Copy Merge System")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return s.text_at(3, 15, 17) == " 9 : Conventional"; })) << s.screen();
  EXPECT_EQ(s.text_at(3, 11, 13), " 5 : Trunking") << s.screen();
  EXPECT_TRUE(s.wait_for("Free Area  : 5849 bytes")) << s.screen();

  // F4 saves the data file (the Save dialogs remember the source choice: back to the data file).
  std::string file = data + "/QDX71R.810";
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, file, {"Up"}));

  std::string info = testpc::run_qdxtool({"info", file}).out;
  EXPECT_NE(info.find("  5  Trunking"), std::string::npos) << info;
  EXPECT_NE(info.find("  9  Conventional"), std::string::npos) << info;
  EXPECT_EQ(info.find("  1  Trunking"), std::string::npos) << info;
  EXPECT_NE(info.find("5849"), std::string::npos) << info;

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

// The real main program in tmux: the image saved as a new data file through File > save As, found in the
// Load browser and loaded back, saved again with F4 on the home screen, and both files deleted through
// File > Delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::content_of;
using testpc::eventually;
using testpc::TmuxSession;

TEST(FileDialogs, SaveAsLoadF4AndDeleteOnTheDataDrive) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  const std::string data = s.drive_a() + "/QDX71R/DATA";

  // File > save As: the data directory, a new name, a data file, Ok.
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "a", "Drive & Path : A:\\QDX71R\\DATA"));
  ASSERT_NO_FATAL_FAILURE(testpc::save_as(s, "RADIO1", "RADIO1.810"));
  ASSERT_TRUE(s.wait_for("Data File   : RADIO1.810")) << s.screen();
  std::string saved = content_of(data + "/RADIO1.810");
  ASSERT_EQ(saved.size(), 6152u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "QDX71-81");

  // The file on the disk now says it holds a 900 MHz image; loading it must show that.
  {
    std::fstream f(data + "/RADIO1.810", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f.write("QDX71-91", 8);
  }

  // File > Load: the browser lists the file, Ok loads it.
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "l", "Drive & Path :"));
  ASSERT_NO_FATAL_FAILURE(testpc::load_first_file(
      s, "RADIO1.810", [&] { EXPECT_EQ(s.text_at(59, 9, 12), "RADIO1.810  ") << s.screen(); }));
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();
  EXPECT_TRUE(s.shows("Data File   : RADIO1.810")) << s.screen();

  // F4 on the home screen saves the current file under the model's extension.
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, data + "/RADIO1.910"));
  std::string again = content_of(data + "/RADIO1.910");
  ASSERT_EQ(again.size(), 6152u);
  EXPECT_EQ(std::string(again.begin(), again.begin() + 8), "QDX71-91");
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();

  // File > Delete: the first of two names goes and the list goes on; the last one closes it.
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "d", "Drive & Path :"));
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Directory")) << s.screen();
  EXPECT_EQ(s.text_at(59, 9, 12), "RADIO1.810  ") << s.screen();
  EXPECT_EQ(s.text_at(59, 10, 12), "RADIO1.910  ") << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Delete file name : RADIO1.810")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return !fs::exists(data + "/RADIO1.810") && s.text_at(59, 9, 12) == "RADIO1.910  "; }))
      << s.screen();
  EXPECT_EQ(s.text_at(59, 10, 12), "            ") << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Delete file name : RADIO1.910")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return !fs::exists(data + "/RADIO1.910") && !s.shows("Directory"); })) << s.screen();
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

// The real main program in tmux: the image saved as a new data file through File > save As, found in the
// Load browser and loaded back, saved again with F4 on the home screen, and both files deleted through
// File > Delete.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::TmuxSession;

// Polls `done` with a deadline: the program acts on the keys in its own time.
bool eventually(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool shows(const TmuxSession& s, const std::string& text) { return s.screen().find(text) != std::string::npos; }

TEST(FileDialogs, SaveAsLoadF4AndDeleteOnTheDataDrive) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  const std::string data = s.drive_a() + "/QDX71R/DATA";

  // File > save As: the data directory, a new name, a data file, Ok.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("a", true);
  ASSERT_TRUE(s.wait_for("Drive & Path : A:\\QDX71R\\DATA")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save File Name : QDX71R")) << s.screen();
  s.send_keys("RADIO1", true);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Which type of file do you want to save as ?")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save file name : RADIO1.810")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Data File   : RADIO1.810")) << s.screen();
  std::vector<char> saved = read_file(data + "/RADIO1.810");
  ASSERT_EQ(saved.size(), 6152u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "QDX71-81");

  // The file on the disk now says it holds a 900 MHz image; loading it must show that.
  {
    std::fstream f(data + "/RADIO1.810", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f.write("QDX71-91", 8);
  }

  // File > Load: the browser lists the file, Ok loads it.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("l", true);
  ASSERT_TRUE(s.wait_for("Drive & Path :")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Directory")) << s.screen();
  EXPECT_EQ(s.text_at(59, 9, 12), "RADIO1.810  ") << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Load file name : RADIO1.810")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();
  EXPECT_TRUE(shows(s, "Data File   : RADIO1.810")) << s.screen();

  // F4 on the home screen saves the current file under the model's extension.
  s.send_keys("F4");
  ASSERT_TRUE(s.wait_for("Which type of file do you want to save as ?")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save file name : RADIO1.910")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return fs::exists(data + "/RADIO1.910") && !shows(s, "Save file name"); }))
      << s.screen();
  std::vector<char> again = read_file(data + "/RADIO1.910");
  ASSERT_EQ(again.size(), 6152u);
  EXPECT_EQ(std::string(again.begin(), again.begin() + 8), "QDX71-91");
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();

  // File > Delete: the first of two names goes and the list goes on; the last one closes it.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("d", true);
  ASSERT_TRUE(s.wait_for("Drive & Path :")) << s.screen();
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
  ASSERT_TRUE(eventually([&] { return !fs::exists(data + "/RADIO1.910") && !shows(s, "Directory"); })) << s.screen();
  ASSERT_TRUE(s.wait_for("HX-320[900MHz]")) << s.screen();

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

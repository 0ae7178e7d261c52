// Two programs in one folder, and what a cut-off save leaves there. The real programs in tmux.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::content_of;
using testpc::eventually;
using testpc::TmuxSession;

// The hidden temporary files (".NAME.XXXXXX") in `folder`.
std::vector<std::string> temporary_files(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.') found.push_back(name);
  }
  return found;
}

// While the first main program is handed over to the companion (printing on a command that holds on), a
// second one started in the same folder says so and ends, touching nothing of the first one's work.
TEST(WorkingFolderE2e, ASecondMainProgramInTheFolderEndsTouchingNothing) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  testpc::HeldPrinter printer;
  TmuxSession s(printer.config());
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  ASSERT_TRUE(printer.start_print(s)) << s.screen();
  ASSERT_EQ(s.running_program(), "qdxprn");
  std::string pid = s.pane_format("#{pane_pid}");

  const std::string temp = s.drive_a() + "/qdx.tmp", settings = s.drive_a() + "/QDX71R.BK";
  std::string temp_before = content_of(temp), settings_before = content_of(settings);
  ASSERT_FALSE(temp_before.empty());
  auto listing = [&] {
    std::string names;
    for (const auto& e : fs::directory_iterator(s.drive_a())) names += e.path().filename().string() + "\n";
    return names;
  };
  std::string files_before = listing();

  ASSERT_TRUE(s.start_beside(testpc::built_program("qdx71r")));
  ASSERT_TRUE(eventually([&] { return s.screen_beside().find("exit status") != std::string::npos; }))
      << s.screen_beside();
  std::string said = s.screen_beside();
  EXPECT_NE(said.find("qdx71r: another qdx71r or qdxprn (pid " + pid + ") is working in this folder:"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(s.drive_a()), std::string::npos) << said;
  EXPECT_NE(said.find("exit status 1"), std::string::npos) << said;
  EXPECT_EQ(content_of(temp), temp_before);
  EXPECT_EQ(content_of(settings), settings_before);
  EXPECT_EQ(listing(), files_before);

  // The first goes on: the print ends, the main program comes back with its work and exits.
  ASSERT_TRUE(printer.finish_print(s)) << s.screen();
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

// Hidden temporary files left behind by a save or a hand-over that was cut off hard (nobody holds them) go at
// the next start, in the start folder and the data folder; other hidden files stay.
TEST(WorkingFolderE2e, TemporaryFilesLeftBehindGoAtTheNextStart) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  // Left behind by a program ended hard: nobody holds it.
  testpc::put_file(s.drive_a() + "/.qdx.tmp.Ab12Cd", "left behind");
  testpc::put_file(s.drive_a() + "/QDX71R/DATA/.RADIO1.810.Zz9Yy8", "left behind");
  testpc::put_file(s.drive_a() + "/.profile.keep", "not ours");
  testpc::put_file(s.drive_a() + "/.my notes.text.Ab12Cd", "not ours: no DOS name");
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  EXPECT_EQ(temporary_files(s.drive_a()), std::vector<std::string>{".my notes.text.Ab12Cd"});
  EXPECT_TRUE(temporary_files(s.drive_a() + "/QDX71R/DATA").empty());
  EXPECT_TRUE(fs::exists(s.drive_a() + "/.profile.keep"));
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

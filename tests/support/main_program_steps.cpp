#include "support/main_program_steps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace testpc {

void system_format(TmuxSession& s, const std::vector<std::string>& moves, const std::string& then_shows) {
  s.send_keys("F2");
  ASSERT_TRUE(s.wait_for("System Format")) << s.screen();
  for (const std::string& key : moves) s.send_keys(key);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for(then_shows)) << s.screen();
}

void trunking_and_conventional_systems(TmuxSession& s) {
  ASSERT_NO_FATAL_FAILURE(system_format(s, {"Down"}, "Free Area  : 5863 bytes"));
  s.send_keys("Down");
  ASSERT_NO_FATAL_FAILURE(system_format(s, {"Down", "Down"}, "Free Area  : 5849 bytes"));
}

void file_menu(TmuxSession& s, const std::string& letter, const std::string& then_shows) {
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys(letter, true);
  ASSERT_TRUE(s.wait_for(then_shows)) << s.screen();
}

namespace {

// How both ways of saving end: the file type question, then Ok on the confirmation of `name`.
void choose_type_and_confirm(TmuxSession& s, const std::string& name, const std::vector<std::string>& type_moves) {
  ASSERT_TRUE(s.wait_for("Which type of file do you want to save as ?")) << s.screen();
  for (const std::string& key : type_moves) s.send_keys(key);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save file name : " + name)) << s.screen();
  s.send_keys("o", true);
}

}  // namespace

void confirm_save_with_f4(TmuxSession& s, const std::string& name, const std::vector<std::string>& type_moves) {
  s.send_keys("F4");
  ASSERT_NO_FATAL_FAILURE(choose_type_and_confirm(s, name, type_moves));
}

void save_with_f4(TmuxSession& s, const std::string& file, const std::vector<std::string>& type_moves) {
  ASSERT_NO_FATAL_FAILURE(confirm_save_with_f4(s, std::filesystem::path(file).filename().string(), type_moves));
  // An empty capture (tmux not answering) is no closed dialog.
  ASSERT_TRUE(eventually([&] {
    std::string screen = s.screen();
    return std::filesystem::exists(file) && !screen.empty() && screen.find("Save file name") == std::string::npos;
  })) << s.screen();
}

void save_as(TmuxSession& s, const std::string& base, const std::string& name,
             const std::vector<std::string>& type_moves) {
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save File Name : QDX71R")) << s.screen();
  s.send_keys(base, true);
  s.send_keys("Enter");
  ASSERT_NO_FATAL_FAILURE(choose_type_and_confirm(s, name, type_moves));
}

void load_first_file(TmuxSession& s, const std::string& name, const std::function<void()>& in_browser) {
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Directory")) << s.screen();
  in_browser();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Load file name : " + name)) << s.screen();
  s.send_keys("o", true);
}

bool print_with_f5(TmuxSession& s) {
  s.send_keys("F5");
  if (!s.wait_for("Edit data print out.")) return false;
  s.send_keys("Enter");
  return s.wait_for("Print Out Complete.");
}

void write_without_password(TmuxSession& s) {
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Do you need a password ?")) << s.screen();
  s.send_keys("n", true);
  ASSERT_TRUE(s.wait_for("Done Writing The PC Data.", 30000)) << s.screen();
  s.send_keys("Enter");
}

std::string qdxtool_command(const std::vector<std::string>& args) {
  std::string command = shell_quote(built_program("qdxtool"));
  for (const std::string& a : args) {
    command += ' ';
    command += shell_quote(a);
  }
  return command;
}

CommandResult run_qdxtool(const std::vector<std::string>& args) { return run_command(qdxtool_command(args) + " 2>&1"); }

void expect_consistent(const std::string& file) {
  CommandResult check = run_qdxtool({"check", file});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("consistent"), std::string::npos) << check.out;
}

ToolRun run_qdxtool_apart(const std::string& folder, const std::string& arguments, const std::string& environment) {
  std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
  std::string command =
      environment + "'" + built_program("qdxtool") + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, content_of(out), content_of(err)};
}

}  // namespace testpc

// "--help" (and "-h") and "--version" of qdx71r and qdxprn: answered on standard output with status 0 before the
// terminal is taken; any other first argument stays the access code.
#include "help/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/main_program.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

struct ProgramRun {
  int status;
  std::string out, err;
};

struct Program {
  const char* name;
  ProgramName which;
};
const Program programs[] = {{"qdx71r", ProgramName::main_program}, {"qdxprn", ProgramName::companion}};

class HelpAndVersionOptions : public testpc::TempFolderTest {
 protected:
  // The built program with `arguments`, its terminal not a terminal (a pipe), in the temporary folder.
  ProgramRun run(const std::string& program, const std::string& arguments) {
    std::string out = root + "/out.txt", err = root + "/err.txt";
    // Its home, configuration and data folders in the temporary folder, so that a start leaves nothing
    // behind elsewhere.
    std::string command = "cd '" + root + "' && env -u QDX71R_MACHINE HOME='" + root + "' XDG_CONFIG_HOME='" +
                          root + "/config' XDG_DATA_HOME='" + root + "/data' '" + testpc::built_program(program) +
                          "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, content_of(out), content_of(err)};
  }
};

TEST_F(HelpAndVersionOptions, BothProgramsAnswerHelpAndVersionWithoutTakingTheTerminal) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    ProgramRun help = run(p.name, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, command_line_answer(p.which, "--help"));
    EXPECT_EQ(help.out.rfind("Usage: " + std::string(p.name) + " [ACCESS-CODE]\n", 0), 0u) << help.out;
    // -h is the same: no access code has two characters.
    ProgramRun short_help = run(p.name, "-h");
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.err, "");
    EXPECT_EQ(short_help.out, help.out);

    ProgramRun version = run(p.name, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, std::string(p.name) + " (QDX-71R) 3.02\n");
    // Nothing of the program's own start: no drive A: made with its help file, no temporary file touched.
    EXPECT_FALSE(std::filesystem::exists(root + "/data"));
    EXPECT_FALSE(std::filesystem::exists(root + "/qdx.tmp"));
  }
}

TEST_F(HelpAndVersionOptions, AnyOtherArgumentStartsTheProgram) {
  // Without a terminal the program says so and ends with 1: it did not take the word as an option.
  for (const Program& p : programs)
    for (const char* argument : {"9xdumpee", "--helpx", "-hx", "help"}) {
      SCOPED_TRACE(std::string(p.name) + " " + argument);
      ProgramRun r = run(p.name, argument);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(std::string(p.name) + ": "), std::string::npos) << r.err;
    }
}

TEST_F(HelpAndVersionOptions, TheCompanionHasAnswersOfItsOwn) {
  const char* help = command_line_answer(ProgramName::companion, "--help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::string(help).rfind("Usage: qdxprn [ACCESS-CODE]\n", 0), 0u);
  EXPECT_STREQ(command_line_answer(ProgramName::companion, "--version"), "qdxprn (QDX-71R) 3.02\n");
  EXPECT_EQ(command_line_answer(ProgramName::companion, nullptr), nullptr);
  EXPECT_EQ(command_line_answer(ProgramName::companion, "9XDUMPEE"), nullptr);
}

TEST_F(HelpAndVersionOptions, TheAnswersFitAnEightyColumnTerminal) {
  for (const Program& p : programs)
    for (const char* option : {"--help", "--version"}) {
      std::string text = command_line_answer(p.which, option);
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "ends with a line feed";
        EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
        start = end + 1;
      }
    }
}

// Neither word can be the access code, which is 8 characters.
TEST_F(HelpAndVersionOptions, NeitherWordIsAnAccessCode) {
  EXPECT_FALSE(is_access_code("--help"));
  EXPECT_FALSE(is_access_code("--version"));
  EXPECT_TRUE(is_access_code("9xDumpEE"));
}

}  // namespace

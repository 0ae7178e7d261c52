// "--help" and "--version" of the companion qdxprn: answered on standard output with status 0 before the
// terminal is taken, as qdx71r answers them; any other first argument stays the access code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "help/command_line.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

struct CompanionRun {
  int status;
  std::string out, err;
};

class QdxprnCommandLine : public testpc::TempFolderTest {
 protected:
  // The built companion with `argument`, its terminal not a terminal (a pipe), its home, configuration and
  // data folders in the temporary folder.
  CompanionRun run(const std::string& argument) {
    std::string out = root + "/out.txt", err = root + "/err.txt";
    std::string command = "cd '" + root + "' && env -u QDX71R_MACHINE HOME='" + root + "' XDG_CONFIG_HOME='" +
                          root + "/config' XDG_DATA_HOME='" + root + "/data' '" +
                          testpc::built_program("qdxprn") + "' " + argument + " >'" + out + "' 2>'" + err +
                          "' </dev/null";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, content_of(out), content_of(err)};
  }
};

TEST_F(QdxprnCommandLine, AnswersHelpAndVersionWithoutTakingTheTerminal) {
  CompanionRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out, command_line_answer(ProgramName::companion, "--help"));
  EXPECT_EQ(help.out.rfind("Usage: qdxprn [ACCESS-CODE]\n", 0), 0u) << help.out;

  CompanionRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, "qdxprn (QDX-71R) 3.02\n");
  // Nothing of the program's own start: no drive A: made with its help file, no temporary file touched.
  EXPECT_FALSE(std::filesystem::exists(root + "/data"));
  EXPECT_FALSE(std::filesystem::exists(root + "/qdx.tmp"));
}

TEST_F(QdxprnCommandLine, AnyOtherArgumentStartsTheProgram) {
  // Without a terminal the companion says so and ends with 1: it did not take the word as an option.
  for (const char* argument : {"9xdumpee", "--helpx", "-h", "help"}) {
    SCOPED_TRACE(argument);
    CompanionRun r = run(argument);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("qdxprn: "), std::string::npos) << r.err;
  }
}

}  // namespace

// The terminal across a program replacement, on a pseudo-terminal: the program that leaves hands it on in
// the alternate screen and raw mode, the program that comes takes it over and gives it back at its end as
// the first program found it.
#include "pc/terminal_handover.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "pc/config.h"
#include "pc/pc.h"
#include "support/host.h"
#include "support/pty.h"

namespace {

using testpc::content_of;
using testpc::same_modes;

// The first program: it takes the terminal and replaces itself with the next one (0 from the next one's
// end), 10 without a terminal, 11 when the replacement failed.
int hand_on_to_the_next_program() {
  std::string why;
  if (!pc::start_program_terminal(&why)) return 10;
  pc::exec_program("qdxprn.exe");
  return 11;
}

class TerminalHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testpc::open_pty_80x25(&master, &slave));
    ASSERT_EQ(tcgetattr(slave, &first_modes), 0);
    ASSERT_FALSE(dir.empty());
    // The next program: it tells what it found and ends.
    std::ofstream(dir + "/qdxprn") << "#!/bin/sh\nstty -g < /dev/tty > \"" << dir << "/modes\"\n"
                                   << "printf '%s' \"$QDX71R_TERMINAL_MODES\" > \"" << dir << "/handed\"\n";
    chmod((dir + "/qdxprn").c_str(), 0755);
  }
  void TearDown() override {
    ::close(master);
    ::close(slave);
  }

  // Runs `body` in a child process whose controlling terminal is the pseudo-terminal, answering the
  // terminal's questions and collecting what it writes; the child's exit status.
  int in_child(const std::function<int()>& body, const char* modes_variable = nullptr,
               const std::string& answers = "\x1b[?62;22c") {
    // The answers to the terminal's questions wait in the input (by default: no kitty protocol).
    (void)!write(master, answers.data(), answers.size());
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      setenv("TERM", "xterm-256color", 1);
      if (modes_variable)
        setenv("QDX71R_TERMINAL_MODES", modes_variable, 1);
      else
        unsetenv("QDX71R_TERMINAL_MODES");
      pc::machine = pc::MachineConfig{};
      pc::machine.adapter = pc::Adapter::colour;
      pc::program_folder_override = dir;
      _exit(body());
    }
    int status = -1;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<size_t>(n));
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int master = -1, slave = -1;
  termios first_modes{};
  testpc::ScratchFolder scratch{"qdxhand"};
  const std::string dir = scratch.path();
  std::string output;
};

TEST_F(TerminalHandOver, TheNextProgramGetsTheTerminalInRawModeWithoutTheShellsScreenBetween) {
  int status = in_child(hand_on_to_the_next_program);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?1049l"), std::string::npos) << "the alternate screen stays";
  termios now{};
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_FALSE(now.c_lflag & (ICANON | ECHO)) << "raw mode stays";
  std::string seen_raw = content_of(dir + "/modes");
  EXPECT_NE(seen_raw.find(":"), std::string::npos) << "the next program found the terminal: " << seen_raw;
  EXPECT_EQ(content_of(dir + "/handed").size(), 2 * sizeof(termios)) << "the first modes go with it";
}

TEST_F(TerminalHandOver, KittyKeyboardFlagsGoBeforeTheReplacementForTheNextProgramToAskAgain) {
  int status = in_child(hand_on_to_the_next_program, nullptr, "\x1b[?0u\x1b[?62;22c");
  ASSERT_EQ(status, 0) << output;
  size_t pushed = output.find("\x1b[>31u");
  ASSERT_NE(pushed, std::string::npos) << output;
  EXPECT_NE(output.find("\x1b[<u", pushed), std::string::npos) << "popped, so that the flags do not pile up";
  EXPECT_EQ(output.find("\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalHandOver, TheProgramThatTakesItOverGivesItBackAsTheFirstProgramFoundIt) {
  // What the first program hands on.
  ASSERT_EQ(in_child(hand_on_to_the_next_program), 0);
  std::string handed = content_of(dir + "/handed");
  ASSERT_FALSE(handed.empty());
  size_t mark = output.size();
  int status = in_child(
      [] {
        std::string why;
        if (!pc::start_program_terminal(&why)) return 10;
        bool taken_over = pc::terminal_handed_on();
        bool variable_gone = std::getenv("QDX71R_TERMINAL_MODES") == nullptr;
        pc::stop_program_terminal();
        return taken_over && variable_gone ? 0 : 12;
      },
      handed.c_str());
  ASSERT_EQ(status, 0) << output.substr(mark);
  termios now{};
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_TRUE(same_modes(now, first_modes)) << "the modes of before the first program, not the raw ones";
  EXPECT_NE(output.find("\x1b[?1049l", mark), std::string::npos);
}

TEST_F(TerminalHandOver, AReplacementThatFailsTakesTheTerminalAgain) {
  int status = in_child([] {
    std::string why;
    if (!pc::start_program_terminal(&why)) return 10;
    if (pc::exec_program("qdxnone.exe") == 0) return 11;
    termios now{};
    int fd = ::open("/dev/tty", O_RDWR);
    if (fd < 0 || tcgetattr(fd, &now) != 0) return 12;
    ::close(fd);
    if (now.c_lflag & ICANON) return 13;
    if (std::getenv("QDX71R_TERMINAL_MODES")) return 14;
    pc::stop_program_terminal();
    return 0;
  });
  EXPECT_EQ(status, 0) << output;
  termios now{};
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_TRUE(same_modes(now, first_modes));
}

TEST(TerminalHandedOn, OnlyWithTheModesOfTheProgramBefore) {
  unsetenv("QDX71R_TERMINAL_MODES");
  EXPECT_FALSE(pc::terminal_handed_on());
}

}  // namespace

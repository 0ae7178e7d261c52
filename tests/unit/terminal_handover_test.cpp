// The terminal across a program replacement, on a pseudo-terminal: the program that leaves hands it on in
// the alternate screen and raw mode, the program that comes takes it over and gives it back at its end as
// the first program found it.
#include "pc/terminal_handover.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "pc/config.h"
#include "pc/pc.h"
#include "pc/terminal.h"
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
                                   << "printf '%s' \"$QDX71R_TERMINAL_MODES\" > \"" << dir << "/handed\"\n"
                                   << "printf '%s' \"$QDX71R_TERMINAL_ANSWERS\" > \"" << dir << "/answers\"\n";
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

// The start-up questions, as the terminal receives them.
size_t questions_in(const std::string& output) {
  size_t n = 0;
  for (size_t at = output.find("\x1b[c"); at != std::string::npos; at = output.find("\x1b[c", at + 1)) ++n;
  return n;
}

// The answers the first program had go with the terminal; the program that takes it over does not ask again,
// and a terminal that answers nothing is waited for by the first program only.
struct AnswersCase {
  const char* name;
  std::string answers;        // what the terminal answers (nothing: a terminal that answers nothing)
  const char* handed;         // what goes with the terminal
  pc::KeyProtocol protocol;   // the keys the next program reads
  bool margins = false;       // the next program scrolls within left and right margins
  bool no_sync = false;       // the next program sends no synchronized-output brackets
};

class HandedOnAnswers : public TerminalHandOver, public ::testing::WithParamInterface<AnswersCase> {};

TEST_P(HandedOnAnswers, GoWithTheTerminalAndAreNotAskedForAgain) {
  const AnswersCase& c = GetParam();
  ASSERT_EQ(in_child(hand_on_to_the_next_program, nullptr, c.answers), 0) << output;
  EXPECT_EQ(questions_in(output), 1u) << "the first program asks";
  EXPECT_EQ(content_of(dir + "/answers"), c.handed);
  std::string handed = content_of(dir + "/handed");
  ASSERT_FALSE(handed.empty());

  // The program that comes, with what was handed on: no question, the keys of the terminal's protocol.
  size_t mark = output.size();
  setenv("QDX71R_TERMINAL_ANSWERS", c.handed, 1);
  int status = in_child(
      [&c] {
        std::string why;
        if (!pc::start_program_terminal(&why)) return 10;
        auto* terminal = dynamic_cast<pc::TerminalBackend*>(pc::backend());
        bool right = terminal && terminal->protocol() == c.protocol && terminal->answers().margins == c.margins &&
                     terminal->answers().no_sync == c.no_sync;
        bool variable_gone = std::getenv("QDX71R_TERMINAL_ANSWERS") == nullptr;
        pc::stop_program_terminal();
        return right && variable_gone ? 0 : 12;
      },
      handed.c_str(), "");
  unsetenv("QDX71R_TERMINAL_ANSWERS");
  ASSERT_EQ(status, 0) << output.substr(mark);
  EXPECT_EQ(questions_in(output.substr(mark)), 0u) << "asked again after the hand-over";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, HandedOnAnswers,
    ::testing::Values(AnswersCase{"Silent", "", "silent", pc::KeyProtocol::xterm},
                      AnswersCase{"Xterm", "\x1b[?62;22c", "xterm", pc::KeyProtocol::xterm},
                      AnswersCase{"Kitty", "\x1b[?0u\x1b[?62;22c", "kitty", pc::KeyProtocol::kitty},
                      AnswersCase{"XtermWithMargins", "\x1b[?69;2$y\x1b[?62;22c", "xterm+margins", pc::KeyProtocol::xterm,
                                  true},
                      AnswersCase{"NoMargins", "\x1b[?69;0$y\x1b[?62;22c", "xterm", pc::KeyProtocol::xterm},
                      AnswersCase{"XtermWithoutSynchronizedOutput", "\x1b[?69;2$y\x1b[?2026;0$y\x1b[?62;22c",
                                  "xterm+margins+nosync", pc::KeyProtocol::xterm, true, true}),
    [](const ::testing::TestParamInfo<AnswersCase>& info) { return std::string(info.param.name); });

// The real programs on a terminal that answers nothing: qdx71r, F5 and Ok hand the work to qdxprn, which
// prints and hands it back. Only the first start asks the terminal (and waits for its answer in vain).
TEST(HandOverRoundTrip, OnATerminalThatAnswersNothingAsksOnlyOnce) {
  testpc::ScratchFolder scratch("qdxround");
  const std::string& dir = scratch.path();
  ASSERT_FALSE(dir.empty());
  std::filesystem::create_directories(dir + "/A");
  std::ofstream(dir + "/machine.ini") << "[drives]\nA = " << dir << "/A\nC = " << dir
                                      << "\n[display]\nadapter = colour\n[printer]\nLPT1 = /dev/null\n";
  std::string program = std::string(QDX_BINARY_DIR) + "/qdx71r";
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir((dir + "/A").c_str()) != 0) _exit(126);
    setenv("QDX71R_MACHINE", (dir + "/machine.ini").c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    unsetenv("QDX71R_TERMINAL_MODES");
    unsetenv("QDX71R_TERMINAL_ANSWERS");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  auto wait_for = [&](const std::string& text, size_t from) {
    for (int i = 0; i < 1000 && out.find(text, from) == std::string::npos; ++i) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out.find(text, from) != std::string::npos;
  };
  auto send = [&](const char* keys) { (void)!write(master, keys, std::strlen(keys)); };
  EXPECT_TRUE(wait_for("Press any key to start.", 0));
  send("\r");
  EXPECT_TRUE(wait_for("Arrows:Move  Space,F2:Select  F12:Menu", 0));   // F12 stands for Alt here
  for (int round = 0; round < 2; ++round) {
    size_t mark = out.size();
    send("\x1b[15~");   // F5
    EXPECT_TRUE(wait_for("Edit data print out.", mark)) << round;
    mark = out.size();
    send("\r");
    EXPECT_TRUE(wait_for("Print Out Complete.", mark)) << round;
    mark = out.size();
    send("\r");
    EXPECT_TRUE(wait_for("Model Type : HX-310[800MHz]", mark)) << "back in the main program, round " << round;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  EXPECT_EQ(questions_in(out), 1u) << "questions sent in two round trips";
}

TEST(TerminalHandedOn, OnlyWithTheModesOfTheProgramBefore) {
  unsetenv("QDX71R_TERMINAL_MODES");
  EXPECT_FALSE(pc::terminal_handed_on());
}

}  // namespace

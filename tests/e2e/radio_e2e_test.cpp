// The real main program in tmux with radiosim on a pseudo-terminal as COM1: Read from the radio through the
// screens, then Write the data back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/radiosim_process.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using testpc::eventually;
using testpc::RadiosimProcess;
using testpc::TmuxSession;

// Program > Read from radio, answered "o" to start the reading.
void start_reading(TmuxSession& s) {
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("Right");
  s.send_keys("Right");
  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("Read from radio")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Read data from the radio.")) << s.screen();
  s.send_keys("o", true);
}

TEST(Radio, ReadFromTheRadioThenWriteItBack) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  testpc::RadioOnLink radio;
  std::string image = radio.folder() + "/RADIO.810";
  ASSERT_TRUE(radio.start({"--demo", "--image", image}));

  TmuxSession s(radio.com1());
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();

  ASSERT_NO_FATAL_FAILURE(start_reading(s));
  ASSERT_TRUE(s.wait_for("Now Data Reading.", 5000) || s.wait_for("Done Reading The Radio Data.", 1))
      << s.screen();
  ASSERT_TRUE(s.wait_for("Done Reading The Radio Data.", 30000)) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("CITY")) << s.screen();
  EXPECT_NE(s.screen().find("COUNTY"), std::string::npos) << s.screen();
  EXPECT_NE(s.screen().find("SIMPLEX"), std::string::npos) << s.screen();

  // Program > Write to radio, no password.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Write to radio")) << s.screen();
  s.send_keys("Down");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Write data from the radio.")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(testpc::write_without_password(s));

  // The radio saved what it was sent: the image with the demonstration systems.
  ASSERT_TRUE(RadiosimProcess::wait_for_path(image));
  std::string bytes = testpc::content_of(image);
  EXPECT_EQ(bytes.size(), 6152u);
  EXPECT_EQ(bytes.substr(0, 8), "QDX71-81");
  EXPECT_NE(bytes.find("COUNTY"), std::string::npos);

  // The Read kept a copy of the radio in the backups folder: the bytes the radio held, which the Write
  // gave it back unchanged.
  std::vector<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(s.folder() + "/backups"))
    kept.push_back(e.path().filename().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].size(), 26u) << kept[0];
  EXPECT_EQ(kept[0].substr(15), "-HX-310.810");
  EXPECT_TRUE(testpc::content_of(s.folder() + "/backups/" + kept[0]) == bytes);

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

// Another program holds the cable's port: the Read's Check Connection box names it between its lines,
// Cancel goes back, and when the program ends it says it whole on standard error.
TEST(Radio, PortHeldByAnotherProgramIsNamedInTheBoxAndAtTheEnd) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  testpc::RadioOnLink radio;
  ASSERT_TRUE(radio.start({"--demo"}));
  int other = open(radio.link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  // The main program with its standard error in a file.
  std::string err = radio.folder() + "/qdx71r.err";
  std::string program = radio.folder() + "/qdx71r-err";
  testpc::put_file(program, "#!/bin/sh\nexec " + testpc::shell_quote(testpc::built_program("qdx71r")) +
                                " \"$@\" 2>" + testpc::shell_quote(err) + "\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  TmuxSession s(radio.com1());
  ASSERT_TRUE(s.start(program) && s.pass_title_screen()) << s.screen();

  ASSERT_NO_FATAL_FAILURE(start_reading(s));
  ASSERT_TRUE(s.wait_for("COM1 is in use by another program", 20000)) << s.screen();
  EXPECT_NE(s.screen().find("Check Connection. Retry or Cancel ?"), std::string::npos) << s.screen();
  s.send_keys("c", true);
  ASSERT_TRUE(eventually([&] { return s.screen().find("Check Connection") == std::string::npos; })) << s.screen();
  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("Space,F2:Select  F12:Menu")) << s.screen();
  EXPECT_TRUE(s.exit_main_program()) << s.screen();
  EXPECT_TRUE(eventually([&] { return !content_of(err).empty(); }, 5000));
  EXPECT_EQ(content_of(err), "qdx71r: COM1 (" + radio.link() + ") is in use by another program\n");
  close(other);
}

// A Read or Write of the screens ended from outside: the radio is sent the end command (no block after it)
// and left out of programming mode, and the terminal is given back.
struct TransferEnding {
  const char* name;
  int direction;      // 0 Read, 1 Write
  int signal;
  bool at_password;   // the signal comes while the password box is up (a Read of a radio with a password)
};

class TransferEnded : public ::testing::TestWithParam<TransferEnding> {};

TEST_P(TransferEnded, SendsTheEndCommandFirst) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const TransferEnding& e = GetParam();
  testpc::RadioOnLink radio;
  std::string log = radio.folder() + "/radiosim.log";
  std::vector<std::string> args = {"--demo", "--image", radio.folder() + "/RADIO.810", "--log", log, "--wire"};
  if (e.at_password) args.insert(args.end(), {"--password", "SECRET"});
  ASSERT_TRUE(radio.start(args)) << content_of(radio.folder() + "/radiosim.out");

  TmuxSession s(radio.com1());
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  for (int i = 0; i < 3; ++i) s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("Read from radio")) << s.screen();
  if (e.direction == 1) s.send_keys("Down");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for(e.direction == 0 ? "Read data from the radio." : "Write data from the radio.")) << s.screen();
  s.send_keys("o", true);
  if (e.direction == 1) {
    ASSERT_TRUE(s.wait_for("Do you need a password ?")) << s.screen();
    s.send_keys("n", true);
  }
  const char* block = e.direction == 0 ? "read block" : "write block";
  if (e.at_password) {
    ASSERT_TRUE(s.wait_for("Input Password !")) << s.screen();
  } else {
    ASSERT_TRUE(eventually([&] { return content_of(log).find(block) != std::string::npos; })) << content_of(log);
  }

  pid_t pid = static_cast<pid_t>(std::stol(s.pane_format("#{pane_pid}")));
  ASSERT_EQ(kill(pid, e.signal), 0);
  ASSERT_TRUE(eventually([&] { return content_of(log).find("end command") != std::string::npos; })) << content_of(log);
  ASSERT_TRUE(eventually([&] { return testpc::process_ended(pid); })) << "qdx71r still runs\n" << content_of(log);
  std::string text = content_of(log);
  size_t end = text.find("end command: ACK, the radio leaves programming mode");
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_EQ(text.find(block, end), std::string::npos) << "blocks after the end command\n" << text;
  EXPECT_EQ(text.find("end command", end + 1), std::string::npos) << "once\n" << text;
  if (!e.at_password) {
    EXPECT_EQ(text.find("block FD80"), std::string::npos) << "the transfer went on to its last block\n" << text;
  }
  ASSERT_TRUE(s.wait_for_exit()) << s.screen();
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "0") << "the terminal is given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, TransferEnded,
                         ::testing::Values(TransferEnding{"ReadSIGTERM", 0, SIGTERM, false},
                                           TransferEnding{"WriteSIGHUP", 1, SIGHUP, false},
                                           TransferEnding{"WriteSIGINT", 1, SIGINT, false},
                                           TransferEnding{"ReadAtPasswordSIGTERM", 0, SIGTERM, true}),
                         [](const ::testing::TestParamInfo<TransferEnding>& info) { return std::string(info.param.name); });

}  // namespace

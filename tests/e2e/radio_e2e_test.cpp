// The real main program in tmux with radiosim on a pseudo-terminal as COM1: Read from the radio through the
// screens, then Write the data back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::TmuxSession;

class Radiosim {
 public:
  Radiosim(const std::string& link, const std::string& image, const std::string& log) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out) dup2(fileno(out), 2);
      std::string program = testpc::built_program("radiosim");
      execl(program.c_str(), program.c_str(), "--demo", "--image", image.c_str(), "--link", link.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Radiosim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

bool wait_for_path(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(Radio, ReadFromTheRadioThenWriteItBack) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  char templ[] = "/tmp/qdxradio-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  std::string folder = templ;
  std::string link = folder + "/radio";
  std::string image = folder + "/RADIO.810";
  Radiosim radio(link, image, folder + "/radiosim.log");
  ASSERT_TRUE(wait_for_path(link));

  TmuxSession s("[serial]\nCOM1 = " + link + "\n");
  ASSERT_TRUE(s.start_main_program_at_home()) << s.screen();

  // Program > Read from radio.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("Right");
  s.send_keys("Right");
  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("Read from radio")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Read data from the radio.")) << s.screen();
  s.send_keys("o", true);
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
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Do you need a password ?")) << s.screen();
  s.send_keys("n", true);
  ASSERT_TRUE(s.wait_for("Done Writing The PC Data.", 30000)) << s.screen();
  s.send_keys("Enter");

  // The radio saved what it was sent: the image with the demonstration systems.
  ASSERT_TRUE(wait_for_path(image));
  std::ifstream in(image, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 6152u);
  EXPECT_EQ(bytes.substr(0, 8), "QDX71-81");
  EXPECT_NE(bytes.find("COUNTY"), std::string::npos);

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

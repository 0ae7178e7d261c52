// The real main program in tmux with radiosim on a pseudo-terminal as COM1: Read from the radio through the
// screens, then Write the data back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/radiosim_process.h"
#include "support/tmux_session.h"

namespace {

using testpc::RadiosimProcess;
using testpc::TmuxSession;

TEST(Radio, ReadFromTheRadioThenWriteItBack) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  testpc::RadioOnLink radio;
  std::string image = radio.folder() + "/RADIO.810";
  ASSERT_TRUE(radio.start({"--demo", "--image", image}));

  TmuxSession s(radio.com1());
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

}  // namespace

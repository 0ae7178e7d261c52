// The real programs in tmux with radiosim on a pseudo-terminal as COM1: Program > Test mode hands over to
// the companion, a test channel is chosen and the transmitter keyed, RF Power is stepped up twice and
// stored in the tuning menu, Esc ends test mode and the main program comes back with its image as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "files/data_file.h"
#include "image/image.h"
#include "support/host.h"
#include "support/radio_log.h"
#include "support/radiosim_process.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using testpc::eventually;
using testpc::TmuxSession;

class TestModeE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    folder = radio.folder();
    log = folder + "/radiosim.log";
    // The radio's alignment values, kept beside its memory.
    testpc::put_file(folder + "/RADIO.810.tuning", "rf_power = 140\n");
    ASSERT_TRUE(radio.start({"--demo", "--image", folder + "/RADIO.810", "--log", log}))
        << content_of(folder + "/radiosim.out");
    s = std::make_unique<TmuxSession>(radio.com1());
  }
  void TearDown() override { s.reset(); }

  bool log_shows(const std::string& text) {
    return eventually([&] { return content_of(log).find(text) != std::string::npos; });
  }

  // From the home screen, Program > Test mode.
  void open_test_mode() {
    s->send_keys("F12");
    ASSERT_TRUE(s->wait_for("Exit (=F3)")) << s->screen();
    for (int i = 0; i < 3; ++i) s->send_keys("Right");
    ASSERT_TRUE(s->wait_for("Read from radio")) << s->screen();
    s->send_keys("Down");
    s->send_keys("Down");
    s->send_keys("Enter");
    ASSERT_TRUE(s->wait_for("Test Mode  System & Group")) << s->screen();
  }

  // Program > Test mode, test channel 3 and the transmitter on: the radio transmits.
  void key_the_transmitter() {
    ASSERT_TRUE(s->start_main_program_at_home()) << s->screen();
    ASSERT_NO_FATAL_FAILURE(open_test_mode());
    s->send_keys("3", true);
    s->send_keys("Enter");
    ASSERT_TRUE(s->wait_for("856.4375 MHz")) << s->screen();
    s->send_keys("F2");
    ASSERT_TRUE(log_shows("transmitter on")) << content_of(log);
  }

  std::string folder, log;
  testpc::RadioOnLink radio;
  std::unique_ptr<TmuxSession> s;
};

TEST_F(TestModeE2e, TestModeStoresRfPowerTwoStepsHigherAndTheMainProgramComesBack) {
  ASSERT_TRUE(s->start_main_program_at_home()) << s->screen();
  ASSERT_NO_FATAL_FAILURE(open_test_mode());
  EXPECT_EQ(s->running_program(), "qdxprn");
  EXPECT_EQ(s->text_at(20, 8, 17), "\xE2\x95\x91  [851.0125 MHz]") << s->screen();

  // Test channel 3 (FCC channel 435 of the 800 MHz defaults), then the transmitter on.
  s->send_keys("3", true);
  s->send_keys("Enter");
  ASSERT_TRUE(s->wait_for("856.4375 MHz")) << s->screen();
  s->send_keys("F2");
  ASSERT_TRUE(log_shows("transmitter on")) << content_of(log);

  // The tuning menu: RF Power up twice, stored.
  s->send_keys("F10");
  ASSERT_TRUE(s->wait_for("Tuning Mode")) << s->screen();
  s->send_keys("Down");
  s->send_keys("Enter");
  ASSERT_TRUE(s->wait_for("Data : 141")) << s->screen();
  s->send_keys("Right");
  ASSERT_TRUE(s->wait_for("Data : 142")) << s->screen();
  s->send_keys("Right");
  ASSERT_TRUE(s->wait_for("Data : 143")) << s->screen();
  s->send_keys("Enter");
  ASSERT_TRUE(log_shows("stored")) << content_of(log);
  ASSERT_TRUE(s->wait_until_gone("Data :")) << s->screen();

  // Esc in the menu ends test mode; the companion hands back.
  s->send_keys("Escape");
  ASSERT_TRUE(eventually([&] { return s->running_program() == "qdx71r"; })) << s->screen();
  ASSERT_TRUE(s->wait_for("HX-310[800MHz]")) << s->screen();
  EXPECT_EQ(s->screen().find("Test Mode"), std::string::npos) << s->screen();

  std::string text = content_of(log);
  EXPECT_TRUE(testpc::logged_in_order(text, {
      "TUNING at 1200 baud: ACK, test mode",
      "model query: M310B1N",
      "tuning data: 10 bytes",
      "test channel 1",
      "test signal 1",
      "test channel 3",
      "transmitter on",
      "transmitter off",
      "tuning data: 10 bytes",
      "item 12h (RF Power) selected: 140",
      "item 12h (RF Power) up to 141",
      "item 12h (RF Power) up to 142",
      "item 12h (RF Power) stored: 142 (was 140)",
      "end command: ACK, the radio leaves test mode",
  }));
  EXPECT_EQ(text.find("transmitter on", text.find("transmitter off")), std::string::npos)
      << "keyed once, and off before the tuning menu";
  EXPECT_NE(content_of(folder + "/RADIO.810.tuning").find("rf_power = 142\n"), std::string::npos)
      << content_of(folder + "/RADIO.810.tuning");

  // The work the main program resumed with: the image it had, untouched by test mode.
  set_image_defaults();
  set_test_frequency_defaults_800();
  std::string temp = content_of(s->drive_a() + "/qdx.tmp");
  ASSERT_EQ(temp.size(), static_cast<size_t>(temp_file_bytes));
  EXPECT_EQ(temp.substr(static_cast<size_t>(temp_image_offset), image_size),
            std::string(reinterpret_cast<const char*>(radio_image), image_size));
  EXPECT_TRUE(s->exit_main_program()) << s->screen();
}

// Ended from outside while the radio transmits: the companion switches the transmitter off and ends test
// mode before it ends, whichever way it is ended; the terminal is given back.
struct Ending {
  const char* name;
  int signal;   // 0: the terminal goes away (its tmux server ends)
};

class TestModeEnded : public TestModeE2e, public ::testing::WithParamInterface<Ending> {};

TEST_P(TestModeEnded, LeavesTheRadioNeitherTransmittingNorInTestMode) {
  ASSERT_NO_FATAL_FAILURE(key_the_transmitter());
  ASSERT_EQ(s->running_program(), "qdxprn");
  pid_t pid = static_cast<pid_t>(std::stol(s->pane_format("#{pane_pid}")));
  std::string keyed = content_of(log);

  if (GetParam().signal != 0)
    ASSERT_EQ(kill(pid, GetParam().signal), 0);
  else
    s.reset();   // the pane's terminal closes under the program
  ASSERT_TRUE(log_shows("end command")) << content_of(log);
  ASSERT_TRUE(eventually([&] { return testpc::process_ended(pid); })) << "qdxprn still runs";

  std::string text = content_of(log);
  std::string after = text.substr(keyed.size());
  EXPECT_TRUE(testpc::logged_in_order(after, {"transmitter off", "end command: ACK, the radio leaves test mode"}));
  EXPECT_EQ(after.find("the transmitter was on"), std::string::npos) << after;
  EXPECT_EQ(after.find("transmitter on"), std::string::npos) << after;
  // Once each.
  EXPECT_EQ(after.find("transmitter off", after.find("transmitter off") + 1), std::string::npos) << after;
  EXPECT_EQ(after.find("end command", after.find("end command") + 1), std::string::npos) << after;
  if (s) {
    ASSERT_TRUE(s->wait_for_exit()) << s->screen();
    EXPECT_EQ(s->pane_format("#{alternate_on}"), "0") << "the terminal is given back";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TestModeEnded,
                         ::testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGHUP", SIGHUP},
                                           Ending{"SIGINT", SIGINT}, Ending{"TerminalGone", 0}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace

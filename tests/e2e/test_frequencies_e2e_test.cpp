// The real main program in tmux with radiosim as COM1: test frequencies (and the repeaters of a trunked
// system) typed on their screens, saved, cleared with New and loaded back, checked with qdxtool, written to
// the radio and read back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/main_program_steps.h"
#include "support/radiosim_process.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
using testpc::eventually;
using testpc::TmuxSession;

// The program with radiosim (no memory yet: the first Write makes it) as COM1.
class TestFrequencyRadio : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    radio_memory = radio.folder() + "/RADIO.810";
    ASSERT_TRUE(radio.start({"--image", radio_memory}));
    s = std::make_unique<TmuxSession>(radio.com1());
    ASSERT_TRUE(s->start_main_program_at_home("Free Area  : 5888 bytes")) << s->screen();
    data = s->drive_a() + "/QDX71R/DATA";
  }

  void TearDown() override {
    if (s && s->running()) {
      EXPECT_TRUE(s->exit_main_program()) << s->screen();
    }
    s.reset();
  }

  // The menu bar from the home screen: F12 opens it on the menu used last; `moves` Left (-) or Right (+)
  // steps reach the wanted one, whose entry `letter` is chosen.
  void menu(int moves, const std::string& letter, const std::string& shown) {
    s->send_keys("F12");
    ASSERT_TRUE(s->wait_for("\u2518")) << "a pull-down's corner\n" << s->screen();
    for (int i = 0; i < (moves < 0 ? -moves : moves); ++i) s->send_keys(moves < 0 ? "Left" : "Right");
    s->send_keys(letter, true);
    ASSERT_TRUE(s->wait_for(shown)) << s->screen();
  }

  void open_test_frequencies(int moves) {
    ASSERT_NO_FATAL_FAILURE(menu(moves, "t", "Test Frequency"));
    ASSERT_TRUE(s->wait_for("( 800 MHz Radio )")) << s->screen();
  }
  void close_window(const std::string& title) {
    s->send_keys("Escape");
    ASSERT_TRUE(s->wait_until_gone(title)) << s->screen();
  }

  // Entry 1 channel 5 with "-12.5" on, entry 2 channel 700, entry 16 channel 911.
  void type_test_frequencies() {
    s->send_keys("5", true);
    s->send_keys("Enter");
    s->send_keys("F2");
    s->send_keys("Enter");
    s->send_keys("700", true);
    s->send_keys("Enter");
    s->send_keys("End");
    s->send_keys("911", true);
    s->send_keys("Enter");
    ASSERT_TRUE(eventually([&] { return s->text_at(47, 18, 3) == "911"; })) << s->screen();
  }
  void expect_test_frequencies() {
    EXPECT_EQ(s->text_at(27, 11, 9), "  5   Yes") << s->screen();
    EXPECT_EQ(s->text_at(27, 12, 9), "700   ***") << s->screen();
    EXPECT_EQ(s->text_at(47, 18, 9), "911   ***") << s->screen();
    EXPECT_EQ(s->text_at(27, 13, 9), "218   No ") << "a default entry stays";
  }

  // Saved, New, loaded back, checked, written and read back; `check_more` looks at the other screens' data
  // each time the test frequencies are looked at (false: after New, true: with the data typed).
  void round_trip(const std::function<void(bool typed)>& check_more);

  std::string radio_memory, data;
  testpc::RadioOnLink radio;
  std::unique_ptr<TmuxSession> s;
};

// The menus from the File menu on: 0 File, 2 Edit, 3 Program.
void TestFrequencyRadio::round_trip(const std::function<void(bool typed)>& check_more) {
  TestFrequencyRadio& t = *this;
  TmuxSession& s = *this->s;
  const std::string file = data + "/QDX71R.810";
  ASSERT_NO_FATAL_FAILURE(t.open_test_frequencies(2));
  ASSERT_NO_FATAL_FAILURE(t.type_test_frequencies());
  t.expect_test_frequencies();
  ASSERT_NO_FATAL_FAILURE(t.close_window("Test Frequency"));
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, file));
  std::string saved = content_of(file);
  ASSERT_EQ(saved.size(), 6152u);

  // File > New: the defaults are back.
  ASSERT_NO_FATAL_FAILURE(t.menu(-2, "n", "All data will be cleared."));
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_until_gone("All data will be cleared.")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(t.open_test_frequencies(2));
  EXPECT_EQ(s.text_at(27, 11, 9), "  1   No ") << s.screen();
  EXPECT_EQ(s.text_at(47, 18, 9), "         ") << s.screen();
  ASSERT_NO_FATAL_FAILURE(t.close_window("Test Frequency"));
  check_more(false);

  // File > Load: the file brings them back.
  ASSERT_NO_FATAL_FAILURE(t.menu(-2, "l", "Drive & Path :"));
  ASSERT_NO_FATAL_FAILURE(testpc::load_first_file(
      s, "QDX71R.810", [&] { EXPECT_EQ(s.text_at(59, 9, 12), "QDX71R.810  ") << s.screen(); }));
  ASSERT_TRUE(s.wait_until_gone("Load file name")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(t.open_test_frequencies(2));
  t.expect_test_frequencies();
  ASSERT_NO_FATAL_FAILURE(t.close_window("Test Frequency"));
  check_more(true);

  testpc::CommandResult check = testpc::run_qdxtool({"check", file});
  EXPECT_EQ(check.status, 0) << check.out;

  // Program > Write to radio: the radio keeps exactly the image that was saved.
  ASSERT_NO_FATAL_FAILURE(t.menu(1, "w", "Write data from the radio."));
  ASSERT_NO_FATAL_FAILURE(testpc::write_without_password(s));
  ASSERT_TRUE(s.wait_until_gone("Done Writing The PC Data.")) << s.screen();
  ASSERT_TRUE(eventually([&] { return content_of(radio_memory).size() == 6152u; })) << s.screen();
  EXPECT_TRUE(content_of(radio_memory).substr(8) == saved.substr(8)) << "the radio's memory is the saved image";

  // File > New, then Program > Read from radio: the same data again, saved under another name.
  ASSERT_NO_FATAL_FAILURE(t.menu(-3, "n", "All data will be cleared."));
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_until_gone("All data will be cleared.")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(t.menu(3, "r", "Read data from the radio."));
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Done Reading The Radio Data.", 30000)) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_until_gone("Done Reading The Radio Data.")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(t.open_test_frequencies(-1));
  t.expect_test_frequencies();
  ASSERT_NO_FATAL_FAILURE(t.close_window("Test Frequency"));
  check_more(true);

  ASSERT_NO_FATAL_FAILURE(t.menu(-2, "a", "Drive & Path : A:\\QDX71R\\DATA"));
  ASSERT_NO_FATAL_FAILURE(testpc::save_as(s, "BACK", "BACK.810"));
  ASSERT_TRUE(eventually([&] { return content_of(data + "/BACK.810").size() == 6152u; })) << s.screen();
  EXPECT_TRUE(content_of(data + "/BACK.810") == saved) << "read back equal";
}

TEST_F(TestFrequencyRadio, TestFrequenciesTypedSavedLoadedWrittenAndReadBack) {
  round_trip([](bool) {});
}

// Repeaters 1-3 of trunked system 1 through F6 of the trunking editor: channel 5 with "-12.5" and TEL on,
// channel 100, channel 700.
TEST_F(TestFrequencyRadio, RepeatersAndTestFrequenciesTypedSavedLoadedWrittenAndReadBack) {
  TmuxSession& t = *s;
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(t, {"Down"}, "Free Area  : 5863 bytes"));
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Format : Trunking")) << t.screen();

  auto open_repeaters = [&] {
    t.send_keys("F6");
    ASSERT_TRUE(t.wait_for("Repeater Information")) << t.screen();
  };
  auto leave_editors = [&] {
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_until_gone("Repeater Information")) << t.screen();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_until_gone("Format : Trunking")) << t.screen();
  };
  ASSERT_NO_FATAL_FAILURE(open_repeaters());
  for (const char* key : {"Down", "Down"}) t.send_keys(key);
  t.send_keys("5", true);
  for (const char* key : {"Enter", "F2", "Enter", "F2", "Enter"}) t.send_keys(key);
  t.send_keys("100", true);
  for (const char* key : {"Enter", "Enter", "Enter"}) t.send_keys(key);
  t.send_keys("700", true);
  t.send_keys("Enter");
  ASSERT_TRUE(t.wait_for("Free Area  : 5848 bytes")) << t.screen();
  ASSERT_TRUE(eventually([&] { return t.text_at(25, 13, 3) == "700"; })) << t.screen();
  auto expect_repeaters = [&] {
    EXPECT_EQ(t.text_at(21, 11, 19), " 1    5   Yes   Yes") << t.screen();
    EXPECT_EQ(t.text_at(21, 12, 19), " 2  100   No    No ") << t.screen();
    EXPECT_EQ(t.text_at(21, 13, 19), " 3  700   ***   No ") << t.screen();
  };
  expect_repeaters();
  ASSERT_NO_FATAL_FAILURE(leave_editors());

  auto check_repeaters = [&](bool typed) {
    if (!typed) {
      EXPECT_TRUE(t.shows("Free Area  : 5888 bytes")) << t.screen();
      return;
    }
    ASSERT_TRUE(t.wait_for("Free Area  : 5848 bytes")) << t.screen();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Format : Trunking")) << t.screen();
    ASSERT_NO_FATAL_FAILURE(open_repeaters());
    expect_repeaters();
    ASSERT_NO_FATAL_FAILURE(leave_editors());
  };
  round_trip(check_repeaters);
}

}  // namespace

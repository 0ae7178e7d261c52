// The real main program in tmux: a conventional system built in the conventional editor on a fresh 400 MHz
// F1 image (three channels with frequencies, tones and names), a step with F7 to a trunking system and back,
// saved with F4, the system thrown away and the file loaded back, every figure read back in the editor, and
// qdxtool finding the file consistent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

using testpc::eventually;
using testpc::TmuxSession;
using Bytes = std::vector<unsigned char>;

// Table row r (0-9) of the 400 MHz channel table, from the window's column 2 to its right frame.
std::string table_row(const TmuxSession& s, int r) { return s.text_at(3, 9 + r, 72); }

const char* const typed_rows[3] = {
    "    1 450.1000 455.1000   67.0  71.9 ALPHA    Yes  No    No    No  No   ",
    "    2 460.0000 465.0000  D023N D023N BRAVO    No   No    No    No  No   ",
    "    3 470.0125 470.0125              CHARLIE  No   No    No    Yes No   ",
};

// The three group records as the radio holds them: number, receive, transmit, encode and decode words,
// flags (bit 2 a transmit frequency, bit 1 clear for talk around, bits 6 and 7 the 12.5 kHz raster), name.
const Bytes typed_records[3] = {
    {1, 0xE8, 0xAE, 0x78, 0xB0, 0xCF, 0xC2, 0x9E, 0xC2, 0xF7, 0xFF, 'A', 'L', 'P', 'H', 'A', 0, 0, 0},
    {2, 0x00, 0xB2, 0x90, 0xB3, 0x81, 0xEC, 0x81, 0xEC, 0xFF, 0xFF, 'B', 'R', 'A', 'V', 'O', 0, 0, 0},
    {3, 0x21, 0xB5, 0x21, 0xB5, 0xFF, 0xFF, 0xFF, 0xFF, 0xED, 0xFF, 'C', 'H', 'A', 'R', 'L', 'I', 'E', 0},
};

void send_all(TmuxSession& s, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    if (k == "Enter" || k == "F6" || k == "Right")
      s.send_keys(k);
    else
      s.send_keys(k, true);
  }
}

void expect_typed_rows(TmuxSession& s) {
  ASSERT_TRUE(s.wait_for("Format : Conventional")) << s.screen();
  ASSERT_TRUE(eventually([&] { return table_row(s, 2) == typed_rows[2]; })) << s.screen();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(table_row(s, r), typed_rows[r]) << s.screen();
}

TEST(ConventionalEditor, BuildStepSaveReloadAndCheckA400MHzConventionalSystem) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home("Free Area  : 5888 bytes")) << s.screen();

  // Model > HX-210 > F1: a fresh 400 MHz image.
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("Right");
  ASSERT_TRUE(s.wait_for("3.HX-210[400MHz]")) << s.screen();
  s.send_keys("3", true);
  ASSERT_TRUE(s.wait_for("F1 : 450 - 488 MHz")) << s.screen();
  s.send_keys("1", true);
  ASSERT_TRUE(s.wait_for("All data will be cleared.")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Model Type : HX-210[400MHz F1]")) << s.screen();

  // System 1 conventional, system 2 trunking.
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(s, {"Down", "Down"}, "Free Area  : 5874 bytes"));
  s.send_keys("Down");
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(s, {"Down"}, "Free Area  : 5849 bytes"));
  s.send_keys("Up");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Format : Conventional    Frequency : 450 - 488MHz")) << s.screen();

  // Channel 1: receive, transmit, Dec 67.0, Enc 71.9, ALPHA, Call Yes; on to channel 2 with Enter.
  send_all(s, {"450.1", "Enter", "455.1", "Enter", "67", "Enter", "71.9", "Enter", "alpha", "Enter", "y",
               "Enter", "Enter", "Enter", "Enter"});
  // Channel 2: receive 460, transmit Rx+5 MHz by F6, Dec D023N copied into Enc by F6, BRAVO.
  send_all(s, {"460", "Enter", "F6", "Enter", "D023", "Enter", "F6", "Enter", "bravo", "Enter", "Enter", "Enter",
               "Enter", "Enter", "Enter"});
  // Channel 3: the same frequency both ways (talk around), no tones, CHARLIE, Bsy Yes by Space.
  send_all(s, {"470.0125", "Enter", "470.0125", "Enter", "Enter", "Enter", "charlie", "Enter", "Right", "Right",
               "Right", " "});
  ASSERT_TRUE(eventually([&] { return table_row(s, 2) == typed_rows[2]; })) << s.screen();
  EXPECT_EQ(table_row(s, 0), typed_rows[0]) << s.screen();
  EXPECT_EQ(table_row(s, 1), typed_rows[1]) << s.screen();
  EXPECT_TRUE(s.wait_for("Free Area  : 5792 bytes")) << s.screen();

  // F7 steps to the trunking system 2 (its editor opens), F7 there comes back to this one.
  s.send_keys("F7");
  ASSERT_TRUE(s.wait_for("Format : Trunking")) << s.screen();
  EXPECT_EQ(s.text_at(3, 5, 16), " System No. : 2 ") << s.screen();
  s.send_keys("F7");
  expect_typed_rows(s);
  EXPECT_EQ(s.text_at(2, 5, 16), " System No. : 1 ") << s.screen();

  // Back to the home screen and save with F4.
  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for(" 1 : Conventional")) << s.screen();
  std::string file = s.drive_a() + "/QDX71R/DATA/QDX71R.410";
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, file));

  // The file: the F1 model identifier, then the image with the three records after the system record.
  {
    std::string bytes = testpc::content_of(file);
    ASSERT_EQ(bytes.size(), 6152u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QDX71-41");
    const unsigned char* image = reinterpret_cast<const unsigned char*>(bytes.data()) + 8;
    EXPECT_EQ(image[0x041], 3);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(Bytes(image + 0x10E + 19 * r, image + 0x10E + 19 * (r + 1)), typed_records[r]) << "record " << r;
    EXPECT_EQ(image[0x147] & 1, 1);   // system 2's trunking record follows
  }

  // The system thrown away (System Format: Not Used, Ok), then the file loaded back.
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(s, {"Down"}, "System 1 data will be cleared."));
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Free Area  : 5863 bytes")) << s.screen();
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_for("\u2518")) << s.screen();   // a pull-down is open: the Model menu, used last
  s.send_keys("Left");
  ASSERT_TRUE(s.wait_for("Exit (=F3)")) << s.screen();
  s.send_keys("l", true);
  ASSERT_TRUE(s.wait_for("Drive & Path :")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(testpc::load_first_file(s, "QDX71R.410"));
  ASSERT_TRUE(s.wait_for("Free Area  : 5792 bytes")) << s.screen();
  ASSERT_TRUE(s.wait_for(" 1 : Conventional")) << s.screen();

  // Every figure reads back in the editor.
  s.send_keys("Enter");
  expect_typed_rows(s);
  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("< System Information >")) << s.screen();

  testpc::expect_consistent(file);

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

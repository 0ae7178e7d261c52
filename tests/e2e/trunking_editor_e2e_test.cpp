// The real main program in tmux: a trunked system built in the trunking editor on a fresh 800 MHz image
// (three groups with names and options, the system data), saved with F4, the system thrown away and the
// file loaded back, every figure read back in the editor, and qdxtool finding the file consistent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

using testpc::eventually;
using testpc::TmuxSession;

// Table row r (0-9) of the group table from the window's column 2, and a line inside the System Data frame.
std::string table_row(const TmuxSession& s, int r) { return s.text_at(4, 9 + r, 69); }
std::string data_line(const TmuxSession& s, int row) { return s.text_at(25, row, 29); }

const char* const typed_rows[3] = {
    "    1   12   20  ALPHA     Yes  No   Yes   No      No      No    No  ",
    "    2    7    7  BRAVO     Yes  No   No    No      No      No    Yes ",
    "    3   33   34  CHARLIE   No   No   No    No      No      Yes   No  ",
};

// The System Data window of the session on an image whose scan switch is "N/A" (rows 7 ... 20).
const char* const typed_data[] = {
    " System Name     : DISPATCH  ", " System Lockout  : No        ", " Scan Weight     : 1         ",
    " Auto TEL Search : Yes       ", " TA Busy Ch LO   : No        ", " Fix ID            1st   2nd ",
    "  ID             : 100   101 ", "  Call Indicator : Yes   No  ", "  Horn Alert     : Yes   No  ",
    "  Opt Signalling : No    Yes ", " Block ID's       Start Stop ", "  Telephone      :  10 -  20 ",
    "  TX Inhibit     :  30 -  40 ", "  Decode         :  50 -  60 ",
};

void expect_typed_figures(TmuxSession& s) {
  ASSERT_TRUE(s.wait_for("Format : Trunking")) << s.screen();
  ASSERT_TRUE(eventually([&] { return table_row(s, 2) == typed_rows[2]; })) << s.screen();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(table_row(s, r), typed_rows[r]) << s.screen();
  s.send_keys("F9");
  ASSERT_TRUE(s.wait_for("System Data")) << s.screen();
  ASSERT_TRUE(eventually([&] { return data_line(s, 20) == typed_data[13]; })) << s.screen();
  for (int i = 0; i < 14; ++i) EXPECT_EQ(data_line(s, 7 + i), typed_data[i]) << i << "\n" << s.screen();
  s.send_keys("F12");   // Alt: the window closes, the table stays
  ASSERT_TRUE(s.wait_until_gone("System Data")) << s.screen();
}

TEST(TrunkingEditor, BuildSaveReloadAndCheckATrunkedSystem) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.start_main_program_at_home("Free Area  : 5888 bytes")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(s, {"Down"}, "Free Area  : 5863 bytes"));
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Format : Trunking")) << s.screen();

  // Group 1: Enc 12, Dec 20, ALPHA, Call Yes, Horn No, Sig Yes; on to group 2 with Enter.
  s.send_keys("12", true);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Free Area  : 5850 bytes")) << s.screen();
  s.send_keys("20", true);
  s.send_keys("Enter");
  s.send_keys("alpha", true);
  s.send_keys("Enter");
  s.send_keys("yny", true);
  for (int i = 0; i < 4; ++i) s.send_keys("Enter");
  // Group 2: Enc 7 (Dec follows), BRAVO, Call Yes, Data Yes ("y" on Data goes on to group 3).
  s.send_keys("7", true);
  s.send_keys("Enter");
  s.send_keys("Enter");
  s.send_keys("bravo", true);
  s.send_keys("Enter");
  s.send_keys("y", true);
  for (int i = 0; i < 5; ++i) s.send_keys("Enter");
  s.send_keys("y", true);
  // Group 3: Enc 33, Dec 34, CHARLIE, TlkArnd Yes by Space.
  s.send_keys("33", true);
  s.send_keys("Enter");
  s.send_keys("34", true);
  s.send_keys("Enter");
  s.send_keys("charlie", true);
  s.send_keys("Enter");
  for (int i = 0; i < 5; ++i) s.send_keys("Right");
  s.send_keys(" ", true);
  ASSERT_TRUE(eventually([&] { return table_row(s, 2) == typed_rows[2]; })) << s.screen();
  EXPECT_EQ(table_row(s, 0), typed_rows[0]) << s.screen();
  EXPECT_EQ(table_row(s, 1), typed_rows[1]) << s.screen();
  EXPECT_TRUE(s.wait_for("Free Area  : 5824 bytes")) << s.screen();

  // System data. A fresh image's scan switch is "N/A": the name is followed by Auto TEL Search.
  s.send_keys("F9");
  ASSERT_TRUE(s.wait_for("System Data")) << s.screen();
  s.send_keys("dispatch", true);
  s.send_keys("Enter");
  const char* const keys[] = {" ", "Enter", " ", "Enter", "100", "Enter", "101", "Enter",
                              " ", "Enter", "Enter", " ", "Enter", "Enter", "Enter", " ", "Enter",
                              "10", "Enter", "20", "Enter", "30", "Enter", "40", "Enter", "50", "Enter", "60", "Enter"};
  for (const char* k : keys) {
    std::string key = k;
    if (key == "Enter")
      s.send_keys("Enter");
    else
      s.send_keys(key, true);
  }
  ASSERT_TRUE(eventually([&] { return data_line(s, 20) == typed_data[13]; })) << s.screen();
  for (int i = 0; i < 14; ++i) EXPECT_EQ(data_line(s, 7 + i), typed_data[i]) << i << "\n" << s.screen();
  s.send_keys("F12");
  ASSERT_TRUE(s.wait_until_gone("System Data")) << s.screen();

  // Back to the home screen and save with F4.
  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("Trunking      DISPATCH")) << s.screen();
  std::string file = s.drive_a() + "/QDX71R/DATA/QDX71R.810";
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, file));

  // The file holds the three groups after the system record.
  {
    std::string bytes = testpc::content_of(file);
    ASSERT_EQ(bytes.size(), 6152u);
    const unsigned char* image = reinterpret_cast<const unsigned char*>(bytes.data()) + 8;
    EXPECT_EQ(image[0x041], 3);
    EXPECT_EQ(std::vector<unsigned char>(image + 0x119, image + 0x11C), (std::vector<unsigned char>{1, 20, 12}));
    EXPECT_EQ(std::vector<unsigned char>(image + 0x126, image + 0x129), (std::vector<unsigned char>{2, 7, 7}));
    EXPECT_EQ(std::vector<unsigned char>(image + 0x133, image + 0x136), (std::vector<unsigned char>{3, 34, 33}));
    EXPECT_EQ(image[0x140], 0xFF);
  }

  // The system thrown away (System Format: Not Used, Ok), then the file loaded back.
  ASSERT_NO_FATAL_FAILURE(testpc::system_format(s, {"Up"}, "System 1 data will be cleared."));
  s.send_keys("o", true);
  ASSERT_TRUE(s.wait_for("Free Area  : 5888 bytes")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(testpc::file_menu(s, "l", "Drive & Path :"));
  ASSERT_NO_FATAL_FAILURE(testpc::load_first_file(s, "QDX71R.810"));
  ASSERT_TRUE(s.wait_for("Free Area  : 5824 bytes")) << s.screen();
  ASSERT_TRUE(s.wait_for("Trunking      DISPATCH")) << s.screen();

  // Every figure reads back in the editor.
  s.send_keys("Enter");
  expect_typed_figures(s);
  s.send_keys("Escape");
  ASSERT_TRUE(s.wait_for("< System Information >")) << s.screen();

  testpc::expect_consistent(file);

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

// The real programs in tmux: F5 in the main program hands the work to the companion, which prints the edit
// data over the same screen and hands it back; the hand back while the main program is missing or cannot
// be started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "shell/home_screen.h"
#include "state/state.h"
#include "support/handover_files.h"
#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testpc::content_of;
using testpc::eventually;
using testpc::put_file;
using testpc::TmuxSession;
using testpc::without_clock;

// The style of each cell of a captured line with its SGR sequences: foreground, background and the rest,
// as the sequences before the cell left them.
std::vector<std::string> cell_styles(const std::string& line) {
  std::vector<std::string> cells;
  std::string fg, bg, other;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      std::vector<std::string> params;
      std::stringstream list(line.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(list, p, ';');) params.push_back(p.empty() ? "0" : p);
      if (params.empty()) params.push_back("0");
      for (size_t k = 0; k < params.size(); ++k) {
        int n = std::stoi(params[k]);
        auto extended = [&] {
          std::string v = params[k];
          size_t more = k + 1 < params.size() && params[k + 1] == "5" ? 2 : 4;
          for (size_t m = 1; m <= more && k + 1 < params.size(); ++m) v += ";" + params[++k];
          return v;
        };
        if (n == 0) fg = bg = other = "";
        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) fg = params[k];
        else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) bg = params[k];
        else if (n == 38) fg = extended();
        else if (n == 48) bg = extended();
        else other += params[k] + ",";
      }
      i = end + 1;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(line[i]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    cells.push_back(fg + "/" + bg + "/" + other);
    i += n;
  }
  return cells;
}

std::string style_at(const TmuxSession& s, int col, int row) {
  std::stringstream screen(s.screen_with_colours());
  std::string line;
  for (int r = 0; r <= row; ++r) std::getline(screen, line);
  std::vector<std::string> cells = cell_styles(line);
  return col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : "(past the line)";
}

// The system line of system n (1-32) has the cursor bar: its first cell differs from the blank beside it.
bool bar_on(const TmuxSession& s, int system) {
  int col = system <= 16 ? 3 : 43;
  int row = 7 + (system - 1) % 16;
  return style_at(s, col, row) != style_at(s, 1, row);
}

// The work the main program resumes with: a trunking system 1 "BASE ONE", a conventional system 12
// "SIMPLEX", the scan switch on "Scan list" (so the main program's headings read "ScanList"), named files,
// and a source set holding system 1 as source system 3; in "qdx.tmp" and "qdxs.tmp" in `folder`.
std::string prepare_work(const std::string& folder, int merge) {
  model_type = model_800;
  set_image_defaults();
  set_test_frequency_defaults_800();
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  make_system_of_format(0, format_trunking);
  set_system_name(0, "BASE ONE");
  make_system_of_format(11, format_conventional);
  set_system_name(11, "SIMPLEX ");
  set_option_flags(static_cast<uint16_t>(option_flags() & ~option_scan_fixed_bit));
  set_aux_switch(0);
  set_text(data_file_name, "RADIO1.810");
  set_text(source_file_name, "LIBRARY.81S");
  std::string data = testpc::put_temp_data_file(folder, merge);
  testpc::put_temp_source_file(folder, 2, 0);
  return data;
}

// The image and names of a "qdx.tmp": everything but the state blocks, which carry the job and the ticks.
std::string work_of(const std::string& temp) {
  if (temp.size() != static_cast<size_t>(temp_file_bytes)) return "(" + std::to_string(temp.size()) + " bytes)";
  return temp.substr(0, temp_state_offset) + temp.substr(temp_image_offset);
}

class CompanionE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    lpt1 = s.print_to_file();
  }

  // Copies of both programs in a folder of the test's own, where one of them can go missing.
  std::string own_programs() {
    std::string bin = s.folder() + "/bin";
    fs::create_directories(bin);
    for (const char* p : {"qdx71r", "qdxprn"}) fs::copy_file(testpc::built_program(p), bin + "/" + p);
    return bin;
  }

  TmuxSession s;
  std::string lpt1;
};

TEST_F(CompanionE2e, F5OnTheHomeScreenPrintsInTheCompanionAndTheMainProgramComesBackAsItWas) {
  std::string sent = prepare_work(s.drive_a(), 0);
  ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
  ASSERT_TRUE(s.wait_for("RADIO1.810")) << s.screen();
  ASSERT_TRUE(s.wait_for("ScanList")) << s.screen();
  for (int i = 0; i < 11; ++i) s.send_keys("Down");
  ASSERT_TRUE(eventually([&] { return bar_on(s, 12); })) << s.screen();
  std::string before = without_clock(s.screen());
  s.record_output(s.folder() + "/terminal.log");

  ASSERT_TRUE(testpc::print_with_f5(s)) << s.screen();
  EXPECT_EQ(s.running_program(), "qdxprn");
  // The companion's backdrop: the same screen with LockOut headings, the lockout line, system 1 highlighted.
  EXPECT_EQ(s.text_at(5, 5, 24), "< LockOut = Selectable >") << s.screen();
  EXPECT_EQ(s.text_at(3, 6, 35), "No.  Format        Name     LockOut");
  EXPECT_EQ(s.text_at(3, 2, 27), "Model Type : HX-310[800MHz]");
  EXPECT_EQ(s.text_at(50, 2, 24), "Data File   : RADIO1.810");
  EXPECT_EQ(s.text_at(3, 18, 27), "12 : Conventional  SIMPLEX ");
  EXPECT_TRUE(bar_on(s, 1));
  EXPECT_FALSE(bar_on(s, 12));
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "1");
  std::string printed = content_of(lpt1);
  EXPECT_EQ(printed.find("     << VANTREL HX-310/320/230 Radio Programming Information >>\n\r"), 0u) << printed;
  EXPECT_NE(printed.find("Page : 1\n\r"), std::string::npos) << printed;
  EXPECT_EQ(printed.back(), '\f');

  s.send_keys("Enter");
  ASSERT_TRUE(eventually([&] { return s.running_program() == "qdx71r"; })) << s.screen();
  ASSERT_TRUE(s.wait_for("ScanList")) << s.screen();
  // The main program starts again, and a start puts the cursor on system 1.
  ASSERT_TRUE(eventually([&] { return without_clock(s.screen()) == before; })) << s.screen();
  EXPECT_TRUE(bar_on(s, 1));
  EXPECT_EQ(work_of(content_of(s.drive_a() + "/qdx.tmp")), work_of(sent)) << "the same image and file names";
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "1");
  // Neither program gave the terminal back in between: the shell's screen never showed.
  std::string log = content_of(s.folder() + "/terminal.log");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("\x1b[?1049l"), std::string::npos);

  ASSERT_TRUE(s.exit_main_program()) << s.screen();
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "0");
}

TEST_F(CompanionE2e, F5OnTheMergeScreenShowsTheCompanionsMergeScreenAndComesBackToTheMergeScreen) {
  std::string sent = prepare_work(s.drive_a(), 1);
  ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
  ASSERT_TRUE(s.wait_for("< Merge Information >")) << s.screen();
  ASSERT_TRUE(s.wait_for("<-Source Sys.")) << s.screen();
  std::string before = without_clock(s.screen());

  ASSERT_TRUE(testpc::print_with_f5(s)) << s.screen();
  EXPECT_EQ(s.text_at(31, 7, 17), "\xE2\x94\x82" "Data Sys.  ->  \xE2\x94\x82") << s.screen();
  EXPECT_EQ(s.text_at(31, 22, 17), "\xE2\x94\x82" "Data Sys.  ->  \xE2\x94\x82");
  EXPECT_EQ(s.text_at(50, 7, 26), " 1 : Not Used             ");
  EXPECT_EQ(s.screen().find("<-Source Sys."), std::string::npos) << s.screen();
  EXPECT_NE(content_of(lpt1).find("Radio Programming Information"), std::string::npos);

  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("<-Source Sys.")) << s.screen();
  EXPECT_EQ(s.running_program(), "qdx71r");
  ASSERT_TRUE(eventually([&] { return without_clock(s.screen()) == before; })) << s.screen();
  EXPECT_EQ(work_of(content_of(s.drive_a() + "/qdx.tmp")), work_of(sent));
  EXPECT_EQ(content_of(s.drive_a() + "/qdx.tmp")[42], 1) << "merge mode";
}

TEST_F(CompanionE2e, FileNotFoundWhileTheMainProgramIsMissingThenTheHandBackCompletes) {
  std::string bin = own_programs();
  prepare_work(s.drive_a(), 0);
  ASSERT_TRUE(s.start(bin + "/qdx71r"));
  ASSERT_TRUE(s.wait_for("ScanList")) << s.screen();
  ASSERT_TRUE(testpc::print_with_f5(s)) << s.screen();

  fs::rename(bin + "/qdx71r", bin + "/qdx71r.away");
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("File not found.")) << s.screen();
  EXPECT_EQ(s.text_at(26, 11, 26), "    Insert Another Disk.  ") << s.screen();
  EXPECT_EQ(s.text_at(26, 13, 26), "       Press any key.     ");
  // A key while the main program is still missing only looks again (the scripted test of the companion
  // follows the box key by key): the companion stays.
  s.send_keys("x", true);
  EXPECT_NE(s.screen().find("File not found."), std::string::npos) << s.screen();
  EXPECT_EQ(s.running_program(), "qdxprn");

  fs::rename(bin + "/qdx71r.away", bin + "/qdx71r");
  // A letter, which the home screen ignores should the first key have found the program already.
  s.send_keys("x", true);
  ASSERT_TRUE(eventually([&] { return s.running_program() == "qdx71r"; })) << s.screen();
  ASSERT_TRUE(s.wait_for("ScanList")) << s.screen();
  EXPECT_EQ(s.screen().find("File not found."), std::string::npos) << s.screen();
  EXPECT_EQ(s.text_at(50, 2, 24), "Data File   : RADIO1.810");
}

TEST_F(CompanionE2e, AMainProgramThatCannotBeStartedEndsTheCompanionWithTheWayToResume) {
  std::string bin = own_programs();
  std::string sent = prepare_work(s.drive_a(), 0);
  // The shell around the program: the terminal's modes before and after, and the program's status.
  std::string script =
      "stty -g > ../modes-before; ../bin/qdx71r; echo \"status $?\"; stty -g > ../modes-after; exec sh";
  ASSERT_TRUE(s.start("/bin/sh", {"-c", script}));
  ASSERT_TRUE(s.wait_for("ScanList")) << s.screen();
  ASSERT_TRUE(testpc::print_with_f5(s)) << s.screen();

  // A file that is there and executable, but no program.
  fs::rename(bin + "/qdx71r", bin + "/qdx71r.real");
  put_file(bin + "/qdx71r", "this is not a program\n");
  chmod((bin + "/qdx71r").c_str(), 0755);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("status 1")) << s.screen();
  std::string screen = s.screen();
  EXPECT_NE(screen.find("qdxprn: the main program qdx71r could not be started (Exec format error)."),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\nThe work is kept in qdx.tmp and qdxs.tmp in this folder:\n  " +
                        fs::canonical(s.drive_a()).string() + "\nStarting qdx71r there resumes it.\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(s.pane_format("#{alternate_on}"), "0") << "the terminal is given back";
  ASSERT_TRUE(eventually([&] { return fs::exists(s.folder() + "/modes-after"); }));
  EXPECT_EQ(content_of(s.folder() + "/modes-after"), content_of(s.folder() + "/modes-before"));
  EXPECT_EQ(work_of(content_of(s.drive_a() + "/qdx.tmp")), work_of(sent));

  // Started again in that folder, the main program resumes the work.
  fs::rename(bin + "/qdx71r.real", bin + "/qdx71r");
  s.send_keys("../bin/qdx71r", true);
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("RADIO1.810")) << s.screen();
  EXPECT_EQ(s.screen().find("Press any key to start."), std::string::npos) << "no title screen: it resumed";
  EXPECT_EQ(s.text_at(3, 18, 27), "12 : Conventional  SIMPLEX ");
}

}  // namespace

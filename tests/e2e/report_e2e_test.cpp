// The real programs in tmux: a rich image saved with F4 by the main program and printed with F5 by the
// companion; qdxtool report on the saved file, at the date the companion printed, gives the same bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/data_file.h"
#include "image/model.h"
#include "state/state.h"
#include "support/tmux_session.h"
#include "unit/report_images.h"

namespace {

namespace fs = std::filesystem;
using testpc::TmuxSession;

std::string content_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool eventually(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct CommandResult {
  int status;
  std::string out;
};

CommandResult run(const std::string& command) {
  CommandResult r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The work the main program resumes with: the rich 800 MHz image as "RADIO1.810", an empty source set.
void prepare_work(const std::string& folder) {
  reportimages::rich_800_image();
  set_text(source_file_name, "QDX71R.81S");
  merge_mode = 0;
  companion_job = 0;
  eeprom_display_enabled = 0;
  hot_key_popup = 0;
  tick_count = 0;
  std::memset(state_blocks_kept, 0, sizeof state_blocks_kept);
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, 1);
  put_file(folder + "/qdx.tmp", std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length)));
  std::string source(reinterpret_cast<const char*>(model_identifier()), identifier_size);
  put_file(folder + "/qdxs.tmp", source + std::string(60, '\0'));
}

// The date lines of a job ("Dec. 22 2026\t10:15 AM" after 48 blanks), as --date takes them; empty when the
// job has none or they differ (it was printed across the turn of a minute).
std::string job_date(const std::string& job) {
  static const char* const months[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "Jun.",
                                       "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
  const std::string lead = "\n\r" + std::string(48, ' ');
  std::string date;
  for (size_t at = job.find(lead); at != std::string::npos; at = job.find(lead, at + 1)) {
    size_t start = at + lead.size();
    if (job[start] == ' ') continue;   // a line with more blanks before it (the page number)
    std::string line = job.substr(start, job.find('\n', start) - start);
    int month = -1;
    for (int m = 0; m < 12; ++m)
      if (line.compare(0, 4, months[m]) == 0) month = m + 1;
    int day, year, hour, minute;
    char half[3];
    if (month < 0 || std::sscanf(line.c_str() + 4, "%d %d\t%d:%d %2s", &day, &year, &hour, &minute, half) != 5)
      return "";
    if (std::strcmp(half, "PM") == 0 && hour != 12) hour += 12;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    if (!date.empty() && date != text) return "";
    date = text;
  }
  return date;
}

std::string as_text(const std::string& printed) {
  std::string out;
  for (size_t i = 0; i < printed.size(); ++i) {
    out += printed[i];
    if (printed[i] == '\n' && i + 1 < printed.size() && printed[i + 1] == '\r') ++i;
  }
  return out;
}

TEST(ReportE2e, QdxtoolReportOfTheSavedFileIsTheCompanionsPrintOut) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  const std::string lpt1 = s.folder() + "/lpt1.txt";
  std::ofstream(s.folder() + "/machine.ini", std::ios::app) << "[printer]\nLPT1 = " << lpt1 << "\n";
  fs::create_directories(s.drive_a() + "/QDX71R/DATA");
  prepare_work(s.drive_a());
  ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
  ASSERT_TRUE(s.wait_for("RADIO1.810")) << s.screen();
  ASSERT_TRUE(s.wait_for("DISPATCH")) << s.screen();

  // F4: the image saved as the data file it came from.
  const std::string file = s.drive_a() + "/QDX71R/DATA/RADIO1.810";
  s.send_keys("F4");
  ASSERT_TRUE(s.wait_for("Which type of file do you want to save as ?")) << s.screen();
  s.send_keys("Enter");
  ASSERT_TRUE(s.wait_for("Save file name : RADIO1.810")) << s.screen();
  s.send_keys("o", true);
  ASSERT_TRUE(eventually([&] { return fs::exists(file) && s.screen().find("Save file name") == std::string::npos; }))
      << s.screen();

  // F5: the companion prints the edit data to LPT1 and hands back. A job printed across the turn of a
  // minute has two dates: it is printed again.
  std::string job, date;
  for (int attempt = 0; attempt < 2 && date.empty(); ++attempt) {
    fs::remove(lpt1);
    s.send_keys("F5");
    ASSERT_TRUE(s.wait_for("Edit data print out.")) << s.screen();
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_for("Print Out Complete.")) << s.screen();
    s.send_keys("Enter");
    ASSERT_TRUE(eventually([&] { return s.screen().find("Print Out Complete.") == std::string::npos; })) << s.screen();
    ASSERT_TRUE(s.wait_for("DISPATCH")) << s.screen();
    job = content_of(lpt1);
    date = job_date(job);
  }
  ASSERT_FALSE(date.empty()) << job;
  EXPECT_NE(job.find("System 32  Trunking"), std::string::npos) << "the whole report";

  CommandResult r = run("'" + testpc::built_program("qdxtool") + "' report --date '" + date + "' '" + file + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, as_text(job));

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

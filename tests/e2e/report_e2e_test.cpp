// The real programs in tmux: a rich image saved with F4 by the main program and printed with F5 by the
// companion; qdxtool report on the saved file, at the date the companion printed, gives the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "state/state.h"
#include "support/handover_files.h"
#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/tmux_session.h"
#include "unit/report_images.h"

namespace {

namespace fs = std::filesystem;
using testpc::content_of;
using testpc::TmuxSession;

// The work the main program resumes with: the rich 800 MHz image as "RADIO1.810", an empty source set.
void prepare_work(const std::string& folder) {
  reportimages::rich_800_image();
  set_text(source_file_name, "QDX71R.81S");
  testpc::put_temp_data_file(folder, 0);
  testpc::put_temp_source_file(folder);
}

// The date lines of a job ("Dec. 22 2026\t10:15 AM" after 48 blanks), as --date takes them; empty when the
// job has none or they differ (it was printed across the turn of a minute).
std::string job_date(const std::string& job) {
  const std::string lead = "\n\r" + std::string(48, ' ');
  std::string date;
  for (size_t at = job.find(lead); at != std::string::npos; at = job.find(lead, at + 1)) {
    size_t start = at + lead.size();
    if (job[start] == ' ') continue;   // a line with more blanks before it (the page number)
    std::string line = job.substr(start, job.find('\n', start) - start);
    int month = -1;
    for (int m = 0; m < 12; ++m)
      if (line.compare(0, 4, reportimages::date_line_months[m]) == 0) month = m + 1;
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

TEST(ReportE2e, QdxtoolReportOfTheSavedFileIsTheCompanionsPrintOut) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  const std::string lpt1 = s.print_to_file();
  fs::create_directories(s.drive_a() + "/QDX71R/DATA");
  prepare_work(s.drive_a());
  ASSERT_TRUE(s.start(testpc::built_program("qdx71r")));
  ASSERT_TRUE(s.wait_for("RADIO1.810")) << s.screen();
  ASSERT_TRUE(s.wait_for("DISPATCH")) << s.screen();

  // F4: the image saved as the data file it came from.
  const std::string file = s.drive_a() + "/QDX71R/DATA/RADIO1.810";
  ASSERT_NO_FATAL_FAILURE(testpc::save_with_f4(s, file));

  // F5: the companion prints the edit data to LPT1 and hands back. A job printed across the turn of a
  // minute has two dates: it is printed again.
  std::string job, date;
  for (int attempt = 0; attempt < 2 && date.empty(); ++attempt) {
    fs::remove(lpt1);
    ASSERT_TRUE(testpc::print_with_f5(s)) << s.screen();
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_until_gone("Print Out Complete.")) << s.screen();
    ASSERT_TRUE(s.wait_for("DISPATCH")) << s.screen();
    job = content_of(lpt1);
    date = job_date(job);
  }
  ASSERT_FALSE(date.empty()) << job;
  EXPECT_NE(job.find("System 32  Trunking"), std::string::npos) << "the whole report";

  testpc::CommandResult r = testpc::run_command(testpc::qdxtool_command({"report", "--date", date, file}));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, reportimages::as_text(job));

  EXPECT_TRUE(s.exit_main_program()) << s.screen();
}

}  // namespace

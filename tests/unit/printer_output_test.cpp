// The printing primitives of the toolkit: the bytes they send to LPT1, the date and time line, the page
// header, and what the printer's targets (a file, a command, a PDF) receive from them.
#include "ui/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/printer.h"
#include "support/host.h"
#include "support/scripted_pc.h"

namespace {

using testpc::content_of;
using testpc::output_of;
namespace fs = std::filesystem;
using testpc::ScriptedPc;

std::string blanks(size_t n) { return std::string(n, ' '); }

// The scripted PC for the clock (22 December 2026, 10:15) and a temporary folder; the printer's bytes are
// captured unless a test points LPT1 at a target.
class PrinterOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::printer_reset();
    pc::printer_capture = &printed;
  }
  void TearDown() override { pc::printer_reset(); }

  void at(int year, int month, int day, int hour, int minute) {
    pc.set_local_time({year, month, day, hour, minute, 0, 0});
  }
  std::string path(const std::string& name) const { return pc.root() + "/" + name; }
  // Prints to the target `lpt1` from here on.
  void print_to(const std::string& lpt1) {
    pc::printer_capture = nullptr;
    pc::attach_printer(lpt1.c_str());
  }

  ScriptedPc pc;
  std::string printed;
};

// The header of page 1 at 10:15 on 22 December 2026.
const std::string header_page_1 = blanks(5) + "<< VANTREL HX-310/320/230 Radio Programming Information >>\n\r" +
                                  blanks(65) + "Page : 1\n\r" + "\n\r" + blanks(48) + "Dec. 22 2026\t10:15 AM\n\r" +
                                  "\n\r";

TEST_F(PrinterOutput, PrintTextSendsTheIndentAndOneLineAndReturnsWhereTheNextLineStarts) {
  struct Case {
    int newline, indent;
    const char* text;
    std::string bytes;
    int rest;   // offset of the returned position in text
  };
  const Case cases[] = {
      {1, 3, "ab", "   ab\n\r", 2},
      {0, 0, "one\ntwo", "one", 4},
      {1, 0, "one\ntwo", "one\n\r", 4},
      {1, 0, "a\tb", "a\tb\n\r", 3},          // a tab goes to the printer as it is
      {0, 2, "", "  ", 0},
      {1, 0, "\n", "\n\r", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    printed.clear();
    const char* rest = print_text(c.newline, c.indent, c.text);
    EXPECT_EQ(printed, c.bytes);
    EXPECT_EQ(rest - c.text, c.rest);
  }
}

TEST_F(PrinterOutput, LinesEndWithLineFeedAndCarriageReturnAndPagesWithAFormFeed) {
  print_newline();
  print_form_feed();
  EXPECT_EQ(printed, "\n\r\f");
}

TEST_F(PrinterOutput, DateAndTimeLineNamesTheMonthAndCountsHoursOnTwelveHourClock) {
  struct Case {
    int month, day, hour, minute;
    const char* line;
  };
  const Case cases[] = {
      {12, 22, 0, 5, "Dec. 22 2026\t 0:05 AM"},   // the hour after midnight is 0
      {12, 22, 11, 59, "Dec. 22 2026\t11:59 AM"},
      {12, 22, 12, 5, "Dec. 22 2026\t12:05 PM"},   // noon's hour is 12
      {12, 22, 13, 0, "Dec. 22 2026\t 1:00 PM"},
      {12, 22, 23, 59, "Dec. 22 2026\t11:59 PM"},
      {5, 21, 10, 15, "May  21 2026\t10:15 AM"},   // May has a blank for the point
      {1, 2, 9, 7, "Jan. 2 2026\t 9:07 AM"},
      {9, 30, 18, 30, "Sep. 30 2026\t 6:30 PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    at(2026, c.month, c.day, c.hour, c.minute);
    printed.clear();
    print_date_time();
    EXPECT_EQ(printed, blanks(48) + c.line + "\n\r");
  }
}

TEST_F(PrinterOutput, PageHeaderIsTheTitleThePageNumberAndTheDateBetweenBlankLines) {
  print_page_header(1, "HX-310/320/230");
  EXPECT_EQ(printed, header_page_1);
  printed.clear();
  at(2026, 5, 21, 0, 5);
  print_page_header(12, "HX-310/320/230");
  EXPECT_EQ(printed, blanks(5) + "<< VANTREL HX-310/320/230 Radio Programming Information >>\n\r" + blanks(65) +
                         "Page : 12\n\r\n\r" + blanks(48) + "May  21 2026\t 0:05 AM\n\r\n\r");
}

// ---- the targets ----

TEST_F(PrinterOutput, AFileGetsEachJobAppendedAsTheRawBytes) {
  const std::string file = path("lpt1.txt");
  std::ofstream(file, std::ios::binary) << "earlier\f";
  print_to(file);
  ASSERT_EQ(printer_ready(), 1);
  print_page_header(1, "HX-310/320/230");
  print_form_feed();
  EXPECT_EQ(content_of(file), "earlier\f") << "nothing reaches the file before the job ends";
  ASSERT_EQ(pc::printer_end_job(nullptr), 0);
  print_text(1, 0, "second job");
  ASSERT_EQ(pc::printer_end_job(nullptr), 0);
  EXPECT_EQ(content_of(file), "earlier\f" + header_page_1 + "\f" + "second job\n\r");
}

TEST_F(PrinterOutput, ACommandGetsTheJobThroughAPipe) {
  const std::string file = path("piped.txt");
  print_to("|cat >> '" + file + "'");
  ASSERT_EQ(printer_ready(), 1);
  print_page_header(1, "HX-310/320/230");
  print_form_feed();
  std::string why;
  ASSERT_EQ(pc::printer_end_job(&why), 0) << why;
  EXPECT_EQ(content_of(file), header_page_1 + "\f");
}

TEST_F(PrinterOutput, APdfHasAPagePerFormFeedWithTheTextInItsColumns) {
  if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  const std::string pdf = path("job.pdf");
  print_to(pdf);
  ASSERT_EQ(printer_ready(), 1);
  print_page_header(1, "HX-310/320/230");
  print_text(1, 6, "Data File  : RADIO1.810");
  print_form_feed();
  print_page_header(2, "HX-310/320/230");
  print_form_feed();
  std::string why;
  ASSERT_EQ(pc::printer_end_job(&why), 0) << why;
  std::string info = output_of("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  // pdftotext places the words by their positions, so the gaps between them come out a blank or two off:
  // the lines are compared with each run of blanks as one, and the far-right page number by its indent.
  std::vector<std::string> lines;
  std::vector<size_t> indents;
  std::string text = output_of("pdftotext -layout '" + pdf + "' -");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t first = line.find_first_not_of(" \f");
    if (first == std::string::npos) continue;
    std::string words;
    for (size_t i = first; i < line.size(); ++i)
      if (line[i] != ' ' || (i > 0 && line[i - 1] != ' ')) words += line[i];
    while (!words.empty() && words.back() == ' ') words.pop_back();
    lines.push_back((line[0] == '\f' ? "(new page) " : "") + words);
    indents.push_back(first);
  }
  const std::vector<std::string> expected = {
      "<< VANTREL HX-310/320/230 Radio Programming Information >>", "Page : 1", "Dec. 22 2026 10:15 AM",
      "Data File : RADIO1.810", "(new page) << VANTREL HX-310/320/230 Radio Programming Information >>",
      "Page : 2", "Dec. 22 2026 10:15 AM"};
  EXPECT_EQ(lines, expected) << text;
  ASSERT_EQ(indents.size(), expected.size());
  EXPECT_GT(indents[1], indents[0] + 50) << "the page number stands far right: " << text;
  EXPECT_GT(indents[2], indents[0] + 35) << "the date line stands right of the middle: " << text;
}

TEST_F(PrinterOutput, PrinterIsReadyOnlyWhenItsTargetCanTakeAJob) {
  fs::create_directories(path("folder"));
  std::ofstream(path("there.txt")) << "";
  struct Case {
    std::string lpt1;
    int ready;
  };
  const Case cases[] = {
      {"", 0},                                   // no printer
      {path("missing/lpt1.txt"), 0},             // a file in a folder that is not there
      {path("folder"), 0},                       // a folder is no file to append to
      {"|qdx-no-such-program -o raw", 0},        // a command whose program is not found
      {"|" + path("there.txt"), 0},              // ... or cannot be run
      {path("missing/job.pdf"), 0},              // a PDF in a folder that is not there
      {path("there.txt/job.pdf"), 0},            // ... or in a file
      {path("there.txt"), 1},
      {path("new.txt"), 1},
      {"|cat > /dev/null", 1},
      {path("folder/job-%H%M%S.pdf"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lpt1);
    print_to(c.lpt1);
    EXPECT_EQ(printer_ready(), c.ready);
  }
}

TEST_F(PrinterOutput, APdfFolderThatCannotBeWrittenIsNotReady) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not hold for root";
  fs::create_directories(path("locked"));
  chmod(path("locked").c_str(), 0555);
  print_to(path("locked/job.pdf"));
  EXPECT_EQ(printer_ready(), 0);
  print_to(path("locked/lpt1.txt"));
  EXPECT_EQ(printer_ready(), 0);
  chmod(path("locked").c_str(), 0755);
}

}  // namespace

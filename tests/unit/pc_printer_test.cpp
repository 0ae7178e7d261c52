#include "pc/printer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "pc/config.h"
#include "support/host.h"
#include "support/temp_folder.h"

namespace {

using testpc::output_of;
namespace fs = std::filesystem;

// A temporary folder, no printer configured, letter paper; the printer is left as it was found.
class PrinterTest : public testpc::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (HasFatalFailure()) return;
    pc::printer_reset();
    pc::machine.lpt1.clear();
    pc::machine.paper = pc::Paper::letter;
  }

  void TearDown() override {
    pc::printer_reset();
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    TempFolderTest::TearDown();
  }

  static void print(const std::string& bytes) {
    for (char c : bytes) pc::printer_output(static_cast<uint8_t>(c));
  }

  // Prints `bytes` as one job and ends it; the result of the end, its reason in `why`.
  int job(const std::string& bytes) {
    print(bytes);
    why = "(not set)";
    return pc::printer_end_job(&why);
  }

  static bool ready() { return (pc::printer_status() & pc::printer_not_busy) != 0; }

  static std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A small tmpfs at `folder`; false when this machine does not allow it.
  bool mount_tmpfs(const std::string& folder) {
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounts.push_back(folder);
    return true;
  }

  // A folder that cannot be written, holding `file` ("old") when one is named; false when this machine does
  // not allow it. A read-only tmpfs holds for root as well; without root a folder without write permission
  // does.
  bool read_only_folder(const std::string& folder, const std::string& file = "") {
    if (mount_tmpfs(folder)) {
      if (!file.empty()) put(folder + "/" + file, "old");
      return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    if (geteuid() == 0) return false;
    fs::create_directories(folder);
    if (!file.empty()) {
      put(folder + "/" + file, "old");
      chmod((folder + "/" + file).c_str(), 0444);
    }
    return chmod(folder.c_str(), 0555) == 0;
  }

  // Fills the file system of `folder` to the last block.
  static void fill(const std::string& folder) {
    FILE* f = fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block(4096, 'f');
    while (fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    fclose(f);
  }

  // Whether a child process of the tests was left unreaped.
  static bool zombie_left() { return waitpid(-1, nullptr, WNOHANG) > 0; }

  std::string why;
  std::vector<std::string> mounts;
};

// ---- a file ------------------------------------------------------------------------------------------------

TEST_F(PrinterTest, FileJobsAreAppendedAsTheRawBytes) {
  const std::string file = root + "/print.txt";
  put(file, "earlier job\f");
  pc::machine.lpt1 = file;
  ASSERT_TRUE(ready());
  const std::string first = "     << Page header >>\n\r\tx\n\r\f";
  const std::string second = std::string("second\n\r\x80\xff\x00", 11) + "\f";
  EXPECT_EQ(job(first), 0) << why;
  EXPECT_EQ(why, "");
  EXPECT_EQ(job(second), 0) << why;
  EXPECT_EQ(content_of(file), "earlier job\f" + first + second);
  EXPECT_EQ(pc::printer_jobs(), 2);
}

TEST_F(PrinterTest, NothingIsDeliveredBeforeTheJobEnds) {
  const std::string file = root + "/print.txt";
  pc::machine.lpt1 = file;
  print("half a page\n\r");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(pc::printer_end_job(&why), 0);
  EXPECT_EQ(content_of(file), "half a page\n\r");
  // An end without bytes is no job: the file is not touched.
  EXPECT_EQ(pc::printer_end_job(&why), 0);
  EXPECT_EQ(content_of(file), "half a page\n\r");
  EXPECT_EQ(pc::printer_jobs(), 1);
}

TEST_F(PrinterTest, AFileJobThatDoesNotFitIsTakenOutOfTheFileAgain) {
  const std::string folder = root + "/small";
  if (!mount_tmpfs(folder)) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = folder + "/print.txt";
  put(file, "whole job\f");
  pc::machine.lpt1 = file;
  ASSERT_TRUE(ready());
  EXPECT_NE(job(std::string(256 * 1024, 'x')), 0);
  EXPECT_NE(why.find("the disk is full"), std::string::npos) << why;
  EXPECT_EQ(content_of(file), "whole job\f");

  fill(folder);   // a full disk is out of paper
  uint8_t status = pc::printer_status();
  EXPECT_EQ(status & pc::printer_not_busy, 0);
  EXPECT_NE(status & pc::printer_out_of_paper, 0);
}

// ---- a command -----------------------------------------------------------------------------------------

TEST_F(PrinterTest, APipeJobGoesThroughTheCommand) {
  const std::string out = root + "/spooled.txt";
  pc::machine.lpt1 = "|cat >>" + out;
  ASSERT_TRUE(ready());
  EXPECT_EQ(job("first\n\r\f"), 0) << why;
  EXPECT_EQ(job("second\n\r\f"), 0) << why;
  EXPECT_EQ(content_of(out), "first\n\r\fsecond\n\r\f");
  EXPECT_FALSE(zombie_left());
}

TEST_F(PrinterTest, ACommandThatFailsFailsTheJob) {
  const struct {
    const char* command;
    size_t bytes;
    const char* reason;
  } cases[] = {
      {"|sh -c 'cat >/dev/null; echo out of paper >&2; exit 1'", 100, "sh exited with status 1: out of paper"},
      {"|sh -c 'cat >/dev/null; exit 3'", 100, "sh exited with status 3"},
      {"|LC_ALL=C sh -c 'cat >/dev/null; exit 4'", 100, "sh exited with status 4"},   // named after its program
      // Exits at once: the job is refused, and the program lives on.
      {"|true", 1024 * 1024, "true stopped reading the job"},
      {"|sh -c 'kill -9 $$'", 1024 * 1024, "sh exited with status 137"},
      {"|kill -9 $$", 1024 * 1024, "kill was ended by signal 9"},   // the shell itself
      {"|no-such-printer-program-qdx", 100, "no-such-printer-program-qdx exited with status 127"},
  };
  for (const auto& c : cases) {
    pc::attach_printer(c.command);
    EXPECT_NE(job(std::string(c.bytes, 'x')), 0) << c.command;
    EXPECT_EQ(why.substr(0, strlen(c.reason)), c.reason) << c.command;
    EXPECT_FALSE(zombie_left()) << c.command;
  }
}

// A command that never finishes (or never reads) is ended at the time-out, with all it started, and the job
// fails with the reason.
TEST_F(PrinterTest, ACommandThatDoesNotFinishIsEndedAtTheTimeOut) {
  const std::string started = root + "/started.pid";
  const struct {
    std::string command;
    size_t bytes;
  } cases[] = {
      {"|sleep 40", 100},                                     // never reads, but the job fits the pipe
      {"|sleep 40", 1024 * 1024},                             // never reads a job that does not fit
      {"|sh -c 'cat >/dev/null; sleep 40 & echo $! >" + started + "; wait'", 100},   // reads, then hangs
  };
  pc::machine.printer_timeout = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::remove(started.c_str());
    pc::attach_printer(c.command.c_str());
    auto delivered = std::async(std::launch::async, [&] { return job(std::string(c.bytes, 'x')); });
    ASSERT_EQ(delivered.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the job waited on";
    EXPECT_NE(delivered.get(), 0);
    std::string program = c.command.substr(1, c.command.find(' ') - 1);
    EXPECT_EQ(why, program + " did not finish within 1 second and was ended");
    EXPECT_FALSE(zombie_left());
    std::string pid = content_of(started);
    if (!pid.empty()) {
      EXPECT_TRUE(testpc::eventually([&] { return testpc::process_ended(std::stoi(pid)); }))
          << "what the command started runs on";
    }
  }
  pc::machine.printer_timeout = 60;
}

TEST_F(PrinterTest, TheCommandsOutputDoesNotReachTheScreen) {
  // Whatever lp and its kind say goes nowhere: a pipe stands for the terminal and must stay empty.
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  int saved_out = dup(1), saved_err = dup(2);
  dup2(fds[1], 1);
  dup2(fds[1], 2);
  pc::attach_printer("|sh -c 'cat; echo request id is lp-1; echo warning >&2'");
  int result = job("text\n\r");
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(fds[1]);
  char buf[64];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  EXPECT_EQ(result, 0) << why;
  EXPECT_EQ(n, 0);
}

// ---- readiness -----------------------------------------------------------------------------------------

TEST_F(PrinterTest, ReadyOnlyWhenTheJobCanBeDelivered) {
  fs::create_directories(root + "/folder");
  put(root + "/script.sh", "#!/bin/sh\ncat\n");   // not executable
  put(root + "/run.sh", "#!/bin/sh\ncat >/dev/null\n");
  chmod((root + "/run.sh").c_str(), 0755);
  const struct {
    std::string target;
    bool ready;
  } cases[] = {
      {"", false},
      {root + "/new.txt", true},
      {root + "/folder", false},   // a folder is no file
      {root + "/missing/print.txt", false},
      {"|cat", true},
      {"|  lpr-that-is-not-there -P x", false},
      {"|/bin/cat -u", true},
      {"|LC_ALL=C PRINTER=x cat", true},   // assignments before the program are the shell's
      {"|LC_ALL=C lpr-that-is-not-there", false},
      {"|/nonexistent/lp", false},
      {"|" + root + "/run.sh", true},
      {"|" + root + "/script.sh", false},
      {"|", false},
      {root + "/job.pdf", true},
      {root + "/JOB.PDF", true},
      {root + "/missing/job.pdf", false},
      {root + "/%Y/job.pdf", false},   // the fields are filled in the folder too
      {root + "/job-%Y%m%d-%H%M%S.pdf", true},
  };
  for (const auto& c : cases) {
    pc::machine.lpt1 = c.target;
    uint8_t status = pc::printer_status();
    EXPECT_EQ((status & pc::printer_not_busy) != 0, c.ready) << c.target;
    if (c.ready) {
      EXPECT_EQ(status, pc::printer_not_busy | pc::printer_selected) << c.target;
    } else {
      EXPECT_NE(status & pc::printer_io_error, 0) << c.target;
    }
  }
  EXPECT_FALSE(fs::exists(root + "/new.txt"));   // asking made nothing
  pc::machine.lpt1.clear();
  EXPECT_NE(pc::printer_status() & pc::printer_timeout, 0);   // no printer answers at all
}

TEST_F(PrinterTest, NotReadyWhereNothingCanBeWritten) {
  const std::string folder = root + "/ro";
  if (!read_only_folder(folder, "print.txt")) GTEST_SKIP() << "cannot make a read-only folder here";
  for (const std::string& target : {folder + "/print.txt", folder + "/new.txt", folder + "/job.pdf"}) {
    pc::machine.lpt1 = target;
    EXPECT_EQ(pc::printer_status() & pc::printer_not_busy, 0) << target;
    EXPECT_NE(job("text\n\r\f"), 0) << target;
    EXPECT_NE(why, "") << target;
  }
  EXPECT_EQ(content_of(folder + "/print.txt"), "old");
  chmod(folder.c_str(), 0755);
}

TEST_F(PrinterTest, WithoutAPrinterAJobFails) {
  EXPECT_NE(job("text\n\r"), 0);
  EXPECT_EQ(why, "no printer is configured");
}

// ---- test hooks ----------------------------------------------------------------------------------------

TEST_F(PrinterTest, CaptureTakesEveryJobAndIsAlwaysReady) {
  std::string captured;
  pc::printer_capture = &captured;
  EXPECT_EQ(pc::printer_status(), pc::printer_not_busy | pc::printer_selected);
  pc::machine.lpt1 = root + "/print.txt";
  EXPECT_EQ(job("one\n\r\f"), 0);
  EXPECT_EQ(job("two\n\r\f"), 0);
  EXPECT_EQ(captured, "one\n\r\ftwo\n\r\f");
  EXPECT_EQ(pc::printer_jobs(), 2);
  EXPECT_FALSE(fs::exists(root + "/print.txt"));
}

TEST_F(PrinterTest, AnAttachedTargetStandsInForTheConfiguredOne) {
  const std::string configured = root + "/configured.txt";
  const std::string attached = root + "/attached.txt";
  pc::machine.lpt1 = configured;
  pc::attach_printer(attached.c_str());
  EXPECT_EQ(job("to the attached\n\r"), 0);
  pc::attach_printer("");
  EXPECT_FALSE(ready());
  pc::attach_printer(nullptr);
  EXPECT_EQ(job("to the configured\n\r"), 0);
  EXPECT_EQ(content_of(attached), "to the attached\n\r");
  EXPECT_EQ(content_of(configured), "to the configured\n\r");
}

using PrinterDeathTest = PrinterTest;

TEST_F(PrinterDeathTest, AJobLeftOpenIsDeliveredWhenTheProgramExits) {
  const std::string file = root + "/print.txt";
  EXPECT_EXIT(
      {
        pc::attach_printer(file.c_str());
        print("never ended\n\r");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(content_of(file), "never ended\n\r");
}

// ---- a PDF ---------------------------------------------------------------------------------------------

// A word of a PDF as pdftotext finds it, in points from the page's top left.
struct Word {
  int page;   // from 0
  double x, y, x_end, y_end;
  std::string text;
};

struct PdfContent {
  std::vector<double> widths, heights;   // of each page
  std::vector<Word> words;
  const Word* find(const std::string& text) const {
    for (const Word& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
};

// The number in `name="..."` of a line of pdftotext's -bbox output.
double attribute(const std::string& line, const char* name) {
  size_t at = line.find(std::string(" ") + name + "=\"");
  return at == std::string::npos ? -1 : atof(line.c_str() + at + strlen(name) + 3);
}

PdfContent read_pdf(const std::string& path) {
  PdfContent pdf;
  std::string html = output_of("pdftotext -bbox '" + path + "' - 2>/dev/null");
  size_t at = 0;
  while (at < html.size()) {
    size_t end = html.find('\n', at);
    if (end == std::string::npos) end = html.size();
    std::string line = html.substr(at, end - at);
    at = end + 1;
    if (line.find("<page ") != std::string::npos) {
      pdf.widths.push_back(attribute(line, "width"));
      pdf.heights.push_back(attribute(line, "height"));
    } else if (line.find("<word ") != std::string::npos) {
      size_t begin = line.find('>') + 1;
      std::string text = line.substr(begin, line.find("</word>") - begin);
      int page = static_cast<int>(pdf.widths.size()) - 1;
      pdf.words.push_back({page, attribute(line, "xMin"), attribute(line, "yMin"), attribute(line, "xMax"),
                           attribute(line, "yMax"), text});
    }
  }
  return pdf;
}

// The PDF tests need pdftotext and pdfinfo.
class PrinterPdfTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    if (HasFatalFailure()) return;
    if (system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    pdf = root + "/job.pdf";
    pc::machine.lpt1 = pdf;
  }

  static int page_count(const std::string& path) {
    std::string info = output_of("pdfinfo '" + path + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
  }

  static std::string page_size(const std::string& path) {
    std::string info = output_of("pdfinfo '" + path + "' 2>/dev/null");
    size_t at = info.find("Page size:");
    if (at == std::string::npos) return "";
    size_t begin = info.find_first_not_of(' ', at + 10);
    return info.substr(begin, info.find('\n', begin) - begin);
  }

  // The text of each page, laid out as pdftotext sees it.
  static std::vector<std::string> page_texts(const std::string& path) {
    std::string text = output_of("pdftotext -layout '" + path + "' - 2>/dev/null");
    std::vector<std::string> pages;
    size_t at = 0;
    for (size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
      pages.push_back(text.substr(at, ff - at));
    return pages;
  }

  static std::string numbered_lines(int from, int to) {
    std::string s;
    char line[16];
    for (int i = from; i <= to; ++i) {
      snprintf(line, sizeof line, "L%02d\n\r", i);
      s += line;
    }
    return s;
  }

  std::string pdf;
};

TEST_F(PrinterPdfTest, AFormFeedEndsAPageAndNoEmptyPageFollowsTheLast) {
  ASSERT_TRUE(ready());
  EXPECT_EQ(job("     << Radio Programming Information >>\n\r\nfirst page\n\r\f"
                "second page\n\r\f"),
            0)
      << why;
  EXPECT_EQ(page_count(pdf), 2);
  std::vector<std::string> pages = page_texts(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("<< Radio Programming Information >>"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("first page"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("second page"), std::string::npos) << pages[1];
  EXPECT_EQ(entries(root), std::vector<std::string>{"job.pdf"});   // no temporary file left

  // Two form feeds in a row leave a blank sheet between, as on paper; a job without a form feed is a page.
  EXPECT_EQ(job("one\f\ftwo"), 0) << why;
  EXPECT_EQ(page_count(pdf), 3);
  EXPECT_EQ(job("\n\rjust a line"), 0) << why;
  EXPECT_EQ(page_count(pdf), 1);
}

TEST_F(PrinterPdfTest, LinesAreLaidOutAsOnAPrinter) {
  EXPECT_EQ(job("origin\n\r"
                "ab\tc\n\r"          // a tab goes to the next multiple of 8
                "x\ny\n\r"           // a line feed alone keeps the column
                "abc\rX\n\r"         // a carriage return goes back to column 0 of the same line
                "May  21 2026\t 0:05 AM\n\r"
                "\n\r\n\r"
                "after two empty lines\n\r"
                "\f"),
            0)
      << why;
  PdfContent c = read_pdf(pdf);
  const Word* origin = c.find("origin");
  ASSERT_NE(origin, nullptr);
  const double column = (origin->x_end - origin->x) / 6;
  const Word* ab = c.find("ab");
  const Word* x = c.find("x");
  const Word* after = c.find("after");
  ASSERT_TRUE(ab && x && after);
  const double line = ab->y - origin->y;
  ASSERT_GT(line, 0);
  auto at = [&](const char* text, int col, int row) {
    const Word* w = c.find(text);
    ASSERT_NE(w, nullptr) << text;
    EXPECT_NEAR((w->x - origin->x) / column, col, 0.01) << text;
    EXPECT_NEAR((w->y - origin->y) / line, row, 0.01) << text;
    EXPECT_EQ(w->page, 0) << text;
  };
  at("ab", 0, 1);
  at("c", 8, 1);
  at("x", 0, 2);
  at("y", 1, 3);
  at("Xbc", 0, 4);
  at("May", 0, 5);
  at("21", 5, 5);
  at("0:05", 17, 5);
  at("after", 0, 8);
  EXPECT_EQ(c.find("abc"), nullptr);
  EXPECT_EQ(page_count(pdf), 1);
}

TEST_F(PrinterPdfTest, SixtySixLinesFitAPageAndTheNextGoesOnTheNext) {
  // 66 lines and a form feed: one page, no blank sheet, though the paper was at the next page already.
  EXPECT_EQ(job(numbered_lines(1, 66) + "\fnext\n\r\f"), 0) << why;
  EXPECT_EQ(page_count(pdf), 2);
  PdfContent c = read_pdf(pdf);
  ASSERT_EQ(c.heights.size(), 2u);
  for (int i = 1; i <= 66; ++i) {
    char text[8];
    snprintf(text, sizeof text, "L%02d", i);
    const Word* w = c.find(text);
    ASSERT_NE(w, nullptr) << text;
    EXPECT_EQ(w->page, 0) << text;
    EXPECT_GE(w->y, 18) << text;   // a quarter inch of paper above and below at least
    EXPECT_LE(w->y_end, c.heights[0] - 18) << text;
  }
  ASSERT_NE(c.find("next"), nullptr);
  EXPECT_EQ(c.find("next")->page, 1);

  // Without a form feed the 67th line starts the next page at its top.
  EXPECT_EQ(job(numbered_lines(1, 67)), 0) << why;
  c = read_pdf(pdf);
  ASSERT_TRUE(c.find("L67") && c.find("L01"));
  EXPECT_EQ(c.find("L67")->page, 1);
  EXPECT_NEAR(c.find("L67")->y, c.find("L01")->y, 0.01);
}

TEST_F(PrinterPdfTest, ThePaperSetsThePageSizeAndEightyColumnsFit) {
  const struct {
    pc::Paper paper;
    const char* size;
  } cases[] = {{pc::Paper::letter, "612 x 792 pts (letter)"}, {pc::Paper::a4, "595.276 x 841.89 pts (A4)"}};
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += static_cast<char>('0' + i % 10);
  for (const auto& c : cases) {
    pc::machine.paper = c.paper;
    EXPECT_EQ(job(eighty + "\n\r" + eighty + "x\n\r\f"), 0) << why;
    EXPECT_EQ(page_size(pdf), c.size);
    PdfContent content = read_pdf(pdf);
    ASSERT_EQ(content.words.size(), 3u) << c.size;   // a character past column 80 goes to the next line
    const Word& w = content.words[0];
    EXPECT_EQ(w.text, eighty);
    EXPECT_GE(w.x, 36) << c.size;   // half an inch of margin at least
    EXPECT_LE(w.x_end, content.widths[0] - 36) << c.size;
    EXPECT_EQ(content.words[2].text, "x");
    EXPECT_NEAR(content.words[2].x, w.x, 0.01);
  }
}

TEST_F(PrinterPdfTest, TimeFieldsInTheNameKeepEveryJob) {
  pc::machine.lpt1 = root + "/job-%Y%m%d.pdf";
  time_t now = time(nullptr);
  char day[16];
  strftime(day, sizeof day, "%Y%m%d", localtime(&now));
  ASSERT_TRUE(ready());
  EXPECT_EQ(job("first job\n\r\f"), 0) << why;
  EXPECT_EQ(job("second job\n\r\f"), 0) << why;
  std::vector<std::string> names = entries(root);
  ASSERT_EQ(names.size(), 2u);
  const std::string first = root + "/job-" + day + ".pdf";
  const std::string second = root + "/job-" + day + "-2.pdf";
  EXPECT_EQ(names, (std::vector<std::string>{"job-" + std::string(day) + "-2.pdf",   // '-' sorts before '.'
                                              "job-" + std::string(day) + ".pdf"}));
  ASSERT_EQ(page_texts(first).size(), 1u);
  EXPECT_NE(page_texts(first)[0].find("first job"), std::string::npos);
  ASSERT_EQ(page_texts(second).size(), 1u);
  EXPECT_NE(page_texts(second)[0].find("second job"), std::string::npos);
}

TEST_F(PrinterPdfTest, WithoutTimeFieldsAJobReplacesTheFile) {
  put(pdf, "not even a PDF");
  chmod(pdf.c_str(), 0640);
  EXPECT_EQ(job("first job\n\r\f"), 0) << why;
  EXPECT_EQ(job("second job\n\r\f"), 0) << why;
  EXPECT_EQ(entries(root), std::vector<std::string>{"job.pdf"});
  std::vector<std::string> pages = page_texts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find("first job"), std::string::npos);
  EXPECT_NE(pages[0].find("second job"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);   // the replaced file's permissions stay
}

TEST_F(PrinterPdfTest, AFailedPdfLeavesTheEarlierOneAndNoTemporaryFile) {
  const std::string folder = root + "/small";
  if (!mount_tmpfs(folder)) GTEST_SKIP() << "cannot mount a tmpfs here";
  pdf = folder + "/job.pdf";
  pc::machine.lpt1 = pdf;
  EXPECT_EQ(job("the earlier job\n\r\f"), 0) << why;
  const std::string earlier = content_of(pdf);
  // Text that does not compress, on many pages: far more than the 64 KiB the disk holds.
  std::string big;
  uint32_t seed = 12345;
  for (int page = 0; page < 60; ++page) {
    for (int line = 0; line < 60; ++line) {
      for (int col = 0; col < 79; ++col) {
        seed = seed * 1103515245u + 12345u;
        big += static_cast<char>('!' + (seed >> 16) % 94);
      }
      big += "\n\r";
    }
    big += '\f';
  }
  EXPECT_NE(job(big), 0);
  EXPECT_NE(why.find("the disk is full"), std::string::npos) << why;
  EXPECT_EQ(content_of(pdf), earlier);
  EXPECT_EQ(entries(folder), std::vector<std::string>{"job.pdf"});
}

TEST_F(PrinterPdfTest, AFolderGoneBeforeTheEndFailsTheJob) {
  pdf = root + "/out/job.pdf";
  pc::machine.lpt1 = pdf;
  fs::create_directories(root + "/out");
  ASSERT_TRUE(ready());
  print("text\n\r\f");
  fs::remove(root + "/out");
  EXPECT_NE(pc::printer_end_job(&why), 0);
  EXPECT_NE(why.find(root + "/out"), std::string::npos) << why;
  EXPECT_EQ(entries(root), std::vector<std::string>{});
}

// ---- configuration -------------------------------------------------------------------------------------

TEST(PrinterConfigTest, PaperIsLetterOrA4) {
  EXPECT_EQ(pc::default_machine_config().paper, pc::Paper::letter);
  const struct {
    const char* value;
    pc::Paper paper;
  } cases[] = {{"letter", pc::Paper::letter}, {"A4", pc::Paper::a4}, {"a4", pc::Paper::a4},
               {"LETTER", pc::Paper::letter}};
  for (pc::Paper base : {pc::Paper::letter, pc::Paper::a4}) {
    pc::MachineConfig start;
    start.paper = base;
    for (const auto& c : cases) {
      std::string problems;
      pc::MachineConfig config =
          pc::parse_machine_config(std::string("[printer]\npaper = ") + c.value + "\n", start, &problems);
      EXPECT_EQ(config.paper, c.paper) << c.value;
      EXPECT_EQ(problems, "") << c.value;
    }
  }
}

TEST(PrinterConfigTest, TheCommandTimeOutIsOneToThreeThousandSixHundredSeconds) {
  EXPECT_EQ(pc::default_machine_config().printer_timeout, 60);
  std::string problems;
  pc::MachineConfig config = pc::parse_machine_config("[printer]\ntimeout = 5\n", pc::MachineConfig{}, &problems);
  EXPECT_EQ(config.printer_timeout, 5);
  EXPECT_EQ(problems, "");
  for (const char* value : {"0", "3601", "-1", "ten", "5s", ""}) {
    problems.clear();
    config = pc::parse_machine_config(std::string("[printer]\ntimeout = ") + value + "\n", pc::MachineConfig{},
                                      &problems);
    EXPECT_EQ(config.printer_timeout, 60) << value;
    EXPECT_EQ(problems, std::string("line 2: \"timeout = ") + value + "\" not used: the time-out is 1 to 3600 seconds\n")
        << value;
  }
}

TEST(PrinterConfigTest, OtherPaperIsAProblemAndTheDefaultStays) {
  for (const char* value : {"legal", "a5", "", "letter a4"}) {
    for (pc::Paper base : {pc::Paper::letter, pc::Paper::a4}) {
      pc::MachineConfig start;
      start.paper = base;
      std::string problems;
      pc::MachineConfig config = pc::parse_machine_config(
          std::string("[printer]\nLPT1 = /tmp/x.pdf\npaper = ") + value + "\n", start, &problems);
      EXPECT_EQ(problems,
                std::string("line 3: \"paper = ") + value + "\" not used: the paper is letter or a4\n");
      EXPECT_EQ(config.paper, base) << value;
      EXPECT_EQ(config.lpt1, "/tmp/x.pdf");
    }
  }
}

TEST(PrinterConfigTest, APdfNameKeepsItsFieldsAndExpandsTheHomeFolder) {
  const char* home = getenv("HOME");
  if (!home || !*home) GTEST_SKIP() << "no home folder";
  std::string problems;
  pc::MachineConfig config =
      pc::parse_machine_config("[printer]\nLPT1 = ~/print/job-%Y%m%d-%H%M%S.PDF\n", {}, &problems);
  EXPECT_EQ(problems, "");
  EXPECT_EQ(config.lpt1, std::string(home) + "/print/job-%Y%m%d-%H%M%S.PDF");
}

}  // namespace

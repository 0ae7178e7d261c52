// The edit-data report: whole reports of fresh and rich images of every model against expected files kept
// beside this test (checked value by value against the report's description when they were written), the
// paging of long group tables, the texts the image keeps without terminators, and images with
// inconsistent records, which print without a read outside the image (run under the sanitizer build).
#include "print/report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/image.h"
#include "image/storage.h"
#include "pc/printer.h"
#include "state/state.h"
#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/screen_fixture.h"
#include "support/tmux_session.h"
#include "unit/report_images.h"

namespace {

using testpc::content_of;
using testpc::output_of;
namespace fs = std::filesystem;
using namespace reportimages;
using testpc::ToolRun;

// The form of the expected files: the line ends (LF CR) as line feeds; a backslash, a tab, a form feed and
// every byte outside printable ASCII written as \\, \t, \f and \xHH.
std::string readable(const std::string& printed) {
  std::string out;
  for (size_t i = 0; i < printed.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(printed[i]);
    // The report ends a line with LF and then CR; the pair becomes one line feed and the CR is
    // skipped. An LF or CR on its own falls through to the hex branch and shows as \x0A or \x0D,
    // so a broken line end is a visible difference.
    if (c == '\n' && i + 1 < printed.size() && printed[i + 1] == '\r') {
      out += '\n';
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\f') {
      out += "\\f";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  // The line feed at the end of the text opens no further line: "a\n\nb\n" gives "a", "" and "b",
  // and an empty text gives no lines at all.
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string golden_folder() { return std::string(QDX_SOURCE_DIR) + "/tests/unit/report_golden"; }

// The report against the expected file, line by line; the report as printed is left beside the test's
// temporary files when they differ.
::testing::AssertionResult matches_golden(const std::string& name, const std::string& printed) {
  std::string path = golden_folder() + "/" + name + ".txt";
  std::string got_text = readable(printed);
  std::string actual = ::testing::TempDir() + "report_" + name + ".printed.txt";
  if (!fs::exists(path)) {
    // Without an expected file the test fails and leaves what was printed in the temporary folder;
    // nothing is written into the golden folder, so a new expected file has to be put there by
    // hand.
    std::ofstream(actual, std::ios::binary) << got_text;
    return ::testing::AssertionFailure() << "no expected file " << path << " (the report as printed is in " << actual
                                         << ")";
  }
  std::vector<std::string> want = lines_of(content_of(path));
  std::vector<std::string> got = lines_of(got_text);
  std::ostringstream diff;
  int differences = 0;
  // The loop runs to the longer of the two texts, so lines left over on either side count as
  // differences. The comparison is by position: one line too many makes the lines after it differ
  // as well, unless they happen to be equal.
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    // Mixing a string with a literal makes the conditional yield a temporary string, which the
    // reference keeps alive until the end of this round.
    const std::string& w = i < want.size() ? want[i] : "(no line)";
    const std::string& g = i < got.size() ? got[i] : "(no line)";
    if (w == g) continue;
    // The counter goes on past eight, so the message gives the full number of differing lines
    // while it shows the first eight.
    if (++differences <= 8) diff << "line " << i + 1 << "\n  expected: [" << w << "]\n  printed:  [" << g << "]\n";
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  std::ofstream(actual, std::ios::binary) << got_text;
  return ::testing::AssertionFailure() << differences << " lines differ from " << path
                                       << " (the report as printed is in " << actual << ")\n"
                                       << diff.str();
}

// The pages of a report: its text between form feeds, as lines.
std::vector<std::vector<std::string>> pages_of(const std::string& printed) {
  std::vector<std::vector<std::string>> pages;
  // The split works on the readable form, where a form feed is the two characters backslash and f;
  // hence the step of 2 past each one found.
  std::string text = readable(printed);
  size_t start = 0;
  for (size_t ff; (ff = text.find("\\f", start)) != std::string::npos; start = ff + 2)
    pages.push_back(lines_of(text.substr(start, ff - start)));
  // Text after the last form feed is a page of its own. A report that ends in a form feed gets no
  // empty page here, while two form feeds in a row do give one, and its page number is then -1.
  if (start < text.size()) pages.push_back(lines_of(text.substr(start)));
  return pages;
}

int page_number_of(const std::vector<std::string>& page) {
  for (const std::string& line : page) {
    size_t at = line.find("Page : ");
    // "Page : " is seven characters long, so the number starts at + 7; atoi skips blanks before it
    // and stops at the first character that is no digit.
    if (at != std::string::npos) return std::atoi(line.c_str() + at + 7);
  }
  // No page has this number, so a page without a number line fails the comparisons with p + 1.
  return -1;
}

// The group rows of a page: the lines after its column header line, up to the rule or the end.
std::vector<std::string> rows_of(const std::vector<std::string>& page) {
  std::vector<std::string> rows;
  bool in_rows = false;
  for (const std::string& line : page) {
    // The order of the three tests matters: the closing rule ends the rows before it could be
    // taken as one, and the header line switches the collecting on after the push, so it is not
    // counted as a row itself.
    if (in_rows && line.find("-----") != std::string::npos) break;
    if (in_rows) rows.push_back(line);
    if (line.find("F Grp ") != std::string::npos) in_rows = true;
  }
  return rows;
}

bool has_line(const std::vector<std::string>& page, const std::string& line) {
  // The whole line has to be equal, margin and trailing blanks included; a value printed in a
  // field of the wrong width is therefore not found.
  for (const std::string& l : page)
    if (l == line) return true;
  return false;
}

// Fixture of the tests that print. The capture pointer and the printer belong to the whole program
// and not to the fixture, so the printer is reset before and after each test to keep one test's
// output out of the next.
class Report : public testpc::ScreenFixture {
 protected:
  void SetUp() override { pc::printer_reset(); }
  void TearDown() override { pc::printer_reset(); }
};

TEST_F(Report, WholeReportsOfFreshAndRichImagesOfEveryModel) {
  // The makers are plain function pointers. fresh_image takes a model number, so it is wrapped in
  // lambdas, which convert to such a pointer as long as they capture nothing.
  const struct {
    const char* golden;
    void (*make)();
  } cases[] = {
      {"fresh_800", [] { fresh_image(1); }},
      {"fresh_900", [] { fresh_image(0); }},
      {"fresh_400", [] { fresh_image(2); }},
      {"rich_800", rich_800_image},
      {"rich_400", rich_400_image},
      {"rich_900", rich_900_image},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    c.make();
    // The copy is taken after the image is made and compared after printing, so a report that
    // stored anything in the image would be caught even if its text were right.
    std::vector<uint8_t> before(radio_image, radio_image + image_size);
    EXPECT_TRUE(matches_golden(c.golden, printed_report()));
    EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before) << "the report changes nothing";
  }
}

TEST_F(Report, EveryVariantOf400MHzPrintsAsTheHx210) {
  // F2 and F3 differ from F1 only in their test frequencies; Sp has F1's and the band marker.
  fresh_image(2);
  // Models 2 to 5 are the 400 MHz ones: fresh_image makes the band index model - 2, so 3 and 4 are
  // bands 1 and 2, and 5 is band 3. The text of model 2 is taken first as the one to compare with.
  std::string f1 = printed_report();
  fresh_image(5);
  EXPECT_EQ(readable(printed_report()), readable(f1));
  for (int model : {3, 4}) {
    fresh_image(model);
    std::string report = readable(printed_report());
    EXPECT_NE(report.find("Model Type       : HX-210 (400 MHz)"), std::string::npos) << model;
    EXPECT_NE(report.find("( 400MHz Radio )"), std::string::npos) << model;
  }
  fresh_image(3);
  EXPECT_NE(readable(printed_report()).find("|  488.1000  488.0000   |"), std::string::npos);
}

TEST_F(Report, DeadBeatDisableIsPrintedAsTheRadioReadsTheBit) {
  // With the bit clear both directions are disabled, with it set the transmitter alone. The second
  // text is padded with three blanks to the 13 characters of "TX/RX Disable", which has_line needs
  // in order to match.
  const struct {
    bool set;
    const char* line;
  } cases[] = {{false, "      Dead Beat Disable            | TX/RX Disable"},
               {true, "      Dead Beat Disable            | TX Disable   "}};
  for (const auto& c : cases) {
    fresh_image(1);
    uint16_t flags = signalling_flags();
    set_signalling_flags(c.set ? (flags | signalling_dbd_tx_bit) : (flags & ~signalling_dbd_tx_bit));
    // pages_of returns a temporary, so the first page is copied out of it; a reference to the
    // element would be left dangling after this statement.
    std::vector<std::string> page = pages_of(printed_report())[0];
    EXPECT_TRUE(has_line(page, c.line)) << c.line;
  }
}

TEST_F(Report, TextsKeptWithoutTerminatorsPrintTheirOwnBytesOnly) {
  rich_800_image();
  // Fifteen characters fill the file name; the source file name follows it in memory.
  std::memset(data_file_name, 'N', file_name_size);
  set_text(source_file_name, "XXXX.81S");
  std::vector<std::string> page = pages_of(printed_report())[0];
  // Compared as a whole line and not searched for: a search would also succeed if bytes of the
  // source file name were printed after the fifteen letters.
  EXPECT_EQ(page[6], "      File Name        : NNNNNNNNNNNNNNN");
  // The second message line fills its 32 bytes; the system records follow it in the image.
  EXPECT_EQ(page[8], std::string(25, ' ') + "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // A name of 8 characters is followed by the repeater count in its record.
  std::vector<std::string> system_1 = pages_of(printed_report())[2];
  EXPECT_TRUE(has_line(system_1, "      System Name     | DISPATCH"));
  // A message line and a name that end early at a zero byte.
  radio_image[message_line1_at + 7] = 0;
  page = pages_of(printed_report())[0];
  // The zero took the place of the blank after VANTREL, whose seven letters are bytes 0 to 6. The
  // rest of the line is still stored behind it and must not be printed.
  EXPECT_EQ(page[7], "      Embedded Message : VANTREL");
  // Index 5 is reached after the two opening pages, the system page and group page of system 1,
  // and the single page of system 3, which has no groups.
  std::vector<std::string> system_4 = pages_of(printed_report())[5];
  EXPECT_TRUE(has_line(system_4, "      System Name    | SITE-B"));
}

// A trunking system whose groups are `numbers`, on a fresh 800 MHz image.
void trunking_system_with_groups(const std::vector<int>& numbers) {
  fresh_image(1);
  make_system_of_format(0, format_trunking);
  set_system_name(0, "PAGING  ");
  // The numbers are those the report prints, from 1, while the group index counts from 0. Each
  // number also serves as decode and encode ID, so it should stay below 255, the value the rich
  // image uses for a group without a decode ID.
  for (int number : numbers) trunking_group(0, number - 1, number, number, 0xFFFF, "GROUP   ");
}

void conventional_system_with_groups(int count) {
  // A 400 MHz image, so that the rows show frequencies; the groups are numbered 1 to count without
  // gaps.
  fresh_image(2);
  make_system_of_format(0, format_conventional);
  set_system_name(0, "PAGING  ");
  for (int k = 0; k < count; ++k) conventional_group(0, k, 12008, 12008, 0xFFFF, 0xFFFF, 0xFFFF, "GROUP   ");
}

std::vector<int> numbers(int first, int count, int step) {
  std::vector<int> out;
  // For example numbers(2, 45, 2) gives 2, 4, 6 and so on up to 90.
  for (int i = 0; i < count; ++i) out.push_back(first + i * step);
  return out;
}

const char trunking_continued[] = "      F Grp  Enc  Dec   Grp-Name Call Horn Sig Lockout Trnspnd TlkArnd Data";

TEST_F(Report, LongGroupTablesGoOnOnAContinuationPageWithoutGaps) {
  // Groups 1-45, and 45 groups with gaps between their numbers: the same pages.
  for (int step : {1, 2}) {
    SCOPED_TRACE(step);
    // Step 1 makes groups 1 to 45, step 2 the even groups 2 to 90. Both are 45 rows, so the same
    // page break in both shows that printed rows are counted and not group numbers.
    trunking_system_with_groups(numbers(step, 45, step));
    std::vector<std::vector<std::string>> pages = pages_of(printed_report());
    ASSERT_EQ(pages.size(), 5u) << "page 1, page 2, the system page, the group page and its continuation";
    for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(page_number_of(pages[p]), static_cast<int>(p) + 1);
    std::vector<std::string> first = rows_of(pages[3]), next = rows_of(pages[4]);
    ASSERT_EQ(first.size(), 40u);
    ASSERT_EQ(next.size(), 5u);
    char number[8];
    // The number stands in columns 8 to 11 of a row, right-aligned in three places with a blank
    // after it: "  1 " for step 1 and "  2 " for step 2.
    std::snprintf(number, sizeof number, "%3d ", step);
    EXPECT_EQ(first[0].substr(8, 4), number);
    // Forty rows went before, so the continuation opens with the 41st group, which is number 41
    // for step 1 and 82 for step 2.
    std::snprintf(number, sizeof number, "%3d ", 41 * step);
    EXPECT_EQ(next[0].substr(8, 4), number);
    EXPECT_EQ(pages[3].back(), "      " + std::string(67, '-')) << "the page's end before the form feed";
    EXPECT_TRUE(has_line(pages[4], trunking_continued));
    EXPECT_EQ(pages[4].back(), "      " + std::string(70, '-')) << "the table's closing rule";
  }
}

TEST_F(Report, ATableEndingOnItsFortiethRowGetsAContinuationPageOfHeadersOnly) {
  trunking_system_with_groups(numbers(1, 40, 1));
  std::vector<std::vector<std::string>> pages = pages_of(printed_report());
  // The page break follows the fortieth row whether or not another group comes, so 40 groups take
  // as many pages as 45 do.
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(page_number_of(pages[4]), 5);
  EXPECT_EQ(rows_of(pages[4]).size(), 0u);
  ASSERT_GE(pages[4].size(), 2u);
  EXPECT_EQ(pages[4][pages[4].size() - 2], trunking_continued);
  EXPECT_EQ(pages[4].back(), "      " + std::string(70, '-'));

  // The conventional table breaks at the same row, but its continuation page ends with the column
  // header where the trunking one adds a closing rule, and its margin is five blanks instead of
  // six.
  conventional_system_with_groups(40);
  pages = pages_of(printed_report());
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(rows_of(pages[3]).size(), 40u);
  EXPECT_EQ(pages[3].back(), "     " + std::string(67, '-'));
  EXPECT_EQ(pages[4].back(), "     F Grp Receive  Transmit   Dec   Enc  Grp-Name Call Horn OptSig Bsy Data")
      << "nothing after the header lines";
  EXPECT_TRUE(has_line(pages[4], "     " + std::string(70, '=')));
}

TEST_F(Report, PagesAreNumberedWithoutGapsOverEverySystem) {
  // 32 systems of both formats with one group each: two pages each.
  fresh_image(1);
  for (int s = 0; s < system_slots; ++s) {
    make_system_of_format(s, s % 2 == 0 ? format_trunking : format_conventional);
    // The group index moves with the system, so system 1 has group 1 and system 32 has group 32;
    // no two systems share a group number.
    add_group(s, s);
  }
  std::vector<std::vector<std::string>> pages = pages_of(printed_report());
  ASSERT_EQ(pages.size(), 2u + 64u);
  for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(page_number_of(pages[p]), static_cast<int>(p) + 1) << p;
}

// Images whose records contradict each other, as a file or a radio can deliver them.
struct Damage {
  const char* what;
  // Run just before printing. Most cases build a rich image first and then damage it; the two that
  // fill the image with zeros or random bytes build none, and the random one sets the model after
  // the fill.
  void (*apply)();
};

TEST_F(Report, InconsistentImagesPrintWithoutReadingOutsideTheImage) {
  const Damage cases[] = {
      {"group counts claiming 250 groups at the end",
       [] {
         rich_800_image();
         // The counts are raised for all systems, including the slots that hold none, while the
         // records behind them stay as they were.
         for (int s = 0; s < system_slots; ++s) radio_image[group_count_at + s] = 250;
       }},
      {"a trunking record at the very end claiming 20 repeaters",
       [] {
         rich_800_image();
         // The last system's record is placed so that it ends on the last byte of the image.
         // Anything it claims to have behind it, 20 repeaters and 250 groups, would start past the
         // end.
         set_word(system_table_at + 2 * 31, image_address_base + image_size - trunking_record_size);
         radio_image[image_size - trunking_record_size] = 0xFF;
         radio_image[image_size - 1] = 20;
         radio_image[group_count_at + 31] = 250;
       }},
      {"table words into the header and past the image",
       [] {
         rich_400_image();
         // Offsets 2, 4 and 6 in the table are the words of systems 2, 3 and 4. The last of them
         // points 13 bytes before the end of the image, so a record read there would be cut off.
         set_word(system_table_at + 2, 0x2650);
         set_word(system_table_at + 4, 0x3FF0);
         set_word(system_table_at + 6, image_address_base + image_size - 13);
       }},
      {"every table word on one record",
       [] {
         rich_800_image();
         // All 32 systems now share the record of system 1, while each keeps its own group count.
         for (int s = 0; s < system_slots; ++s) set_word(system_table_at + 2 * s, get_word(system_table_at));
       }},
      {"an image of zeros", [] { std::memset(radio_image, 0, image_size); }},
      {"an image of random bytes",
       [] {
         // A fixed seed, so that a failure comes back with the same bytes on the next run.
         std::mt19937 rng(2024);
         for (int k = 0; k < image_size; ++k) radio_image[k] = static_cast<uint8_t>(rng());
         model_type = model_400_f1;
       }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply();
    std::vector<uint8_t> before(radio_image, radio_image + image_size);
    std::vector<std::vector<std::string>> pages = pages_of(printed_report());
    // The two opening pages are expected whatever the records hold. The check is fatal because
    // pages[0] is read next.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(page_number_of(pages[0]), 1);
    EXPECT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before);
    for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(page_number_of(pages[p]), static_cast<int>(p) + 1);
  }
}

// The damages the storage tests' corrupt images get, at random on the rich images.
TEST_F(Report, RandomlyDamagedImagesPrintWithoutReadingOutsideTheImage) {
  std::mt19937 rng(5150);
  // Both bounds are included. The engine's numbers are the same everywhere, but the standard
  // leaves the distribution's method to each library, so a round number names the same image only
  // under the same standard library.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    if (round % 3 == 0)
      rich_400_image();
    else if (round % 3 == 1)
      rich_800_image();
    else
      rich_900_image();
    // One to eight damages pile up on the same image, so a later one may work on a record or table
    // word an earlier one has changed.
    for (int d = pick(1, 8); d > 0; --d) {
      int n = pick(0, 31);
      switch (pick(0, 6)) {
        // Cases 0 to 3 address the system table as 2 * n, which is right as long as the table
        // starts at offset 0 of the image. This one puts any 16-bit value in a table word.
        case 0: set_word(2 * n, static_cast<uint16_t>(pick(0, 0xFFFF))); break;
        case 1: set_word(2 * n, static_cast<uint16_t>(0x2600 + pick(0, 0xFF))); break;
        case 2: set_word(2 * n, static_cast<uint16_t>(0x3E00 - pick(1, 30))); break;
        // Takes the table word of a system drawn at random with its top bit cleared, so that two
        // systems can end up on one record.
        case 3: set_word(2 * n, get_word(2 * pick(0, 31)) & 0x7FFF); break;
        // One time in four any count, otherwise 250 to 255: the largest group number and the
        // values just above it, where a loop over the groups would run too far.
        case 4: radio_image[group_count_at + n] = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : pick(250, 255));
          break;
        case 5: {
          // readable_record gives a negative offset when the system has no record to read, so that
          // is tested before the byte is looked at. The low bit of the first byte picks the
          // trunking records, and the count is then set above the 20 repeaters a system can have.
          int at = readable_record(n);
          if (at >= 0 && (radio_image[at] & 1))
            radio_image[at + repeater_count_at] = static_cast<uint8_t>(pick(21, 255));
          break;
        }
        // One byte at an offset from 256 to 6143, which must stay below image_size.
        default: radio_image[0x100 + pick(0, 5887)] = static_cast<uint8_t>(pick(0, 255)); break;
      }
    }
    std::vector<uint8_t> before(radio_image, radio_image + image_size);
    std::vector<std::vector<std::string>> pages = pages_of(printed_report());
    ASSERT_GE(pages.size(), 2u);
    // Fatal, unlike in the test before, so the first bad round ends the test and its trace names
    // the round.
    for (size_t p = 0; p < pages.size(); ++p) ASSERT_EQ(page_number_of(pages[p]), static_cast<int>(p) + 1);
    ASSERT_EQ(std::vector<uint8_t>(radio_image, radio_image + image_size), before);
  }
}

TEST_F(Report, RowBuildersGiveNothingForAGroupThatIsNotThere) {
  rich_800_image();
  char row[report_row_size + 1];
  const struct {
    int s, k;
  } cases[] = {{0, 1}, {1, 0}, {3, 0}, {-1, 0}, {32, 0}, {0, -1}, {0, 250}};
  for (const auto& c : cases) {
    // Filled with x before each call, so an empty string can only come from the builder and not
    // from an earlier row.
    std::memset(row, 'x', sizeof row);
    trunking_group_row(c.s, c.k, row);
    EXPECT_STREQ(row, "") << c.s << " " << c.k;
  }
  conventional_group_row_fcc(0, 0, row);
  EXPECT_STREQ(row, "") << "system 1 is trunking";
  conventional_group_row_400(3, 2, row);
  EXPECT_STREQ(row, "");
  trunking_group_row(0, 0, row);
  // Each builder has its own row length: 69 characters here, 72 for a conventional row with
  // channels and 71 for one with 400 MHz frequencies.
  EXPECT_EQ(std::strlen(row), 69u);
  conventional_group_row_fcc(3, 0, row);
  EXPECT_EQ(std::strlen(row), 72u);
  rich_400_image();
  conventional_group_row_400(1, 0, row);
  EXPECT_EQ(std::strlen(row), 71u);
}

// ---- qdxtool report ----

// And back: every line feed with its carriage return.
std::string as_printed(const std::string& text) {
  // matches_golden expects the printer's LF CR pairs. Given the tool's bare line feeds, readable
  // would write each of them as \x0A and the text would be one long line.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += '\r';
  }
  return out;
}

std::string whitespace_collapsed(const std::string& line) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // A blank, a tab, erased memory (0xFF, the printer's blank) and U+00A0, which it becomes in the PDF.
    bool space = c == ' ' || c == '\t' || c == 0xFF || (c == 0xC2 && i + 1 < line.size() &&
                                                          static_cast<unsigned char>(line[i + 1]) == 0xA0);
    // U+00A0 is the two bytes C2 A0 in UTF-8, so the second is skipped along with the first. A C2
    // followed by anything else is kept as a character.
    if (c == 0xC2 && space) ++i;
    if (space) {
      blank = true;
      continue;
    }
    // The blank is written when the next word begins and not when it is read, which drops blanks
    // at both ends of the line: "  A \t B  " becomes "A B".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}

// The pages of a text (form feeds between them) as their lines with the blanks between words collapsed
// and empty lines left out.
std::vector<std::vector<std::string>> words_by_page(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  // i runs one past the end so that a last line without a line end is taken too; the tests of i <
  // text.size() keep that extra round from reading a character.
  for (size_t i = 0, start = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\f') continue;
    std::string line = whitespace_collapsed(text.substr(start, i - start));
    if (!line.empty()) pages.back().push_back(line);
    // A form feed ends a line and also opens a page. One at the very end leaves an empty page,
    // which is taken off below; pdftotext puts one after its last page.
    if (i < text.size() && text[i] == '\f') pages.emplace_back();
    start = i + 1;
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// Fixture of the tests that run the built qdxtool as a program of its own. It shares no memory
// with the test, so images reach it as files in the scripted PC's folder and the results come back
// as output, exit status and files.
class QdxtoolReport : public Report {
 protected:
  void SetUp() override {
    Report::SetUp();
    // A missing tool is a failure and not a skip, and a fatal one in SetUp keeps the test body
    // from running.
    ASSERT_EQ(access(tool().c_str(), X_OK), 0) << "build qdxtool first: " << tool();
    // An empty configuration, which run() names in the tool's environment, so that settings of the
    // machine the tests run on do not change the results.
    std::ofstream(at("machine.ini")).close();
  }
  static std::string tool() { return testpc::built_program("qdxtool"); }
  // pc here is the fixture's inherited member; in pc::printer_reset the same word before :: is the
  // namespace.
  std::string at(const std::string& name) const { return pc.root() + "/" + name; }

  ToolRun run(const std::string& arguments) const {
    return testpc::run_qdxtool_apart(pc.root(), arguments, "QDX71R_MACHINE='" + at("machine.ini") + "' ");
  }

  // The working state's image as a data file (mode 0) or temporary data file (mode 1), as Save writes it.
  void save(const std::string& name, int mode) const {
    // Sized for the temporary form and used for both; the length returned says how much of it
    // belongs to the file.
    uint8_t bytes[temp_file_bytes];
    int length = build_data_file(bytes, mode);
    std::ofstream(at(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
  }
};

TEST_F(QdxtoolReport, PrintsTheCompanionsReportOfADataFileAtTheDateGiven) {
  // Each file is saved under the name its rich image sets as data_file_name. The report prints
  // that name, so a file called otherwise would not give the same text.
  const struct {
    const char* golden;
    const char* file;
    void (*make)();
  } cases[] = {{"rich_800", "RADIO1.810", rich_800_image},
               {"rich_400", "UHF.410", rich_400_image},
               {"rich_900", "SITE9.910", rich_900_image}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    c.make();
    save(c.file, 0);
    // The scripted PC's clock stands at 22 December 2026, 10:15.
    std::string companion = printed_report();
    // The companion's text is already taken; from here on the working image is another one, and
    // the rich values can come from the saved file alone.
    fresh_image(1);
    ToolRun r = run(std::string("report --date '2026-12-22 10:15' '") + at(c.file) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, as_text(companion));
    EXPECT_TRUE(matches_golden(c.golden, as_printed(r.out)));
  }
}

TEST_F(QdxtoolReport, TheDateLineIsTheOneGivenOrTheCurrentOne) {
  fresh_image(2);
  save("F1.410", 0);
  ToolRun r = run("report '" + at("F1.410") + "' --date '2026-05-21 00:05'");
  ASSERT_EQ(r.status, 0) << r.err;
  // Midnight is written as hour 0 and not 12. "May " carries a blank where the other months have
  // their full stop, hence the two blanks before the day.
  EXPECT_NE(r.out.find("\n" + std::string(48, ' ') + "May  21 2026\t 0:05 AM\n"), std::string::npos) << r.out;

  // Without --date: today's date (the day may turn while the program runs).
  auto today = [] {
    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    char text[32];
    // The time of day is left out, since the minute may change between this call and the tool's
    // own reading of the clock.
    std::snprintf(text, sizeof text, "%s %d %d\t", date_line_months[t.tm_mon], t.tm_mday, t.tm_year + 1900);
    return std::string(text);
  };
  std::string before = today();
  r = run("report '" + at("F1.410") + "'");
  std::string after = today();
  ASSERT_EQ(r.status, 0) << r.err;
  std::string line = lines_of(r.out).at(3);
  EXPECT_TRUE(line.rfind(std::string(48, ' ') + before, 0) == 0 || line.rfind(std::string(48, ' ') + after, 0) == 0)
      << line;
}

TEST_F(QdxtoolReport, FilesOfEveryFormNameTheirModelAndFile) {
  // A temporary data file holds the data file name the companion prints.
  rich_400_image();
  // The name inside the file differs from the name it is saved under, so the report shows which of
  // the two was used.
  set_text(data_file_name, "WORK.410");
  save("qdx.tmp", 1);
  std::string companion = printed_report();
  ToolRun r = run("report --date '2026-12-22 10:15' '" + at("qdx.tmp") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, as_text(companion));
  EXPECT_NE(r.out.find("      File Name        : WORK.410\n"), std::string::npos);

  // An old-form file is its image alone; a .410 one names no band, and every band prints alike.
  rich_400_image();
  set_text(data_file_name, "OLD.410");
  companion = printed_report();
  // Written straight from the image and not through save(), which would add what the newer form
  // has around it.
  std::ofstream(at("OLD.410"), std::ios::binary).write(reinterpret_cast<const char*>(radio_image), image_size);
  r = run("report --date '2026-12-22 10:15' '" + at("OLD.410") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, as_text(companion));

  // A new-form file whose identifier names no model is taken by its extension.
  rich_900_image();
  set_text(data_file_name, "ODD.910");
  companion = printed_report();
  save("ODD.910", 0);
  // Opened for reading and writing, the file keeps its contents and just its first 8 bytes are
  // replaced; an ofstream would empty it. The temporary stream is closed at the end of the
  // statement, before the tool reads the file.
  std::fstream(at("ODD.910"), std::ios::binary | std::ios::in | std::ios::out).write("QDX71-4X", 8);
  r = run("report --date '2026-12-22 10:15' '" + at("ODD.910") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, as_text(companion));
}

TEST_F(QdxtoolReport, WrongArgumentsAndUnusableFilesAreRefusedOnStandardError) {
  fresh_image(1);
  save("GOOD.810", 0);
  save("ODD.XYZ", 0);
  // Neither the identifier nor the extension names a model here, in contrast to ODD.910 in the
  // test above, which its extension settles.
  std::fstream(at("ODD.XYZ"), std::ios::binary | std::ios::in | std::ios::out).write("QDX71-4X", 8);
  std::ofstream(at("SHORT.810"), std::ios::binary) << std::string(100, 'Q');
  std::ofstream(at("LIB.81S"), std::ios::binary) << std::string(68, '\0');
  const std::string good = "'" + at("GOOD.810") + "'";
  const struct {
    std::string arguments;
    // 64 for wrong arguments, the usage status of sysexits.h, and 2 for a file that cannot be read
    // or written.
    int status;
    const char* says;
  } cases[] = {
      {"report", 64, "FILE is missing"},
      {"report " + good + " " + good, 64, "one FILE only"},
      {"report " + good + " --colour", 64, "unknown option --colour"},
      {"report " + good + " --date", 64, "--date needs a value"},
      {"report " + good + " --date '2026-12-22'", 64, "--date takes"},
      {"report " + good + " --date '2026-13-01 10:00'", 64, "--date takes"},
      {"report " + good + " --date '2026-02-29 10:00'", 64, "--date takes"},
      {"report " + good + " --date '2026-12-22 24:00'", 64, "--date takes"},
      {"report " + good + " --date '2026-12-22 10:15 PM'", 64, "--date takes"},
      {"report " + good + " --date '1979-12-31 23:59'", 64, "--date takes"},
      {"report " + good + " --date '2026-12- 5 10:15'", 64, "--date takes"},
      {"report " + good + " --date '2026-12-22 10:1'", 64, "--date takes"},
      {"report " + good + " --pdf '" + at("out.txt") + "'", 64, "--pdf takes a file name ending in .pdf"},
      {"report " + good + " --pdf '" + at("job-%H.pdf") + "'", 64, "--pdf takes a name without %"},
      {"report '" + at("MISSING.810") + "'", 2, "MISSING.810"},
      {"report '" + at("SHORT.810") + "'", 2, "shorter than its form"},
      {"report '" + at("LIB.81S") + "'", 2, "LIB.81S"},
      {"report '" + at("ODD.XYZ") + "'", 2, "does not name its model"},
      {"report " + good + " --pdf '" + at("NO/SUCH/out.pdf") + "'", 2, "out.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun r = run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Standard output stays empty on a refusal, so a caller that redirects it into a file gets no
    // half report.
    EXPECT_EQ(r.out, "");
  }
  // The PDF's folder did not exist, and the refused run must not have made it.
  EXPECT_FALSE(fs::exists(at("NO")));

  ToolRun r = run("report --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: qdxtool report FILE [--pdf OUT.pdf] [--date \"YYYY-MM-DD HH:MM\"]\n", 0), 0u) << r.out;
  r = run("--help");
  EXPECT_NE(r.out.find("qdxtool report FILE"), std::string::npos) << r.out;
  // 29 February of a leap year is a date.
  r = run("report " + good + " --date '2028-02-29 23:59'");
  EXPECT_EQ(r.status, 0) << r.err;
  // 23:59 becomes 11:59 PM. The same day in 2026, no leap year, is among the refused dates above.
  EXPECT_NE(r.out.find("Feb. 29 2028\t11:59 PM"), std::string::npos);
}

TEST_F(QdxtoolReport, APdfReadsBackAsTheReportPageByPage) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  rich_800_image();
  save("RADIO1.810", 0);
  std::string companion = printed_report();
  ToolRun r = run("report '" + at("RADIO1.810") + "' --date '2026-12-22 10:15' --pdf '" + at("report.pdf") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The -layout option keeps the words of a table row on one line. The spacing still differs from
  // the printed text, which is why both sides go through words_by_page.
  std::string read_back = output_of("pdftotext -layout '" + at("report.pdf") + "' -");
  std::vector<std::vector<std::string>> want = words_by_page(as_text(companion));
  std::vector<std::vector<std::string>> got = words_by_page(read_back);
  ASSERT_EQ(got.size(), want.size()) << read_back;
  // Two opening pages, two pages each for systems 1, 4 and 32, and one each for systems 3 and 6,
  // which have no groups: 2 + 6 + 2.
  ASSERT_EQ(want.size(), 10u);
  for (size_t p = 0; p < want.size(); ++p) EXPECT_EQ(got[p], want[p]) << "page " << p + 1;
  // The configuration is still empty here, so letter is the paper used when none is set.
  EXPECT_NE(output_of("pdfinfo '" + at("report.pdf") + "'").find("(letter)"), std::string::npos);

  // The paper of the machine configuration, as LPT1's PDF printer uses it; the PDF is replaced.
  std::ofstream(at("machine.ini")) << "[printer]\npaper = a4\n";
  r = run("report '" + at("RADIO1.810") + "' --pdf '" + at("report.pdf") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(output_of("pdfinfo '" + at("report.pdf") + "'").find("(A4)"), std::string::npos);
  // The second run wrote to the same name; a numbered file beside the first would mean that the
  // PDF had not been replaced.
  EXPECT_FALSE(fs::exists(at("report-2.pdf")));
}

}  // namespace

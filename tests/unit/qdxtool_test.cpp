// qdxtool: the structure check on images and source blocks, and the program run as a dealer's script
// runs it.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "file_screens/file_operations.h"
#include "files/image_check.h"
#include "support/scripted_pc.h"
#include "support/main_program_steps.h"
#include "support/tmux_session.h"
#include "unit/file_test_support.h"

using namespace filetest;
using testpc::ToolRun;

namespace {

// Stores v low byte first, the order in which the image keeps its words: 0xC18F becomes 8F C1. It
// writes b[at] and b[at + 1] unchecked, so at + 1 has to lie inside b.
void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A fresh 800 MHz image with two systems, packed as the storage keeps them: system 1 trunking with
// repeaters 1 and 3 and groups 2, 5, 9 at 0x100; system 3 conventional with groups 1 and 4 behind it.
Bytes sample_image() {
  // The image is taken from the global state, so the state has to be reset before the copy. What
  // is not written below keeps its fresh value; the tests rely on 0xFF in the table words of
  // unused systems and behind the last record.
  fresh_state(1);
  Bytes image = image_bytes();
  size_t at = 0x100;
  put16(image, at, 0xC18F);
  image[at + 24] = 2;
  std::memcpy(&image[at + 16], "DISPATCH", 8);
  // A trunking system record takes 25 bytes; its last byte, at offset 24, is the repeater count
  // set above. The repeater entries follow directly at 0x119.
  at += 25;
  for (uint8_t number : {1, 3}) {
    // A repeater entry is 5 bytes, with the number in the low bits under 0xC0: repeater 3 is
    // stored as 0xC3.
    image[at] = static_cast<uint8_t>(0xC0 | number);
    put16(image, at + 1, 0x7FFF);
    put16(image, at + 3, 0x7FFF);
    at += 5;
  }
  // 0x100 + 25 + 2 * 5 = 0x123. The corruption cases write to fixed offsets, so a change in the
  // layout has to show here first.
  EXPECT_EQ(at, 0x123u);
  for (uint8_t number : {2, 5, 9}) {
    image[at] = number;
    // A trunking group record takes 13 bytes and starts with its number, so groups 2, 5 and 9
    // stand at 0x123, 0x130 and 0x13D.
    at += 13;
  }
  // System 1 is 25 + 10 + 39 = 74 bytes long, and the next system starts right behind it at 0x14A.
  EXPECT_EQ(at, 0x14Au);
  put16(image, at, 0xFFFE);
  // The conventional record is 14 bytes with its name at offset 6. The name ends in two zero bytes
  // on purpose: the summary is expected to show them as blanks.
  std::memcpy(&image[at + 6], "SITE-B\0\0", 8);
  at += 14;
  for (uint8_t number : {1, 4}) {
    image[at] = number;
    // Conventional group records take 19 bytes, so system 3 has 14 + 38 = 52 bytes and ends at
    // 0x17E.
    at += 19;
  }
  // The table has one word for each system number, so system 3 uses the word at 0x004 and the word
  // of system 2 at 0x002 stays unused. The low byte follows the packed position: 0x4A in the
  // second word is the 74 bytes of system 1.
  put16(image, 0x000, 0x6700);
  put16(image, 0x004, 0x674A);
  // 0x040 holds the number of used systems, and the group count of system n is at 0x040 + n. 0x042
  // is left alone because system 2 is not used.
  image[0x040] = 2;
  image[0x041] = 3;
  image[0x043] = 2;
  return image;
}

std::string joined(const CheckReport& report) {
  std::string all;
  // The count can be larger than the number of lines kept, so the loop stops at whichever bound
  // comes first and does not read past the lines array.
  for (int i = 0; i < report.count && i < check_lines_kept; ++i) all += std::string(report.lines[i]) + "\n";
  return all;
}

class ImageCheckTest : public ::testing::Test {
 protected:
  // A member of the fixture, so every test gets a PC of its own, set up before the test body and
  // gone after it.
  testpc::ScriptedPc pc;
};

TEST_F(ImageCheckTest, PackedImageIsConsistentAndSummarized) {
  Bytes image = sample_image();
  CheckReport report;
  clear_report(&report);
  EXPECT_EQ(check_image(image.data(), &report), 0) << joined(report);
  // The record area holds 5888 bytes (0x100 to 0x17FF). The two systems take 74 and 52, which
  // leaves 5762.
  EXPECT_EQ(image_free_bytes(image.data()), 5888 - 74 - 52);

  // One entry for each of the 32 table words in the 64 bytes from 0x000. The summary is packed:
  // system 3 lands in entry 1, and the number field tells which system it is.
  SystemSummary systems[32];
  ASSERT_EQ(summarize_image(image.data(), systems), 2);
  EXPECT_EQ(systems[0].number, 1);
  EXPECT_EQ(systems[0].format, 1);
  EXPECT_STREQ(systems[0].name, "DISPATCH");
  EXPECT_EQ(systems[0].groups, 3);
  EXPECT_EQ(systems[0].repeaters, 2);
  EXPECT_EQ(systems[1].number, 3);
  EXPECT_EQ(systems[1].format, 2);
  // The two zero bytes of the stored name come out as blanks, so the name keeps its 8 characters.
  EXPECT_STREQ(systems[1].name, "SITE-B  ");
  EXPECT_EQ(systems[1].groups, 2);
  // A conventional system has no repeater list. -1 tells that apart from a trunking system with 0
  // repeaters.
  EXPECT_EQ(systems[1].repeaters, -1);

  // The other extreme, an image without any system: it must also be consistent, with the whole
  // record area free.
  fresh_state(5);
  clear_report(&report);
  EXPECT_EQ(check_image(radio_image, &report), 0) << joined(report);
  EXPECT_EQ(image_free_bytes(radio_image), 5888);
}

struct Corruption {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they work on
  // the offsets laid down by sample_image().
  void (*apply)(Bytes& image);
  const char* problem;
};

TEST_F(ImageCheckTest, EachKindOfInconsistencyIsReported) {
  // The offsets follow sample_image(): 0x123 + 13 is the second group of system 1 and 0x14A + 14 +
  // 19 the second group of system 3. With one group too many, the record expected at 0x17E is free
  // area, hence number 255. With 250 groups, system 1 takes 25 + 10 + 250 * 13 = 3285 bytes, which
  // leaves 5888 - 3285 = 2603 for system 3; the 3275 needed are 25 + 250 * 13.
  const Corruption cases[] = {
      {"groups out of order", [](Bytes& i) { i[0x123 + 13] = 9; i[0x123 + 26] = 5; },
       "system 1: group 5 after group 9 (not ascending)"},
      {"group number 0", [](Bytes& i) { i[0x123] = 0; }, "system 1: group record 1 has number 0 (1-250)"},
      {"group number 251", [](Bytes& i) { i[0x14A + 14 + 19] = 251; },
       "system 3: group record 2 has number 251 (1-250)"},
      {"repeater 21", [](Bytes& i) { i[0x11E] = 0xC0 | 21; }, "system 1: repeater entry 2 has number 21 (1-20)"},
      {"repeaters out of order", [](Bytes& i) { i[0x119] = 0xC3; i[0x11E] = 0xC1; },
       "system 1: repeater 1 after repeater 3 (not ascending)"},
      {"repeater count 21", [](Bytes& i) { i[0x100 + 24] = 21; }, "system 1: repeater count 21 (at most 20)"},
      {"table word off the packed order", [](Bytes& i) { put16(i, 0x004, 0x674B); },
       "system 3: table address 0x274B, the packed order puts it at 0x274A"},
      {"group count one more than the records", [](Bytes& i) { i[0x043] = 3; },
       "system 3: group record 3 has number 255 (1-250)"},
      {"free-area tail written", [](Bytes& i) { i[0x1700] = 0; },
       "free area: 1 bytes after the records are not 0xFF, the first at 0x1700 (0x00)"},
      {"system count", [](Bytes& i) { i[0x040] = 3; }, "system count 3, 2 systems used"},
      {"counts of an unused system", [](Bytes& i) { i[0x042] = 0; }, "system 2: not used, but its group count is 0"},
      {"table word of an unused system", [](Bytes& i) { put16(i, 0x002, 0xBFFF); },
       "system 2: not used, but its table word is 0xBFFF"},
      {"records past the end", [](Bytes& i) { i[0x041] = 250; i[0x043] = 250; },
       "system 3: records run past the end (3275 bytes by the counts, 2603 there)"},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    // A new image for each case, so that one corruption does not carry over into the next.
    Bytes image = sample_image();
    c.apply(image);
    CheckReport report;
    clear_report(&report);
    // More than one problem is allowed, because a wrong count can also shift what comes after it.
    // The search below asks for the expected line among those reported.
    EXPECT_GT(check_image(image.data(), &report), 0);
    EXPECT_NE(joined(report).find(c.problem), std::string::npos) << joined(report);
  }
}

TEST_F(ImageCheckTest, SourceBlockSizeMustMatchItsRecords) {
  Bytes image = sample_image();
  // The block is system 1 alone, cut out from its system record to its last group: 0x14A - 0x100 =
  // 74 bytes.
  Bytes trunking(image.begin() + 0x100, image.begin() + 0x14A);
  CheckReport report;
  clear_report(&report);
  EXPECT_EQ(check_source_block(1, trunking.data(), static_cast<long>(trunking.size()), 3, &report), 0)
      << joined(report);
  // The same bytes with a group count of 2 need 25 + 10 + 2 * 13 = 61 bytes, so the 13 left over
  // are a problem. The report was not cleared in between, which does no harm as the first check
  // added no problem.
  EXPECT_EQ(check_source_block(2, trunking.data(), static_cast<long>(trunking.size()), 2, &report), 1);
  EXPECT_NE(joined(report).find("source system 2: size 74, its records make 61 bytes"), std::string::npos)
      << joined(report);
  // 20 bytes are less than the 25 of a system record, so even the repeater count at offset 24 is
  // not there. The check has to stop at the length and report a single problem.
  Bytes stub(trunking.begin(), trunking.begin() + 20);
  clear_report(&report);
  EXPECT_EQ(check_source_block(3, stub.data(), 20, 255, &report), 1);
  EXPECT_NE(joined(report).find("source system 3: system record runs past the end (20 of 25 bytes)"),
            std::string::npos);
  SystemSummary summary;
  // The summary meets the same short block and has to refuse it instead of reading fields behind
  // its end.
  EXPECT_FALSE(summarize_source_block(3, stub.data(), 20, 255, &summary));
}

// ---- the program ----

class QdxtoolTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so an unbuilt tool gives one
  // clear message instead of a row of failed runs.
  void SetUp() override { ASSERT_TRUE(host_exists(tool())) << "build qdxtool first: " << tool(); }

  static std::string tool() { return testpc::built_program("qdxtool"); }
  std::string folder() const { return pc.root(); }
  std::string at(const std::string& name) const { return folder() + "/" + name; }

  // The arguments are one string in shell syntax, which is why the tests put each path in single
  // quotes. Status, standard output and standard error come back separately.
  ToolRun run(const std::string& arguments) const { return testpc::run_qdxtool_apart(folder(), arguments); }

  testpc::ScriptedPc pc;
};

TEST_F(QdxtoolTest, NewWritesWhatNewThenSaveWritesForEveryModel) {
  // The word is what the command line takes and the number what model_type holds for the same
  // model. The four 400 models share the extension .410, so their files differ by identifier;
  // 400-Sp also has another byte at 0x06A.
  const struct {
    const char* word;
    int model;
    const char* identifier;
    uint8_t option_low;
    const char* name;
  } cases[] = {{"800", 1, "QDX71-81", 0xFB, "NEW.810"},    {"900", 0, "QDX71-91", 0xFB, "NEW.910"},
               {"400-F1", 2, "QDX71-41", 0xFB, "NEW.410"}, {"400-F2", 3, "QDX71-42", 0xFB, "NEW.410"},
               {"400-F3", 4, "QDX71-43", 0xFB, "NEW.410"}, {"400-Sp", 5, "QDX71-4S", 0x7B, "NEW.410"}};
  // The main program saves into A:\DATA, so the folder has to exist on the host before the first
  // save.
  std::filesystem::create_directories(pc.drive_folder('A') + "/DATA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    ToolRun r = run(std::string("new ") + c.word + " '" + at(c.name) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes made = read_host(at(c.name));

    // The main program: the model chosen, File New answered with Ok, then Save.
    fresh_state(c.model == 1 ? 0 : 1);
    // A stray byte in the old image: if New left it standing, the saved file would differ from the
    // tool's.
    radio_image[0x0C0] = 'X';
    model_type = static_cast<uint8_t>(c.model);
    set_text(data_dir, "A:\\DATA");
    // The answer is queued before new_data() is called, because the call itself asks the question
    // and reads the key.
    pc.text("O");
    ASSERT_EQ(new_data(), 1);
    // The name is the same for all models. It does not matter for the comparison, which looks at
    // the bytes of the file.
    ASSERT_EQ(save_data_file("MAIN.810", name_in_data_dir), 0);
    EXPECT_EQ(made, read_host(pc.drive_folder('A') + "/DATA/MAIN.810"));

    // What a fresh image looks like in the file.
    ASSERT_EQ(made.size(), 6152u);
    // The file is the 8-byte identifier and the 6144-byte image, so each image offset is found 8
    // bytes further on in the file.
    EXPECT_EQ(std::string(made.begin(), made.begin() + 8), c.identifier);
    EXPECT_EQ(Bytes(made.begin() + 8, made.begin() + 8 + 64), Bytes(64, 0xFF)) << "every system not used";
    // With no system in use the count byte is 255, not 0.
    EXPECT_EQ(made[8 + 0x040], 255);
    EXPECT_EQ(made[8 + 0x06A], c.option_low);
    EXPECT_EQ(Bytes(made.begin() + 8 + 0x100, made.end()), Bytes(5888, 0xFF));

    ToolRun check = run("check '" + at(c.name) + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("consistent"), std::string::npos);
    ToolRun info = run("info '" + at(c.name) + "'");
    EXPECT_EQ(info.status, 0) << info.err;
    // The text after the word is part of the search, so the model word has to be complete and
    // followed by the radio's name.
    EXPECT_NE(info.out.find(std::string("Model     : ") + c.word + " HX-"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Free area : 5888 bytes"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("No system used"), std::string::npos) << info.out;
  }
}

TEST_F(QdxtoolTest, InfoListsUsedSystemsOfDataAndSourceFiles) {
  Bytes image = sample_image();
  // The identifier says 900 although the image was built from an 800 state; the model shown below
  // therefore comes from the identifier.
  Bytes file = data_file_of("QDX71-91", image);
  write_host(at("RADIO.910"), file);
  ToolRun r = run("info '" + at("RADIO.910") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Model     : 900 HX-320[900MHz]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Form      : new form, data file"), std::string::npos) << r.out;
  // 5888 - 74 - 52, the same figure image_free_bytes() gives for this image.
  EXPECT_NE(r.out.find("Free area : 5762 bytes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  1  Trunking      DISPATCH       3          2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  3  Conventional  SITE-B         2          -"), std::string::npos) << r.out;

  // The same two systems as source systems 2 and 5 of an old-form source file.
  Bytes source(60, 0);
  // The 60-byte header starts with a size word for each source system, so system 2 is at offset 2
  // and system 5 at offset 8. The group counts follow from offset 40, one byte each. The other
  // sizes stay 0.
  put16(source, 2, 74);
  put16(source, 8, 52);
  source[40 + 1] = 3;
  source[40 + 4] = 2;
  // Blocks stand in system order without gaps: 74 + 52 = 126 bytes, the image from 0x100 up to
  // 0x17E.
  source = concatenated(source, Bytes(image.begin() + 0x100, image.begin() + 0x17E));
  write_host(at("LIB.81S"), source);
  r = run("info '" + at("LIB.81S") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // This form has no identifier. The model comes from the file name, .81S being the source
  // extension of the 800.
  EXPECT_NE(r.out.find("Model     : 800 HX-310[800MHz]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Form      : old form, source file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2  Trunking      DISPATCH       3          2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  5  Conventional  SITE-B         2          -"), std::string::npos) << r.out;
  ToolRun check = run("check '" + at("LIB.81S") + "'");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(QdxtoolTest, InfoShowsTheModelAFileNamesOrWhyItNamesNone) {
  // An extension names the model of an old-form file when it belongs to one model alone. .410 is
  // shared by four models, so OLD.410 stays open. The line break at the end of each expected line
  // makes sure nothing follows the text.
  const struct {
    const char* name;
    const char* identifier;   // nullptr: old form
    const char* line;
  } cases[] = {{"F2.410", "QDX71-42", "Model     : 400-F2 HX-210[400MHz F2]\n"},
               {"ODD.410", "QDX71-4X", "Model     : not named by its identifier\n"},
               {"OLD.810", nullptr, "Model     : 800 HX-310[800MHz]\n"},
               {"OLD.410", nullptr, "Model     : not recorded (old form)\n"}};
  fresh_state(1);
  Bytes image = image_bytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An old-form data file is the bare image; the new form puts the 8 identifier bytes in front.
    Bytes file = c.identifier ? data_file_of(c.identifier, image) : image;
    write_host(at(c.name), file);
    ToolRun r = run("info '" + at(c.name) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

TEST_F(QdxtoolTest, CheckReportsProblemsAndUnreadableFiles) {
  Bytes image = sample_image();
  // Groups 2, 9, 5 and one written byte in the free area: two separate problems, to show that
  // check goes on after the first one.
  image[0x123 + 13] = 9;
  image[0x123 + 26] = 5;
  image[0x1700] = 0;
  Bytes file = data_file_of("QDX71-81", image);
  write_host(at("BAD.810"), file);
  ToolRun r = run("check '" + at("BAD.810") + "'");
  // Status 1 means the file was read and has problems, listed on standard output. Status 2, used
  // further down, means it could not be read; the reason then goes to standard error and standard
  // output stays empty.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("system 1: group 5 after group 9 (not ascending)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("free area: 1 bytes after the records are not 0xFF"), std::string::npos) << r.out;

  // The cut takes bytes from the end, so the identifier is still there and the expected size is
  // that of the new form, 8 + 6144 = 6152.
  file.resize(6000);
  write_host(at("SHORT.810"), file);
  r = run("check '" + at("SHORT.810") + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("shorter than its form (6000 of 6152 bytes)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  r = run("check '" + at("MISSING.810") + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("MISSING.810"), std::string::npos) << r.err;

  // A new-form source header: 8 identifier bytes and 60 of sizes and counts. The size word of
  // system 1 promises 74 bytes that are not there, so the file should have 68 + 74 = 142.
  Bytes source(68, 0);
  std::memcpy(source.data(), "QDX71-81", 8);
  put16(source, 8, 74);
  write_host(at("CUT.81S"), source);
  r = run("info '" + at("CUT.81S") + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("shorter than its form (68 of 142 bytes)"), std::string::npos) << r.err;
}

TEST_F(QdxtoolTest, CheckFindsPasswordsNobodyCanTypeAndBytesBeyondTheForm) {
  // What passes is a run of characters up to 7Eh without small letters, followed by 0xFF up to 10
  // bytes. One literal is written in two pieces because a hex escape takes every hex digit after
  // it: the C would otherwise become part of \xFF.
  const struct {
    const char* what;
    const char* password;     // the 10 bytes at 0x070
    const char* finding;      // nullptr: consistent
  } passwords[] = {
      {"no password", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", nullptr},
      {"as the screens store one", "K9 #\xFF\xFF\xFF\xFF\xFF\xFF", nullptr},
      {"ten characters", "ABCDEFGHI~", nullptr},
      {"a control byte", "K9\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
       "password: the bytes 4B 39 01 FF FF FF FF FF FF FF at 0x070 are no password that can be typed"},
      {"small letters", "k9\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "password: the bytes 6B 39 FF"},
      {"a byte above 7Eh", "\x80\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "password: the bytes 80 FF"},
      {"a character after the padding", "AB\xFF" "C\xFF\xFF\xFF\xFF\xFF\xFF", "password: the bytes 41 42 FF 43"},
  };
  for (const auto& c : passwords) {
    SCOPED_TRACE(c.what);
    Bytes image = sample_image();
    // The terminating zero is not copied: each literal spells out all 10 bytes, padding included.
    std::memcpy(&image[0x070], c.password, 10);
    write_host(at("PW.810"), data_file_of("QDX71-81", image));
    ToolRun r = run("check '" + at("PW.810") + "'");
    if (!c.finding) {
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(at("PW.810") + ": " + c.finding), std::string::npos) << r.out;
  }

  // Bytes after the form: the loaders take the form and leave the rest; check tells.
  Bytes image = sample_image();
  Bytes data = data_file_of("QDX71-81", image);
  // The three forms have different lengths when whole: 6152 with the identifier, 6144 without, and
  // 60 + 74 = 134 for a source file with one trunking system.
  Bytes old_form = image;
  Bytes source(60, 0);
  put16(source, 2, 74);
  source[40 + 1] = 3;
  source = concatenated(source, Bytes(image.begin() + 0x100, image.begin() + 0x14A));
  const struct {
    const char* name;
    Bytes bytes;
    const char* finding;
  } longer[] = {{"LONG.810", data, "6160 bytes, 8 beyond its form (6152 bytes)"},
                {"OLD.810", old_form, "6152 bytes, 8 beyond its form (6144 bytes)"},
                {"LIB.81S", source, "142 bytes, 8 beyond its form (134 bytes)"}};
  for (const auto& c : longer) {
    SCOPED_TRACE(c.name);
    write_host(at(c.name), c.bytes);
    // The whole file has to pass first, so that the status 1 below can come from the 8 added bytes
    // alone.
    EXPECT_EQ(run("check '" + at(c.name) + "'").status, 0) << "whole, it is consistent";
    // With 8 more bytes the old-form file is 6152 long, the exact size of a new-form one. Its form
    // has to be told by the missing identifier, not by the length.
    write_host(at(c.name), concatenated(c.bytes, Bytes(8, 0xFF)));
    ToolRun r = run("check '" + at(c.name) + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(at(c.name) + ": " + c.finding), std::string::npos) << r.out;
  }
}

TEST_F(QdxtoolTest, AFifoADeviceOrAFolderIsRefusedAtOnce) {
  std::string fifo = at("RADIO.810");
  // No one opens the FIFO for writing, so a plain open for reading would wait in the system call.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(at("FOLDER.810"));
  const struct {
    std::string path;
    const char* kind;
  } cases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a character device"}, {at("FOLDER.810"), "a folder"}};
  for (const auto& c : cases) {
    for (const char* command : {"info", "check"}) {
      SCOPED_TRACE(std::string(command) + " " + c.path);
      // Without the refusal the FIFO and the device would never end: the run is bounded.
      ToolRun r = testpc::run_qdxtool_apart(folder(), std::string(command) + " '" + c.path + "'", "timeout 20 ");
      // A run ended by timeout would return that program's own status, 124, so a hang shows up
      // here as well.
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(c.path + ": not a regular file (" + c.kind + ")"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(QdxtoolTest, NewRefusesANameOfAnotherModelAndAFileItCannotWrite) {
  std::filesystem::create_directories(at("FOLDER.810"));
  // The name is checked against the model before anything is written. The last two names do fit
  // the 800 and fail later, one at the missing folder and one because the target is a folder; for
  // that one the text after the name is left open.
  const struct {
    const char* arguments;
    const char* name;
    const char* says;
  } cases[] = {
      {"new 800", "X.910", "X.910: does not fit the 800: its data files end in .810"},
      {"new 900", "X.810", "X.810: does not fit the 900: its data files end in .910"},
      {"new 400-F2", "X.810", "X.810: does not fit the 400-F2: its data files end in .410"},
      {"new 800", "X", "X: does not fit the 800: its data files end in .810"},
      {"new 800", "LIB.81S", "LIB.81S: does not fit the 800"},
      {"new 800", "qdx.tmp", "qdx.tmp: does not fit the 800"},
      {"new 800", "NO/SUCH/DIR.810", "DIR.810: no such folder"},
      {"new 800", "FOLDER.810", "FOLDER.810: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun r = run(std::string(c.arguments) + " '" + at(c.name) + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A refusal must leave nothing behind, not even an empty file under the name.
  for (const char* name : {"X.910", "X.810", "X", "LIB.81S", "qdx.tmp"})
    EXPECT_FALSE(std::filesystem::exists(at(name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(at("FOLDER.810")));
}

TEST_F(QdxtoolTest, VersionOfQdxtoolAndRadiosim) {
  ToolRun r = run("--version");
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so an added line or blank would fail.
  EXPECT_EQ(r.out, "qdxtool (QDX-71R) 3.02\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(run("--help").out.find("qdxtool --version"), std::string::npos);
  testpc::CommandResult sim =
      testpc::run_command("'" + testpc::built_program("radiosim") + "' --version");
  EXPECT_EQ(sim.status, 0);
  EXPECT_EQ(sim.out, "radiosim (QDX-71R) 3.02\n");
}

TEST_F(QdxtoolTest, HelpForEachCommandAndErrorsOnStandardError) {
  for (const char* command : {"new", "info", "check"}) {
    SCOPED_TRACE(command);
    ToolRun r = run(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the start alone, so this asks whether the output begins
    // with the usage line.
    EXPECT_EQ(r.out.rfind(std::string("usage: qdxtool ") + command, 0), 0u) << r.out;
  }
  ToolRun r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("qdxtool check FILE"), std::string::npos);

  // In order: no command, an unknown command, an unknown model, a missing file name twice, and one
  // file too many.
  const char* wrong[] = {"", "frobnicate x", "new 700 '/tmp/x.810'", "new 800", "info", "check a b"};
  for (const char* arguments : wrong) {
    SCOPED_TRACE(arguments);
    r = run(arguments);
    // Any status but 0 will do here. What counts is that a script reading standard output gets
    // nothing.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
  }
  r = run("new 800 '" + at("NO/SUCH/DIR.810") + "'");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no such folder"), std::string::npos) << r.err;
}

}  // namespace

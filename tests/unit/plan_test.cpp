// Radio plans as text: export then import gives the image back byte for byte, for random images of every
// model; what an ordinary plan looks like; edits of a plan against the same edits made by the screens'
// operations; bad plans and their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editors/frequency.h"
#include "editors/tones.h"
#include "files/image_check.h"
#include "plan/plan.h"
#include "unit/plan_images.h"

using namespace plantest;

namespace {

Bytes working() { return Bytes(radio_image, radio_image + image_size); }

std::string export_working(int model) {
  std::string yaml;
  std::vector<std::string> refusal;
  EXPECT_TRUE(export_plan(radio_image, model, &yaml, &refusal)) << (refusal.empty() ? "" : refusal[0]);
  return yaml;
}

struct Imported {
  bool ok;
  Bytes image;
  int model;
  std::vector<std::string> problems;
};
Imported import_text(const std::string& yaml, const Bytes* onto = nullptr, int onto_model = -1,
                     const uint8_t* password = nullptr) {
  Imported out{false, Bytes(image_size, 0xAA), -1, {}};
  PlanTarget target;
  if (onto) {
    target.onto = onto->data();
    target.onto_model = onto_model;
  }
  target.password = password;
  std::vector<PlanProblem> problems;
  out.ok = import_plan(yaml, target, out.image.data(), &out.model, &problems);
  for (const PlanProblem& p : problems) out.problems.push_back(problem_text("PLAN.yaml", p));
  return out;
}

std::string first_difference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      char text[80];
      std::snprintf(text, sizeof text, "first at 0x%04zX: %02X, imported %02X", i, a[i], b[i]);
      return text;
    }
  return "";
}

TEST(PlanRoundTrip, RandomImagesOfEveryModelComeBackByteForByte) {
  int with_raw = 0, full = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    int model = static_cast<int>(seed % model_count);
    RandomImage random(seed);
    random.build(model);
    Bytes image = working();
    static CheckReport report;
    clear_report(&report);
    ASSERT_EQ(check_image(image.data(), &report), 0) << "seed " << seed << ": " << report.lines[0];
    if (free_area_bytes() < 40) ++full;
    std::string yaml = export_working(model);
    if (yaml.find("\nraw:") != std::string::npos || yaml.find("raw: [") != std::string::npos) ++with_raw;
    bool password = false;
    for (int i = 0; i < radio_password_size; ++i) password = password || image[radio_password_at + i] != 0xFF;
    Imported back = import_text(yaml, nullptr, -1, password ? image.data() + radio_password_at : nullptr);
    ASSERT_TRUE(back.ok) << "seed " << seed << ": " << (back.problems.empty() ? "" : back.problems[0]) << "\n" << yaml;
    EXPECT_EQ(back.model, model);
    ASSERT_EQ(back.image, image) << "seed " << seed << ": " << first_difference(image, back.image) << "\n" << yaml;
  }
  // The images covered what they are meant to: raw bytes and full free areas among them.
  EXPECT_GT(with_raw, 25);
  EXPECT_GT(full, 5);
}

TEST(PlanRoundTrip, ThePasswordIsNeverWritten) {
  fresh_image(1);
  std::memcpy(radio_image + radio_password_at, "SECRET\xFF\xFF\xFF\xFF", 10);
  std::string yaml = export_working(1);
  EXPECT_EQ(yaml.find("SECRET"), std::string::npos);
  EXPECT_EQ(yaml.find("53 45 43"), std::string::npos);
  EXPECT_NE(yaml.find("password: set"), std::string::npos);
  Imported without = import_text(yaml);
  EXPECT_FALSE(without.ok);
  ASSERT_EQ(without.problems.size(), 1u);
  EXPECT_NE(without.problems[0].find("give it with --password-file FILE"), std::string::npos) << without.problems[0];
  const uint8_t other[10] = {'O', 'T', 'H', 'E', 'R', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Imported with = import_text(yaml, nullptr, -1, other);
  ASSERT_TRUE(with.ok);
  EXPECT_EQ(0, std::memcmp(with.image.data() + radio_password_at, other, 10));
}

// A fresh image of `model` with trunking system 1 "ALPHA" and conventional system 2 "BRAVO".
void two_named_systems(int model) {
  fresh_image(model);
  make_system(0, 1);
  make_system(1, 2);
  put_name(record_at(0) + trk_system_name_at, "ALPHA");
  put_name(record_at(1) + conv_system_name_at, "BRAVO");
}

// An image made the way the screens make it has no raw bytes, and its plan reads as the screens show it.
TEST(PlanExport, AScreenMadeImageReadsInTheScreensTerms) {
  two_named_systems(1);
  add_repeater(0, 2);
  int r = repeater_at(0, 2);
  set_frequency_bits(r + 1, fcc_channel_to_word(1, 5));
  set_frequency_bits(r + 3, fcc_channel_to_word(1, 5));
  radio_image[r] &= 0x3F;
  add_group(0, 16);
  int g = group_at(0, 16);
  radio_image[g + 1] = 17;
  radio_image[g + 2] = 18;
  put_name(g + trk_group_name_at, "GRPTWO");
  add_group(1, 0);
  int c = group_at(1, 0);
  set_frequency_bits(c + conv_rx_at, static_cast<uint16_t>(fcc_channel_to_word(1, 100) - 1));
  set_frequency_bits(c + conv_tx_at, static_cast<uint16_t>(fcc_channel_to_word(1, 100) - 1));
  set_word(c + encode_tone_at, 0xC000 + 1000);
  set_word(c + decode_tone_at, static_cast<uint16_t>(0xE000 + dqt_pattern(023, 1)));
  put_name(c + conv_group_name_at, "CH, ONE");
  std::string yaml = export_working(1);
  EXPECT_EQ(yaml.find("raw"), std::string::npos) << yaml;
  for (const char* line : {
           "model: HX-310\n", "password: not set\n", "  T.O.T.(TEL): 180\n", "  TX inhibit time: 5.0\n",
           "  Aux switch: N/A\n", "  Clear to talk: true\n", "  D.B.D.: TX Disable\n", "  Dealer: Disable\n",
           "  - {No.: 1, FCC: 1, \"-12.5\": false}\n", "  - System No.: 1\n", "    Format: Trunking\n",
           "    System Name: \"ALPHA\"\n", "    System Scan List: [1, 2]\n", "    Home Repeater: 1\n",
           "      - {No: 3, FCC: 5, \"-12.5\": false, TEL: false}\n",
           "      - {Grp: 17, Enc: 18, Dec: 17, Grp-Name: \"GRPTWO\", Call: false, Horn: false, Sig: false, "
           "Lockout: false, Trnspnd: false, TlkArnd: false, Data: false}\n",
           "      - {Grp: 1, FCC: 100, \"-12.5\": true, Encode: 100.0, Decode: D023I, Grp-Name: \"CH, ONE\", ",
       })
    EXPECT_NE(yaml.find(line), std::string::npos) << line << "\n" << yaml;
}

// The system of `number` in a plan's text, from its "- System No." line to the next system or the end.
std::string system_text(const std::string& yaml, int number) {
  size_t from = yaml.find("  - System No.: " + std::to_string(number) + "\n");
  if (from == std::string::npos) return "";
  size_t to = yaml.find("\n  - System No.: ", from + 1);
  return yaml.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

// Source systems are written as the systems of an image are: a 900 MHz trunking system with repeaters and a
// conventional system, taken out of an image as the merge takes them, read as source systems 3 and 20.
TEST(PlanExport, ASourceSetsSystemsReadAsTheImagesSystems) {
  two_named_systems(0);
  for (int k : {0, 1}) {
    add_repeater(0, k);
    int r = repeater_at(0, k);
    set_frequency_bits(r + 1, fcc_channel_to_word(0, 40 + k));
    set_frequency_bits(r + 3, fcc_channel_to_word(0, 40 + k));
    radio_image[r] &= 0x3F;
  }
  add_group(0, 16);
  put_name(group_at(0, 16) + trk_group_name_at, "GRPTWO");
  add_group(1, 0);
  int c = group_at(1, 0);
  set_frequency_bits(c + conv_rx_at, fcc_channel_to_word(0, 100));
  set_frequency_bits(c + conv_tx_at, fcc_channel_to_word(0, 100));
  set_word(c + encode_tone_at, 0xC000 + 1000);
  put_name(c + conv_group_name_at, "CH ONE");
  std::string data = export_working(0);
  ASSERT_EQ(data.find("raw"), std::string::npos) << data;

  const int trunking_size = record_at(1) - record_at(0);
  const int conventional_size = conventional_record_size + conventional_group_size;
  Bytes blocks(radio_image + record_at(0), radio_image + record_at(1) + conventional_size);
  std::vector<SourceSystemBlock> set = {
      {3, blocks.data(), trunking_size, radio_image[group_count_at + 0]},
      {20, blocks.data() + trunking_size, conventional_size, radio_image[group_count_at + 1]}};
  std::string yaml;
  std::vector<std::string> refusal;
  ASSERT_TRUE(export_source_plan(0, set, &yaml, &refusal)) << (refusal.empty() ? "" : refusal[0]);
  EXPECT_EQ(yaml.find("raw"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("\nplan version: 1\nsource set: true\nmodel: HX-320\nsystems:\n  - System No.: 3\n"),
            std::string::npos) << yaml;
  EXPECT_EQ(yaml.find("password"), std::string::npos) << yaml;
  EXPECT_EQ(yaml.find("test frequencies"), std::string::npos) << yaml;
  // The image's scan switch and system table are not in a block: its own lockout bit shows as Scan List.
  for (auto [image_number, source_number] : {std::pair{1, 3}, std::pair{2, 20}}) {
    std::string expected = system_text(data, image_number);
    ASSERT_NE(expected, "") << data;
    expected.replace(0, expected.find('\n'), "  - System No.: " + std::to_string(source_number));
    size_t lockout = expected.find("    System Lockout: ");
    ASSERT_NE(lockout, std::string::npos) << expected;
    expected.replace(lockout, expected.find('\n', lockout) + 1 - lockout, "    Scan List: false\n");
    EXPECT_EQ(system_text(yaml, source_number), expected);
  }
  EXPECT_NE(yaml.find("      - {No: 2, FCC: 41, TEL: false}\n"), std::string::npos) << yaml;

  // A block that is not one whole system is refused with the source check's reasons, and nothing written.
  std::vector<std::string> expected_refusal;
  static CheckReport report;
  clear_report(&report);
  set[0].group_count = 2;   // one group stored
  check_source_block(3, set[0].block, set[0].size, set[0].group_count, &report);
  ASSERT_GT(report.count, 0);
  for (int i = 0; i < report.count; ++i) expected_refusal.push_back(report.lines[i]);
  yaml.clear();
  refusal.clear();
  EXPECT_FALSE(export_source_plan(0, set, &yaml, &refusal));
  EXPECT_EQ(refusal, expected_refusal);
  EXPECT_EQ(yaml, "");
}

// Edits in a plan give the image the screens' own operations give for the same edits.
TEST(PlanImport, AnEditedPlanImportsAsTheScreensWouldEdit) {
  RandomImage random(77);
  fresh_image(1);
  make_system(0, 1);
  make_system(2, 2);
  make_system(4, 1);
  put_name(record_at(0) + trk_system_name_at, "ALPHA");
  for (int k : {0, 4, 9}) {
    add_group(0, k);
    radio_image[group_at(0, k) + 1] = static_cast<uint8_t>(k + 1);
    put_name(group_at(0, k) + trk_group_name_at, "GRP");
  }
  add_group(2, 1);
  set_frequency_bits(group_at(2, 1) + conv_rx_at, fcc_channel_to_word(1, 7));
  set_frequency_bits(group_at(2, 1) + conv_tx_at, fcc_channel_to_word(1, 7));
  std::string yaml = export_working(1);
  Bytes before = working();

  // The same edits through the screens' operations.
  put_name(group_at(0, 4) + trk_group_name_at, "GRPTW2");
  set_word(group_at(2, 1) + encode_tone_at, 0xC000 + 1318);
  set_signalling_flags(static_cast<uint16_t>(signalling_flags() & ~signalling_dbd_tx_bit));
  add_group(0, 6);
  radio_image[group_at(0, 6) + 1] = 7;
  set_system_format(4, 0);
  remove_from_scan_lists(4);
  Bytes edited = working();

  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = yaml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    yaml.replace(at, from.size(), to);
  };
  replace("{Grp: 5, Enc: none, Dec: 5, Grp-Name: \"GRP\"", "{Grp: 5, Enc: none, Dec: 5, Grp-Name: \"GRPTW2\"");
  replace("Encode: none", "Encode: 131.8");
  replace("D.B.D.: TX Disable", "D.B.D.: TX/RX Disable");
  replace("      - {Grp: 10,", "      - {Grp: 7, Dec: 7}\n      - {Grp: 10,");
  // System 5 goes, and with it from the scan lists that named it.
  size_t system5 = yaml.find("  - System No.: 5\n");
  ASSERT_NE(system5, std::string::npos);
  yaml.erase(system5);
  replace("System Scan List: [1, 3, 5]", "System Scan List: [1, 3]");
  replace("System Scan List: [1, 3, 5]", "System Scan List: [1, 3]");
  Imported back = import_text(yaml);
  ASSERT_TRUE(back.ok) << back.problems[0];
  EXPECT_EQ(back.image, edited) << first_difference(edited, back.image);
  EXPECT_NE(before, edited);
}

TEST(PlanImport, APartialPlanReplacesOnlyWhatItNames) {
  RandomImage random(5);
  random.build(2);
  Bytes base = working();
  std::string plan =
      "model: HX-210 F1\n"
      "feature options:\n  Minimum volume: 12\n"
      "systems:\n  - {System No.: 32, Format: Conventional, System Name: \"NEW\", Groups: [{Grp: 3, Receive: 451.0125}]}\n";
  Imported back = import_text(plan, &base, 2);
  ASSERT_TRUE(back.ok) << back.problems[0];
  EXPECT_EQ(back.image[minimum_volume_at], 12);
  // Everything before system 32's record is as it was, apart from the volume, the table word and the count.
  std::memcpy(radio_image, back.image.data(), image_size);
  ASSERT_EQ(system_format(31), 2);
  int rec = record_at(31);
  for (int k = header_size; k < rec; ++k) ASSERT_EQ(back.image[k], base[static_cast<size_t>(k)]) << k;
  for (int k = 0; k < header_size; ++k) {
    if (k == minimum_volume_at || k == system_table_at + 62 || k == system_table_at + 63 || k == system_count_at ||
        k == group_count_at + 31)
      continue;
    ASSERT_EQ(back.image[k], base[static_cast<size_t>(k)]) << k;
  }
  char name[9];
  std::memcpy(name, radio_image + rec + conv_system_name_at, 8);
  name[8] = 0;
  EXPECT_STREQ(name, "NEW");
  EXPECT_EQ(get_word(group_at(31, 2) + conv_rx_at) & 0x7FFF, (451012500 - 300000000) / 12500);
}

// Bad plans: every problem of the file in one run, each with its line and column.
TEST(PlanImport, BadPlansNameEachProblemWhereItIs) {
  struct Case {
    const char* plan;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"model: HX-310\ncolour: red\n", {"PLAN.yaml:2:1: unknown key \"colour\" in the plan"}},
      {"model: HX-999\n",
       {"PLAN.yaml:1:8: model: one of \"HX-320\", \"HX-310\", \"HX-210 F1\", \"HX-210 F2\", \"HX-210 F3\", "
        "\"HX-210 Sp\" expected, not \"HX-999\""}},
      {"systems: []\n", {"PLAN.yaml:1:1: the plan names no model (model: HX-310, ...)"}},
      {"model: HX-310\nfeature options:\n  Minimum volume: 40\n  Clear to talk: maybe\n  T.O.T.(TEL): 100\n",
       {"PLAN.yaml:3:19: Minimum volume: 40 is out of range (0-31)",
        "PLAN.yaml:4:18: Clear to talk: true or false expected, not \"maybe\"",
        "PLAN.yaml:5:16: T.O.T.(TEL): 100 is not a step of 15 (15-600)"}},
      {"model: HX-210 F1\nfeature options:\n  Aux switch: Auto Tel\n",
       {"PLAN.yaml:3:15: Aux switch: \"Auto Tel\" is not offered on the 400 MHz radios"}},
      {"model: HX-310\nsystems:\n  - System No.: 1\n    Format: Trunking\n    Groups:\n"
       "      - {Grp: 251}\n      - {Grp: 3, Enc: 0, Grp-Name: \"TOOLONGNAME\"}\n      - {Grp: 3}\n"
       "      - {Grp: 4, Grp-Name: \"abc\"}\n",
       {"PLAN.yaml:6:15: Grp: 251 is out of range (1-250)", "PLAN.yaml:7:23: Enc: 0 is out of range (1-250, or none)",
        "PLAN.yaml:7:36: Grp-Name: \"TOOLONGNAME\" is longer than 8 characters",
        "PLAN.yaml:8:15: group 3 is listed twice (first on line 7)",
        "PLAN.yaml:9:28: Grp-Name: \"abc\" holds \"a\", which the radio cannot show (capitals, digits, blanks and "
        "@#$%()*+,-/=\\_|)"}},
      {"model: HX-310\nsystems:\n  - {System No.: 2, Format: Conventional, Groups: [{Grp: 1, FCC: 912, Encode: 50.0, "
       "Decode: D024N}]}\n",
       {"PLAN.yaml:3:66: FCC: channel 912 is not on the HX-310 (1-911)",
        "PLAN.yaml:3:79: Encode: QT tone 50.0 Hz is outside 60.0-300.0 Hz",
        "PLAN.yaml:3:93: Decode: D024N is not a DQT code of the list"}},
      {"model: HX-210 F2\nsystems:\n  - {System No.: 2, Format: Conventional, Groups: [{Grp: 1, Receive: 470.0, "
       "Transmit: 490.0030}]}\n",
       {"PLAN.yaml:3:70: Receive: 470.0 MHz is outside the band of the HX-210 F2 (488.0000-520.0000 MHz)",
        "PLAN.yaml:3:87: Transmit: 490.0030 MHz is off the 12.5 kHz raster"}},
      {"model: HX-310\nsystems:\n  - {System No.: 3, Format: Trunking}\n  - {System No.: 3, Format: Conventional}\n"
       "  - {System No.: 33, Format: Trunking}\n  - {System No.: 4, Format: Both}\n",
       {"PLAN.yaml:4:18: system 3 is listed twice (first on line 3)",
        "PLAN.yaml:5:18: System No.: 33 is out of range (1-32)",
        "PLAN.yaml:6:29: Format: \"Trunking\", \"Conventional\" or \"Not Used\" expected, not \"Both\""}},
      {"model: HX-310\nsystems:\n  - {System No.: 1, Format: Trunking, System Scan List: [1, 7]}\n",
       {"PLAN.yaml:3:61: System Scan List: system 7 is not used"}},
      {"model: HX-310\ntest frequencies:\n  - {No.: 1, FCC: 700, \"-12.5\": true}\n",
       {"PLAN.yaml:3:33: -12.5: channel 700 has no -12.5 kHz position"}},
      {"model: HX-310\nsystems:\n  - {System No.: 1, Format: Trunking\n", {"PLAN.yaml:4:1: end of map flow not found"}},
      {"model: HX-310\nraw:\n  - \"0x040: 05\"\n",
       {"PLAN.yaml:3:5: raw: \"0x040: 05\" lies outside the bytes the plan leaves to raw (0x061-0x06F, 0x07A-0x0FF)"}},
      {"model: HX-310\ndata:\n  System: 1\n  Group: 2\n",
       {"PLAN.yaml:3:3: data: system 1 has no group 2 (the data group must be a programmed group)"}},
  };
  for (const Case& c : cases) {
    Imported back = import_text(c.plan);
    EXPECT_FALSE(back.ok) << c.plan;
    EXPECT_EQ(back.image, Bytes(image_size, 0xAA)) << c.plan;
    EXPECT_EQ(back.problems, c.problems) << c.plan;
  }
}

TEST(PlanImport, APlanThatDoesNotFitSaysHowMuchItNeeds) {
  std::string plan = "model: HX-310\nsystems:\n";
  for (int n = 1; n <= 24; ++n) {
    plan += "  - System No.: " + std::to_string(n) + "\n    Format: Conventional\n    Groups:\n";
    for (int k = 1; k <= 13; ++k) plan += "      - {Grp: " + std::to_string(k) + "}\n";
  }
  Imported back = import_text(plan);
  EXPECT_FALSE(back.ok);
  ASSERT_EQ(back.problems.size(), 1u);
  EXPECT_EQ(back.problems[0], "PLAN.yaml:2:1: the plan needs 6264 bytes of the 5888 the radio holds");
}

}  // namespace

namespace {

// ---- CSV tables ----

TEST(PlanCsv, EverySystemsTableComesBackByteForByte) {
  int systems = 0;
  for (unsigned seed = 400; seed < 460; ++seed) {
    int model = static_cast<int>(seed % model_count);
    RandomImage random(seed);
    random.build(model);
    Bytes image = working();
    for (int n = 1; n <= 32; ++n) {
      if (system_format(n - 1) == 0) continue;
      ++systems;
      std::string csv, why;
      ASSERT_TRUE(export_csv(image.data(), model, n, &csv, &why)) << why;
      // Onto an image whose system has other groups: the table replaces them all.
      Bytes onto = image;
      std::memcpy(radio_image, onto.data(), image_size);
      free_area_count = static_cast<uint16_t>(free_area_bytes());
      for (int k = 0; k < 250; ++k)
        if (group_exists(n - 1, k)) delete_group(n - 1, k);
      if (get_byte(group_count_at + n - 1) != 255 && free_area_count >= 19 && add_group(n - 1, 249) == 0)
        onto = working();
      std::vector<PlanProblem> problems;
      ASSERT_TRUE(import_csv(csv, model, n, onto.data(), &problems))
          << "seed " << seed << " system " << n << ": " << problem_text("T.csv", problems[0]) << "\n" << csv;
      ASSERT_EQ(onto, image) << "seed " << seed << " system " << n << ": " << first_difference(image, onto) << "\n" << csv;
    }
  }
  EXPECT_GT(systems, 200);
}

TEST(PlanCsv, NamesWithCommasQuotesAndLeadingBlanksSurvive) {
  fresh_image(2);
  make_system(0, 2);
  const char* names[] = {"A,B", " LEAD", "SAY\"HI\"", "  ", "X"};
  for (int k = 0; k < 5; ++k) add_group(0, k);
  put_name(group_at(0, 0) + conv_group_name_at, names[0]);
  put_name(group_at(0, 1) + conv_group_name_at, names[1]);
  put_name(group_at(0, 3) + conv_group_name_at, names[3]);
  Bytes image = working();
  std::string csv, why;
  ASSERT_TRUE(export_csv(image.data(), 2, 1, &csv, &why));
  EXPECT_NE(csv.find("\"A,B\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("\" LEAD\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"  \""), std::string::npos) << csv;
  EXPECT_EQ(csv.rfind("Grp,Receive,Transmit,Dec,Enc,Grp-Name,Call,Horn,OptSig,Inh,Bsy,Arnd,Data\n", 0), 0u) << csv;
  Bytes back = image;
  std::vector<PlanProblem> problems;
  ASSERT_TRUE(import_csv(csv, 2, 1, back.data(), &problems));
  EXPECT_EQ(back, image);
}

TEST(PlanCsv, BadRowsAreNamedAndNothingChanges) {
  fresh_image(1);
  make_system(1, 1);
  Bytes image = working();
  const std::string csv =
      "Grp,Enc,Dec,Grp-Name,Call\n"
      "1,10,10,ALPHA,true\n"
      "2,10,10\n"
      "3,300,10,\"TOO,LONGNAME\",yes\n"
      "1,1,1,B,false\n";
  Bytes back = image;
  std::vector<PlanProblem> problems;
  EXPECT_FALSE(import_csv(csv, 1, 2, back.data(), &problems));
  EXPECT_EQ(back, image);
  std::vector<std::string> texts;
  for (const PlanProblem& p : problems) texts.push_back(problem_text("T.csv", p));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "T.csv:3: row 3 has 3 cells, the header 5",
                       "T.csv:4:3: Enc: 300 is out of range (1-250, or none)",
                       "T.csv:4:10: Grp-Name: \"TOO,LONGNAME\" is longer than 8 characters",
                       "T.csv:4:25: Call: true or false expected, not \"yes\"",
                       "T.csv:5:1: group 1 is listed twice (first on line 2)",
                   }));
  problems.clear();
  EXPECT_FALSE(import_csv("Grp,Colour\n1,red\n", 1, 2, back.data(), &problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problem_text("T.csv", problems[0]), "T.csv:1:5: unknown column \"Colour\" for a trunking system of the HX-310");
  problems.clear();
  EXPECT_FALSE(import_csv("Grp\n1\n", 1, 3, back.data(), &problems));
  EXPECT_EQ(problem_text("T.csv", problems[0]), "T.csv: system 3 is not used");
}

// ---- Differences ----

TEST(PlanDiff, ChangesAreNamedInThePlansTerms) {
  fresh_image(1);
  make_system(0, 1);
  make_system(1, 1);
  put_name(record_at(1) + trk_system_name_at, "ALPHA");
  for (int k : {16, 17}) {
    add_group(1, k);
    radio_image[group_at(1, k) + 1] = static_cast<uint8_t>(k + 1);
    put_name(group_at(1, k) + trk_group_name_at, "GRPTWO");
  }
  Bytes a = working();
  put_name(group_at(1, 16) + trk_group_name_at, "GRPTW2");
  set_signalling_flags(static_cast<uint16_t>(signalling_flags() & ~signalling_dbd_tx_bit));
  delete_group(1, 17);
  add_group(1, 19);
  set_byte(tot_tel_at, 5);
  set_system_format(0, 0);
  remove_from_scan_lists(0);
  std::memcpy(radio_image + radio_password_at, "PW", 2);
  Bytes b = working();
  std::vector<std::string> lines = plan_differences(a.data(), 1, b.data(), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "password: not set -> set",
                       "feature options: T.O.T.(TEL) 180 -> 90",
                       "option signalling: D.B.D. TX Disable -> TX/RX Disable",
                       "system 1 removed",
                       "system 2 ALPHA: System Scan List [1, 2] -> [2]",
                       "system 2 ALPHA, group 17: Grp-Name GRPTWO -> GRPTW2",
                       "system 2 ALPHA: group 18 removed",
                       "system 2 ALPHA: group 20 added",
                   }));
  EXPECT_TRUE(plan_differences(a.data(), 1, a.data(), 1).empty());
  std::vector<std::string> bytes = byte_differences(a.data(), b.data());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], "0x0000: 00 -> FF");
  for (const std::string& line : bytes) EXPECT_EQ(line.find("50 57"), std::string::npos);
  EXPECT_NE(std::find(bytes.begin(), bytes.end(), "0x0070: password byte differs"), bytes.end());
}

}  // namespace

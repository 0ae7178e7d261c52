// qdxtool export, import, diff and verify as a dealer runs them: the files they leave, their output, their
// messages and exit statuses, and verify against radiosim holding one byte other than the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/storage.h"
#include "support/host.h"
#include "support/main_program_steps.h"
#include "support/radiosim_process.h"
#include "support/temp_folder.h"

namespace {

using testpc::content_of;
using testpc::ToolRun;

class QdxtoolPlan : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return scratch.path() + "/" + name; }
  ToolRun run(const std::string& arguments) const { return testpc::run_qdxtool_apart(scratch.path(), arguments); }
  std::string q(const std::string& name) const { return testpc::shell_quote(at(name)); }
  static void replace(std::string* text, const std::string& from, const std::string& to) {
    size_t where = text->find(from);
    ASSERT_NE(where, std::string::npos) << from << "\n" << *text;
    text->replace(where, from.size(), to);
  }
  // A fleet file: a trunking system ALPHA with two groups and a repeater.
  void make_fleet(const std::string& name) {
    ASSERT_EQ(run("new 800 " + q("EMPTY.810")).status, 0);
    ToolRun r = run("export " + q("EMPTY.810"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string plan = r.out;
    replace(&plan, "systems: []\n",
            "systems:\n"
            "  - System No.: 2\n"
            "    Format: Trunking\n"
            "    System Name: \"ALPHA\"\n"
            "    System Scan List: [2]\n"
            "    Repeaters:\n"
            "      - {No: 1, FCC: 5, \"-12.5\": false, TEL: true}\n"
            "    Groups:\n"
            "      - {Grp: 1, Enc: 1, Dec: 1, Grp-Name: \"GRPONE\", Call: true}\n"
            "      - {Grp: 17, Enc: 17, Dec: 17, Grp-Name: \"GRPTWO\"}\n");
    testpc::put_file(at("fleet.yaml"), plan);
    r = run("import " + q("fleet.yaml") + " " + q(name));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  testpc::ScratchFolder scratch{"qdxplan"};
};

TEST_F(QdxtoolPlan, ExportEditDiffImportGivesThePlanBack) {
  make_fleet("FLEET.810");
  ToolRun r = run("export " + q("FLEET.810") + " -o " + q("plan.yaml"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string plan = content_of(at("plan.yaml"));
  EXPECT_EQ(plan.rfind("# qdx71r radio plan, format 1\n", 0), 0u);
  EXPECT_EQ(plan.find("raw"), std::string::npos) << plan;
  replace(&plan, "Grp-Name: \"GRPTWO\"", "Grp-Name: \"GRPTW2\"");
  replace(&plan, "D.B.D.: TX Disable", "D.B.D.: TX/RX Disable");
  testpc::put_file(at("plan.yaml"), plan);
  r = run("import " + q("plan.yaml") + " " + q("EDITED.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("diff " + q("FLEET.810") + " " + q("EDITED.810"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "option signalling: D.B.D. TX Disable -> TX/RX Disable\n"
            "system 2 ALPHA, group 17: Grp-Name GRPTWO -> GRPTW2\n");
  r = run("diff --bytes " + q("FLEET.810") + " " + q("EDITED.810"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("0x006D: FF -> FB\n"), 0u) << r.out;
  // The plan of the new file is the edited plan, and the file passes the check.
  r = run("export " + q("EDITED.810"));
  EXPECT_EQ(r.out, plan);
  EXPECT_EQ(run("check " + q("EDITED.810")).status, 0);
  r = run("diff " + q("EDITED.810") + " " + q("plan.yaml"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  r = run("diff " + q("EDITED.810") + " " + q("MISSING.810"));
  EXPECT_EQ(r.status, 2);
}

TEST_F(QdxtoolPlan, AFailedImportWritesNothingAndNamesEveryProblem) {
  make_fleet("FLEET.810");
  std::string before = content_of(at("FLEET.810"));
  testpc::put_file(at("bad.yaml"),
                   "model: HX-310\n"
                   "systems:\n"
                   "  - System No.: 2\n"
                   "    Format: Trunking\n"
                   "    Groups:\n"
                   "      - {Grp: 251, Dec: 0}\n"
                   "      - {Grp: 3, Grp-Name: \"lower\"}\n");
  ToolRun r = run("import " + q("bad.yaml") + " --onto " + q("FLEET.810"));
  EXPECT_EQ(r.status, 2);
  std::string plan = at("bad.yaml");
  EXPECT_EQ(r.err, plan + ":6:15: Grp: 251 is out of range (1-250)\n" + plan +
                       ":6:25: Dec: 0 is out of range (1-250, or none)\n" + plan + ":7:28: Grp-Name: \"lower\" holds \"l\", which the radio cannot show (capitals, digits, "
                       "blanks and @#$%()*+,-/=\\_|)\n"
                       "qdxtool: " + at("FLEET.810") + " was not written\n");
  EXPECT_EQ(content_of(at("FLEET.810")), before);

  // A partial plan: one option of one section, everything else byte for byte.
  testpc::put_file(at("volume.yaml"), "model: HX-310\nfeature options:\n  Minimum volume: 20\n");
  r = run("import " + q("volume.yaml") + " --onto " + q("FLEET.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("diff --bytes " + q("EMPTY.810") + " " + q("EMPTY.810"));
  EXPECT_EQ(r.status, 0);
  std::string after = content_of(at("FLEET.810"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i == 8 + minimum_volume_at) continue;
    EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_EQ(after[8 + minimum_volume_at], 20);

  // The password: never written, taken from --password-file.
  before = content_of(at("FLEET.810"));
  testpc::put_file(at("set.yaml"), "model: HX-310\npassword: set\n");
  r = run("import " + q("set.yaml") + " --onto " + q("FLEET.810"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(":2:11: password: the plan says the radio has a password: give it with --password-file FILE"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(content_of(at("FLEET.810")), before);
  testpc::put_file(at("pw.txt"), "k9\n");
  r = run("import " + q("set.yaml") + " --onto " + q("FLEET.810") + " --password-file " + q("pw.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(content_of(at("FLEET.810")).substr(8 + radio_password_at, 3), "K9\xFF");
  r = run("export " + q("FLEET.810"));
  EXPECT_EQ(r.out.find("K9"), std::string::npos);
  EXPECT_NE(r.out.find("password: set\n"), std::string::npos);
}

TEST_F(QdxtoolPlan, ExportRefusesWhatCheckRefusesWithTheSameReasons) {
  make_fleet("FLEET.810");
  std::string bytes = content_of(at("FLEET.810"));
  bytes[8 + system_count_at] = 5;
  testpc::put_file(at("BROKEN.810"), bytes);
  ToolRun check = run("check " + q("BROKEN.810"));
  EXPECT_EQ(check.status, 1);
  ToolRun r = run("export " + q("BROKEN.810"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, check.out + "qdxtool: " + at("BROKEN.810") + ": the image does not pass qdxtool check\n");
}

// A source file holds the storage blocks of whole systems: a trunking system with two repeaters and a
// conventional one, cut out of a data file, become source systems 2 and 5; their plan is the data file's
// plan of the same systems.
TEST_F(QdxtoolPlan, ExportOfASourceFileWritesItsSystemsAsTheDataFileDoes) {
  ASSERT_EQ(run("new 800 " + q("EMPTY.810")).status, 0);
  ToolRun r = run("export " + q("EMPTY.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string plan = r.out;
  const std::string trunking =
      "    Format: Trunking\n"
      "    System Name: \"ALPHA\"\n";
  replace(&plan, "systems: []\n",
          "systems:\n"
          "  - System No.: 1\n" + trunking +
          "    System Scan List: [1, 3]\n"
          "    Repeaters:\n"
          "      - {No: 1, FCC: 5, \"-12.5\": false, TEL: true}\n"
          "      - {No: 2, FCC: 9, \"-12.5\": true, TEL: false}\n"
          "    Groups:\n"
          "      - {Grp: 1, Enc: 1, Dec: 1, Grp-Name: \"GRPONE\", Call: true}\n"
          "      - {Grp: 17, Enc: 17, Dec: 17, Grp-Name: \"GRPTWO\"}\n"
          "  - System No.: 3\n"
          "    Format: Conventional\n"
          "    System Name: \"SITE-B\"\n"
          "    System Scan List: [3]\n"
          "    Groups:\n"
          "      - {Grp: 4, Grp-Name: \"CHFOUR\"}\n");
  testpc::put_file(at("two.yaml"), plan);
  r = run("import " + q("two.yaml") + " " + q("TWO.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("export " + q("TWO.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string data_plan = r.out;

  std::string data = content_of(at("TWO.810")).substr(8);
  const int first = trunking_record_size + 2 * repeater_entry_size + 2 * trunking_group_size;
  const int second = conventional_record_size + conventional_group_size;
  std::string source = "QDX71-81" + std::string(60, '\0');
  source[8 + 2 * 1] = static_cast<char>(first);
  source[8 + 2 * 4] = static_cast<char>(second);
  source[8 + 40 + 1] = 2;
  source[8 + 40 + 4] = 1;
  source += data.substr(header_size, first + second);
  testpc::put_file(at("LIB.81S"), source);
  ASSERT_EQ(run("check " + q("LIB.81S")).status, 0);

  r = run("export " + q("LIB.81S"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The data file's systems as source systems 2 and 5. A block holds no system table and no scan switch:
  // its own lockout bit is written as Scan List (No in these records, which the data file's plan leaves
  // out under its scan switch) in place of the table's System Lockout.
  std::string systems = data_plan.substr(data_plan.find("systems:\n"));
  replace(&systems, "  - System No.: 1\n", "  - System No.: 2\n");
  replace(&systems, "  - System No.: 3\n", "  - System No.: 5\n");
  for (size_t at; (at = systems.find("    System Lockout: ")) != std::string::npos;)
    systems.replace(at, systems.find('\n', at) + 1 - at, "    Scan List: false\n");
  EXPECT_EQ(r.out,
            "# qdx71r radio plan, format 1\n"
            "# The radio's data in the terms of its screens; the keys are described in docs/plan-format.md.\n"
            "plan version: 1\n"
            "source set: true\n"
            "model: HX-310\n" + systems);
  EXPECT_NE(r.out.find("      - {No: 2, FCC: 9, \"-12.5\": true, TEL: false}\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Grp-Name: \"CHFOUR\""), std::string::npos) << r.out;

  // Import makes no data file of it and says why, at the marker.
  testpc::put_file(at("set.yaml"), r.out);
  r = run("import " + q("set.yaml") + " " + q("SET.810"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(at("set.yaml") + ":4:1: source set: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "qdxtool: " + at("SET.810") + " was not written\n") << r.err;
  EXPECT_FALSE(std::filesystem::exists(at("SET.810")));

  // A source file whose block is not one whole system is refused with the check's reason.
  std::string damaged = source;
  damaged[8 + 40 + 1] = 3;   // three groups named, two stored
  testpc::put_file(at("BAD.81S"), damaged);
  ToolRun check = run("check " + q("BAD.81S"));
  EXPECT_EQ(check.status, 1);
  ASSERT_NE(check.out, "");
  r = run("export " + q("BAD.81S") + " -o " + q("bad.yaml"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, check.out + "qdxtool: " + at("BAD.81S") + ": the source file does not pass qdxtool check\n");
  EXPECT_FALSE(std::filesystem::exists(at("bad.yaml")));
}

TEST_F(QdxtoolPlan, OneSystemsTableAsCsvBothWays) {
  make_fleet("FLEET.810");
  ToolRun r = run("export --csv " + q("FLEET.810") + " --system 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Grp,Enc,Dec,Grp-Name,Call,Horn,Sig,Lockout,Trnspnd,TlkArnd,Data\n"
            "1,1,1,GRPONE,true,false,false,false,false,false,false\n"
            "17,17,17,GRPTWO,false,false,false,false,false,false,false\n");
  testpc::put_file(at("table.csv"),
                   "Grp,Enc,Dec,Grp-Name,Call\n"
                   "5,5,5,\"A, B\",true\n"
                   "9,9,9,\" LEAD\",false\n");
  r = run("import --csv " + q("table.csv") + " --system 2 --onto " + q("FLEET.810"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("export --csv " + q("FLEET.810") + " --system 2");
  EXPECT_EQ(r.out,
            "Grp,Enc,Dec,Grp-Name,Call,Horn,Sig,Lockout,Trnspnd,TlkArnd,Data\n"
            "5,5,5,\"A, B\",true,false,false,false,false,false,false\n"
            "9,9,9,\" LEAD\",false,false,false,false,false,false,false\n");
  testpc::put_file(at("short.csv"), "Grp,Enc,Dec\n5,5\n");
  std::string before = content_of(at("FLEET.810"));
  r = run("import --csv " + q("short.csv") + " --system 2 --onto " + q("FLEET.810"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(at("short.csv") + ":2: row 2 has 2 cells, the header 3\n", 0), 0u) << r.err;
  EXPECT_EQ(content_of(at("FLEET.810")), before);
  r = run("export --csv " + q("FLEET.810") + " --system 7");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qdxtool: " + at("FLEET.810") + ": system 7 is not used\n");
}

TEST_F(QdxtoolPlan, HelpAndWrongCommandLines) {
  for (const char* command : {"export", "import", "diff", "verify"}) {
    SCOPED_TRACE(command);
    ToolRun r = run(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("usage: qdxtool ") + command, 0), 0u) << r.out;
  }
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"export --csv A.810", "qdxtool: export: --csv needs --system N\n"},
      {"export --csv A.810 --system 33", "qdxtool: export: --system takes a system number, 1-32\n"},
      {"import P.yaml", "qdxtool: import: FILE is missing\n"},
      {"import P.yaml A.810 --onto B.810", "qdxtool: import: give FILE or --onto FILE, not both\n"},
      {"import --csv T.csv A.810", "qdxtool: import: --csv needs --onto FILE\n"},
      {"diff A.810", "qdxtool: diff: B is missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun r = run(c.arguments);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
}

// verify reads the radio and names what differs; radiosim holds the file with one byte changed.
TEST_F(QdxtoolPlan, VerifyNamesTheOneByteTheRadioHoldsOtherwise) {
  make_fleet("FLEET.810");
  std::string file = content_of(at("FLEET.810"));
  std::string radio = file;
  // The last letter of group 1's name: GRPONE -> GRPONF.
  size_t name = radio.find("GRPONE");
  ASSERT_NE(name, std::string::npos);
  radio[name + 5] = 'F';
  testpc::put_file(at("RADIO.810"), radio);
  testpc::RadioOnLink sim;
  ASSERT_TRUE(sim.start({"--image", at("RADIO.810")}));
  ToolRun r = run("verify --port " + testpc::shell_quote(sim.link()) + " " + q("FLEET.810"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "system 2 ALPHA, group 1: Grp-Name GRPONE -> GRPONF\n");
  EXPECT_NE(r.err.find("the radio differs from " + at("FLEET.810") + " in 1 place"), std::string::npos) << r.err;

  // After a write of the plan the radio holds it: verify says so, against the file and against the plan.
  r = run("write --port " + testpc::shell_quote(sim.link()) + " " + q("fleet.yaml"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("verify --port " + testpc::shell_quote(sim.link()) + " " + q("FLEET.810"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, at("FLEET.810") + ": the radio holds the same 6144 bytes\n");
  r = run("verify --port " + testpc::shell_quote(sim.link()) + " " + q("fleet.yaml"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = run("verify --port " + testpc::shell_quote(sim.link()) + " " + q("MISSING.810"));
  EXPECT_EQ(r.status, 2);
}

}  // namespace

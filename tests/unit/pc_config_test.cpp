#include "pc/config.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "pc/pc.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A temporary home folder, the environment that the configuration reads cleared, and the machine kept.
class ConfigTest : public testpc::TempFolderTest {
 protected:
  static constexpr const char* variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "QDX71R_MACHINE",
                                              "NO_COLOR", "TERM"};

  void SetUp() override {
    TempFolderTest::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < count; ++i) {
      const char* v = getenv(variables[i]);
      had[i] = v != nullptr;
      saved[i] = v ? v : "";
      unsetenv(variables[i]);
    }
    setenv("HOME", (root + "/home").c_str(), 1);
  }

  void TearDown() override {
    for (int i = 0; i < count; ++i) {
      if (had[i])
        setenv(variables[i], saved[i].c_str(), 1);
      else
        unsetenv(variables[i]);
    }
    TempFolderTest::TearDown();
  }

  static int lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

  static constexpr int count = 6;
  bool had[count] = {};
  std::string saved[count];
};

// ---- defaults and the file --------------------------------------------------------------------------------

TEST_F(ConfigTest, DefaultsPutAInTheUsersDataFolderAndCAtTheRoot) {
  pc::MachineConfig config = pc::default_machine_config();
  EXPECT_EQ(config.drives[0], root + "/home/.local/share/qdx71r/A");
  EXPECT_EQ(config.drives[2], "/");
  for (int d : {1, 3, 4, 25}) EXPECT_EQ(config.drives[d], "") << d;
  EXPECT_EQ(config.com[0], "");
  EXPECT_EQ(config.adapter, pc::Adapter::automatic);
  EXPECT_EQ(config.alt_key, "F12");
  EXPECT_EQ(config.access_code, "9XDUMPEE");

  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  EXPECT_EQ(pc::default_machine_config().drives[0], root + "/data/qdx71r/A");
  setenv("XDG_DATA_HOME", "relative/data", 1);   // not an absolute path: ignored, as XDG says
  EXPECT_EQ(pc::default_machine_config().drives[0], root + "/home/.local/share/qdx71r/A");
}

TEST_F(ConfigTest, ParsesEverySectionAndExpandsTheHomeFolder) {
  const std::string text =
      "# the bench PC\n"
      "[drives]\n"
      "A = ~/radios/A   ; the data drive\n"
      "b = /mnt/floppy\n"
      "C =\n"
      "[Serial]\n"
      "COM1 = /dev/ttyUSB0\n"
      "com2 = ~/pty\n"
      "trace = ~/serial.log\n"
      "[printer]\n"
      "LPT1 = |lp -o raw\n"
      "[display]\n"
      "adapter = Mono\n"
      "[keyboard]\n"
      "alt = f10\n"
      "[program]\n"
      "access_code = 1ABCDEFG\n";
  std::string problems;
  pc::MachineConfig config = pc::parse_machine_config(text, pc::default_machine_config(), &problems);
  EXPECT_EQ(problems, "");
  const std::string home = root + "/home";
  EXPECT_EQ(config.drives[0], home + "/radios/A");
  EXPECT_EQ(config.drives[1], "/mnt/floppy");
  EXPECT_EQ(config.drives[2], "");   // C: removed
  EXPECT_EQ(config.com[0], "/dev/ttyUSB0");
  EXPECT_EQ(config.com[1], home + "/pty");
  EXPECT_EQ(config.serial_trace, home + "/serial.log");
  EXPECT_EQ(config.lpt1, "|lp -o raw");
  EXPECT_EQ(config.adapter, pc::Adapter::mono);
  EXPECT_EQ(config.alt_key, "F10");
  EXPECT_EQ(config.access_code, "1ABCDEFG");
}

TEST_F(ConfigTest, AdapterNames) {
  const struct {
    const char* value;
    pc::Adapter adapter;
  } cases[] = {{"auto", pc::Adapter::automatic}, {"colour", pc::Adapter::colour},
               {"color", pc::Adapter::colour},   {"MONO", pc::Adapter::mono}};
  pc::MachineConfig base;
  base.adapter = pc::Adapter::mono;
  for (const auto& c : cases) {
    std::string problems;
    pc::MachineConfig config =
        pc::parse_machine_config(std::string("[display]\nadapter = ") + c.value + "\n", base, &problems);
    EXPECT_EQ(config.adapter, c.adapter) << c.value;
    EXPECT_EQ(problems, "") << c.value;
  }
}

TEST_F(ConfigTest, AltStandInNamesAndTheDefaultOfEachTerminal) {
  const struct {
    const char* value;   // nullptr: not set
    const char* term;
    const char* stand_in;
  } cases[] = {
      {nullptr, "xterm-256color", "F12"},     {nullptr, "rxvt-unicode-256color", "Shift-F12"},
      {nullptr, "rxvt", "Shift-F12"},         {nullptr, nullptr, "F12"},
      {"f11", "rxvt-unicode", "F11"},         {"shift-f12", "xterm", "Shift-F12"},
      {"S-F9", "xterm", "Shift-F9"},          {"F12", "rxvt-unicode", "F12"},
  };
  pc::MachineConfig saved = pc::machine;
  for (const auto& c : cases) {
    std::string problems;
    std::string text = c.value ? std::string("[keyboard]\nalt = ") + c.value + "\n" : "";
    pc::machine = pc::parse_machine_config(text, pc::default_machine_config(), &problems);
    EXPECT_EQ(problems, "") << (c.value ? c.value : "-");
    EXPECT_EQ(pc::alt_key_for_terminal(c.term), c.stand_in) << (c.value ? c.value : "-") << " on " << (c.term ? c.term : "-");
  }
  pc::machine = saved;
  std::string problems;
  pc::parse_machine_config("[keyboard]\nalt = Shift-F01\n", pc::default_machine_config(), &problems);
  EXPECT_NE(problems, "") << "F01 is no key name, shifted or not";
}

TEST_F(ConfigTest, ProblemsAreReportedByLineAndTheDefaultsKept) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"[drives]\nA = radios\n", "line 2: \"A = radios\" not used: a drive's folder must be an absolute path"},
      {"[drives]\nAB = /x\n", "line 2: unknown key \"AB\""},
      {"[display]\nadapter = purple\n", "line 2: \"adapter = purple\" not used: the adapter is auto, colour or mono"},
      {"[keyboard]\nalt = F13\n", "line 2: \"alt = F13\" not used: the Alt key is one of F1 to F12, or Shift- and one of them"},
      {"[keyboard]\nalt = Ctrl\n", "line 2: \"alt = Ctrl\" not used: the Alt key is one of F1 to F12, or Shift- and one of them"},
      {"[program]\naccess_code = 1234567\n",
       "line 2: \"access_code = 1234567\" not used: the access code is 8 characters without blanks"},
      {"[program]\naccess_code = 1234 678\n",
       "line 2: \"access_code = 1234 678\" not used: the access code is 8 characters without blanks"},
      {"\n[sound]\nvolume = 3\nbass = 1\n", "line 2: unknown section [sound]"},   // its keys not again
      {"A = /x\n", "line 1: \"A\" stands before any section"},
      {"[serial]\nCOM1\n", "line 2: \"COM1\" is not a \"key = value\" line"},
      {"[serial\n", "line 1: \"[serial\" is not a section heading"},
      {"[printer]\nLPT2 = /tmp/x\n", "line 2: unknown key \"LPT2\""},
  };
  const pc::MachineConfig base = pc::default_machine_config();
  for (const auto& c : cases) {
    std::string problems;
    pc::MachineConfig config = pc::parse_machine_config(c.text, base, &problems);
    EXPECT_EQ(problems, std::string(c.problem) + "\n") << c.text;
    EXPECT_EQ(config.drives[0], base.drives[0]) << c.text;
    EXPECT_EQ(config.adapter, base.adapter) << c.text;
    EXPECT_EQ(config.alt_key, "F12") << c.text;
    EXPECT_EQ(config.access_code, "9XDUMPEE") << c.text;
    EXPECT_EQ(config.lpt1, "") << c.text;
  }
}

TEST_F(ConfigTest, CommentsNeedABlankBeforeThemInsideALine) {
  std::string problems;
  pc::MachineConfig config =
      pc::parse_machine_config("; comment\n[serial]\nCOM1 = /dev/pts/3#a # the simulator\n", {}, &problems);
  EXPECT_EQ(problems, "");
  EXPECT_EQ(config.com[0], "/dev/pts/3#a");
}

TEST_F(ConfigTest, LoadsTheFileNamedByTheEnvironment) {
  put(root + "/bench.ini", "[drives]\nB = /mnt/b\n[oops]\n");
  setenv("QDX71R_MACHINE", (root + "/bench.ini").c_str(), 1);
  std::string problems;
  EXPECT_TRUE(pc::load_machine_config(&problems));
  EXPECT_EQ(pc::machine.source, root + "/bench.ini");
  EXPECT_EQ(pc::machine.drives[1], "/mnt/b");
  EXPECT_EQ(pc::machine.drives[0], root + "/home/.local/share/qdx71r/A");   // the defaults stay
  EXPECT_EQ(pc::machine.drives[2], "/");
  EXPECT_EQ(problems, root + "/bench.ini: line 3: unknown section [oops]\n");
}

TEST_F(ConfigTest, AMissingNamedFileIsAProblemAndGivesTheDefaults) {
  setenv("QDX71R_MACHINE", (root + "/none.ini").c_str(), 1);
  pc::machine.drives[5] = "/left/over";
  std::string problems;
  EXPECT_FALSE(pc::load_machine_config(&problems));
  EXPECT_EQ(lines(problems), 1);
  EXPECT_NE(problems.find(root + "/none.ini"), std::string::npos) << problems;
  EXPECT_EQ(pc::machine.drives[5], "");
  EXPECT_EQ(pc::machine.drives[2], "/");
  EXPECT_EQ(pc::machine.source, "");
}

TEST_F(ConfigTest, TheDefaultFileIsInTheConfigFolderAndMayBeMissing) {
  std::string problems;
  EXPECT_TRUE(pc::load_machine_config(&problems));   // ~/.config/qdx71r/machine.ini is not there
  EXPECT_EQ(problems, "");
  EXPECT_EQ(pc::machine.source, "");
  EXPECT_EQ(pc::machine.drives[0], root + "/home/.local/share/qdx71r/A");

  put(root + "/home/.config/qdx71r/machine.ini", "[display]\nadapter = colour\n");
  EXPECT_TRUE(pc::load_machine_config(&problems));
  EXPECT_EQ(pc::machine.source, root + "/home/.config/qdx71r/machine.ini");
  EXPECT_EQ(pc::machine.adapter, pc::Adapter::colour);

  setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
  put(root + "/cfg/qdx71r/machine.ini", "[display]\nadapter = mono\n");
  EXPECT_TRUE(pc::load_machine_config(&problems));
  EXPECT_EQ(pc::machine.source, root + "/cfg/qdx71r/machine.ini");
  EXPECT_EQ(pc::machine.adapter, pc::Adapter::mono);
  EXPECT_EQ(problems, "");
}

TEST_F(ConfigTest, AFolderInPlaceOfTheFileIsAProblem) {
  fs::create_directories(root + "/home/.config/qdx71r/machine.ini");
  std::string problems;
  EXPECT_FALSE(pc::load_machine_config(&problems));
  EXPECT_EQ(lines(problems), 1);
  EXPECT_EQ(pc::machine.drives[2], "/");
}

// A FIFO (nobody writing) or a device named as the configuration: refused at once, without waiting for a
// writer, and the built-in machine used.
TEST_F(ConfigTest, AFifoOrADeviceInPlaceOfTheFileIsRefusedAtOnce) {
  std::string fifo = root + "/machine.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    setenv("QDX71R_MACHINE", path.c_str(), 1);
    std::string problems;
    auto loaded = std::async(std::launch::async, [&] { return pc::load_machine_config(&problems); });
    if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Let the waiting open go on: it sees a writer come and go.
      int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      loaded.wait();
      ADD_FAILURE() << "the configuration waited for a writer";
    }
    EXPECT_FALSE(loaded.get());
    EXPECT_EQ(problems, path + " is not a regular file; the built-in machine is used\n");
    EXPECT_EQ(pc::machine.drives[2], "/");
    EXPECT_EQ(pc::machine.source, "");
  }
}

// ---- display and equipment ------------------------------------------------------------------------------

TEST_F(ConfigTest, TheDisplayIsMonoByTheAdapterOrATerminalWithoutColour) {
  const struct {
    pc::Adapter adapter;
    const char* term;       // nullptr: unset
    const char* no_color;   // nullptr: unset
    bool mono;
  } cases[] = {
      {pc::Adapter::mono, "xterm-256color", nullptr, true},
      {pc::Adapter::colour, "dumb", "1", false},
      {pc::Adapter::automatic, "xterm-256color", nullptr, false},
      {pc::Adapter::automatic, "xterm-256color", "1", true},
      {pc::Adapter::automatic, "xterm-256color", "", false},   // NO_COLOR only counts when not empty
      {pc::Adapter::automatic, "dumb", nullptr, true},
      {pc::Adapter::automatic, nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    pc::machine.adapter = c.adapter;
    if (c.term) setenv("TERM", c.term, 1); else unsetenv("TERM");
    if (c.no_color) setenv("NO_COLOR", c.no_color, 1); else unsetenv("NO_COLOR");
    EXPECT_EQ(pc::display_is_mono(), c.mono) << static_cast<int>(c.adapter) << " " << (c.term ? c.term : "-");
  }
}

TEST_F(ConfigTest, TheEquipmentWordDescribesDisplayFloppiesAndSerialPorts) {
  put(root + "/ttyA", "");
  put(root + "/ttyB", "");
  const struct {
    pc::Adapter adapter;
    bool drive_b;
    const char* com1;
    const char* com2;
    uint16_t word;
  } cases[] = {
      {pc::Adapter::colour, false, "", "", 0x0021},
      {pc::Adapter::mono, false, "", "", 0x0031},
      {pc::Adapter::colour, true, "", "", 0x0061},
      {pc::Adapter::colour, false, "ttyA", "", 0x0221},
      {pc::Adapter::colour, false, "ttyA", "ttyB", 0x0421},
      {pc::Adapter::mono, true, "ttyA", "missing", 0x0271},   // a device that is not there is no port
      {pc::Adapter::colour, false, "", "ttyB", 0x0421},   // COM2 there: two ports, so COM2 can be chosen
  };
  for (const auto& c : cases) {
    pc::machine = pc::MachineConfig{};
    pc::machine.adapter = c.adapter;
    if (c.drive_b) pc::machine.drives[1] = root + "/B";
    if (*c.com1) pc::machine.com[0] = root + "/" + c.com1;
    if (*c.com2) pc::machine.com[1] = root + "/" + c.com2;
    EXPECT_EQ(pc::equipment_word(), c.word) << std::hex << c.word;
  }
}

// ---- first start ----------------------------------------------------------------------------------------

TEST_F(ConfigTest, FirstStartMakesTheDataFolderAndAnEmptyHelpFile) {
  pc::machine = pc::MachineConfig{};
  pc::machine.drives[0] = root + "/share/A";   // not there yet
  pc::prepare_first_start(std::string());
  EXPECT_TRUE(fs::is_directory(root + "/share/A/QDX71R/DATA"));
  ASSERT_TRUE(fs::is_regular_file(root + "/share/A/QDX71R/QDX71R.HLP"));
  EXPECT_EQ(fs::file_size(root + "/share/A/QDX71R/QDX71R.HLP"), 0u);
}

TEST_F(ConfigTest, FirstStartCopiesTheInstalledHelpButKeepsAnExistingOne) {
  put(root + "/installed/QDX71R.HLP", std::string("topic one\0topic two", 19));
  pc::machine = pc::MachineConfig{};
  pc::machine.drives[0] = root + "/A";
  fs::create_directories(root + "/A/qdx71r");   // an existing folder in another case is used
  pc::prepare_first_start(root + "/installed/QDX71R.HLP");
  EXPECT_TRUE(fs::is_directory(root + "/A/qdx71r/DATA"));
  EXPECT_FALSE(fs::exists(root + "/A/QDX71R"));
  EXPECT_EQ(content_of(root + "/A/qdx71r/QDX71R.HLP"), std::string("topic one\0topic two", 19));

  put(root + "/A/qdx71r/QDX71R.HLP", "the user's own");
  pc::prepare_first_start(root + "/installed/QDX71R.HLP");
  EXPECT_EQ(content_of(root + "/A/qdx71r/QDX71R.HLP"), "the user's own");
}

}  // namespace

// F1 on every screen of the main program opens the help that screen names: the main program runs in the
// scripted PC from its title screen, the keys of each case go to a screen, F1 is pressed there, and the
// topic window, index window or full-screen page that opens must carry the expected title. The help file
// names each topic by its number and its index entry ("61 Encode ID"), so a wrong topic number shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/data_window.h"
#include "editors/embedded_message.h"
#include "editors/feature_options.h"
#include "feature_options_fixture.h"
#include "help/help_indexes.h"
#include "help/help_viewer.h"
#include "pc/config.h"
#include "shell/main_program.h"
#include "shell_fixture.h"
#include "sim/radio_sim.h"
#include "support/sim_port.h"

namespace {

namespace fs = std::filesystem;
namespace scan = testpc::scan;
using testpc::PatientUserPc;
using testpc::ScriptedPc;

enum class Shown { topic, index, page };

struct F1Case {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // from the home screen to the screen F1 is pressed on
  Shown shown;
  const char* title;
  int radio = 0;   // on COM1: 0 none, 1 a radio, 2 a radio with a read password
};

std::ostream& operator<<(std::ostream& out, const F1Case& c) { return out << c.name; }

// The help file: every topic an index names, titled by its number and its entry's text.
std::string numbered_help_file() {
  std::string titles[help_topic_limit];
  int last = -1;
  for (const HelpIndex& index : help_indexes)
    for (int i = 0; i < index.entry_count; ++i) {
      const HelpEntry& e = index.entries[i];
      if (e.kind == help_entry_sub || !titles[e.number].empty()) continue;
      std::string text = e.text;
      titles[e.number] = std::to_string(e.number) + " " + text.substr(0, text.find_last_not_of(' ') + 1);
      if (e.number > last) last = e.number;
    }
  std::string out;
  for (int n = 0; n <= last; ++n) out += std::string(1, '\0') + titles[n] + "\r\nThe text of topic " + std::to_string(n) + ".\r\n";
  return out;
}

// The menu bar from the home screen, on menu `m` (0 File ... 5 Help).
void menu(ScriptedPc& p, int m) {
  p.alt_tap();
  for (int i = 0; i < m; ++i) p.right_arrow();
}
// Entry `e` of menu `m` selected with the arrows (F1 is then pressed on the entry).
void menu_entry(ScriptedPc& p, int m, int e) {
  menu(p, m);
  for (int i = 0; i < e; ++i) p.down_arrow();
}
// The hot letter of an entry of menu `m`.
void menu_letter(ScriptedPc& p, int m, const char* letter) {
  menu(p, m);
  p.text(letter);
}
// System 1 made trunking with the System Format pop-up, then its editor opened.
void trunking_editor(ScriptedPc& p) { p.key(scan::space, ' ').down_arrow().enter().enter(); }
// The same for a conventional system 1 (800 MHz: FCC channels).
void conventional_editor(ScriptedPc& p) { p.key(scan::space, ' ').down_arrow().down_arrow().enter().enter(); }

const F1Case cases[] = {
    {"HomeScreen", [](ScriptedPc&) {}, Shown::topic, "46 System Information"},
    // The menus: F1 on each entry.
    {"FileNew", [](ScriptedPc& p) { menu_entry(p, 0, 0); }, Shown::topic, "2 New"},
    {"FileLoad", [](ScriptedPc& p) { menu_entry(p, 0, 1); }, Shown::topic, "3 Load"},
    {"FileSave", [](ScriptedPc& p) { menu_entry(p, 0, 2); }, Shown::topic, "4 Save"},
    {"FileSaveAs", [](ScriptedPc& p) { menu_entry(p, 0, 3); }, Shown::topic, "5 Save As"},
    {"FileDelete", [](ScriptedPc& p) { menu_entry(p, 0, 4); }, Shown::topic, "6 Delete"},
    {"FilePrint", [](ScriptedPc& p) { menu_entry(p, 0, 5); }, Shown::topic, "7 Print"},
    {"FileGoToDos", [](ScriptedPc& p) { menu_entry(p, 0, 6); }, Shown::topic, "8 Go to DOS"},
    {"FileExit", [](ScriptedPc& p) { menu_entry(p, 0, 7); }, Shown::topic, "9 Exit"},
    {"ModelHx310", [](ScriptedPc& p) { menu_entry(p, 1, 0); }, Shown::topic, "10 HX-310"},
    {"ModelHx320", [](ScriptedPc& p) { menu_entry(p, 1, 1); }, Shown::topic, "11 HX-320"},
    {"ModelHx210", [](ScriptedPc& p) { menu_entry(p, 1, 2); }, Shown::topic, "12 HX-210"},
    {"EditTestFrequency", [](ScriptedPc& p) { menu_entry(p, 2, 0); }, Shown::topic, "13 Test Frequency"},
    {"EditFeatureOption", [](ScriptedPc& p) { menu_entry(p, 2, 1); }, Shown::index, "< Feature Option Index >"},
    {"EditSystemMerge", [](ScriptedPc& p) { menu_entry(p, 2, 2); }, Shown::topic, "45 System Merge"},
    {"EditSystemInfo", [](ScriptedPc& p) { menu_entry(p, 2, 3); }, Shown::topic, "46 System Information"},
    {"EditEmbeddedMessage", [](ScriptedPc& p) { menu_entry(p, 2, 4); }, Shown::topic, "47 Embedded Message"},
    {"ProgramRead", [](ScriptedPc& p) { menu_entry(p, 3, 0); }, Shown::topic, "104 Read From Radio"},
    {"ProgramWrite", [](ScriptedPc& p) { menu_entry(p, 3, 1); }, Shown::topic, "105 Write To Radio"},
    {"ProgramTestMode", [](ScriptedPc& p) { menu_entry(p, 3, 2); }, Shown::index, "< Test Mode Index >"},
    {"ProgramEepromDisplay", [](ScriptedPc& p) { menu_entry(p, 3, 3); }, Shown::index, "< Program Index >"},
    {"SetupComPort", [](ScriptedPc& p) { menu_entry(p, 4, 0); }, Shown::topic, "120 Communication Port"},
    {"SetupDisplayColor", [](ScriptedPc& p) { menu_entry(p, 4, 1); }, Shown::index, "< Display Color Index >"},
    {"SetupHelpPath", [](ScriptedPc& p) { menu_entry(p, 4, 2); }, Shown::topic, "121 Help Path"},
    {"HelpGeneral", [](ScriptedPc& p) { menu_entry(p, 5, 0); }, Shown::page, "< 0 General Help >"},
    {"HelpKeyboard", [](ScriptedPc& p) { menu_entry(p, 5, 1); }, Shown::page, "< 1 Keyboard Help >"},
    // The Help menu's entry opens the pages; F1 there climbs to the Help Index.
    {"KeyboardHelpChosen", [](ScriptedPc& p) { menu_letter(p, 5, "K"); }, Shown::index, "< Help Index >"},
    // Esc (Main) in the pages goes back to the home screen; Alt back to the menu, on its entry.
    {"PagesLeftWithEsc",
     [](ScriptedPc& p) {
       menu_letter(p, 5, "G");
       p.esc();
     },
     Shown::topic, "46 System Information"},
    {"PagesLeftWithAlt",
     [](ScriptedPc& p) {
       menu_letter(p, 5, "K");
       p.alt_tap();
     },
     Shown::page, "< 1 Keyboard Help >"},
    // The hot-key windows and the File dialogs.
    {"ExitDialog", [](ScriptedPc& p) { p.fkey(3); }, Shown::topic, "9 Exit"},
    {"SaveFileType", [](ScriptedPc& p) { p.fkey(4); }, Shown::topic, "4 Save"},
    {"PrintDialog", [](ScriptedPc& p) { p.fkey(5); }, Shown::topic, "7 Print"},
    {"NewQuestion", [](ScriptedPc& p) { menu_letter(p, 0, "N"); }, Shown::topic, "2 New"},
    {"LoadDriveAndPath", [](ScriptedPc& p) { menu_letter(p, 0, "L"); }, Shown::topic, "3 Load"},
    {"SaveAsDriveAndPath", [](ScriptedPc& p) { menu_letter(p, 0, "A"); }, Shown::topic, "5 Save As"},
    {"DeleteDriveAndPath", [](ScriptedPc& p) { menu_letter(p, 0, "D"); }, Shown::topic, "6 Delete"},
    {"ExitFromTheFileMenu", [](ScriptedPc& p) { menu_letter(p, 0, "E"); }, Shown::topic, "9 Exit"},
    // Radio Read and Write, and the password.
    {"ReadConfirm", [](ScriptedPc& p) { menu_letter(p, 3, "R"); }, Shown::topic, "104 Read From Radio"},
    {"WriteConfirm", [](ScriptedPc& p) { menu_letter(p, 3, "W"); }, Shown::topic, "105 Write To Radio"},
    {"ReadPassword",
     [](ScriptedPc& p) {
       menu_letter(p, 3, "R");
       p.enter();
     },
     Shown::topic, "119 Password", 2},
    {"WritePasswordQuestion",
     [](ScriptedPc& p) {
       menu_letter(p, 3, "W");
       p.enter();
     },
     Shown::topic, "119 Password", 1},
    {"WritePassword",
     [](ScriptedPc& p) {
       menu_letter(p, 3, "W");
       p.enter().text("Y");
     },
     Shown::topic, "119 Password", 1},
    {"MemoryMap", [](ScriptedPc& p) { menu_letter(p, 3, "E"); }, Shown::index, "< Program Index >"},
    // The editors.
    {"TrunkingEncode", trunking_editor, Shown::topic, "61 Encode ID"},
    {"TrunkingDecode",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.right_arrow();
     },
     Shown::topic, "62 Decode ID"},
    {"TrunkingGroupName",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.right_arrow().right_arrow();
     },
     Shown::topic, "63 Group Name"},
    {"SystemDataName",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.fkey(9);
     },
     Shown::topic, "48 System Name"},
    // With the scan switch N/A the cursor goes from the name to Auto TEL Search.
    {"SystemDataAutoTelSearch",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.fkey(9).down_arrow();
     },
     Shown::topic, "52 Auto Telephone Search"},
    {"SystemDataTaBusy",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.fkey(9).down_arrow().down_arrow();
     },
     Shown::topic, "53 TA Busy Channel Lockout"},
    {"RepeaterAreaCode",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.fkey(6);
     },
     Shown::topic, "88 Area Code"},
    {"RepeaterHome",
     [](ScriptedPc& p) {
       trunking_editor(p);
       p.fkey(6).down_arrow();
     },
     Shown::topic, "89 Home Repeater"},
    // Each column shows the topic its index entry names after it (Encode, then Decode on 800 MHz).
    {"ConventionalFcc", conventional_editor, Shown::topic, "74 FCC Ch Number"},
    {"ConventionalShift",
     [](ScriptedPc& p) {
       conventional_editor(p);
       p.right_arrow();
     },
     Shown::topic, "75 -12.5 kHz Shift"},
    {"ConventionalEncode",
     [](ScriptedPc& p) {
       conventional_editor(p);
       p.right_arrow().right_arrow();
     },
     Shown::topic, "78 Encode"},
    {"ConventionalDecode",
     [](ScriptedPc& p) {
       conventional_editor(p);
       p.right_arrow().right_arrow().right_arrow();
     },
     Shown::topic, "79 Decode"},
    {"ConventionalSystemDataName",
     [](ScriptedPc& p) {
       conventional_editor(p);
       p.fkey(9);
     },
     Shown::topic, "71 System Name"},
    {"FeatureOption", [](ScriptedPc& p) { menu_letter(p, 2, "F"); }, Shown::topic, "14 Time Out Timer(Dispatch)"},
    {"FeatureOptionSystemSearch",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.key(scan::tab, 9);
     },
     Shown::topic, "25 System Search"},
    {"FeatureOptionSignallingField",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.up_arrow().up_arrow().up_arrow();
     },
     Shown::index, "< Option Signalling >"},
    {"OptionSignalling",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.up_arrow().up_arrow().up_arrow().enter();
     },
     Shown::topic, "33 Alert"},
    {"Mode",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.up_arrow().up_arrow().enter().down_arrow();
     },
     Shown::topic, "40 Tuning"},
    {"DataWindow",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.up_arrow().enter();
     },
     Shown::topic, "43 Data System/Group"},
    {"DataWindowPtt",
     [](ScriptedPc& p) {
       menu_letter(p, 2, "F");
       p.up_arrow().enter().down_arrow();
     },
     Shown::topic, "44 Data PTT with QT/DQT"},
    {"EmbeddedMessage", [](ScriptedPc& p) { menu_letter(p, 2, "E"); }, Shown::topic, "47 Embedded Message"},
    {"TestFrequencies", [](ScriptedPc& p) { menu_letter(p, 2, "T"); }, Shown::topic, "13 Test Frequency"},
    {"MergeScreen", [](ScriptedPc& p) { menu_letter(p, 2, "S"); }, Shown::topic, "45 System Merge"},
    // Setup.
    {"ComPortBox", [](ScriptedPc& p) { menu_letter(p, 4, "C"); }, Shown::topic, "120 Communication Port"},
    {"DisplayColorMode", [](ScriptedPc& p) { menu_letter(p, 4, "D"); }, Shown::index, "< Display Color Index >"},
    {"ColourEditor",
     [](ScriptedPc& p) {
       menu_letter(p, 4, "D");
       p.text("C");
     },
     Shown::topic, "96 Display Back Color"},
    {"ColourEditorInputData",
     [](ScriptedPc& p) {
       menu_letter(p, 4, "D");
       p.text("C").down_arrow();
     },
     Shown::topic, "97 Input Data Color"},
    {"HelpPathBox", [](ScriptedPc& p) { menu_letter(p, 4, "H"); }, Shown::topic, "121 Help Path"},
};

// The main program in the scripted PC with the numbered help file, two serial ports and the access code.
class F1OnEveryScreen : public shelltest::ShellTestOn<PatientUserPc>, public ::testing::WithParamInterface<F1Case> {
 protected:
  void SetUp() override {
    ShellTestOn<PatientUserPc>::SetUp();
    fs::create_directories(pc.drive_folder('A') + "/QDX71R/DATA");
    std::ofstream(pc.drive_folder('A') + "/QDX71R/QDX71R.HLP", std::ios::binary) << numbered_help_file();
    pc::machine.com[0] = "/dev/null";
    pc::machine.com[1] = "/dev/null";
  }
  void TearDown() override {
    free_all_slots();
    unhook_timer_tick();
    pc::serial_reset();
    free_help_buffer();
    ShellTestOn<PatientUserPc>::TearDown();
  }
  // The program from its title screen (a key), the case's keys, F1; true when the script ran out in help.
  bool run(const F1Case& c) {
    std::unique_ptr<testpc::SimPort> radio;
    if (c.radio) {
      sim::RadioConfig config;
      std::memcpy(config.model_code, "M310B", 6);
      radio = std::make_unique<testpc::SimPort>(config);
      if (c.radio == 2) sim::radio_set_password(radio->radio, "AB1");
    }
    pc.key(scan::space, ' ');
    c.keys(pc);
    pc.fkey(1);
    char arg0[] = "qdx71r";
    char arg1[] = "9XDUMPEE";
    char* argv[] = {arg0, arg1, nullptr};
    bool ended = testpc::run_script([&] { main_program(2, argv); });
    return ended && hot_key_popup == 1;
  }
};

TEST_P(F1OnEveryScreen, OpensTheHelpTheScreenNames) {
  const F1Case& c = GetParam();
  ASSERT_TRUE(run(c)) << "help is not open\n" << dump();
  std::string title = c.title;
  int len = static_cast<int>(title.size());
  switch (c.shown) {
    case Shown::topic:
      EXPECT_EQ(ScriptedPc::text_at(20, 8, len + 4), "< " + title + " >") << dump();
      break;
    case Shown::index: EXPECT_EQ(ScriptedPc::text_at(24, 8, len), title) << dump(); break;
    case Shown::page: EXPECT_EQ(ScriptedPc::text_at(4, 1, len), title) << dump(); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, F1OnEveryScreen, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<F1Case>& info) { return std::string(info.param.name); });

}  // namespace

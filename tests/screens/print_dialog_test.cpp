// The print dialog: the question, "Printer not ready." with Ok to look again, the job and how it went, and in
// the main program the hand-over of the edit data to the companion.
#include "ui/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "files/data_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "pc/dos.h"
#include "pc/printer.h"
#include "shell/companion_start.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/handover_files.h"
#include "support/host.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

using testpc::content_of;
namespace fs = std::filesystem;
using testpc::ScriptedPc;
using testpc::trimmed;

// The text of a row between two columns, without the blanks that centre it.
std::string centred_at(int col, int row, int len) { return trimmed(ScriptedPc::text_at(col, row, len)); }

int edit_data_jobs = 0;
int print_edit_data_here() {
  ++edit_data_jobs;
  print_text(1, 0, "EDIT DATA");
  print_form_feed();
  return 1;
}

// The scripted PC, which also keeps "qdx.tmp" as it was when the program replaced itself.
class WatchingPc : public ScriptedPc {
 public:
  int exec_program(const char* path) override {
    temp_at_exec = content_of(drive_folder('A') + "/qdx.tmp");
    return ScriptedPc::exec_program(path);
  }
  std::string temp_at_exec;
};

// A screen under the dialog, LPT1 a file in the test folder, and the edit data as a job of this program.
class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    testpc::reset_all_state();
    pc::set_critical_error_handler(testpc::record_disk_error);
    pc::printer_reset();
    edit_data_jobs = 0;
    print_jobs.edit_data = print_edit_data_here;
    lpt1 = pc.root() + "/out/lpt1.txt";
    pc::attach_printer(lpt1.c_str());
    fs::create_directories(pc.root() + "/out");
    open_slot(0);
    fill_slot_chars(0, ' ');
    fill_slot_attrs(0, display_back_colour);
    put_text(0, 3, 2, "THE SCREEN UNDER THE DIALOG");
    show_slot(0);
    // As F5 and the File menu set it.
    help_screen = 10;
    help_topic = 7;
  }
  void TearDown() override {
    pc::printer_reset();
    pc::set_critical_error_handler(nullptr);
    testpc::reset_all_state();
  }

  // The dialog as the File menu opens it, until it ends or the script runs out.
  bool run_dialog() {
    return testpc::run_script([] { print_dialog(93, print_job_edit_data, 0); });
  }
  // The screen at the moment the program waits for the key that leaves `steps_left` steps in the script.
  void look_at(size_t steps_left, std::string* screen) {
    pc.when_left(steps_left, [screen] { *screen = ScriptedPc::screen_dump(); });
  }
  static bool screen_under_is_back() { return ScriptedPc::text_at(3, 2, 27) == "THE SCREEN UNDER THE DIALOG"; }

  WatchingPc pc;
  std::string lpt1;
};

TEST_F(PrintDialog, AsksWithOkFirstAndCancelPrintsNothing) {
  std::string question;
  pc.right_arrow().enter();
  look_at(2, &question);
  ASSERT_FALSE(run_dialog());
  SCOPED_TRACE(question);
  EXPECT_NE(question.find("Edit data print out."), std::string::npos);
  EXPECT_EQ(question.substr(81 * 12 + 24, 34), "       [ Ok ]    [ Cancel ]       ");
  EXPECT_EQ(edit_data_jobs, 0);
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_FALSE(fs::exists(lpt1));
  EXPECT_TRUE(screen_under_is_back()) << ScriptedPc::screen_dump();
  EXPECT_NE(pending_command, cmd_esc);
}

TEST_F(PrintDialog, TheQuestionStartsOnOkFromF5AndTheFileMenu) {
  ASSERT_TRUE(run_dialog());
  EXPECT_EQ(centred_at(24, 10, 34), "Edit data print out.");
  EXPECT_EQ(ScriptedPc::attr_at(33, 12), feature_highlight_colour) << "the bar is on Ok";
  EXPECT_EQ(ScriptedPc::attr_at(45, 12), windows_colour);
  EXPECT_EQ(ScriptedPc::attr_at(24, 10), windows_colour);
}

TEST_F(PrintDialog, EscAtTheQuestionLeavesTheScreenToTheCaller) {
  pc.esc();
  ASSERT_FALSE(run_dialog());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(edit_data_jobs, 0);
  EXPECT_FALSE(slot_is_open(slot::print_dialog));
}

TEST_F(PrintDialog, PrinterNotReadyThenOkOnceItIsUsablePrintsTheJob) {
  fs::remove_all(pc.root() + "/out");
  std::string not_ready, complete;
  pc.enter().enter().enter();
  look_at(2, &not_ready);
  // The user switches the printer on (here: its folder appears) and presses Ok.
  pc.when_left(2, [this] { fs::create_directories(pc.root() + "/out"); });
  look_at(1, &complete);
  ASSERT_FALSE(run_dialog());
  SCOPED_TRACE(not_ready);
  EXPECT_EQ(not_ready.substr(81 * 9 + 24, 34).find("Error !!"), 13u);
  EXPECT_NE(not_ready.substr(81 * 11 + 24, 34).find("Printer not ready."), std::string::npos);
  EXPECT_NE(complete.substr(81 * 10 + 21, 38).find("Print Out Complete."), std::string::npos) << complete;
  EXPECT_NE(complete.substr(81 * 11 + 21, 38).find("Press any key."), std::string::npos) << complete;
  EXPECT_EQ(edit_data_jobs, 1);
  EXPECT_EQ(content_of(lpt1), "EDIT DATA\n\r\f");
  // The question, the beep before "Printer not ready." and its box, "Print Out Complete.".
  EXPECT_EQ(pc.beeps(), 4);
  EXPECT_TRUE(screen_under_is_back()) << ScriptedPc::screen_dump();
}

// "Print Out Complete." stands alone on the screen under the dialog: the wait box before it (a column
// further right) leaves no edge beside it.
TEST_F(PrintDialog, PrintOutCompleteLeavesNothingOfTheWaitBoxBesideIt) {
  pc.enter();
  ASSERT_TRUE(run_dialog());
  ASSERT_EQ(centred_at(21, 10, 38), "Print Out Complete.");
  EXPECT_EQ(ScriptedPc::char_at(59, 8), 0xBB) << "the message box's own corner";
  for (int row = 8; row <= 14; ++row) {
    EXPECT_EQ(ScriptedPc::char_at(60, row), ' ') << "row " << row << "\n" << ScriptedPc::screen_dump();
    EXPECT_EQ(ScriptedPc::char_at(61, row), ' ') << "row " << row;
    EXPECT_EQ(ScriptedPc::attr_at(61, row), display_back_colour) << "row " << row;
  }
  EXPECT_EQ(ScriptedPc::attr_at(60, 8), display_back_colour);
  EXPECT_EQ(ScriptedPc::text_at(21, 14, 40), std::string(40, ' '));
}

TEST_F(PrintDialog, TheErrorBoxIsInTheGeneralMessageColourAndOkLooksAgain) {
  fs::remove_all(pc.root() + "/out");
  pc.enter().enter();
  ASSERT_TRUE(run_dialog());
  EXPECT_EQ(pc.beeps(), 5) << "the question, then twice the beep and the box of \"Printer not ready.\"";
  EXPECT_EQ(centred_at(24, 9, 34), "Error !!");
  EXPECT_EQ(centred_at(24, 11, 34), "Printer not ready.");
  EXPECT_EQ(ScriptedPc::attr_at(24, 9), general_message_colour);
  EXPECT_EQ(edit_data_jobs, 0);
}

TEST_F(PrintDialog, CancelAtPrinterNotReadyPrintsNothing) {
  fs::remove_all(pc.root() + "/out");
  pc.enter().text("c");
  ASSERT_FALSE(run_dialog());
  EXPECT_EQ(edit_data_jobs, 0);
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_FALSE(fs::exists(lpt1));
  EXPECT_TRUE(screen_under_is_back()) << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::screen_dump().find("Print Out"), std::string::npos);
}

TEST_F(PrintDialog, AJobThatFailsIsReportedWithItsReason) {
  const std::string target = "|cat > /dev/null; echo 'lp: the queue is stopped' >&2; exit 3";
  pc::attach_printer(target.c_str());
  pc.enter();
  ASSERT_TRUE(run_dialog());
  SCOPED_TRACE(ScriptedPc::screen_dump());
  EXPECT_EQ(edit_data_jobs, 1);
  EXPECT_EQ(centred_at(21, 10, 38), "Error !");
  EXPECT_EQ(centred_at(21, 11, 38), "Print Out Failed.");
  EXPECT_EQ(centred_at(21, 12, 38), "cat exited with status 3: lp: the");
  EXPECT_EQ(centred_at(21, 13, 38), "queue is stopped");
  EXPECT_EQ(centred_at(21, 15, 38), "Press any key.");
  EXPECT_EQ(ScriptedPc::attr_at(21, 11), general_message_colour);
  EXPECT_EQ(ScriptedPc::screen_dump().find("Print Out Complete."), std::string::npos);
}

TEST_F(PrintDialog, F5OpensTheDialogOfTheEditDataOnEveryScreen) {
  install_print_hot_key();
  help_screen = 123;
  help_topic = 46;
  pc.fkey(5).enter().enter();
  testpc::run_script([] {
    get_command();
    EXPECT_EQ(pending_command, cmd_redraw);
    EXPECT_EQ(help_topic, 46) << "the screen's help context comes back";
  });
  EXPECT_EQ(edit_data_jobs, 1);
  EXPECT_EQ(content_of(lpt1), "EDIT DATA\n\r\f");
}

TEST_F(PrintDialog, F5InsideTheDialogOpensNoSecondOne) {
  install_print_hot_key();
  hot_key_busy = 0;   // as the File menu opens it
  pc.fkey(5).enter().enter();
  ASSERT_FALSE(run_dialog());
  EXPECT_EQ(edit_data_jobs, 1);
  EXPECT_EQ(pc.beeps(), 2) << "one question and one \"Print Out Complete.\"";
  EXPECT_EQ(hot_key_busy, 0);
  EXPECT_TRUE(screen_under_is_back());
}

TEST_F(PrintDialog, AJobThisProgramDoesNotHaveIsNotOffered) {
  ASSERT_FALSE(testpc::run_script([] { print_dialog(100, print_job_help_text, 7); })) << "nothing waited for a key";
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_TRUE(screen_under_is_back());
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- in the main program ----

class MainProgramPrint : public PrintDialog {
 protected:
  void SetUp() override {
    PrintDialog::SetUp();
    install_disk_error_handler();
    hook_timer_tick();
    set_image_defaults();
    free_source_image();
    companion_job = 0;
    install_edit_data_print_job();
    testpc::put_stand_in_program(pc.root(), "qdxprn");
  }
  void TearDown() override {
    unhook_timer_tick();
    PrintDialog::TearDown();
  }
};

TEST_F(MainProgramPrint, OkWithAReadyPrinterHandsTheEditDataToTheCompanionAndPrintsNothing) {
  pc.enter();
  run_dialog();
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(fs::path(pc.execs[0]).filename(), "qdxprn");
  ASSERT_EQ(pc.temp_at_exec.size(), 6198u);
  EXPECT_EQ(pc.temp_at_exec[46], 1) << "state block C: the companion's job is the edit data";
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_FALSE(fs::exists(lpt1));
}

TEST_F(MainProgramPrint, ACompanionThatCannotBeStartedIsSaidAndNothingIsPrinted) {
  pc.enter().enter();
  ASSERT_FALSE(run_dialog());
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_FALSE(pc::dos_exists("qdx.tmp")) << "no resume from a hand-over that did not happen";
}

}  // namespace

// The companion program in the scripted PC: its start-up from the temporary files the main program wrote,
// the backdrop, the jobs, and the hand back to the main program, with its failures.
#include "companion/companion.h"
#include "print/report.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/source_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "pc/dos.h"
#include "pc/printer.h"
#include "shell/home_screen.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/handover_files.h"
#include "support/host.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/screen_look.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "unit/report_images.h"

namespace {

using testpc::content_of;
using testpc::put_file;
namespace fs = std::filesystem;
using testpc::ScriptedPc;
using testpc::trimmed;

// What the program leaves at the moment it replaces itself.
class WatchingPc : public ScriptedPc {
 public:
  int exec_program(const char* path) override {
    screen_at_exec = screen_dump();
    tick_hooked = pc::tick_handler() != nullptr;
    error_handler_set = pc::critical_error_handler() != nullptr;
    return ScriptedPc::exec_program(path);
  }
  std::string screen_at_exec;
  bool tick_hooked = true;
  bool error_handler_set = true;
};

// The screen at one key wait.
using Look = testpc::ScreenLook;

const std::string blank_row(80, ' ');
const char menu_bar_row[] = "  File  Model  Edit  Program  Setup                                   F1=Help   ";

class Companion : public ::testing::Test {
 protected:
  void SetUp() override {
    testpc::reset_all_state();
    pc::set_critical_error_handler(testpc::record_disk_error);
    pc::printer_reset();
    lpt1 = pc.root() + "/lpt1.txt";
    pc::attach_printer(lpt1.c_str());
    source_memory_limit = -1;
    pc.exec_result = 0;   // the stand-in PC comes back from a replacement that worked
    make_main_program();
  }
  void TearDown() override {
    unhook_timer_tick();
    free_source_image();
    source_memory_limit = -1;
    pc::printer_reset();
    pc::set_critical_error_handler(nullptr);
    testpc::reset_all_state();
  }

  std::string folder() const { return pc.drive_folder('A'); }
  // The temporary files in the current directory.
  static std::string temp_data() { return content_of("qdx.tmp"); }
  static std::string temp_source() { return content_of("qdxs.tmp"); }
  void make_main_program() { testpc::put_stand_in_program(pc.root(), "qdx71r"); }
  void remove_main_program() { fs::remove(pc.root() + "/qdx71r"); }

  // What the main program hands over: a trunking system 1 and a conventional system 12 with their
  // lockouts set apart, the scan switch on "Scan list", and a source set holding a copy of system 1 as
  // source system 3. Then the working state is a fresh program's again.
  void hand_over_from_main(int job, int merge, int aux = 0) {
    init_program();
    free_source_image();
    make_system_of_format(0, format_trunking);
    set_system_name(0, "BASE ONE");
    make_system_of_format(11, format_conventional);
    set_system_name(11, "SIMPLEX ");
    set_word(system_table_at, static_cast<uint16_t>(get_word(system_table_at) | table_lockout_bit));
    set_word(system_table_at + 22, static_cast<uint16_t>(get_word(system_table_at + 22) & ~table_lockout_bit));
    set_option_flags(static_cast<uint16_t>(option_flags() & ~option_scan_fixed_bit));
    set_aux_switch(aux);
    int size = system_size(0);
    uint8_t* block = allocate_source_block(2, static_cast<uint16_t>(size));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, radio_image + readable_record(0), static_cast<size_t>(size));
    source_group_count[2] = radio_image[group_count_at];
    set_text(data_file_name, "RADIO1.810");
    set_text(source_file_name, "LIBRARY.81S");
    merge_mode = static_cast<uint8_t>(merge);
    companion_job = static_cast<uint8_t>(job);
    home_screen.home_column = 0;
    home_screen.home_row = 11;   // the main program's cursor on system 12
    ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
    ASSERT_EQ(save_source_file("qdxs.tmp", name_as_given), 0);
    sent_data = temp_data();
    sent_source = temp_source();
    sent_report = reportimages::printed_report();   // what the job prints, at the scripted PC's time
    ASSERT_EQ(sent_data.size(), 6198u);
    fresh_program();
  }

  // A new process: nothing of the main program's run is left.
  void fresh_program() {
    unhook_timer_tick();
    free_source_image();
    set_image_defaults();
    set_text(data_file_name, "QDX71R.810");
    set_text(source_file_name, "QDX71R.81S");
    merge_mode = 0;
    companion_job = 0;
    eeprom_display_enabled = 0;
    companion_help_topic = 0;
    pc::printer_reset();
    pc::attach_printer(lpt1.c_str());
    reset_screen_state();
    reset_keyboard_state();
  }

  // Runs the companion, started without an access code, until it ends (its result) or the script runs out
  // (-1).
  int run() {
    int result = -1;
    pc::attach_printer(lpt1.c_str());
    testpc::run_script([&] {
      char name[] = "qdxprn";
      char* argv[] = {name, nullptr};
      result = companion_program(1, argv);
    });
    return result;
  }

  // The companion's start-up without an access code.
  static void start_up() {
    char name[] = "qdxprn";
    char* argv[] = {name, nullptr};
    companion_start_up(1, argv);
  }

  // qdx.tmp as sent, but for the tick count of block A, which runs on in the companion.
  static std::string without_ticks(std::string file) {
    if (file.size() > 41) file[40] = file[41] = 0;
    return file;
  }

  WatchingPc pc;
  std::string lpt1;
  std::string sent_data, sent_source, sent_report;
};

// Page 1's header at the scripted PC's time: the report's first lines.
const std::string page_1_header = std::string(5, ' ') +
                                  "<< VANTREL HX-310/320/230 Radio Programming Information >>\n\r" +
                                  std::string(65, ' ') + "Page : 1\n\r\n\r" + std::string(48, ' ') +
                                  "Dec. 22 2026\t10:15 AM\n\r\n\r";

TEST_F(Companion, PrintsTheEditDataOverTheSystemInformationScreenAndHandsBack) {
  hand_over_from_main(1, 0);
  Look during;
  pc.enter();
  pc.when_left(1, [&] { during.take(); });
  ASSERT_EQ(run(), 0);
  SCOPED_TRACE(during.dump);

  // The backdrop: the main program's home screen, in the companion's LockOut variant, system 1 highlighted.
  EXPECT_EQ(during.row(0), menu_bar_row);
  EXPECT_EQ(during.at(3, 2, 27), "Model Type : HX-310[800MHz]");
  EXPECT_EQ(during.at(50, 2, 26), "Data File   : RADIO1.810  ");
  EXPECT_EQ(during.at(50, 3, 26), "Source File : LIBRARY.81S ");
  EXPECT_EQ(during.at(5, 5, 24), "< LockOut = Selectable >");
  EXPECT_EQ(during.at(3, 6, 35), "No.  Format        Name     LockOut");
  EXPECT_EQ(during.at(43, 6, 35), "No.  Format        Name     LockOut");
  EXPECT_EQ(during.at(3, 7, 35), " 1 : Trunking      BASE ONE   No   ");
  EXPECT_EQ(during.at(3, 18, 35), "12 : Conventional  SIMPLEX    Yes  ");
  EXPECT_EQ(during.attr(3, 7), feature_highlight_colour) << "system 1 is highlighted";
  EXPECT_EQ(during.attr(3, 8), display_back_colour);
  EXPECT_EQ(during.attr(3, 18), display_back_colour) << "the main program's cursor is not the companion's";
  // The job's end.
  EXPECT_EQ(trimmed(during.at(21, 10, 38)), "Print Out Complete.");
  EXPECT_EQ(trimmed(during.at(21, 11, 38)), "Press any key.");
  EXPECT_EQ(content_of(lpt1), sent_report);
  EXPECT_EQ(sent_report.rfind(page_1_header, 0), 0u);
  EXPECT_EQ(pc::printer_jobs(), 1);

  // The hand back: the same work in both files, a blank screen with "Now Loading Program." off drive C.
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(fs::path(pc.execs[0]).filename(), "qdx71r");
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
  EXPECT_EQ(temp_source(), sent_source);
  std::string screen = pc.screen_at_exec;
  for (int r : {0, 5, 9, 15, 24}) EXPECT_EQ(screen.substr(r * 81, 80), blank_row) << r;
  EXPECT_EQ(screen.substr(12 * 81 + 20, 40), "\xBA          Now Loading Program.        \xBA");
  EXPECT_FALSE(pc.tick_hooked);
  EXPECT_FALSE(pc.error_handler_set);
  EXPECT_EQ(companion_run.companion_exit_message[0], 0);
}

TEST_F(Companion, OnDriveCTheScreenIsOnlyBlankBeforeTheMainProgram) {
  hand_over_from_main(1, 0);
  fs::copy(folder() + "/qdx.tmp", pc.drive_folder('C') + "/qdx.tmp");
  fs::copy(folder() + "/qdxs.tmp", pc.drive_folder('C') + "/qdxs.tmp");
  ASSERT_EQ(chdir(pc.drive_folder('C').c_str()), 0);
  pc.enter();
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(pc.execs.size(), 1u);
  std::string blank_screen;
  for (int r = 0; r < 25; ++r) blank_screen += blank_row + "\n";
  EXPECT_EQ(pc.screen_at_exec, blank_screen);
}

TEST_F(Companion, TheBackdropShowsLockOutWhateverTheScanSwitch) {
  struct Case {
    bool scan_fixed;
    int aux;
    const char* mode_line;
  };
  const Case cases[] = {{false, 0, "< LockOut = Selectable >"},
                        {false, 3, "< LockOut = Fixed >     "},
                        {true, 0, "< LockOut = Selectable >"},
                        {true, 1, "< LockOut = Fixed >     "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scan_fixed << " " << c.aux);
    hand_over_from_main(1, 0, c.aux);
    if (c.scan_fixed) {
      // The main program's own screen shows the lockout column too then.
      init_program();
      ASSERT_EQ(load_data_file("qdx.tmp", name_as_given), 0);
      set_option_flags(static_cast<uint16_t>(option_flags() | option_scan_fixed_bit));
      ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
      fresh_program();
    }
    testpc::run_script([] {
      start_up();
      draw_companion_backdrop();
    });
    EXPECT_EQ(ScriptedPc::text_at(5, 5, 24), c.mode_line);
    EXPECT_EQ(ScriptedPc::text_at(3, 6, 35), "No.  Format        Name     LockOut");
    EXPECT_EQ(ScriptedPc::text_at(22, 7, 15), "BASE ONE   No  ");
    EXPECT_EQ(ScriptedPc::text_at(22, 18, 15), "SIMPLEX    Yes ");
    EXPECT_EQ(ScriptedPc::text_at(2, 24, 38), "Arrows:Move  Space,F2:Select  Alt:Menu");
    EXPECT_EQ(help_screen, 123);
    EXPECT_EQ(help_topic, 46);
  }
}

TEST_F(Companion, TheMergeScreenBackdropIsTheCompanionsVariant) {
  hand_over_from_main(1, 1);
  testpc::run_script([] {
    start_up();
    draw_companion_backdrop();
  });
  SCOPED_TRACE(ScriptedPc::screen_dump());
  EXPECT_EQ(ScriptedPc::row_text(0), menu_bar_row);
  EXPECT_EQ(ScriptedPc::text_at(29, 4, 21), "< Merge Information >");
  EXPECT_EQ(ScriptedPc::text_at(50, 2, 26), "Data File   : RADIO1.810  ");
  EXPECT_EQ(ScriptedPc::text_at(3, 7, 26), " 1 : Trunking     BASE ONE");
  EXPECT_EQ(ScriptedPc::text_at(50, 9, 26), " 3 : Trunking     BASE ONE");
  EXPECT_EQ(ScriptedPc::text_at(50, 22, 26), "16 : Not Used             ") << "source systems 1-16";
  EXPECT_EQ(ScriptedPc::text_at(3, 22, 24), "16 : Not Used           ") << "data systems 1-16";
  for (int r = 7; r <= 22; ++r) {
    EXPECT_EQ(ScriptedPc::text_at(31, r, 17), "\xB3" "Data Sys.  ->  \xB3") << r;
    EXPECT_EQ(ScriptedPc::text_at(41, r, 2), "  ") << r;
  }
  EXPECT_EQ(ScriptedPc::attr_at(9, 5), feature_highlight_colour) << "\" Data File \" is marked";
  EXPECT_EQ(ScriptedPc::attr_at(56, 5), display_back_colour);
  EXPECT_EQ(trimmed(ScriptedPc::row_text(24)), "Arrow:Move  Alt Menu  Tab:Change  F7:Copy  Alt:Menu");
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 8), "  Arrow:");
  EXPECT_EQ(help_screen, 12);
  EXPECT_EQ(help_topic, 45);
}

TEST_F(Companion, PrintingFromTheMergeScreenPrintsAndKeepsMergeMode) {
  hand_over_from_main(1, 1);
  Look during;
  pc.enter();
  pc.when_left(1, [&] { during.take(); });
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(during.at(29, 4, 21), "< Merge Information >") << during.dump;
  EXPECT_EQ(trimmed(during.at(21, 10, 38)), "Print Out Complete.") << during.dump;
  EXPECT_EQ(content_of(lpt1), sent_report);
  ASSERT_EQ(pc.execs.size(), 1u);
  std::string data = temp_data();
  ASSERT_EQ(data.size(), 6198u);
  EXPECT_EQ(data[42], 1) << "merge_mode goes back as it came";
  EXPECT_EQ(without_ticks(data), without_ticks(sent_data));
  EXPECT_EQ(temp_source(), sent_source);
}

TEST_F(Companion, FileNotFoundComesBackAfterEveryKeyUntilTheMainProgramIsThere) {
  hand_over_from_main(1, 0);
  remove_main_program();
  Look first_box, second_box;
  pc.enter().text("x").enter();
  pc.when_left(2, [&] { first_box.take(); });
  pc.when_left(1, [&] {
    second_box.take();
    make_main_program();   // the disk with the main program is back
  });
  ASSERT_EQ(run(), 0);
  SCOPED_TRACE(first_box.dump);
  EXPECT_EQ(first_box.at(25, 9, 1), "\xC9");
  EXPECT_EQ(first_box.at(26, 10, 26), "      File not found.     ");
  EXPECT_EQ(first_box.at(26, 11, 26), "    Insert Another Disk.  ");
  EXPECT_EQ(first_box.at(26, 12, 26), std::string(26, ' '));
  EXPECT_EQ(first_box.at(26, 13, 26), "       Press any key.     ");
  EXPECT_EQ(first_box.at(25, 14, 1), "\xC8");
  EXPECT_EQ(first_box.at(52, 14, 1), "\xBC");
  EXPECT_EQ(first_box.row(24).substr(0, 12), "  Esc:Quit  ");
  EXPECT_EQ(second_box.at(26, 10, 26), "      File not found.     ") << "the box again after a key";
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
  EXPECT_EQ(companion_run.companion_exit_message[0], 0);
}

TEST_F(Companion, EscAtFileNotFoundWritesTheWorkBackAndSaysHowToResume) {
  hand_over_from_main(1, 0);
  remove_main_program();
  pc.enter().esc();
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(pc.execs.empty());
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
  EXPECT_EQ(temp_source(), sent_source);
  EXPECT_EQ(std::string(companion_run.companion_exit_message),
            "qdxprn: the main program qdx71r was not found.\nThe work is kept in qdx.tmp and qdxs.tmp in this "
            "folder:\n  " +
                fs::canonical(folder()).string() + "\nStarting qdx71r there resumes it.\n");
  EXPECT_EQ(pc::tick_handler(), nullptr);
}

TEST_F(Companion, AMainProgramThatCannotBeStartedEndsTheCompanionInsteadOfTryingAgain) {
  hand_over_from_main(1, 0);
  pc.exec_result = ENOEXEC;
  pc.enter();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(pc.execs.size(), 1u) << "one try";
  EXPECT_EQ(pc.script_left(), 0u);
  std::string message = companion_run.companion_exit_message;
  EXPECT_EQ(message.find("qdxprn: the main program qdx71r could not be started (Exec format error).\n"), 0u)
      << message;
  EXPECT_NE(message.find("\nThe work is kept in qdx.tmp and qdxs.tmp in this folder:\n  " +
                         fs::canonical(folder()).string() + "\nStarting qdx71r there resumes it.\n"),
            std::string::npos)
      << message;
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
}

TEST_F(Companion, AnUnreadableDataFileIsReportedAndNeitherFileIsRewritten) {
  hand_over_from_main(1, 0);
  std::string cut = sent_data.substr(0, 3000);
  put_file(folder() + "/qdx.tmp", cut);
  std::string box;
  pc.enter();
  pc.when_left(1, [&] { box = ScriptedPc::text_at(21, 12, 38); });
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(trimmed(box), "Invalid Data. Press any key.");
  EXPECT_EQ(pc.script_left(), 0u) << "the message waited for its key";
  EXPECT_FALSE(fs::exists(lpt1)) << "no job on the defaults";
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_EQ(temp_data(), cut);
  EXPECT_EQ(temp_source(), sent_source);
  ASSERT_EQ(pc.execs.size(), 1u) << "the main program gets the files as they were";
}

TEST_F(Companion, ASourceSetThatDidNotFitInMemoryIsNotWrittenBackShort) {
  hand_over_from_main(1, 0);
  source_memory_limit = 4;
  std::string box;
  pc.enter().enter();
  pc.when_left(2, [&] { box = ScriptedPc::text_at(21, 12, 38); });
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(trimmed(box), "Out Of Memory. Press Any key.");
  EXPECT_EQ(content_of(lpt1), sent_report) << "the edit data does not need the source set";
  EXPECT_EQ(temp_source(), sent_source);
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
}

TEST_F(Companion, PrinterNotReadyIsSaidAndCancelSkipsTheJob) {
  hand_over_from_main(1, 0);
  lpt1 = pc.root() + "/missing/lpt1.txt";
  std::string box;
  pc.text("c");
  pc.when_left(1, [&] { box = ScriptedPc::screen_dump(); });
  ASSERT_EQ(run(), 0);
  EXPECT_NE(box.find("Error !!"), std::string::npos) << box;
  EXPECT_NE(box.find("Printer not ready."), std::string::npos) << box;
  EXPECT_EQ(pc::printer_jobs(), 0);
  ASSERT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
}

TEST_F(Companion, OkAtPrinterNotReadyPrintsOnceThePrinterIsThere) {
  hand_over_from_main(1, 0);
  lpt1 = pc.root() + "/later/lpt1.txt";
  pc.enter().enter();
  pc.when_left(2, [this] { fs::create_directories(pc.root() + "/later"); });
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(content_of(lpt1), sent_report);
}

TEST_F(Companion, WorkThatCannotBeWrittenBackEndsTheCompanionWithoutTheMainProgram) {
  const std::string disk = folder() + "/RO";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(chdir(disk.c_str()), 0);
  hand_over_from_main(1, 0);
  bool read_only = mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  if (read_only) {
    std::string box;
    pc.enter().enter().enter().enter();
    pc.when_left(3, [&] { box = ScriptedPc::text_at(21, 12, 38); });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(trimmed(box), "Write Protect. Press any key.");
    EXPECT_TRUE(pc.execs.empty()) << "no main program on half-written files";
    EXPECT_EQ(content_of(disk + "/qdx.tmp"), sent_data);
    EXPECT_EQ(std::string(companion_run.companion_exit_message),
              "qdxprn: the work could not be written back to qdx.tmp and qdxs.tmp.\nqdx.tmp and qdxs.tmp are kept "
              "as the main program wrote them, in this folder:\n  " +
                  fs::canonical(disk).string() + "\nStarting qdx71r there resumes the work from them.\n");
  }
  ASSERT_EQ(chdir(folder().c_str()), 0);
  umount2(disk.c_str(), MNT_DETACH);
  if (!read_only) GTEST_SKIP() << "cannot make the tmpfs read-only";
}

// Test mode with no radio on the line: "Check Connection. Retry or Cancel ?" and Cancel; nothing is printed
// and the work goes back as it came.
TEST_F(Companion, TestModeIsNoPrintOutAndHandsBackWithTheWork) {
  hand_over_from_main(2, 0);
  pc.text("C");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(pc::printer_jobs(), 0);
  EXPECT_FALSE(fs::exists(lpt1));
  EXPECT_EQ(pc.execs.size(), 1u);
  EXPECT_EQ(without_ticks(temp_data()), without_ticks(sent_data));
  EXPECT_EQ(temp_data()[46], 2);
}

TEST_F(Companion, WithoutTemporaryFilesTheHelpTopicJobRunsOnTheDefaults) {
  int topic_printed = -1;
  static int* topic = nullptr;
  topic = &topic_printed;
  fresh_program();
  pc.enter();
  testpc::run_script([] {
    start_up();
    print_jobs.help_text = [](int page) {
      *topic = page;
      print_text(1, 0, "HELP");
      return 1;
    };
    run_companion_job();
  });
  EXPECT_EQ(topic_printed, 0);
  EXPECT_EQ(content_of(lpt1), "HELP\n\r");
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_STREQ(source_file_name, "QDX71R.81S");
}

TEST_F(Companion, TheAccessCodeCountsOnlyUntilTheMainProgramsFlagIsRead) {
  struct Case {
    bool handed_over;
    const char* argument;
    int enabled;
  };
  const Case cases[] = {{false, "9xdumpee", 1}, {false, "other", 0}, {true, "9XDUMPEE", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    fresh_program();
    fs::remove(folder() + "/qdx.tmp");
    if (c.handed_over) hand_over_from_main(1, 0);
    testpc::run_script([&] {
      char name[] = "qdxprn";
      char code[16];
      std::snprintf(code, sizeof code, "%s", c.argument);
      char* argv[] = {name, code, nullptr};
      companion_start_up(2, argv);
    });
    EXPECT_EQ(eeprom_display_enabled, c.enabled);
  }
}

TEST_F(Companion, F5InTheCompanionPrintsTheEditDataWithoutAnotherHandOver) {
  hand_over_from_main(2, 0);
  pc.fkey(5).enter().enter();
  testpc::run_script([] {
    start_up();
    draw_companion_backdrop();
    get_command();
  });
  EXPECT_EQ(content_of(lpt1), sent_report);
  EXPECT_TRUE(pc.execs.empty());
  EXPECT_EQ(pending_command, cmd_redraw);
}

}  // namespace

// The main program's start, settings file and exit, run in the scripted PC.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "image/image.h"
#include "pc/config.h"
#include "pc/dos.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/host.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
using testpc::read_host;
using testpc::ScriptedPc;
using testpc::trimmed;
using testpc::write_host;

const uint8_t colour_defaults[10] = {0x1F, 0x6F, 0x5F, 0x2F, 0x3F, 0x4E, 0x7F, 0x7F, 0x0E, 0x01};

// Builds the 80-byte record: ten colours at 0, the colour mode at 10, the port at 11, the data
// folder at 12 and the help folder at 40. Each text has 28 bytes, and the bytes from 68 on stay
// zero.
std::vector<uint8_t> settings_record(uint8_t colour_mode_byte, uint8_t com, const char* dir, const char* help) {
  // The zero fill also ends the two texts, since they are copied below without their terminators.
  std::vector<uint8_t> r(80, 0);
  const uint8_t colours[10] = {0x17, 0x2E, 0x4F, 0x30, 0x1E, 0x4E, 0x70, 0x71, 0x0C, 0x08};
  std::memcpy(r.data(), colours, 10);
  r[10] = colour_mode_byte;
  r[11] = com;
  // The text must stay under 28 bytes, or it would run into the help folder at 40.
  std::memcpy(r.data() + 12, dir, std::strlen(dir));
  std::memcpy(r.data() + 40, help, std::strlen(help));
  return r;
}

class MainProgram : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts on a scripted PC of its
  // own.
  ScriptedPc pc_;
  std::string settings_path() const { return pc_.drive_folder('A') + "/QDX71R.BK"; }
  // The order matters: load_settings replaces what init_program has set, and a missing or short
  // file leaves those values standing.
  void start() {
    init_program();
    load_settings();
  }
};

TEST_F(MainProgram, WithoutSettingsFileStartsBlackAndWhiteOnCom1AndWritesTheFile) {
  start();
  EXPECT_EQ(colour_mode, 1);
  EXPECT_EQ(com_port, 0);
  EXPECT_STREQ(data_dir, "A:\\QDX71R\\DATA");
  EXPECT_STREQ(help_path, "A:\\QDX71R");
  EXPECT_EQ(display_back_colour, 0x0F);   // monochrome roles
  EXPECT_EQ(input_data_colour, 0x70);
  // Black and white changes the colours in use, not the stored block: its first byte is still 0x1F
  // while display_back_colour is 0x0F.
  EXPECT_EQ(0, std::memcmp(colour_block, colour_defaults, 10));

  save_settings();
  std::vector<uint8_t> saved = read_host(settings_path());
  ASSERT_EQ(saved.size(), 80u);
  EXPECT_EQ(0, std::memcmp(saved.data(), colour_defaults, 10));
  EXPECT_EQ(saved[10], 1);
  EXPECT_EQ(saved[11], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 12)), "A:\\QDX71R\\DATA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 40)), "A:\\QDX71R");
  for (int i = 68; i < 80; ++i) EXPECT_EQ(saved[i], 0) << i;
}

TEST_F(MainProgram, ColourSettingsApplyOnAColourAdapter) {
  write_host(settings_path(), settings_record(0, 0, "A:\\MYDATA", "C:\\HELP"));
  start();
  EXPECT_EQ(colour_mode, 0);
  // With mode 0 the roles come straight from the record: byte 0 gives 0x17, byte 1 gives 0x2E,
  // byte 8 gives 0x0C and byte 9 gives 0x08.
  EXPECT_EQ(display_back_colour, 0x17);
  EXPECT_EQ(input_data_colour, 0x2E);
  EXPECT_EQ(hot_key_colour, 0x0C);
  EXPECT_EQ(shadow_colour, 0x08);
  EXPECT_STREQ(data_dir, "A:\\MYDATA");
  EXPECT_STREQ(help_path, "C:\\HELP");
}

TEST_F(MainProgram, ColourSettingsOnAMonochromeAdapterAreForcedToBlackAndWhite) {
  // Has to be set before start(), which decides the colour mode by the adapter.
  pc::machine.adapter = pc::Adapter::mono;
  write_host(settings_path(), settings_record(0, 0, "A:\\MYDATA", "C:\\HELP"));
  start();
  EXPECT_EQ(mono_display, 1);
  EXPECT_EQ(colour_mode, 1);
  EXPECT_EQ(display_back_colour, 0x0F);
  save_settings();
  std::vector<uint8_t> saved = read_host(settings_path());
  ASSERT_EQ(saved.size(), 80u);
  // The file asked for mode 0, and the forced mode 1 is what gets written back.
  EXPECT_EQ(saved[10], 1);
  EXPECT_EQ(saved[0], 0x17);   // the user's colours are kept for a colour adapter
}

TEST_F(MainProgram, ShortSettingsFileChangesNothing) {
  std::vector<uint8_t> record = settings_record(0, 0, "A:\\MYDATA", "C:\\HELP");
  // One byte short of the 80. The record is dropped whole, although its colours and folders are
  // complete.
  record.resize(79);
  write_host(settings_path(), record);
  start();
  EXPECT_EQ(colour_mode, 1);
  EXPECT_STREQ(data_dir, "A:\\QDX71R\\DATA");
  EXPECT_EQ(0, std::memcmp(colour_block, colour_defaults, 10));
}

// A small tmpfs mounted for one test and taken away after it.
struct Tmpfs {
  std::string folder;
  // Stays false when the mount fails, as it does without the needed privileges; the tests then
  // skip instead of failing.
  bool mounted = false;
  Tmpfs(const std::string& at, const char* options) : folder(at) {
    fs::create_directories(folder);
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  // A remount keeps the contents, so the old settings file must be written before this call.
  bool make_read_only(const char* options) {
    return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options) == 0;
  }
  // The detach flag lets the unmount succeed although the test has made this folder the current
  // directory; a plain unmount would report it busy. As a local of the test, the mount goes before
  // the fixture's pc_ does.
  ~Tmpfs() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
  }
};

// The message of the error box ("Error !" above it), without the blanks that centre it.
std::string error_box_message() {
  // The title is looked for on row 10 and the message read from row 12, both 38 cells wide from
  // column 21. Without the title the result is empty, so stray text is not taken for a message.
  std::string title = ScriptedPc::text_at(21, 10, 38);
  if (title.find("Error !") == std::string::npos) return "";
  std::string line = ScriptedPc::text_at(21, 12, 38);
  size_t begin = line.find_first_not_of(' ');
  // Both ends count: with the first character at 4 and the last at 9, six are kept. A blank row
  // gives an empty string.
  return begin == std::string::npos ? "" : line.substr(begin, line.find_last_not_of(' ') - begin + 1);
}

TEST_F(MainProgram, SavingToAWriteProtectedDiskSaysSoWaitsForAKeyAndKeepsTheOldFile) {
  Tmpfs disk(pc_.drive_folder('A') + "/RO", "size=64k");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<uint8_t> old_record = settings_record(0, 0, "A:\\MYDATA", "C:\\HELP");
  write_host(disk.folder + "/QDX71R.BK", old_record);
  if (!disk.make_read_only("size=64k")) GTEST_SKIP() << "cannot make the tmpfs read-only";
  // The program looks for its settings in the current directory, so this puts both the loading and
  // the saving on the small disk.
  ASSERT_EQ(chdir(disk.folder.c_str()), 0);
  start();
  // Makes the record to be saved differ from the old one; otherwise an overwritten file would pass
  // the last check.
  set_text(data_dir, "A:\\OTHER");
  // Queued ahead of the save, because the error box waits for a key inside save_settings.
  pc_.key(testpc::scan::space, ' ');
  save_settings();
  EXPECT_EQ(error_box_message(), "Write Protect. Press any key.") << ScriptedPc::screen_dump();
  EXPECT_EQ(pc_.script_left(), 0u) << "the message waits for a key";
  // The error is cleared once it has been shown, so it does not spoil the next disk operation.
  EXPECT_EQ(disk_error, 0);
  EXPECT_EQ(read_host(disk.folder + "/QDX71R.BK"), old_record);
}

TEST_F(MainProgram, SavingToAFullDiskSaysDiskFullAndKeepsTheOldFile) {
  // One page of room, and the old file fills it.
  Tmpfs disk(pc_.drive_folder('A') + "/FULL", "size=4k");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<uint8_t> old_record = settings_record(0, 0, "A:\\MYDATA", "C:\\HELP");
  // tmpfs hands out whole pages, so these 80 bytes use up the 4 KB and leave no room for a second
  // file.
  write_host(disk.folder + "/QDX71R.BK", old_record);
  ASSERT_EQ(chdir(disk.folder.c_str()), 0);
  start();
  pc_.key(testpc::scan::space, ' ');
  save_settings();
  EXPECT_EQ(error_box_message(), "Disk Full. Press any key.") << ScriptedPc::screen_dump();
  EXPECT_EQ(pc_.script_left(), 0u);
  EXPECT_EQ(read_host(disk.folder + "/QDX71R.BK"), old_record);
  size_t entries = 0;
  // Counts regular files, so a leftover temporary file beside the old one would make it 2.
  for (const auto& e : fs::directory_iterator(disk.folder)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "no half-written file is left behind";
}

TEST_F(MainProgram, ADriveThatIsNotReadyIsShownOnReadingAndOnSaving) {
  // The current directory's drive loses its folder.
  start();
  // Done after start(), so that start-up still finds the drive and the failure falls on the two
  // calls under test.
  fs::remove_all(pc_.drive_folder('A'));
  // Reading shows the message and goes on with the defaults: it waits for no key.
  EXPECT_NO_THROW(load_settings());
  EXPECT_EQ(error_box_message(), "Disk not inserted. Press any key.") << ScriptedPc::screen_dump();
  EXPECT_EQ(disk_error, 0);
  EXPECT_EQ(colour_mode, 1);
  EXPECT_STREQ(data_dir, "A:\\QDX71R\\DATA");
  EXPECT_EQ(0, std::memcmp(colour_block, colour_defaults, 10));
  // Saving shows it too, and waits.
  std::memset(pc::video_memory, 0, sizeof pc::video_memory);
  // Loading needed no key, so one is queued only now, and saving has to use it up.
  pc_.key(testpc::scan::space, ' ');
  save_settings();
  EXPECT_EQ(error_box_message(), "Disk not inserted. Press any key.") << ScriptedPc::screen_dump();
  EXPECT_EQ(pc_.script_left(), 0u);
  EXPECT_EQ(disk_error, 0);
}

TEST_F(MainProgram, Com2FallsBackToCom1WithoutASecondPort) {
  struct Case {
    bool second_port;
    uint8_t expected;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    // The host device behind the first port; an empty name, as the second port has in the first
    // case, means there is no such port.
    pc::machine.com[0] = "/dev/null";
    pc::machine.com[1] = c.second_port ? "/dev/null" : "";
    // The port byte is 1 in both cases. It survives as com_port 1 when the second port exists and
    // falls back to 0 when it does not.
    write_host(settings_path(), settings_record(1, 1, "A:\\QDX71R\\DATA", "A:\\QDX71R"));
    start();
    EXPECT_EQ(com_port, c.expected) << "second port " << c.second_port;
  }
}

TEST(AccessCode, IsComparedWithoutRegardToCaseAndComesFromTheMachineConfiguration) {
  // This test has no fixture, so it sets the global configuration to its defaults here and puts it
  // back at the end.
  pc::machine = pc::MachineConfig{};
  struct Case {
    const char* argument;
    bool match;
  } cases[] = {{"9XDUMPEE", true}, {"9xdumpee", true}, {"9XdUmPeE", true}, {"9XDUMPE", false},
               {"9XDUMPEEE", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(is_access_code(c.argument), c.match) << (c.argument ? c.argument : "none");
  pc::machine.access_code = "1ABCDEFG";
  EXPECT_TRUE(is_access_code("1abcdefg"));
  // A new code replaces the default one and is not accepted alongside it.
  EXPECT_FALSE(is_access_code("9XDUMPEE"));
  pc::machine = pc::MachineConfig{};
}

TEST(DiskErrorHandler, RecordsTheFirstErrorByItsCode) {
  struct Case {
    // 0 and 2 have codes of their own; the other values tried, 0x0C and 1, share code 3.
    uint16_t di;
    uint8_t code;
  } cases[] = {{0, 1}, {2, 2}, {0x0C, 3}, {1, 3}};
  for (const Case& c : cases) {
    // Needed in each round, because the handler keeps the first error and would ignore the later
    // cases.
    disk_error = 0;
    EXPECT_EQ(disk_error_handler(0, c.di), 0);   // always "ignore"
    EXPECT_EQ(disk_error, c.code) << c.di;
  }
  disk_error = 2;
  // On a clear disk_error this call would record 1, so the 2 below shows that the earlier error
  // won.
  disk_error_handler(0, 0);
  EXPECT_EQ(disk_error, 2);   // an error already recorded stays
  disk_error = 0;
}

TEST_F(MainProgram, StartUpNamesTheFilesOfThe800MHzModelWhateverModelWasSetBefore) {
  // The image defaults name the source file after the model in force; start-up names both again after
  // the 800 MHz test frequencies have made the model 800 MHz.
  model_type = model_900;
  init_program();
  EXPECT_EQ(model_type, model_800);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_STREQ(source_file_name, "QDX71R.81S");
}

TEST_F(MainProgram, TimerTickCountsEighteenTicksASecond) {
  start();
  tick_count = 0;
  // Moving the clock does not count anything yet; service_timer then delivers the ticks that have
  // become due.
  pc_.advance_ms(1000);
  pc::service_timer();
  EXPECT_EQ(tick_count, 18);
  pc_.advance_ms(1000 * 3600);   // an hour wraps the 16-bit count
  pc::service_timer();
  // At about 18.2 ticks a second, 3601 seconds give slightly more than 65,535, so the expected
  // count is a small number after the wrap.
  EXPECT_EQ(tick_count, static_cast<uint16_t>(static_cast<uint64_t>(3601 * pc::ticks_per_second)));
  unhook_timer_tick();
  uint16_t before = tick_count;
  pc_.advance_ms(1000);
  pc::service_timer();
  EXPECT_EQ(tick_count, before);
}

TEST_F(MainProgram, StartShowsTheTitleScreenInBlackAndWhite) {
  pc_.wait_ms(10);   // the title screen waits for this pause, then for a key that is not there
  char arg0[] = "qdx71r";
  char* argv[] = {arg0, nullptr};
  // The script runs out at the wait for a key, and the exception leaves main_program before its
  // own exit steps.
  EXPECT_THROW(main_program(1, argv), testpc::ScriptEnded);
  EXPECT_EQ(ScriptedPc::text_at(22, 5, 34), "QDX-71R RADIO PROGRAMMING SOFTWARE");
  EXPECT_EQ(ScriptedPc::text_at(22, 7, 32), " FOR HX-310/320/210 SERIES RADIO");
  EXPECT_EQ(ScriptedPc::text_at(22, 11, 22), "       VERSION    3.02");
  EXPECT_EQ(ScriptedPc::text_at(22, 12, 28), "       RELEASE    04/06/1998");
  EXPECT_EQ(ScriptedPc::text_at(22, 20, 29), "      Press any key to start.");
  // Code page 437 double-line characters: the frame runs along the edge of the 80 by 25 screen.
  EXPECT_EQ(ScriptedPc::char_at(0, 0), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(79, 0), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(0, 12), 0xBA);
  EXPECT_EQ(ScriptedPc::char_at(0, 24), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(79, 24), 0xBC);
  EXPECT_EQ(ScriptedPc::char_at(40, 0), 0xCD);
  EXPECT_EQ(ScriptedPc::attr_at(40, 12), 0x0F);   // display back colour, monochrome value
  EXPECT_EQ(eeprom_display_enabled, 0);
  // The exception skipped the normal exit, so the slots still open are released here for the tests
  // that follow.
  free_all_slots();
}

// A terminal that cannot report Alt pressed alone: the title screen names the key that stands for it, and
// the home screen's key-help line names it in place of Alt.
TEST_F(MainProgram, TheAltStandInIsNamedOnTheTitleScreenAndInTheKeyHelp) {
  char arg0[] = "qdx71r";
  char* argv[] = {arg0, nullptr};
  EXPECT_THROW(main_program(1, argv), testpc::ScriptEnded);
  EXPECT_EQ(trimmed(ScriptedPc::row_text(21)), "\xBA" + std::string(78, ' ') + "\xBA") << "kitty: nothing to name";
  free_all_slots();

  pc_.set_alt_stand_in("F12");
  pc_.wait_ms(10);
  EXPECT_THROW(main_program(1, argv), testpc::ScriptEnded);
  EXPECT_EQ(ScriptedPc::text_at(12, 21, 56), "Alt alone (the menu bar, Abort) is F12 on this terminal.");
  EXPECT_EQ(ScriptedPc::text_at(22, 20, 29), "      Press any key to start.");
  free_all_slots();

  pc_.text(" ");
  EXPECT_THROW(main_program(1, argv), testpc::ScriptEnded);
  EXPECT_EQ(ScriptedPc::row_text(24), testpc::padded("  Arrows:Move  Space,F2:Select  F12:Menu"));
  free_all_slots();
}

TEST_F(MainProgram, ExitLeavesABlankScreenTheCursorAtTopLeftAndTheHandlersGivenBack) {
  // Set before the program starts, so finding 6 and 7 at the end shows that the caller's cursor
  // shape was put back.
  pc::set_cursor_shape(6, 7);
  // Title screen key, then F3 and Ok on the Exit dialog.
  pc_.key(testpc::scan::space, ' ').fkey(3).text("O");
  char arg0[] = "qdx71r";
  char arg1[] = "9xDumPee";
  char* argv[] = {arg0, arg1, nullptr};
  EXPECT_EQ(main_program(2, argv), 0);
  EXPECT_EQ(eeprom_display_enabled, 1);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(ScriptedPc::char_at(col, row), 0) << col << "," << row;
      // 7 is the PC's normal light grey on black, checked in every cell so that no coloured
      // remains pass.
      ASSERT_EQ(ScriptedPc::attr_at(col, row), 7) << col << "," << row;
    }
  int col = -1, row = -1;
  pc::get_cursor_position(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  uint8_t start_line = 0, end_line = 0;
  pc::get_cursor_shape(&start_line, &end_line);
  EXPECT_EQ(start_line, 6);
  EXPECT_EQ(end_line, 7);
  // No handler was installed before the run, so giving them back means null.
  EXPECT_EQ(pc::tick_handler(), nullptr);
  EXPECT_EQ(pc::critical_error_handler(), nullptr);
  EXPECT_EQ(read_host(settings_path()).size(), 80u);
  for (int n = 0; n < 120; ++n) EXPECT_FALSE(slot_is_open(n)) << n;
}

}  // namespace

namespace {

TEST_F(MainProgram, ResumesFromTheTemporaryFilesWithoutTheTitleScreen) {
  // What a hand-over leaves behind: a 900 MHz image with a name of its own, and the access-code flag.
  init_program();
  set_image_defaults();
  set_test_frequency_defaults_900();
  radio_image[0x0C0] = 'H';
  set_text(data_file_name, "SHOP7.910");
  eeprom_display_enabled = 1;
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  ASSERT_TRUE(fs::exists(pc_.drive_folder('A') + "/qdx.tmp"));

  // No key for a title screen: F3 and Ok at once. Started without the access code, the flag comes back
  // from the temporary file.
  pc_.fkey(3).text("O");
  char arg0[] = "qdx71r";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(main_program(1, argv), 0);
  EXPECT_EQ(model_type, model_900);
  EXPECT_STREQ(data_file_name, "SHOP7.910");
  EXPECT_EQ(radio_image[0x0C0], 'H');
  EXPECT_EQ(eeprom_display_enabled, 1);
  // Exit deletes the temporary files, so the next start shows the title screen again.
  EXPECT_FALSE(fs::exists(pc_.drive_folder('A') + "/qdx.tmp"));
}

}  // namespace

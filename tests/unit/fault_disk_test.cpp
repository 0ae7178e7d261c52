// Disk faults at every file operation that writes: a write-protected disk, a drive that is not ready, a full
// disk and a folder that is gone, each at the Save of a data file and of a source file, the Delete of a data
// file, the two temporary files of the hand-over, the settings file and a printer that prints to a file.
// The user is told what went wrong, the file that was there before is still there as it was, and no
// temporary file is left behind.
//
// The files live on drive B:, a small tmpfs of its own (the faults are made on it: remounted read-only,
// filled up, its folder moved away); where this machine cannot mount one, the tests are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "file_screens/file_action.h"
#include "files/source_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "pc/config.h"
#include "pc/dos.h"
#include "pc/printer.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "support/sim_port.h"
#include "ui/printer.h"
#include "unit/file_test_support.h"

namespace {

namespace fs = std::filesystem;
using filetest::Bytes;

enum class Fault { write_protected, not_ready, full, folder_gone };
enum class Operation { save_data, save_source, delete_data, temporary_data, temporary_source, settings, printer };

const char* fault_name(Fault f) {
  switch (f) {
    case Fault::write_protected: return "WriteProtected";
    case Fault::not_ready: return "NotReady";
    case Fault::full: return "Full";
    case Fault::folder_gone: return "FolderGone";
  }
  return "";
}

const char* operation_name(Operation o) {
  switch (o) {
    case Operation::save_data: return "SaveDataFile";
    case Operation::save_source: return "SaveSourceFile";
    case Operation::delete_data: return "DeleteDataFile";
    case Operation::temporary_data: return "TemporaryDataFile";
    case Operation::temporary_source: return "TemporarySourceFile";
    case Operation::settings: return "SettingsFile";
    case Operation::printer: return "PrinterFile";
  }
  return "";
}

// The file each operation writes (or deletes), in the work folder.
const char* target_of(Operation o) {
  switch (o) {
    case Operation::save_data:
    case Operation::delete_data: return "RADIO1.810";
    case Operation::save_source: return "LIBRARY.81S";
    case Operation::temporary_data: return "qdx.tmp";
    case Operation::temporary_source: return "qdxs.tmp";
    case Operation::settings: return "QDX71R.BK";
    case Operation::printer: return "PRINT.TXT";
  }
  return "";
}

// The files of the hand-over and the settings file are written to the current folder, the others to the data
// folder or the printer's file.
bool in_current_folder(Operation o) {
  return o == Operation::temporary_data || o == Operation::temporary_source || o == Operation::settings;
}

// What the user is told; nullptr when the operation goes through (a full disk does not stop a delete).
const char* message_for(Fault f, Operation o) {
  if (o == Operation::printer) return "Printer not ready.";   // LPT1 is not ready while its file cannot be written
  switch (f) {
    case Fault::write_protected: return "Write Protect. Press any key.";
    case Fault::not_ready: return "Disk not inserted. Press any key.";
    case Fault::full: return o == Operation::delete_data ? nullptr : "Disk Full. Press any key.";
    case Fault::folder_gone:
      // The File dialogs look for the data folder before they write; the current folder gone is as the disk
      // taken out.
      return in_current_folder(o) ? "Disk not inserted. Press any key." : "Drive or Path not found.";
  }
  return "";
}

// A scripted PC whose user reads the screen each time the program waits for a key, and types then.
class WatchingPc : public testpc::PatientUserPc {
 public:
  using PatientUserPc::PatientUserPc;
  std::vector<std::string> screens;
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (for_keys && deadline_us > now_us() && pc::queued_events() == 0) screens.push_back(screen_dump());
    PatientUserPc::wait(deadline_us, for_keys);
  }
  bool showed(const std::string& text) const {
    for (const std::string& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

Bytes pattern_bytes(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 5);
  return b;
}

// The edit-data print jobs of the test: a few lines, and many pages.
int print_lines(int count) {
  for (int i = 0; i < count; ++i) print_text(1, 4, "CITY     TRUNKING  GROUP 1  ENC 12  DEC 12");
  return 1;
}
int print_some_lines() { return print_lines(40); }
int print_many_lines() { return print_lines(1000); }

class DiskFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = pc_.root() + "/disk";
    fs::create_directories(disk_);
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted_ = true;
    drive_ = disk_ + "/B";
    work_ = drive_ + "/QDX";
    fs::create_directories(work_);
    pc::machine.drives[1] = drive_;
    ASSERT_EQ(chdir(work_.c_str()), 0);

    testpc::reset_toolkit();
    filetest::fresh_state(1);
    set_text(data_dir, "B:\\QDX");
    set_text(data_file_name, "RADIO1.810");
    set_text(source_file_name, "LIBRARY.81S");
    testpc::fill_pattern(radio_image, 21);
    filetest::put_source_system(0, 40, 0x00, 1);
    pc::attach_printer((work_ + "/PRINT.TXT").c_str());
    print_jobs.edit_data = print_some_lines;

    // What was there before, each file with bytes of its own.
    uint8_t seed = 1;
    for (const char* name : {"RADIO1.810", "LIBRARY.81S", "qdx.tmp", "qdxs.tmp", "QDX71R.BK", "PRINT.TXT"})
      filetest::write_host(work_ + "/" + name, pattern_bytes(name[0] == 'Q' ? 80 : 6152, seed++));
  }

  void TearDown() override {
    pc::printer_reset();
    testpc::reset_toolkit();
    free_source_image();
    pc::set_critical_error_handler(nullptr);
    if (mounted_) {
      (void)!chdir(pc_.root().c_str());
      umount2(disk_.c_str(), MNT_DETACH);
    }
  }

  // Makes the fault; false when this machine cannot make it. The disk taken out, or the folder gone, under
  // the current folder takes that folder (and the file in it) along.
  bool make(Fault f, Operation o) {
    std::error_code ec;
    if (in_current_folder(o) && (f == Fault::not_ready || f == Fault::folder_gone)) {
      fs::remove_all(f == Fault::not_ready ? drive_ : work_, ec);
      return !ec;
    }
    switch (f) {
      case Fault::write_protected:
        return mount("tmpfs", disk_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") == 0;
      case Fault::not_ready:
        // The drive's folder is not there: the disk is out of the drive.
        fs::rename(drive_, drive_ + ".out", ec);
        return !ec;
      case Fault::full:
        fill_disk();
        return true;
      case Fault::folder_gone:
        fs::rename(work_, work_ + ".gone", ec);
        return !ec;
    }
    return false;
  }

  // Everything the disk has left goes to a file outside the work folder.
  void fill_disk() const {
    std::ofstream fill(disk_ + "/FILL.BIN", std::ios::binary);
    std::vector<char> block(4096, 'F');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) fill.flush();
  }

  void undo(Fault f) {
    std::error_code ec;
    switch (f) {
      case Fault::write_protected: mount("tmpfs", disk_.c_str(), "tmpfs", MS_REMOUNT, "size=256k"); break;
      case Fault::not_ready: fs::rename(drive_ + ".out", drive_, ec); break;
      case Fault::full: fs::remove(disk_ + "/FILL.BIN", ec); break;
      case Fault::folder_gone: fs::rename(work_ + ".gone", work_, ec); break;
    }
  }

  // The operation as the user starts it, with the keys that answer its questions and its message.
  void run(Operation o) {
    switch (o) {
      case Operation::save_data:
      case Operation::save_source:
        save_as_source = o == Operation::save_source ? 1 : 0;
        pc_.text("O").enter();   // Ok to "Warning Over Write !!", then the message
        confirm_file_action(kind_save);
        break;
      case Operation::delete_data:
        set_text(file_dialog.chosen_name, "RADIO1.810");
        pc_.text("O").enter();
        confirm_file_action(kind_delete);
        break;
      case Operation::temporary_data:
        pc_.enter();
        save_data_file("qdx.tmp", name_as_given);
        break;
      case Operation::temporary_source:
        pc_.enter();
        save_source_file("qdxs.tmp", name_as_given);
        break;
      case Operation::settings:
        pc_.enter();
        save_settings();
        break;
      case Operation::printer:
        pc_.text("O").text("C").text("C");   // Ok to print, Cancel at "Printer not ready.", a key at the end
        print_dialog(60, print_job_edit_data, 0);
        break;
    }
  }

  // Every file of the machine's folders (the drives and the disk), by host path.
  std::set<std::string> all_files() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(pc_.root(), ec))
      if (e.is_regular_file()) names.insert(e.path().string());
    return names;
  }

  WatchingPc pc_{"C"};
  std::string disk_, drive_, work_;
  bool mounted_ = false;
};

class DiskFault : public DiskFixture, public ::testing::WithParamInterface<std::tuple<Fault, Operation>> {};

TEST_P(DiskFault, TellsTheUserKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  Fault fault = std::get<0>(GetParam());
  Operation operation = std::get<1>(GetParam());
  std::string target = work_ + "/" + target_of(operation);
  Bytes before = filetest::read_host(target);
  std::set<std::string> files_before = all_files();
  if (!make(fault, operation)) GTEST_SKIP() << "this machine cannot make the fault";
  bool ended = testpc::run_script([&] { run(operation); });
  undo(fault);

  EXPECT_FALSE(ended) << "the operation still waits for the user:\n" << testpc::ScriptedPc::screen_dump();
  const char* message = message_for(fault, operation);
  if (message) {
    EXPECT_TRUE(pc_.showed(message)) << "expected \"" << message << "\"; last screen:\n"
                                     << (pc_.screens.empty() ? std::string("(none)") : pc_.screens.back());
  }
  if (in_current_folder(operation) && (fault == Fault::not_ready || fault == Fault::folder_gone))
    EXPECT_FALSE(filetest::host_exists(target)) << "written into a folder that is gone";
  else if (message)
    EXPECT_EQ(filetest::read_host(target), before) << "the previous " << target_of(operation) << " changed";
  else
    EXPECT_FALSE(filetest::host_exists(target)) << "the delete did not go through";
  // Nothing new anywhere: no temporary file beside the target, no file put on another drive instead.
  for (const std::string& file : all_files()) EXPECT_EQ(files_before.count(file), 1u) << "left behind: " << file;
  EXPECT_EQ(disk_error, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWrite, DiskFault,
    ::testing::Combine(::testing::Values(Fault::write_protected, Fault::not_ready, Fault::full, Fault::folder_gone),
                       ::testing::Values(Operation::save_data, Operation::save_source, Operation::delete_data,
                                         Operation::temporary_data, Operation::temporary_source,
                                         Operation::settings, Operation::printer)),
    [](const ::testing::TestParamInfo<std::tuple<Fault, Operation>>& info) {
      return std::string(operation_name(std::get<1>(info.param))) + "_" + fault_name(std::get<0>(info.param));
    });

// A disk that fills up while a job is printed to its file: the job is taken out of the file again.
TEST_F(DiskFixture, PrinterFileThatFillsTheDiskFailsTheJobAndKeepsTheFile) {
  std::string target = work_ + "/PRINT.TXT";
  Bytes before = filetest::read_host(target);
  // Room for a little, not for the job's 46 KB.
  fill_disk();
  fs::resize_file(disk_ + "/FILL.BIN", fs::file_size(disk_ + "/FILL.BIN") - 16384);
  print_jobs.edit_data = print_many_lines;
  pc_.text("O").enter();
  EXPECT_FALSE(testpc::run_script([] { print_dialog(60, print_job_edit_data, 0); })) << testpc::ScriptedPc::screen_dump();
  EXPECT_TRUE(pc_.showed("Print Out Failed.")) << (pc_.screens.empty() ? std::string() : pc_.screens.back());
  EXPECT_EQ(filetest::read_host(target), before);
}

}  // namespace

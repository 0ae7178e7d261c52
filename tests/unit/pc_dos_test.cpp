#include "pc/dos.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/pc.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Records like the main program's handler: the first error as 1 write protected, 2 not ready, 3 other.
int recorded_error = 0;
int handler_calls = 0;
uint16_t last_ax = 0;

int record_error(uint16_t ax, uint16_t di) {
  ++handler_calls;
  last_ax = ax;
  if (recorded_error == 0) recorded_error = di == 0 ? 1 : di == 2 ? 2 : 3;
  return 0;
}

// A temporary folder with drives A: and C:, the current directory at A:\ and the recording handler.
class DosTest : public testpc::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (HasFatalFailure()) return;
    pc::machine = pc::MachineConfig{};
    pc::machine.drives[0] = root + "/A";
    pc::machine.drives[2] = root + "/C";
    fs::create_directories(root + "/A");
    fs::create_directories(root + "/C");
    old_cwd = fs::current_path();
    fs::current_path(root + "/A");
    pc::set_critical_error_handler(record_error);
    recorded_error = 0;
    handler_calls = 0;
    pc::free_space_override = -1;
  }

  void TearDown() override {
    fs::current_path(old_cwd);
    for (const std::string& m : mounts) umount2(m.c_str(), MNT_DETACH);
    pc::set_critical_error_handler(nullptr);
    pc::free_space_override = -1;
    TempFolderTest::TearDown();
  }

  std::string a(const std::string& below) const { return root + "/A/" + below; }

  struct PathCase {
    const char* dos;
    const char* host;   // below the temporary folder
  };
  void expect_host_paths(std::initializer_list<PathCase> cases) const {
    for (const PathCase& c : cases) EXPECT_EQ(pc::host_path(c.dos), root + "/" + c.host) << c.dos;
  }

  static std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A small tmpfs at `folder`; false when this machine does not allow it.
  bool mount_tmpfs(const std::string& folder, const char* options) {
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts.push_back(folder);
    return true;
  }

  fs::path old_cwd;
  std::vector<std::string> mounts;
};

// ---- paths ----------------------------------------------------------------------------------------------

TEST_F(DosTest, ComponentsAreMatchedWithoutRegardToCase) {
  put(a("QDX71R/Data/Radio1.810"), "x");
  fs::create_directories(a("Mixed"));
  fs::create_directories(a("mixed"));
  expect_host_paths({
      {"A:\\qdx71r\\DATA\\RADIO1.810", "A/QDX71R/Data/Radio1.810"},
      {"a:/QDX71R/data/radio1.810", "A/QDX71R/Data/Radio1.810"},
      {"A:\\QDX71R\\.\\DATA\\", "A/QDX71R/Data"},
      {"A:\\qdx71r\\NEW\\Later.810", "A/QDX71R/NEW/Later.810"},   // what is not there keeps its spelling
      {"A:\\MIXED", "A/Mixed"},                                    // no exact name: first in byte order
      {"A:\\mixed", "A/mixed"},                                    // the exact name
      {"C:\\", "C"},
  });
  EXPECT_EQ(pc::host_path("B:\\X.810"), "");
  EXPECT_EQ(handler_calls, 0);
}

TEST_F(DosTest, RelativePathsStartAtTheCurrentDirectory) {
  put(a("QDX71R/DATA/RADIO1.810"), "x");
  fs::current_path(a("QDX71R"));
  EXPECT_EQ(pc::current_drive(), 0);
  EXPECT_EQ(pc::current_directory(), "QDX71R");
  expect_host_paths({
      {"data\\radio1.810", "A/QDX71R/DATA/RADIO1.810"},
      {"QDX71R.BK", "A/QDX71R/QDX71R.BK"},
      {"\\QDX71R.BK", "A/QDX71R.BK"},
      {"A:DATA", "A/QDX71R/DATA"},
      {"C:X.810", "C/X.810"},          // another drive's current directory is its root
      {"", "A/QDX71R"},
  });
  EXPECT_TRUE(pc::dos_exists("DATA\\RADIO1.810"));

  fs::current_path(root + "/C");
  EXPECT_EQ(pc::current_drive(), 2);
  EXPECT_EQ(pc::current_directory(), "");
  EXPECT_EQ(pc::host_path("X.810"), root + "/C/X.810");
}

TEST_F(DosTest, TheCurrentDriveIsTheInnermostFolderHoldingTheCurrentDirectory) {
  fs::create_directories(a("QDX71R/DATA"));
  pc::machine.drives[3] = a("QDX71R");
  fs::current_path(a("QDX71R/DATA"));
  EXPECT_EQ(pc::current_drive(), 3);
  EXPECT_EQ(pc::current_directory(), "DATA");

  fs::current_path(root);   // no drive holds it: the first drive, at its root
  EXPECT_EQ(pc::current_drive(), 0);
  EXPECT_EQ(pc::current_directory(), "");
  EXPECT_EQ(pc::host_path("X.810"), a("X.810"));
}

TEST_F(DosTest, DotDotNeverLeavesTheDrive) {
  put(root + "/outside.txt", "secret");
  fs::create_directories(a("QDX71R"));
  EXPECT_EQ(pc::host_path("A:\\..\\..\\outside.txt"), a("outside.txt"));
  EXPECT_EQ(pc::host_path("A:\\QDX71R\\..\\..\\X"), a("X"));
  EXPECT_FALSE(pc::dos_exists("A:\\..\\outside.txt"));
  fs::current_path(a("QDX71R"));
  EXPECT_EQ(pc::host_path("..\\..\\..\\outside.txt"), a("outside.txt"));
  EXPECT_EQ(pc::host_path("..\\QDX71R\\..\\Y"), a("Y"));
}

TEST_F(DosTest, SymbolicLinksInsideADriveAreFollowed) {
  put(a("QDX71R/DATA/RADIO1.810"), "abc");
  fs::create_directory_symlink(a("QDX71R"), a("LINK"));
  EXPECT_TRUE(pc::dos_is_directory("A:\\link\\data"));
  EXPECT_EQ(pc::dos_file_size("A:\\LINK\\DATA\\RADIO1.810"), 3);
}

// ---- file queries ---------------------------------------------------------------------------------------

TEST_F(DosTest, ExistsSizeAndDelete) {
  put(a("QDX71R/DATA/RADIO1.810"), "12345");
  EXPECT_TRUE(pc::dos_exists("A:\\QDX71R\\DATA\\radio1.810"));
  EXPECT_TRUE(pc::dos_exists("A:\\QDX71R\\DATA"));
  EXPECT_TRUE(pc::dos_is_directory("A:\\QDX71R\\DATA"));
  EXPECT_FALSE(pc::dos_is_directory("A:\\QDX71R\\DATA\\RADIO1.810"));
  EXPECT_FALSE(pc::dos_exists("A:\\QDX71R\\DATA\\RADIO2.810"));
  EXPECT_EQ(pc::dos_file_size("A:\\QDX71R\\DATA\\RADIO1.810"), 5);
  EXPECT_EQ(pc::dos_file_size("A:\\QDX71R\\DATA"), -1);
  EXPECT_EQ(pc::dos_file_size("A:\\QDX71R\\DATA\\RADIO2.810"), -1);

  EXPECT_NE(pc::dos_delete("A:\\QDX71R\\DATA"), 0);   // folders are not deleted
  EXPECT_TRUE(fs::is_directory(a("QDX71R/DATA")));
  EXPECT_NE(pc::dos_delete("A:\\QDX71R\\DATA\\RADIO2.810"), 0);
  EXPECT_EQ(pc::dos_delete("a:\\qdx71r\\data\\Radio1.810"), 0);
  EXPECT_FALSE(fs::exists(a("QDX71R/DATA/RADIO1.810")));
  EXPECT_EQ(handler_calls, 0);
}

// ---- critical errors ------------------------------------------------------------------------------------

TEST_F(DosTest, AnAbsentDriveOrMissingDriveFolderIsNotReady) {
  pc::machine.drives[3] = root + "/gone";   // configured, but its folder is not there
  pc::machine.drives[4] = root + "/plain";  // configured, but a file
  put(root + "/plain", "");
  const std::function<bool(const char*)> operations[] = {
      [](const char* p) { return pc::dos_open(p, pc::OpenMode::read) < 0; },
      [](const char* p) { return pc::dos_open(p, pc::OpenMode::write) < 0; },
      [](const char* p) { return pc::dos_open(p, pc::OpenMode::read_write) < 0; },
      [](const char* p) { return !pc::dos_exists(p); },
      [](const char* p) { return pc::dos_delete(p) != 0; },
      [](const char* p) { return pc::dos_file_size(p) == -1; },
      [](const char* p) {
        pc::FindData fd;
        return pc::dos_find_first(p, 0, &fd) != 0;
      },
  };
  for (const char* path : {"B:\\X.810", "D:\\X.810", "E:\\X.810"}) {
    for (const auto& op : operations) {
      recorded_error = 0;
      handler_calls = 0;
      EXPECT_TRUE(op(path)) << path;
      EXPECT_EQ(recorded_error, 2) << path;
      EXPECT_EQ(handler_calls, 1) << path;
      EXPECT_EQ(last_ax & 0xFF, path[0] - 'A') << path;   // AL: the drive
    }
  }
  uint32_t c, s, b;
  recorded_error = 0;
  EXPECT_EQ(pc::dos_free_space(2, &c, &s, &b), -1);   // drive 2 is B:
  EXPECT_EQ(recorded_error, 2);
}

TEST_F(DosTest, TheHandlerIsToldWhetherTheCallWasAWrite) {
  pc::dos_open("B:\\X.810", pc::OpenMode::read);
  EXPECT_EQ(last_ax & 0x0100, 0);
  pc::dos_open("B:\\X.810", pc::OpenMode::write);
  EXPECT_EQ(last_ax & 0x0100, 0x0100);
}

TEST_F(DosTest, AMissingFileOrFolderOnAPresentDriveJustFails) {
  EXPECT_LT(pc::dos_open("A:\\NONE.810", pc::OpenMode::read), 0);
  EXPECT_LT(pc::dos_open("A:\\NONE.810", pc::OpenMode::read_write), 0);
  EXPECT_LT(pc::dos_open("A:\\NOFOLDER\\NEW.810", pc::OpenMode::write), 0);
  EXPECT_FALSE(pc::dos_exists("A:\\NOFOLDER\\NEW.810"));
  pc::FindData fd;
  EXPECT_NE(pc::dos_find_first("A:\\NOFOLDER\\*.810", 0, &fd), 0);
  EXPECT_EQ(handler_calls, 0);
}

// A data file that is a FIFO nobody writes to, or a device: refused at once for reading and for update,
// without waiting for a writer.
TEST_F(DosTest, AFifoOrADeviceIsNoFileAndIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(a("PIPE.810").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", a("NULL.810").c_str()), 0);
  for (const char* path : {"A:\\PIPE.810", "A:\\NULL.810"}) {
    for (pc::OpenMode mode : {pc::OpenMode::read, pc::OpenMode::read_write}) {
      SCOPED_TRACE(path);
      auto opened = std::async(std::launch::async, [&] { return pc::dos_open(path, mode); });
      if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        int writer = open(a("PIPE.810").c_str(), O_WRONLY | O_NONBLOCK);   // lets the waiting open go on
        if (writer >= 0) close(writer);
        opened.wait();
        ADD_FAILURE() << "the open waited for a writer";
      }
      int handle = opened.get();
      EXPECT_LT(handle, 0);
      if (handle >= 0) pc::dos_close(handle);
    }
  }
  // A regular file still reads in blocking mode, whole.
  put(a("PLAIN.810"), "123456");
  int handle = pc::dos_open("A:\\PLAIN.810", pc::OpenMode::read);
  ASSERT_GE(handle, 0);
  char got[7] = {};
  EXPECT_EQ(pc::dos_read(handle, got, 6), 6);
  EXPECT_STREQ(got, "123456");
  pc::dos_close(handle);
}

TEST(DosCriticalCode, HostErrorsMapToTheirCriticalCodes) {
  const struct {
    int err;
    int code;
  } cases[] = {
      {EROFS, 0x00}, {EACCES, 0x00}, {EPERM, 0x00},                  // write protected
      {EIO, 0x0C},   {ENXIO, 0x0C},  {ESTALE, 0x0C}, {EBADF, 0x0C},  // any other
      {ENOENT, -1},  {ENOTDIR, -1},  {ENOSPC, -1},   {EDQUOT, -1},   {EISDIR, -1}, {ENAMETOOLONG, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::critical_code_for_errno(c.err), c.code) << c.err;
}

TEST_F(DosTest, AReadOnlyFileSystemIsWriteProtected) {
  if (!mount_tmpfs(a("RO"), "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  put(a("RO/KEEP.810"), "old");
  if (mount("tmpfs", a("RO").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "cannot make the tmpfs read-only";

  EXPECT_LT(pc::dos_open("A:\\RO\\KEEP.810", pc::OpenMode::write), 0);
  EXPECT_EQ(recorded_error, 1);
  recorded_error = 0;
  EXPECT_LT(pc::dos_open("A:\\RO\\NEW.810", pc::OpenMode::write), 0);
  EXPECT_EQ(recorded_error, 1);
  recorded_error = 0;
  EXPECT_NE(pc::dos_delete("A:\\RO\\KEEP.810"), 0);
  EXPECT_EQ(recorded_error, 1);
  recorded_error = 0;
  EXPECT_LT(pc::dos_open("A:\\RO\\KEEP.810", pc::OpenMode::read_write), 0);
  EXPECT_EQ(recorded_error, 1);

  recorded_error = 0;   // reading is fine
  int h = pc::dos_open("A:\\RO\\KEEP.810", pc::OpenMode::read);
  ASSERT_GE(h, 0);
  char buf[8] = {};
  EXPECT_EQ(pc::dos_read(h, buf, sizeof buf), 3);
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(std::string(buf), "old");
  EXPECT_EQ(recorded_error, 0);
}

// ---- reading and writing --------------------------------------------------------------------------------

TEST_F(DosTest, ReadingDeliversTheFileAndThenZero) {
  put(a("RADIO1.810"), "0123456789");
  int h = pc::dos_open("RADIO1.810", pc::OpenMode::read);
  ASSERT_GE(h, 0);
  char buf[16] = {};
  EXPECT_EQ(pc::dos_read(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(pc::dos_read(h, buf, 16), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(pc::dos_read(h, buf, 16), 0);
  EXPECT_EQ(pc::dos_seek(h, 2, 0), 2);
  EXPECT_EQ(pc::dos_read(h, buf, 1), 1);
  EXPECT_EQ(buf[0], '2');
  EXPECT_EQ(pc::dos_write(h, "x", 1), -1);   // opened for reading
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(pc::dos_read(h, buf, 1), -1);    // closed
  EXPECT_LT(pc::dos_open("A:\\", pc::OpenMode::read), 0);   // a folder is no file
}

TEST_F(DosTest, AWriteReplacesTheFileOnlyAtClose) {
  put(a("DATA.810"), "old content");
  int h = pc::dos_open("A:\\data.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::dos_write(h, "new", 3), 3);
  EXPECT_EQ(content_of(a("DATA.810")), "old content");
  std::vector<std::string> during = entries(root + "/A");
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].rfind(".DATA.810.", 0), 0u) << during[0];   // hidden, beside the target
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(content_of(a("DATA.810")), "new");
  EXPECT_EQ(entries(root + "/A"), std::vector<std::string>{"DATA.810"});
}

TEST_F(DosTest, AWriteThroughALinkReplacesTheFileItPointsTo) {
  put(a("QDX71R/DATA.810"), "old");
  fs::create_symlink(a("QDX71R/DATA.810"), a("LINK.810"));
  int h = pc::dos_open("LINK.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::dos_write(h, "new", 3), 3);
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_TRUE(fs::is_symlink(a("LINK.810")));
  EXPECT_EQ(content_of(a("QDX71R/DATA.810")), "new");
  EXPECT_EQ(entries(a("QDX71R")), std::vector<std::string>{"DATA.810"});
}

TEST_F(DosTest, AnAbandonedWriteLeavesTheOldFile) {
  put(a("DATA.810"), "old content");
  int h = pc::dos_open("DATA.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::dos_write(h, "new", 3), 3);
  pc::dos_abandon(h);
  EXPECT_EQ(content_of(a("DATA.810")), "old content");
  EXPECT_EQ(entries(root + "/A"), std::vector<std::string>{"DATA.810"});
  EXPECT_NE(pc::dos_close(h), 0);   // the handle is gone
}

TEST_F(DosTest, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs) {
  int h = pc::dos_open("NEW.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  ASSERT_EQ(pc::dos_close(h), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(a("NEW.810")).permissions(), static_cast<fs::perms>(0644 & ~mask));

  put(a("OWN.810"), "x");
  fs::permissions(a("OWN.810"), static_cast<fs::perms>(0600));
  h = pc::dos_open("OWN.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  ASSERT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(fs::status(a("OWN.810")).permissions(), static_cast<fs::perms>(0600));
}

TEST_F(DosTest, ReadWriteChangesTheFileInPlace) {
  put(a("QDX71R.BK"), "ABCDEF");
  int h = pc::dos_open("qdx71r.bk", pc::OpenMode::read_write);
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::dos_seek(h, 2, 0), 2);
  EXPECT_EQ(pc::dos_write(h, "xy", 2), 2);
  EXPECT_EQ(content_of(a("QDX71R.BK")), "ABxyEF");   // before the close already
  EXPECT_EQ(pc::dos_seek(h, 0, 2), 6);
  EXPECT_EQ(pc::dos_seek(h, -1, 1), 5);
  EXPECT_EQ(pc::dos_close(h), 0);
  EXPECT_EQ(entries(root + "/A"), std::vector<std::string>{"QDX71R.BK"});
}

TEST_F(DosTest, AFullDiskIsAShortWriteAndKeepsTheOldFile) {
  if (!mount_tmpfs(a("SMALL"), "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  put(a("SMALL/DATA.810"), "old content");
  int h = pc::dos_open("A:\\SMALL\\DATA.810", pc::OpenMode::write);
  ASSERT_GE(h, 0);
  std::vector<char> big(256 * 1024, 'n');
  long written = pc::dos_write(h, big.data(), static_cast<long>(big.size()));
  EXPECT_GE(written, 0);
  EXPECT_LT(written, static_cast<long>(big.size()));
  EXPECT_EQ(pc::dos_write(h, big.data(), 10), 0);   // nothing more goes in
  EXPECT_NE(pc::dos_close(h), 0);
  EXPECT_EQ(content_of(a("SMALL/DATA.810")), "old content");
  EXPECT_EQ(entries(a("SMALL")), std::vector<std::string>{"DATA.810"});
  EXPECT_EQ(handler_calls, 0);   // the caller says "Disk Full."
}

// ---- find-first / find-next -----------------------------------------------------------------------------

class FindTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    for (const char* name : {"RADIO1.810", "radio2.810", "RADIO3.81S", "NOEXT", "R.910", "Long-name-file.810",
                             "TOOLONGNAME.810", "A.B.C", ".RADIO1.810.Ab12Cd", "RADIO4.8100"})
      put(a(std::string("DATA/") + name), "1234");
    fs::create_directories(a("DATA/SUB.810"));
  }

  static std::vector<std::string> find_all(const char* pattern, uint8_t attributes) {
    std::vector<std::string> names;
    pc::FindData fd;
    for (int r = pc::dos_find_first(pattern, attributes, &fd); r == 0; r = pc::dos_find_next(&fd)) {
      names.push_back(fd.name);
      if (names.size() > 50) break;
    }
    return names;
  }
};

TEST_F(FindTest, MatchesDosPatternsOverTheNamesThatFit83) {
  using names = std::vector<std::string>;
  const struct {
    const char* pattern;
    uint8_t attributes;
    names found;
  } cases[] = {
      {"A:\\DATA\\*.810", 0, {"RADIO1.810", "radio2.810"}},
      {"a:\\data\\*.81?", 0, {"RADIO1.810", "RADIO3.81S", "radio2.810"}},
      {"A:\\DATA\\*.*", 0, {"NOEXT", "R.910", "RADIO1.810", "RADIO3.81S", "radio2.810"}},
      {"A:\\DATA\\*", 0, {"NOEXT"}},                       // no extension in the pattern: none in the name
      {"A:\\DATA\\*.", 0, {"NOEXT"}},
      {"A:\\DATA\\RADIO?.81S", 0, {"RADIO3.81S"}},
      {"A:\\DATA\\R?.910", 0, {"R.910"}},                  // "?" also stands for nothing at the end
      {"A:\\DATA\\RAD*XYZ.810", 0, {"RADIO1.810", "radio2.810"}},   // after "*" the name part is ignored
      {"A:\\DATA\\radio1.810", 0, {"RADIO1.810"}},
      {"A:\\DATA\\*.810", 0x10, {"RADIO1.810", "SUB.810", "radio2.810"}},
      {"A:\\DATA\\*.910", 0, {"R.910"}},
      {"A:\\DATA\\*.410", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_all(c.pattern, c.attributes), c.found) << c.pattern;
  EXPECT_EQ(handler_calls, 0);
}

TEST_F(FindTest, ReportsSizeAndAttributesAndWorksRelative) {
  fs::current_path(a("DATA"));
  pc::FindData fd;
  ASSERT_EQ(pc::dos_find_first("SUB.*", 0x10, &fd), 0);
  EXPECT_STREQ(fd.name, "SUB.810");
  EXPECT_EQ(fd.attributes, 0x10);
  ASSERT_EQ(pc::dos_find_first("radio1.*", 0, &fd), 0);
  EXPECT_STREQ(fd.name, "RADIO1.810");
  EXPECT_EQ(fd.attributes, 0x20);
  EXPECT_EQ(fd.size, 4u);
  EXPECT_NE(pc::dos_find_next(&fd), 0);
  EXPECT_NE(pc::dos_find_next(&fd), 0);   // stays at the end
}

TEST_F(FindTest, AFileDeletedDuringTheSearchIsSkipped) {
  pc::FindData fd;
  ASSERT_EQ(pc::dos_find_first("A:\\DATA\\*.*", 0, &fd), 0);
  EXPECT_STREQ(fd.name, "NOEXT");
  ASSERT_EQ(pc::dos_delete("A:\\DATA\\R.910"), 0);
  ASSERT_EQ(pc::dos_find_next(&fd), 0);
  EXPECT_STREQ(fd.name, "RADIO1.810");
}

TEST(DosName, FitsEightDotThree) {
  const struct {
    const char* name;
    bool fits;
  } cases[] = {
      {"RADIO1.810", true}, {"radio1.810", true},  {"QDX71R", true},    {"A", true},
      {"ABCDEFGH.XYZ", true}, {"A-B_C~1.$$$", true}, {"\x82T\xE9.TXT", true},
      {"", false},          {".810", false},       {"RADIO.", false},   {"ABCDEFGHI.810", false},
      {"RADIO.8100", false}, {"A.B.C", false},     {"MY FILE.810", false}, {"A*.810", false},
      {"A?.810", false},    {"A+B", false},        {"A,B", false},      {"A/B", false},
      {"A:B", false},       {"A;B", false},        {"A<B", false},      {"A=B", false},
      {"A>B", false},       {"A[B", false},        {"A\\B", false},     {"A]B", false},
      {"A|B", false},       {"A\"B", false},       {"A\tB", false},     {"A\x7F", false},
      {".", false},         {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::is_dos_name(c.name), c.fits) << c.name;
}

// ---- free space -----------------------------------------------------------------------------------------

TEST_F(DosTest, FreeSpaceIsTheOverrideExactlyAndCappedBelowTwoGigabytes) {
  const struct {
    long long bytes;
    unsigned long long reported;
  } cases[] = {
      {6143, 6143}, {6144, 6144}, {1457664, 1457664}, {0, 0}, {5'000'000'000LL, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    pc::free_space_override = c.bytes;
    uint32_t clusters = 0, per_cluster = 0, sector = 0;
    ASSERT_EQ(pc::dos_free_space(1, &clusters, &per_cluster, &sector), 0);
    EXPECT_EQ(1ULL * clusters * per_cluster * sector, c.reported) << c.bytes;
    EXPECT_GE(per_cluster, 1u);
    EXPECT_GE(sector, 1u);
  }
}

TEST_F(DosTest, FreeSpaceComesFromTheDrivesFileSystem) {
  if (!mount_tmpfs(root + "/C", "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  fs::current_path(root + "/C");
  uint32_t clusters = 0, per_cluster = 0, sector = 0;
  ASSERT_EQ(pc::dos_free_space(0, &clusters, &per_cluster, &sector), 0);   // 0: the current drive, C:
  unsigned long long free_bytes = 1ULL * clusters * per_cluster * sector;
  EXPECT_GT(free_bytes, 0u);
  EXPECT_LE(free_bytes, 64u * 1024u);
  ASSERT_EQ(pc::dos_free_space(1, &clusters, &per_cluster, &sector), 0);   // A: is on the big /tmp
  EXPECT_GT(1ULL * clusters * per_cluster * sector, 64u * 1024u);
  EXPECT_LE(1ULL * clusters * per_cluster * sector, 0x7FFFFFFFu);
}

}  // namespace

namespace {

// ---- the screen before a file service -------------------------------------------------------------------

// A back end that keeps the text row 0 of video memory held each time the screen was shown.
class ShownRows : public pc::HostBackend {
 public:
  void present() override { shown.emplace_back(reinterpret_cast<const char*>(pc::video_memory), 160); }
  std::vector<std::string> shown;
};

void put_row0(const char* text) {
  for (int i = 0; text[i] && i < 80; ++i) pc::video_memory[i * 2] = static_cast<uint8_t>(text[i]);
}

bool row0_was_shown(const ShownRows& b, const char* text) {
  for (const std::string& row : b.shown) {
    std::string chars;
    for (size_t i = 0; i < row.size(); i += 2) chars.push_back(row[i]);
    if (chars.find(text) != std::string::npos) return true;
  }
  return false;
}

// What the program drew before a file service (a wait box) is on the terminal before the service can block.
TEST_F(DosTest, TheScreenIsShownBeforeEachFileService) {
  ShownRows terminal;
  pc::Backend* before = pc::backend();
  pc::set_backend(&terminal);
  put(a("OLD.810"), "old");
  const struct {
    const char* name;
    std::function<void()> service;
  } services[] = {
      {"Please wait for saving", [] { pc::dos_close(pc::dos_open("NEW.810", pc::OpenMode::write)); }},
      {"Please wait for loading", [] {
         int h = pc::dos_open("OLD.810", pc::OpenMode::read);
         char buffer[8];
         pc::dos_read(h, buffer, sizeof buffer);
         pc::dos_close(h);
       }},
      {"Please wait for deleting", [] { pc::dos_delete("NEW.810"); }},
      {"Please wait for the list", [] {
         pc::FindData data;
         pc::dos_find_first("*.810", 0, &data);
       }},
  };
  for (const auto& s : services) {
    terminal.shown.clear();
    put_row0(s.name);
    s.service();
    EXPECT_TRUE(row0_was_shown(terminal, s.name)) << s.name;
  }
  pc::set_backend(before);
}

// ---- temporary files and the working folder's lock --------------------------------------------------------

TEST_F(DosTest, OnlyTemporaryFilesThatNobodyHoldsAreRemovedAsStale) {
  put(a(".RADIO1.810.Ab12Cd"), "left behind");
  put(a(".qdx.tmp.x9Y8z7"), "left behind");
  put(a(".bashrc"), "not a temporary file");
  put(a(".notes about it.txt.Ab12Cd"), "no DOS name: not ours");
  put(a(".RADIO1.810.toolong1"), "not six characters");
  put(a("RADIO1.810"), "old");
  int writing = pc::dos_open("RADIO1.810", pc::OpenMode::write);   // held while it is written
  ASSERT_GE(writing, 0);
  std::vector<std::string> before = entries(root + "/A");
  ASSERT_EQ(before.size(), 7u);

  EXPECT_EQ(pc::remove_stale_temporary_files(root + "/A"), 2);
  std::vector<std::string> after = entries(root + "/A");
  EXPECT_EQ(after.size(), 5u);
  EXPECT_TRUE(std::find(after.begin(), after.end(), ".bashrc") != after.end());
  EXPECT_TRUE(std::find(after.begin(), after.end(), ".RADIO1.810.toolong1") != after.end());
  EXPECT_TRUE(std::find(after.begin(), after.end(), ".notes about it.txt.Ab12Cd") != after.end());

  // The write in progress still has its temporary file and goes through.
  ASSERT_EQ(pc::dos_write(writing, "new", 3), 3);
  EXPECT_EQ(pc::dos_close(writing), 0);
  EXPECT_EQ(content_of(a("RADIO1.810")), "new");
}

TEST_F(DosTest, TheOwnTemporaryFilesGoAndTheOldFileStays) {
  put(a("RADIO1.810"), "old");
  int writing = pc::dos_open("RADIO1.810", pc::OpenMode::write);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(pc::dos_write(writing, "new", 3), 3);
  ASSERT_EQ(entries(root + "/A").size(), 2u);
  pc::remove_own_temporary_files();
  EXPECT_EQ(entries(root + "/A"), std::vector<std::string>{"RADIO1.810"});
  EXPECT_EQ(content_of(a("RADIO1.810")), "old");
  pc::dos_abandon(writing);
}

// The PDF printer's temporary file is one of the program's own: an ending signal while it is written
// removes it; once it has been put in place (forgotten), the signal leaves the placed file alone.
TEST_F(DosTest, AnOwnTemporaryFileMadeOutsideTheDosFilesGoesUntilItIsPlaced) {
  std::string templ = root + "/A/.lpt1-XXXXXX";
  int slot;
  int fd = pc::make_own_temporary(templ.data(), &slot);
  ASSERT_GE(fd, 0);
  int other = ::open(templ.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);   // held while it is written
  ::close(other);
  pc::remove_own_temporary_files();
  EXPECT_TRUE(entries(root + "/A").empty());
  ::close(fd);
  pc::forget_own_temporary(slot);

  templ = root + "/A/.lpt1-XXXXXX";
  fd = pc::make_own_temporary(templ.data(), &slot);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_EQ(rename(templ.c_str(), a("REPORT.pdf").c_str()), 0);
  pc::forget_own_temporary(slot);
  put(templ, "another program's file of that name");
  pc::remove_own_temporary_files();
  EXPECT_EQ(entries(root + "/A").size(), 2u);
}

TEST_F(DosTest, TheWorkingFolderLockIsHeldByOneProgram) {
  // Another program holds it: its process number is told, and nothing is taken.
  int other = ::open((root + "/A/" + pc::folder_lock_file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(write(other, "4242\n", 5), 5);
  long holder = 0;
  std::string why;
  EXPECT_EQ(pc::lock_working_folder(&holder, &why), pc::FolderLock::held);
  EXPECT_EQ(holder, 4242);
  EXPECT_FALSE(pc::working_folder_locked());
  ::close(other);

  // Let go: this program takes it, and writes its own number.
  EXPECT_EQ(pc::lock_working_folder(&holder, &why), pc::FolderLock::taken) << why;
  EXPECT_TRUE(pc::working_folder_locked());
  EXPECT_EQ(content_of(a(pc::folder_lock_file)), std::to_string(getpid()) + "\n");
  int again = ::open((root + "/A/" + pc::folder_lock_file).c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0) << "held against everyone else";
  ::close(again);

  // Handed on: the descriptor survives a program replacement, its number in the environment.
  pc::hand_on_folder_lock(true);
  const char* number = getenv("QDX71R_FOLDER_LOCK");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(fcntl(std::atoi(number), F_GETFD) & FD_CLOEXEC, 0);
  pc::hand_on_folder_lock(false);
  EXPECT_EQ(getenv("QDX71R_FOLDER_LOCK"), nullptr);
  pc::release_folder_lock();
  EXPECT_FALSE(pc::working_folder_locked());
}

}  // namespace

// The backups folder: the names of the backups, a second backup in the same second, the bound of 1000 files,
// the contents (the model's identifier, then the bytes as they came from the radio), a full disk and a
// folder that cannot be made, the log lines, and the SHA-256 of the log beside sha256sum.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/backups.h"
#include "files/sha256.h"
#include "image/image.h"
#include "image/model.h"
#include "pc/config.h"
#include "support/host.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const pc::LocalTime noon{2027, 1, 2, 15, 54, 7, 0};

std::vector<uint8_t> pattern_image(int seed) {
  std::vector<uint8_t> image(image_size);
  for (int i = 0; i < image_size; ++i) image[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + seed);
  return image;
}

std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(Sha256, KnownDigestsAndSha256sum) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sha256_hex(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), c.digest)
        << c.text.size() << " bytes";
  // Every length around the block edges, beside the system's own tool.
  testpc::ScratchFolder scratch("qdxsha");
  std::vector<uint8_t> image = pattern_image(3);
  image.insert(image.begin(), {'Q', 'D', 'X', '7', '1', '-', '8', '1'});   // as long as a data file
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 6152u}) {
    std::string path = scratch.path() + "/bytes";
    testpc::put_file(path, std::string(image.begin(), image.begin() + static_cast<long>(length)));
    testpc::CommandResult sum = testpc::run_command("sha256sum '" + path + "'");
    EXPECT_EQ(sum.out.substr(0, 64), sha256_hex(image.data(), length)) << length << " bytes";
  }
}

TEST(BackupNames, FollowTheRuleAndSortOldestFirst) {
  const struct {
    pc::LocalTime t;
    int model;
    int sequence;
    const char* name;
  } cases[] = {
      {noon, 1, 1, "20270102-155407-HX-310.810"},
      {noon, 0, 1, "20270102-155407-HX-320.910"},
      {noon, 3, 2, "20270102-155407-HX-210-F2-2.410"},
      {noon, 5, 1, "20270102-155407-HX-210-Sp.410"},
      {{1999, 12, 31, 23, 59, 59, 99}, 2, 12, "19991231-235959-HX-210-F1-12.410"},
  };
  build_extension_table();
  std::vector<std::string> orders;
  for (const auto& c : cases) {
    std::string name = backup_file_name(c.t, c.model, c.sequence);
    EXPECT_EQ(name, c.name);
    std::string order;
    EXPECT_TRUE(is_backup_name(name, &order)) << name;
    orders.push_back(order);
  }
  // The same second: the first before -2 before -12, whatever the model.
  std::string a, b, c;
  ASSERT_TRUE(is_backup_name("20270102-155407-HX-310.810", &a));
  ASSERT_TRUE(is_backup_name("20270102-155407-HX-210-F1-2.410", &b));
  ASSERT_TRUE(is_backup_name("20270102-155407-HX-310-12.810", &c));
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(orders[4], orders[0]);   // 1999 before 2027
  for (const char* other : {"written.jsonl", "20270102-155407-HX-310.910", "20270102-155407-HX-999.810",
                            "2027010-155407-HX-310.810", "20270102-155407-HX-310-x.810", "notes.810"})
    EXPECT_FALSE(is_backup_name(other, nullptr)) << other;
}

class BackupsTest : public testpc::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    build_extension_table();
    folder = root + "/share/qdx71r/backups";
  }
  std::string folder;
};

TEST_F(BackupsTest, CopyIsTheIdentifierAndTheRadioBytesAndNeverOverwritten) {
  std::vector<uint8_t> first = pattern_image(1), second = pattern_image(2);
  BackupOutcome a = keep_radio_backup(folder, 3, first.data(), noon);
  BackupOutcome b = keep_radio_backup(folder, 3, second.data(), noon);
  ASSERT_TRUE(a.kept) << a.problem;
  ASSERT_TRUE(b.kept) << b.problem;
  EXPECT_EQ(a.name, "20270102-155407-HX-210-F2.410");
  EXPECT_EQ(b.name, "20270102-155407-HX-210-F2-2.410");
  EXPECT_EQ(testpc::content_of(a.path), "QDX71-42" + std::string(first.begin(), first.end()));
  EXPECT_EQ(testpc::content_of(b.path), "QDX71-42" + std::string(second.begin(), second.end()));
  EXPECT_EQ(files_in(folder), (std::set<std::string>{a.name, b.name}));   // nothing half-written beside them
}

TEST_F(BackupsTest, TurnedOffKeepsNothingAndTellsNothing) {
  std::vector<uint8_t> image = pattern_image(1);
  BackupOutcome out = keep_radio_backup("", 1, image.data(), noon);
  EXPECT_FALSE(out.kept);
  EXPECT_TRUE(out.problem.empty());
  pc::machine.backups = "";
  EXPECT_FALSE(keep_radio_backup(1, image.data()).kept);
}

TEST_F(BackupsTest, FolderKeepsItsNewestThousand) {
  fs::create_directories(folder);
  // 1000 older backups of several days, and files of other names, which are never removed.
  for (int i = 0; i < backups_kept; ++i) {
    pc::LocalTime t{2026, 12, 1 + i / 100, 10, (i % 100) / 60, (i % 100) % 60, 0};
    testpc::put_file(folder + "/" + backup_file_name(t, i % 6, 1), "x");
  }
  testpc::put_file(folder + "/" + backup_log_name, "{}\n");
  testpc::put_file(folder + "/notes.txt", "mine");
  std::vector<uint8_t> image = pattern_image(4);
  BackupOutcome out = keep_radio_backup(folder, 1, image.data(), noon);
  ASSERT_TRUE(out.kept) << out.problem;
  std::set<std::string> names = files_in(folder);
  EXPECT_EQ(names.size(), static_cast<size_t>(backups_kept) + 2);
  EXPECT_TRUE(names.count(out.name));
  EXPECT_TRUE(names.count(backup_log_name));
  EXPECT_TRUE(names.count("notes.txt"));
  // The oldest went: the first of 1 December.
  EXPECT_FALSE(names.count(backup_file_name({2026, 12, 1, 10, 0, 0, 0}, 0, 1)));
  EXPECT_TRUE(names.count(backup_file_name({2026, 12, 1, 10, 0, 1, 0}, 1, 1)));
  EXPECT_EQ(prune_backups(folder, 10), backups_kept - 10);
  EXPECT_TRUE(files_in(folder).count(out.name));   // the newest stays
}

TEST_F(BackupsTest, FolderThatCannotBeMadeIsReported) {
  testpc::put_file(root + "/plain", "a file where the folder should be");
  std::vector<uint8_t> image = pattern_image(1);
  BackupOutcome out = keep_radio_backup(root + "/plain/backups", 1, image.data(), noon);
  EXPECT_FALSE(out.kept);
  EXPECT_NE(out.problem.find(root + "/plain"), std::string::npos) << out.problem;
  EXPECT_EQ(out.reason, "Not a directory");
  EXPECT_NE(append_log_line(root + "/plain/log.jsonl", "{}"), "");
}

// A disk of its own that is filled up: the backup and the log line fail whole and leave nothing half.
class FullDiskTest : public BackupsTest {
 protected:
  void SetUp() override {
    BackupsTest::SetUp();
    disk = root + "/disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(disk.c_str(), MNT_DETACH);
    BackupsTest::TearDown();
  }
  // Fills the disk but for about `room` bytes.
  void fill(long room) {
    std::ofstream f(disk + "/filler", std::ios::binary);
    std::string chunk(1024, 'f');
    for (int i = 0; i < 64 && f; ++i) f.write(chunk.data(), static_cast<long>(chunk.size()));
    f.close();
    fs::resize_file(disk + "/filler", fs::file_size(disk + "/filler") - static_cast<uintmax_t>(room));
  }
  std::string disk;
  bool mounted = false;
};

TEST_F(FullDiskTest, BackupThatDoesNotFitLeavesNoFile) {
  std::string backups = disk + "/backups";
  fs::create_directories(backups);
  std::string log = backups + "/" + backup_log_name;
  ASSERT_EQ(append_log_line(log, "{\"radio\":1}"), "");
  fill(4096);   // less than one backup of 6152 bytes
  std::vector<uint8_t> image = pattern_image(1);
  BackupOutcome out = keep_radio_backup(backups, 1, image.data(), noon);
  EXPECT_FALSE(out.kept);
  EXPECT_EQ(out.reason, "No space left on device");
  EXPECT_EQ(files_in(backups), std::set<std::string>{backup_log_name});
  // A log line longer than the room left does not go in part.
  fs::resize_file(disk + "/filler", fs::file_size(disk + "/filler") + 4096);
  std::string problem = append_log_line(log, "{\"radio\":\"" + std::string(20000, 'x') + "\"}");
  EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
  EXPECT_EQ(testpc::content_of(log), "{\"radio\":1}\n");
}

TEST(BackupLog, JsonStringsEscapeWhatJsonEscapes) {
  EXPECT_EQ(json_string("PLAN A.810"), "\"PLAN A.810\"");
  EXPECT_EQ(json_string("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(log_time_text(noon), "2027-01-02T15:54:07");
}

TEST(BackupsConfig, FolderNoneOrAnAbsolutePath) {
  std::string problems;
  pc::MachineConfig base;
  base.backups = "/default/backups";
  EXPECT_EQ(pc::parse_machine_config("[backups]\nfolder = none\n", base, &problems).backups, "");
  EXPECT_EQ(pc::parse_machine_config("[Backups]\nfolder = /srv/radios\n", base, &problems).backups, "/srv/radios");
  EXPECT_EQ(problems, "");
  EXPECT_EQ(pc::parse_machine_config("[backups]\nfolder = relative\n", base, &problems).backups, "/default/backups");
  EXPECT_NE(problems.find("line 2"), std::string::npos) << problems;
}

}  // namespace

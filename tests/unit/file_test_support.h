// Helpers of the file format tests: host files in the scripted PC's drive folders, a fresh working state,
// a fixture with a data folder, and a folder that refuses writes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/source_file.h"
#include "image/image.h"
#include "image/source_image.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "support/host.h"
#include "support/image_bytes.h"
#include "support/scripted_pc.h"
#include "support/working_state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

namespace filetest {

using Bytes = std::vector<uint8_t>;

using testpc::read_host;
using testpc::write_host;

// `head` followed by `body`, built in one piece (growing a short vector by a whole image made g++ 12 warn
// falsely of bounds at -O3).
inline Bytes concatenated(const Bytes& head, const Bytes& body) {
  Bytes bytes(head.size() + body.size());
  std::copy(head.begin(), head.end(), bytes.begin());
  std::copy(body.begin(), body.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
  return bytes;
}

// A data file: the 8-character identifier, then the image.
inline Bytes data_file_of(const char* identifier, const Bytes& image) {
  return concatenated(Bytes(identifier, identifier + 8), image);
}

inline bool host_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The text of the message box row (error boxes centre their message there).
inline bool box_shows(const std::string& text) {
  return testpc::ScriptedPc::text_at(20, 12, 40).find(text) != std::string::npos;
}

using testpc::image_bytes;

// The working state of a program that has just started with `model`, the critical-error handler in place.
inline void fresh_state(int model) {
  install_disk_error_handler();
  install_refusal_boxes();
  testpc::start_working_state(model);
}

// A source system in slot s (0-based): a block of `size` bytes, first byte `first`, then a byte pattern.
inline void put_source_system(int s, uint16_t size, uint8_t first, uint8_t groups) {
  uint8_t* block = allocate_source_block(s, size);
  for (int i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i == 0 ? first : (s * 31 + i) & 0xFF);
  source_group_count[s] = groups;
}

// The storage block of one whole system as an image's free area holds it: a trunking record (with
// `repeaters` entries numbered from 1) or a conventional one, then `groups` group records numbered from 1;
// every other byte a pattern from `seed`. Its group count is `groups`.
inline Bytes system_block(bool trunking, int repeaters, int groups, uint8_t seed) {
  size_t record = trunking ? 25 : 14;
  size_t entries = trunking ? static_cast<size_t>(repeaters) : 0;
  size_t group_size = trunking ? 13 : 19;
  Bytes b(record + 5 * entries + group_size * static_cast<size_t>(groups));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  b[0] = static_cast<uint8_t>(trunking ? (b[0] | 1) : (b[0] & ~1));
  if (trunking) b[24] = static_cast<uint8_t>(repeaters);
  for (size_t r = 0; r < entries; ++r)
    b[record + 5 * r] = static_cast<uint8_t>((b[record + 5 * r] & 0xC0) | (r + 1));
  for (size_t g = 0; g < static_cast<size_t>(groups); ++g)
    b[record + 5 * entries + group_size * g] = static_cast<uint8_t>(g + 1);
  return b;
}

// Source system s (0-based) holding `block`, as a source file loads it.
inline void put_whole_source_system(int s, const Bytes& block, uint8_t groups) {
  uint8_t* b = allocate_source_block(s, static_cast<uint16_t>(block.size()));
  std::memcpy(b, block.data(), block.size());
  source_group_count[s] = groups;
}

using testpc::source_snapshot;
using testpc::SourceSnapshot;

// Makes a folder refuse new files: mode 0555, and for root, who is not stopped by modes, the immutable
// flag. `works` tells whether a write really is refused there; the destructor gives the folder back.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    chmod(folder_.c_str(), 0555);
    set_immutable(true);
    std::string probe = folder_ + "/PROBE.TST";
    int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    works_ = fd < 0;
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
    }
  }
  ~ReadOnlyFolder() {
    set_immutable(false);
    chmod(folder_.c_str(), 0755);
  }
  bool works() const { return works_; }

 private:
  void set_immutable(bool on) {
    if (geteuid() != 0) return;
    int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      (void)ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  std::string folder_;
  bool works_ = false;
};

// A program just started with the 800 MHz model, its data folder A:\DATA made, on a scripted PC; the source
// set freed at the end.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data_folder());
    fresh_state(1);
    set_text(data_dir, "A:\\DATA");
  }
  void TearDown() override { free_source_image(); }

  std::string data_folder() const { return pc.drive_folder('A') + "/DATA"; }

  testpc::ScriptedPc pc;
};

}  // namespace filetest

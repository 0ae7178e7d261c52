// What the benchmarks need of the file system: the programs and files built beside the running benchmark,
// and a scratch folder removed with all it holds at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// A program or file built beside the running benchmark.
inline std::string beside_me(const char* name) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  self[n] = 0;
  std::string dir(self);
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

// A new folder under /tmp for one benchmark run; empty path() when none could be made.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/qdxbench-XXXXXX";
    if (mkdtemp(name)) path_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench

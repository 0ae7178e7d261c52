// What tests need of the host around them: folders of their own, whole files read and written, shell
// commands with their output, and waits with a deadline.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testpc {

// A fresh folder /tmp/PREFIX-XXXXXX that goes with all it holds when the object goes; path() is empty when
// none could be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of a host file ("" when it cannot be read).
std::string content_of(const std::string& path);
// Writes a host file, making the folders above it.
void put_file(const std::string& path, const std::string& bytes);
// The same for bytes as the image holds them.
std::vector<uint8_t> read_host(const std::string& path);
void write_host(const std::string& path, const std::vector<uint8_t>& bytes);

// `s` in single quotes for the shell.
std::string shell_quote(const std::string& s);

struct CommandResult {
  int status;        // the exit status; -1 when the command did not exit normally or did not start
  std::string out;   // what it wrote to its standard output
};
// Runs `command` with /bin/sh (add " 2>&1" to have standard error in `out` too).
CommandResult run_command(const std::string& command);
// What `command` writes to its standard output.
std::string output_of(const std::string& command);

// Whether process `pid` has ended (gone, or a zombie its parent has not collected yet).
bool process_ended(int pid);

// Looks every 50 ms until `done` holds, false once `timeout_ms` have passed: programs under test act in their
// own time, so tests never wait a fixed time.
bool eventually(const std::function<bool()>& done, int timeout_ms = 10000);

}  // namespace testpc

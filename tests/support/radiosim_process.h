// radiosim in a process of its own for end-to-end tests: it serves a pseudo-terminal that the program under
// test is given as COM1 (machine.ini [serial] COM1 = the --link path), and is stopped when the test ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testpc {

class RadiosimProcess {
 public:
  // Starts the built radiosim with `args` (for example --link PATH --image FILE); its output goes to `log`.
  RadiosimProcess(const std::vector<std::string>& args, const std::string& log);
  ~RadiosimProcess();
  RadiosimProcess(const RadiosimProcess&) = delete;
  RadiosimProcess& operator=(const RadiosimProcess&) = delete;

  // Polls until `path` exists (the link radiosim makes once it listens), with a deadline.
  static bool wait_for_path(const std::string& path, int timeout_ms = 5000);

 private:
  pid_t pid_ = -1;
};

}  // namespace testpc

// radiosim in a process of its own for end-to-end tests: it serves a pseudo-terminal that the program under
// test is given as COM1 (machine.ini [serial] COM1 = the --link path), and is stopped when the test ends.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/host.h"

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

// radiosim on the link "radio" in a fresh folder of its own, which also holds what radiosim writes; the
// folder goes with all it holds once radiosim has stopped.
class RadioOnLink {
 public:
  // Starts radiosim with `args` besides --link, its output into radiosim.out; true once it listens.
  bool start(const std::vector<std::string>& args);
  // The lines of a machine configuration that make the link COM1.
  std::string com1() const { return "[serial]\nCOM1 = " + link_ + "\n"; }
  const std::string& folder() const { return scratch_.path(); }
  const std::string& link() const { return link_; }

 private:
  // In this order, so that radiosim stops before its folder goes.
  ScratchFolder scratch_{"qdxradio"};
  std::string link_ = scratch_.path() + "/radio";
  std::unique_ptr<RadiosimProcess> process_;
};

}  // namespace testpc

#include "support/radiosim_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/host.h"
#include "support/tmux_session.h"

namespace testpc {

RadiosimProcess::RadiosimProcess(const std::vector<std::string>& args, const std::string& log) {
  std::string program = built_program("radiosim");
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(out), 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

RadiosimProcess::~RadiosimProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool RadiosimProcess::wait_for_path(const std::string& path, int timeout_ms) {
  return eventually([&] { return std::filesystem::exists(path); }, timeout_ms);
}

bool RadioOnLink::start(const std::vector<std::string>& args) {
  if (folder().empty()) return false;
  std::vector<std::string> all(args);
  all.insert(all.end(), {"--link", link_});
  process_ = std::make_unique<RadiosimProcess>(all, folder() + "/radiosim.out");
  return RadiosimProcess::wait_for_path(link_);
}

}  // namespace testpc

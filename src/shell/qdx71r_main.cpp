// qdx71r: the main program.
#include <cstdio>
#include <string>

#include "pc/config.h"
#include "pc/terminal.h"
#include "shell/main_program.h"

int main(int argc, char** argv) {
  std::string problems;
  pc::load_machine_config(&problems);
  if (!problems.empty()) std::fputs(problems.c_str(), stderr);
  pc::prepare_first_start();
  std::string why;
  if (!pc::start_terminal(&why)) {
    std::fprintf(stderr, "qdx71r: %s\n", why.c_str());
    return 1;
  }
  int result = main_program(argc, argv);
  pc::stop_terminal();
  return result;
}

// qdxprn: the companion program.
#include <cstdio>
#include <string>

#include "companion/companion.h"
#include "pc/config.h"
#include "pc/terminal_handover.h"

int main(int argc, char** argv) {
  std::string problems;
  pc::load_machine_config(&problems);
  // Started by the main program, the companion finds its configuration reported already.
  if (!problems.empty() && !pc::terminal_handed_on()) std::fputs(problems.c_str(), stderr);
  pc::prepare_first_start();
  std::string why;
  if (!pc::start_program_terminal(&why)) {
    std::fprintf(stderr, "qdxprn: %s\n", why.c_str());
    return 1;
  }
  int result = companion_program(argc, argv);
  pc::stop_program_terminal();
  if (companion_exit_message[0]) std::fputs(companion_exit_message, stderr);
  return result;
}

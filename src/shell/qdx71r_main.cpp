// qdx71r: the main program.
#include <cstdio>
#include <string>

#include "help/command_line.h"
#include "pc/config.h"
#include "pc/terminal_handover.h"
#include "shell/main_program.h"

int main(int argc, char** argv) {
  // --help and --version are answered on standard output before the terminal is taken.
  if (const char* answer = command_line_answer(ProgramName::main_program, argc > 1 ? argv[1] : nullptr)) {
    std::fputs(answer, stdout);
    return 0;
  }
  std::string problems;
  pc::load_machine_config(&problems);
  // Started by the companion, the program finds its configuration reported already.
  if (!problems.empty() && !pc::terminal_handed_on()) std::fputs(problems.c_str(), stderr);
  pc::prepare_first_start();
  std::string why;
  if (!pc::start_program_terminal(&why)) {
    std::fprintf(stderr, "qdx71r: %s\n", why.c_str());
    return 1;
  }
  int result = main_program(argc, argv);
  pc::stop_program_terminal();
  return result;
}

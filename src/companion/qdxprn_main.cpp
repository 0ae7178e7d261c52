// qdxprn: the companion program.
#include <cstdio>

#include "companion/companion.h"
#include "shell/main_program.h"

int main(int argc, char** argv) {
  int result = run_on_terminal(ProgramName::companion, companion_program, argc, argv);
  // Said once the terminal is given back, so that it stays on the screen.
  if (companion_run.companion_exit_message[0]) std::fputs(companion_run.companion_exit_message, stderr);
  return result;
}

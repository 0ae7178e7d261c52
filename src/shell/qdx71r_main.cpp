// qdx71r: the main program.
#include "shell/main_program.h"

int main(int argc, char** argv) { return run_on_terminal(ProgramName::main_program, main_program, argc, argv); }

// The answers of qdx71r and qdxprn to "--help" and "--version" in their first argument, before they take the
// terminal. Any other first argument is the access code (8 characters, so neither word can be one).
#pragma once

enum class ProgramName { main_program, companion };

// The text to print on standard output for `argument` ("--help" or "--version"), after which the program
// ends with status 0; nullptr for any other argument (or none), which the program takes as it always has.
const char* command_line_answer(ProgramName program, const char* argument);

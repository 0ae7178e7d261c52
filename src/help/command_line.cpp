#include "help/command_line.h"

#include <cstring>

namespace {

// QDX_VERSION is the project's version, given by the build.
const char main_version[] = "qdx71r (QDX-71R) " QDX_VERSION "\n";
const char companion_version[] = "qdxprn (QDX-71R) " QDX_VERSION "\n";

const char main_usage[] =
    "Usage: qdx71r [ACCESS-CODE]\n"
    "       qdx71r --help | -h | --version\n"
    "Programs the HX-310 (800 MHz), HX-320 (900 MHz) and HX-210 (400 MHz) radios\n"
    "for LTR trunked and conventional systems: a full-screen program for a\n"
    "terminal of at least 80 x 25.\n"
    "\n"
    "  ACCESS-CODE  the 8-character access code, in any case: the Program menu\n"
    "               then shows the \"Eeprom display\" entry\n"
    "  --help, -h   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Drives, COM1 and COM2, LPT1, display and keyboard come from the machine\n"
    "configuration: $QDX71R_MACHINE, else ~/.config/qdx71r/machine.ini. The\n"
    "settings (QDX71R.BK) and the temporary files qdx.tmp and qdxs.tmp are kept\n"
    "in the current directory. In the program Alt (or F12) opens the menus and\n"
    "F1 shows the help of the screen on hand. See qdx71r(1).\n";

const char companion_usage[] =
    "Usage: qdxprn [ACCESS-CODE]\n"
    "       qdxprn --help | -h | --version\n"
    "The companion of qdx71r: prints the radio data and runs the radio's test\n"
    "mode and tuning. qdx71r starts it (File > Print, F5, Program > Test mode)\n"
    "with its work in qdx.tmp and qdxs.tmp in the current directory; qdxprn does\n"
    "the job and starts qdx71r again, which resumes there. Started without\n"
    "qdx.tmp, it prints the General Help topic of the help file.\n"
    "\n"
    "  ACCESS-CODE  compared as by qdx71r; the setting carried in qdx.tmp\n"
    "               replaces it\n"
    "  --help, -h   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "See qdxprn(1) and qdx71r(1).\n";

}  // namespace

const char* command_line_answer(ProgramName program, const char* argument) {
  if (!argument) return nullptr;
  bool main = program == ProgramName::main_program;
  // "-h" cannot be an access code (those have 8 characters): it asks for the help as well.
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return main ? main_usage : companion_usage;
  if (std::strcmp(argument, "--version") == 0) return main ? main_version : companion_version;
  return nullptr;
}

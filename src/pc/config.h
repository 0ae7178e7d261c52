// The machine configuration: which host folders are the PC's drives, which devices are its serial ports and
// printer, what display and keyboard it has. Read once at start from an INI file:
// $QDX71R_MACHINE when set, else $XDG_CONFIG_HOME/qdx71r/machine.ini (~/.config/qdx71r/machine.ini), else the
// built-in defaults.
#pragma once

#include <string>

namespace pc {

enum class Adapter { automatic, colour, mono };
enum class Paper { letter, a4 };

struct MachineConfig {
  std::string drives[26];      // host folder of drive A: .. Z:, empty when the drive is absent
  std::string com[2];          // device of COM1, COM2; empty when not configured
  std::string serial_trace;    // trace file of the serial ports; empty for none
  std::string lpt1;            // a file, "|command" or a name ending in ".pdf"; empty for no printer
  Paper paper = Paper::letter; // the page size of PDF jobs
  int printer_timeout = 60;    // seconds a "|command" may take over a job before it is ended
  Adapter adapter = Adapter::automatic;
  std::string alt_key = "F12"; // the key that stands in for Alt pressed and released alone ("Shift-F12" ...)
  bool alt_key_given = false;  // alt_key was set in the file (else the terminal's default applies)
  std::string access_code = "9XDUMPEE";
  std::string backups;         // the folder that keeps a copy of every radio Read; empty for none
  std::string source;          // the file it was read from, empty for the built-in defaults
};

extern MachineConfig machine;

// The built-in defaults: A: is the per-user data folder ($XDG_DATA_HOME/qdx71r/A, ~/.local/share/qdx71r/A),
// C: is "/", the backups folder is $XDG_DATA_HOME/qdx71r/backups ([backups] folder = a folder, or none),
// nothing else.
MachineConfig default_machine_config();

// Reads the configuration from its file (see above) into `machine`; problems (unknown sections or keys,
// unusable values, an unreadable file) are written once to `problems` as lines, and the defaults are used
// for them. Returns false when a named file could not be read.
bool load_machine_config(std::string* problems);

// Parses INI text into a configuration that starts from `base`; problems are appended as lines.
MachineConfig parse_machine_config(const std::string& text, const MachineConfig& base, std::string* problems);

// The Alt stand-in on a terminal of type `term` (may be null): the configured key; without one F12, but
// Shift-F12 on rxvt, whose F11 and F12 send the codes of its Shift-F1 and Shift-F2.
std::string alt_key_for_terminal(const char* term);

// Whether the display is monochrome: the adapter setting, else a terminal without colour
// (NO_COLOR set or TERM=dumb).
bool display_is_mono();

// Creates the folders the defaults expect on first start: A:\QDX71R\DATA and A:\QDX71R\QDX71R.HLP (the help
// file copied from the installed one when there is one, else an empty file).
void prepare_first_start();
// The same with the help file to copy named (empty for none).
void prepare_first_start(const std::string& installed_help);
// The installed help file: QDX71R.HLP beside the running program, else in ../share/qdx71r/ from it; empty
// when there is none.
std::string installed_help_file();

}  // namespace pc

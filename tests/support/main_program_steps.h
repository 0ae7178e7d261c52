// Steps through the real main program's screens in tmux that several end-to-end tests take, and runs of the
// built qdxtool. The steps that return nothing assert each screen they wait for: call them inside
// ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/tmux_session.h"

namespace testpc {

// F2 on the home screen's current system: the System Format pop-up, `moves` ("Up", "Down") and Enter,
// until `then_shows`.
void system_format(TmuxSession& s, const std::vector<std::string>& moves, const std::string& then_shows);
// On a fresh 800 MHz image: system 1 trunking, system 2 conventional, the cursor left on system 2.
void trunking_and_conventional_systems(TmuxSession& s);

// F12 with the File menu as the menu used last: entry `letter`, until `then_shows`.
void file_menu(TmuxSession& s, const std::string& letter, const std::string& then_shows);

// F4 and the Save dialogs up to Ok: `type_moves` on the file type question (none: a data file), then the
// confirmation of `name`.
void confirm_save_with_f4(TmuxSession& s, const std::string& name, const std::vector<std::string>& type_moves = {});
// The same until the file at host path `file` exists and the Save dialog has closed.
void save_with_f4(TmuxSession& s, const std::string& file, const std::vector<std::string>& type_moves = {});
// File > save As from its folder dialog ("Drive & Path :"): the folder taken, `base` typed over the name
// offered, then the file type and the confirmation of `name` as with F4.
void save_as(TmuxSession& s, const std::string& base, const std::string& name,
             const std::vector<std::string>& type_moves = {});

// File > Load from its folder dialog ("Drive & Path :"): the folder taken, the browser's first file `name`
// chosen and loaded with Ok. `in_browser` looks at the browser before the choice.
void load_first_file(TmuxSession& s, const std::string& name, const std::function<void()>& in_browser = [] {});

// F5 on the home screen and Enter on its question: true once the companion says "Print Out Complete.".
bool print_with_f5(TmuxSession& s);

// Program > Write to radio from its question ("Write data from the radio."): Ok, no password, until the
// write is done and its box closed with Enter.
void write_without_password(TmuxSession& s);

// The command line of the built qdxtool with `args`.
std::string qdxtool_command(const std::vector<std::string>& args);
// qdxtool run with `args`, its standard error in `out` too.
CommandResult run_qdxtool(const std::vector<std::string>& args);
// qdxtool check finds the data file `file` consistent.
void expect_consistent(const std::string& file);

struct ToolRun {
  int status;
  std::string out, err;
};
// qdxtool with `arguments` (shell words, quoted by the caller), its standard output and standard error kept
// apart through files in `folder`; `environment` ("NAME='value' ") goes before it.
ToolRun run_qdxtool_apart(const std::string& folder, const std::string& arguments,
                          const std::string& environment = "");

}  // namespace testpc

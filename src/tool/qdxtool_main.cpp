// src/tool, the command-line tool qdxtool: a program room, it may use every room of the system.
//
// qdxtool: creates, summarizes and checks data and source files from the command line, with the file
// formats and checks of the main program and without its screens; reads, writes and clones radios over
// the serial line with the main program's own exchange (radio/radio_exchange.h). Host files are reached
// through the stand-in PC's DOS services on a one-drive machine whose A: is the file's folder.
//
// This file only dispatches: each command is a file of its own (tool/commands.h lists them), the common
// parts are in tool/tool_common.h and tool/tool_radio.h.
#include <cstdio>
#include <string>

#include "files/disk_error.h"
#include "image/model.h"
#include "pc/dos.h"
#include "tool/commands.h"
#include "tool/tool_common.h"

namespace {

bool is_option(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// A wrong command line of `command` in words.
std::string usage_problem(const CLI::ParseError& e, const CLI::App& command) {
  if (dynamic_cast<const tool::UsageError*>(&e)) return e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::vector<std::string> extra = command.remaining();
    if (!extra.empty() && is_option(extra.front())) return "unknown option " + extra.front();
    return "one FILE only";
  }
  std::string message = e.what();
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    // "FILE is required"
    size_t is = message.find(" is required");
    if (is != std::string::npos) return message.substr(0, is) + " is missing";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    // "--port: 1 required TEXT missing"
    size_t colon = message.find(':');
    if (colon != std::string::npos) return message.substr(0, colon) + " needs a value";
  }
  return message;
}

}  // namespace

int main(int argc, char** argv) {
  pc::set_critical_error_handler(disk_error_handler);
  build_extension_table();

  CLI::App app("qdxtool", "qdxtool");
  app.set_help_flag("--help,-h", "help");
  app.require_subcommand(1);
  // QDX_VERSION is the project's version, given by the build.
  app.set_version_flag("--version", "qdxtool (QDX-71R) " QDX_VERSION);
#define QDXTOOL_REGISTER_COMMAND(name) tool::register_##name(app);
  QDXTOOL_COMMANDS(QDXTOOL_REGISTER_COMMAND)
#undef QDXTOOL_REGISTER_COMMAND

  if (argc == 2 && std::string(argv[1]) == "help") {
    std::fputs(tool::overall_usage(app).c_str(), stdout);
    return tool::exit_ok;
  }
  // --help or -h after a command asks for its help whatever else the line holds (also where an option
  // would take it as its value).
  for (CLI::App* command : app.get_subcommands([&](const CLI::App* c) { return argc > 1 && c->get_name() == argv[1]; }))
    for (int i = 2; i < argc; ++i)
      if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
        std::fputs(command->help().c_str(), stdout);
        return tool::exit_ok;
      }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return tool::exit_ok;
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return tool::exit_ok;
  } catch (const CLI::ParseError& e) {
    std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
      if (argc >= 2) std::fprintf(stderr, "qdxtool: unknown command %s\n", argv[1]);
      std::fputs(tool::overall_usage(app).c_str(), stderr);
      return tool::exit_usage;
    }
    const std::string name = chosen.front()->get_name();
    std::fprintf(stderr, "qdxtool: %s: %s\nTry 'qdxtool %s --help'.\n", name.c_str(),
                 usage_problem(e, *chosen.front()).c_str(), name.c_str());
    return tool::exit_usage;
  }
  return tool::command_status();
}

// qdxtool read FILE: the radio's memory into a data file, as the main program's Program > Read.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/image.h"
#include "pc/pc.h"
#include "radio/radio_exchange.h"
#include "state/state.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool read [--port DEVICE] [--password-file FILE] [--quiet] FILE\n"
    "Reads the radio's 6144-byte memory, as the main program's Program > Read does, into the data file\n"
    "FILE (new form, with the model identifier of the radio's model and band). FILE's extension must be the\n"
    "radio's: .810 for an HX-310, .910 for an HX-320, .410 for an HX-210; it is written only when the\n"
    "whole read went through, and replaces an existing FILE in one step.\n"
    "A copy of what came from the radio is also kept in the backups folder (see below).\n" QDXTOOL_RADIO_OPTIONS_HELP
    QDXTOOL_BACKUPS_HELP
    "Ctrl-C ends the read at the next block and sends the radio the end command; FILE stays as it was.\n"
    "A second Ctrl-C gives up at once.\n"
    "Exit status: 0 read, 1 the radio refused or failed (the message names the step and the radio's\n"
    "answer), 2 FILE cannot be written or does not fit the radio, 64 wrong arguments, 130 interrupted.\n";

int command_read(const RadioOptions& o) {
  pc::MachineConfig config = machine_config(o.quiet);
  const std::string& host = o.file;
  if (!mount_folder_of(host, &radio_run.file)) return fail(exit_unreadable, host + ": no such folder");
  if (radio_run.file.kind != FileKind::data)
    return fail(exit_unreadable, host + ": not a data file name");
  size_t dot = radio_run.file.name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : radio_run.file.name.substr(dot);
  bool known = false;
  for (int m = 0; m < model_count; ++m) known = known || strcasecmp(extension.c_str(), extension_of(m, false)) == 0;
  if (!known) return fail(exit_unreadable, host + ": a data file's name ends in .810, .910 or .410");
  if (int status = take_backup_options(o, config)) return status;
  if (int status = open_line(o, config)) return status;
  note("reading the radio on " + radio_run.device);
  std::string why;
  if (int status = run_exchange(mode_read, 0, &why))
    return fail(status, "read from " + radio_run.device + " failed: " + why + "; " + host + " was not written");
  // The copy in the backups folder first: it is what came from the radio, whatever becomes of FILE. One
  // that cannot be written is told and the Read stands.
  std::string backup_problem;
  std::string backup = keep_read_backup(&backup_problem);
  if (!backup.empty()) note("the radio's memory is also kept in " + radio_run.backups + "/" + backup);
  std::string problem = save_image_file(radio_run.file);
  if (!problem.empty()) return fail(exit_unreadable, host + ": " + problem);
  if (!o.quiet)
    std::printf("%s: read from the radio, %s %s, %d bytes\n", host.c_str(), model_words[model_type],
                trimmed_model_name(model_type).c_str(), data_file_bytes);
  return 0;
}

}  // namespace

void register_read(CLI::App& app) {
  static RadioOptions o;
  CLI::App* command =
      add_command(app, "read", "read [--port DEVICE] FILE     read the radio into a data file", usage);
  add_radio_options(command, &o);
  refuse_option(command, "--verify", "--verify goes with write only", false);
  refuse_option(command, "--count", "--count goes with clone only", true);
  refuse_option(command, "--backup", "read keeps its copy in the backups folder anyway; --backup goes with write and clone",
                false);
  on_run(command, [] { return run_radio_command(&o, command_read); });
}

}  // namespace tool

// qdxtool write FILE: a data file to the radio, as the main program's Program > Write, read back with --verify.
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
    "usage: qdxtool write [--port DEVICE] [--verify] [--backup] [--log FILE] [--password-file FILE] [--quiet]\n"
    "                     FILE\n"
    "Writes the data file FILE to the radio, as the main program's Program > Write does, with FILE's\n"
    "password bytes as they are. FILE is checked first as qdxtool check does, its password bytes\n"
    "included; a file check refuses is not written, and neither is one whose model is not the one the\n"
    "radio answers with: nothing is sent to the radio then. An old-form .410 file names no band and is\n"
    "not written. FILE may also be a plan (.yaml, qdxtool export): the image it makes is written; a\n"
    "plan that says \"password: set\" takes the password of --password-file.\n"
    "  --verify              read the radio back afterwards and compare all 6144 bytes; a radio that\n"
    "                        asks for its password is given the one FILE holds (then --password-file's)\n"
    QDXTOOL_LOG_HELP QDXTOOL_RADIO_OPTIONS_HELP QDXTOOL_BACKUPS_HELP
    "A write that stops part of the way (the radio falls silent, Ctrl-C) says which blocks went in, as\n"
    "\"blocks 0-19 of 48 written: the radio holds part of FILE and part of what it held; write it again\n"
    "to finish\". Ctrl-C ends the write at the next block and sends the radio the end command; a second\n"
    "Ctrl-C gives up at once.\n"
    "Exit status: 0 written (and verified), 1 the radio refused, failed or differs, 2 FILE cannot be\n"
    "read or check refuses it, 64 wrong arguments, 130 interrupted.\n";

int command_write(const RadioOptions& o) {
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = take_backup_options(o, config)) return status;
  if (int status = open_line(o, config)) return status;
  note("writing " + o.file + " to the radio on " + radio_run.device);
  RadioOutcome out;
  int status = program_radio(o.verify, o.backup, radio_run.device, &out);
  if (status)
    return fail(status, o.file +
                            (out.written               ? ": written to the radio, but "
                             : radio_run.blocks_written ? ": written in part: "
                                                        : ": not written: ") +
                            out.why);
  if (!o.quiet)
    std::printf("%s: written to the radio, %s%s\n", o.file.c_str(), radio_text(last_model_reply).c_str(),
                o.verify ? ", and verified" : "");
  return 0;
}

}  // namespace

void register_write(CLI::App& app) {
  static RadioOptions o;
  CLI::App* command =
      add_command(app, "write", "write [--port DEVICE] FILE [--verify]   write a data file to the radio", usage);
  add_radio_options(command, &o);
  command->add_flag("--verify", o.verify);
  command->add_flag("--backup", o.backup);
  command->add_option("--log", o.log)->each([](const std::string&) { o.log_given = true; });
  refuse_option(command, "--count", "--count goes with clone only", true);
  on_run(command, [] { return run_radio_command(&o, command_write); });
}

}  // namespace tool

// qdxtool verify FILE: reads the radio and tells, in the plan's terms, where it differs from a data file or
// a plan.
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "plan/plan.h"
#include "radio/radio_exchange.h"
#include "state/state.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_plan.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool verify [--port DEVICE] [--password-file FILE] [--quiet] FILE\n"
    "Reads the radio, as qdxtool read does, and compares its 6144 bytes with the data file FILE (or the\n"
    "image a plan, .yaml, makes). Each difference is shown on standard output in the terms of a plan, as\n"
    "qdxtool diff FILE RADIO would show it (\"system 2 ALPHA, group 17: Grp-Name GRPTWO -> GRPTW2\"), the\n"
    "file's value first. Nothing is written, to the radio or to FILE. A radio that asks for its password\n"
    "is given the one FILE holds, then --password-file's.\n" QDXTOOL_RADIO_OPTIONS_HELP
    "Exit status: 0 the radio holds FILE, 1 it differs or the radio refused or failed, 2 FILE cannot be\n"
    "read, 64 wrong arguments, 130 interrupted.\n";

int command_verify(const RadioOptions& o) {
  pc::MachineConfig config = machine_config(o.quiet);
  int status = is_plan_name(o.file)
                   ? load_plan_image(o.file, radio_run.have_password ? radio_run.password : nullptr, radio_run.image,
                                     &radio_run.file_model, true)
                   : load_data_image(o.file, radio_run.image, &radio_run.file_model, false);
  if (status) return status;
  if (!mount_folder_of(o.file, &radio_run.file)) return fail(exit_unreadable, o.file + ": no such folder");
  if (int line_status = open_line(o, config)) return line_status;
  note("reading the radio on " + radio_run.device + " to compare it with " + o.file);
  select_model(radio_run.file_model);
  std::memcpy(radio_image, radio_run.image, image_size);
  std::string why;
  status = run_exchange(mode_verify, 0, &why);
  int radio_model = model_type;
  select_model(radio_run.file_model);
  std::memcpy(radio_image, radio_run.image, image_size);
  if (status) return fail(status, "read from " + radio_run.device + " failed: " + why);
  if (radio_model != radio_run.file_model)
    return fail(exit_problems, o.file + " holds data for the " + model_words[radio_run.file_model] + " (" +
                                   trimmed_model_name(radio_run.file_model) + "), the radio is " +
                                   radio_text(last_model_reply));
  std::vector<std::string> lines = plan_differences(radio_run.image, radio_run.file_model, transfer_image, radio_model);
  if (lines.empty() && std::memcmp(radio_run.image, transfer_image, image_size) != 0)
    lines = byte_differences(radio_run.image, transfer_image);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!lines.empty()) {
    note("the radio differs from " + o.file + " in " + std::to_string(lines.size()) +
         (lines.size() == 1 ? " place" : " places"));
    return exit_problems;
  }
  if (!o.quiet) std::printf("%s: the radio holds the same 6144 bytes\n", o.file.c_str());
  return exit_ok;
}

}  // namespace

void register_verify(CLI::App& app) {
  static RadioOptions o;
  CLI::App* command = add_command(app, "verify", "verify [--port DEVICE] FILE     compare the radio with a file", usage);
  add_radio_options(command, &o);
  refuse_option(command, "--count", "--count goes with clone only", true);
  refuse_option(command, "--verify", "verify compares anyway", false);
  on_run(command, [] { return run_radio_command(&o, command_verify); });
}

}  // namespace tool

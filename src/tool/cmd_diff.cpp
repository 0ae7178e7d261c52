// qdxtool diff A B: what differs between two data files (or plans), in the plan's terms or byte by byte.
#include <cstdio>

#include "plan/plan.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_plan.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool diff [--bytes] A B\n"
    "Shows what differs between the data files A and B, one line per change in the terms of a plan:\n"
    "  system 2 ALPHA, group 17: Grp-Name GRPTWO -> GRPTW2\n"
    "  option signalling: D.B.D. TX/RX Disable -> TX Disable\n"
    "Either may also be a plan (.yaml). The password is never shown: only that it differs.\n"
    "  --bytes               the raw byte differences instead: \"0x0123: 4F -> 50\" per byte\n"
    "Exit status: 0 the same, 1 they differ, 2 a file cannot be read, 64 wrong arguments.\n";

std::string first, second;
bool bytes = false;

int command_diff() {
  uint8_t a[image_size], b[image_size];
  int model_a, model_b;
  if (int status = load_image(first, nullptr, a, &model_a)) return status;
  if (int status = load_image(second, nullptr, b, &model_b)) return status;
  std::vector<std::string> lines = bytes ? byte_differences(a, b) : plan_differences(a, model_a, b, model_b);
  if (bytes && model_a != model_b)
    lines.insert(lines.begin(), std::string("model: ") + plan_model_name(model_a) + " -> " + plan_model_name(model_b));
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return lines.empty() ? exit_ok : exit_problems;
}

}  // namespace

void register_diff(CLI::App& app) {
  CLI::App* command = add_command(app, "diff", "diff A B           what differs between two data files", usage);
  command->add_option("A", first)->required();
  command->add_option("B", second)->required();
  command->add_flag("--bytes", bytes);
  on_run(command, [] { return command_diff(); });
}

}  // namespace tool

// qdxtool check FILE: the structure of a data or source file, each problem found on a line.
#include <cstdio>

#include "files/image_check.h"
#include "image/image.h"
#include "image/source_image.h"
#include "tool/commands.h"
#include "tool/tool_common.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool check FILE\n"
    "Checks the structure: system table against the packed order of the records, counts against the\n"
    "records, group and repeater numbers ascending and in range, the free area's tail erased (0xFF),\n"
    "the password bytes a password that can be typed (or none), no bytes beyond the file's form.\n"
    "Prints each problem found.\n"
    "Exit status: 0 consistent, 1 problems found, 2 the file cannot be read, 64 wrong arguments.\n";

int command_check(const std::string& file_name) {
  const char* host = file_name.c_str();
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  Findings found = check_file(file, p);
  for (const std::string& line : found.lines) std::printf("%s: %s\n", host, line.c_str());
  if (found.count > static_cast<int>(found.lines.size()))
    std::printf("%s: %d more problems\n", host, found.count - static_cast<int>(found.lines.size()));
  if (found.count == 0) {
    std::printf("%s: consistent\n", host);
    return 0;
  }
  return exit_problems;
}

}  // namespace

void register_check(CLI::App& app) {
  static std::string file;
  CLI::App* command = add_command(app, "check", "check FILE         check the structure of a file", usage);
  add_file_argument(command, &file);
  on_run(command, [] { return command_check(file); });
}

}  // namespace tool

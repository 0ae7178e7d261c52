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
    "records, group and repeater numbers ascending and in range, the free area's tail erased (0xFF).\n"
    "Prints each problem found.\n"
    "Exit status: 0 consistent, 1 problems found, 2 the file cannot be read, 64 wrong arguments.\n";

int command_check(const std::string& file_name) {
  const char* host = file_name.c_str();
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  static CheckReport report;
  clear_report(&report);
  if (file.kind == FileKind::source) {
    const uint8_t* at = file.bytes.data() + p.source.blocks_offset;
    for (int s = 0; s < source_slots; ++s) {
      if (p.source.sizes[s] == 0) continue;
      check_source_block(s + 1, at, p.source.sizes[s], p.source.group_counts[s], &report);
      at += p.source.sizes[s];
    }
  } else {
    check_image(p.data.image, &report);
  }
  for (int i = 0; i < report.count && i < check_lines_kept; ++i) std::printf("%s: %s\n", host, report.lines[i]);
  if (report.count > check_lines_kept)
    std::printf("%s: %d more problems\n", host, report.count - check_lines_kept);
  if (report.count == 0) {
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

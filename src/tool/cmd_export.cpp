// qdxtool export FILE: the whole image of a data file, or the systems of a source file, as a YAML plan; or
// one system's table as CSV.
#include <cstdio>

#include "image/source_image.h"
#include "plan/plan.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_plan.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool export FILE [-o PLAN.yaml]\n"
    "       qdxtool export --csv FILE --system N [-o TABLE.csv]\n"
    "Writes the whole image of the data file FILE as a plan: YAML text in the terms of the screens (the\n"
    "model, the feature options with their named values, option signalling, mode, data, embedded message,\n"
    "the test frequencies and every used system with its repeaters and groups). Import gives the same\n"
    "6144 bytes back; bytes that no field names are kept in raw entries. The radio's password is never\n"
    "written: the plan says whether one is set.\n"
    "FILE may also be a source file (.81S, qdxs.tmp): its systems are written as a source set (marked\n"
    "\"source set: true\", the model and the systems 1-20 in the same form), which import does not read.\n"
    "  -o FILE               write to FILE (replaced when it is there) instead of standard output\n"
    "  --csv                 one system's table instead: its groups (trunking) or channels (conventional)\n"
    "                        as CSV with a header row, for spreadsheets\n"
    "  --system N            the system of --csv, 1-32\n"
    "A file that qdxtool check refuses is refused with the same reasons.\n"
    "Exit status: 0 written, 2 FILE cannot be read or is refused, or the output cannot be written,\n"
    "64 wrong arguments.\n";

struct ExportOptions {
  std::string file;
  std::string output;
  bool csv = false;
  std::string system;
  bool system_given = false;
};
ExportOptions options;

int system_number(const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < 1 || n > 32) throw UsageError("--system takes a system number, 1-32");
  return static_cast<int>(n);
}

// The systems of a source file as the plan of a source set.
int export_source(const ExportOptions& o) {
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(o.file, &file, &p)) return status;
  std::vector<SourceSystemBlock> systems;
  const uint8_t* at = file.bytes.data() + p.source.blocks_offset;
  for (int s = 0; s < source_slots; ++s) {
    if (p.source.sizes[s] == 0) continue;
    systems.push_back({s + 1, at, p.source.sizes[s], p.source.group_counts[s]});
    at += p.source.sizes[s];
  }
  std::string text;
  std::vector<std::string> refusal;
  if (!export_source_plan(p.source.model, systems, &text, &refusal)) {
    for (const std::string& line : refusal) std::fprintf(stderr, "%s: %s\n", o.file.c_str(), line.c_str());
    return fail(exit_unreadable, o.file + ": the source file does not pass qdxtool check");
  }
  return write_text_output(o.output, text);
}

int command_export(const ExportOptions& o) {
  if (o.csv && !o.system_given) throw UsageError("--csv needs --system N");
  if (!o.csv && o.system_given) throw UsageError("--system goes with --csv");
  int system = o.csv ? system_number(o.system) : 0;
  if (!o.csv && kind_of(o.file) == FileKind::source) return export_source(o);
  uint8_t image[image_size];
  int model;
  if (int status = load_data_image(o.file, image, &model, true)) return status;
  std::string text, why;
  if (o.csv) {
    if (!export_csv(image, model, system, &text, &why)) return fail(exit_unreadable, o.file + ": " + why);
  } else {
    std::vector<std::string> refusal;
    if (!export_plan(image, model, &text, &refusal)) {
      for (const std::string& line : refusal) std::fprintf(stderr, "%s: %s\n", o.file.c_str(), line.c_str());
      return exit_unreadable;
    }
  }
  return write_text_output(o.output, text);
}

}  // namespace

void register_export(CLI::App& app) {
  CLI::App* command =
      add_command(app, "export", "export FILE [-o PLAN.yaml]   a data or source file as a plan (--csv: a table)", usage);
  add_file_argument(command, &options.file);
  command->add_option("-o,--output", options.output);
  command->add_flag("--csv", options.csv);
  command->add_option("--system", options.system)->each([](const std::string&) { options.system_given = true; });
  on_run(command, [] { return command_export(options); });
}

}  // namespace tool

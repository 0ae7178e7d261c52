// qdxtool info FILE: the model, the form, the free area and the used systems of a data or source file.
#include <cstdio>
#include <cstring>

#include "files/image_check.h"
#include "image/image.h"
#include "image/source_image.h"
#include "state/state.h"
#include "tool/commands.h"
#include "tool/tool_common.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool info FILE\n"
    "Shows the model, the form (new or old, data or source), the free area and one line per used system:\n"
    "number, format, name, group and repeater counts.\n"
    "Exit status: 0 shown, 2 the file cannot be read, 64 wrong arguments.\n";

const char* form_text(const LoadedFile& file, bool new_form) {
  switch (file.kind) {
    case FileKind::temporary: return new_form ? "new form, temporary data file" : "old form, temporary data file";
    case FileKind::source: return new_form ? "new form, source file" : "old form, source file";
    default: return new_form ? "new form, data file" : "old form, data file";
  }
}

// A file that names no model is loaded as the model already selected.
void print_model(int model, bool new_form) {
  if (model >= 0) {
    std::printf("Model     : %s %s\n", model_words[model], trimmed_model_name(model).c_str());
  } else if (new_form) {
    std::printf("Model     : not named by its identifier\n");
  } else {
    std::printf("Model     : not recorded (old form)\n");
  }
}

void print_systems(const SystemSummary* systems, int count) {
  if (count == 0) {
    std::printf("No system used\n");
    return;
  }
  std::printf("Sys  Format        Name      Groups  Repeaters\n");
  for (int i = 0; i < count; ++i) {
    const SystemSummary& s = systems[i];
    char repeaters[12];
    if (s.repeaters < 0)
      std::snprintf(repeaters, sizeof repeaters, "-");
    else
      std::snprintf(repeaters, sizeof repeaters, "%d", s.repeaters);
    std::printf("%3d  %-12s  %-8s  %6d  %9s\n", s.number, s.format == format_trunking ? "Trunking" : "Conventional", s.name,
                s.groups, repeaters);
  }
}

// The parsed file, or the reason it cannot be used (an empty reason when it parsed whole).

int command_info(const std::string& file_name) {
  const char* host = file_name.c_str();
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  std::printf("File      : %s\n", host);
  SystemSummary systems[32];
  int count = 0;
  if (file.kind == FileKind::source) {
    print_model(p.source.model, p.source.new_form);
    std::printf("Form      : %s\n", form_text(file, p.source.new_form));
    std::printf("Free area : %ld bytes of systems, %ld bytes needed to save\n", p.source.blocks_bytes,
                p.source.blocks_bytes + source_table_size);
    const uint8_t* at = file.bytes.data() + p.source.blocks_offset;
    for (int s = 0; s < source_slots; ++s) {
      if (p.source.sizes[s] == 0) continue;
      if (summarize_source_block(s + 1, at, p.source.sizes[s], p.source.group_counts[s], &systems[count])) ++count;
      at += p.source.sizes[s];
    }
  } else {
    print_model(p.data.model, p.data.new_form);
    std::printf("Form      : %s\n", form_text(file, p.data.new_form));
    if (p.data.names) {
      char names[2][file_name_size + 1] = {};
      std::memcpy(names[0], p.data.names, file_name_size);
      std::memcpy(names[1], p.data.names + file_name_size, file_name_size);
      std::printf("Data file : %s\nSource    : %s\n", names[0], names[1]);
    }
    std::printf("Free area : %d bytes\n", image_free_bytes(p.data.image));
    count = summarize_image(p.data.image, systems);
  }
  print_systems(systems, count);
  return 0;
}

}  // namespace

void register_info(CLI::App& app) {
  static std::string file;
  CLI::App* command =
      add_command(app, "info", "info FILE          show the model, form, free area and systems of a file", usage);
  add_file_argument(command, &file);
  on_run(command, [] { return command_info(file); });
}

}  // namespace tool

// qdxtool new MODEL FILE: a fresh data file for MODEL, as the main program's New followed by Save.
#include <strings.h>

#include "image/image.h"
#include "image/model.h"
#include "tool/commands.h"
#include "tool/tool_common.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool new MODEL FILE\n"
    "Writes a fresh data file (new form) for MODEL, as the main program's New followed by Save would.\n"
    "MODEL is one of 800, 900, 400-F1, 400-F2, 400-F3, 400-Sp. FILE's extension must be the model's:\n"
    ".810 for the 800, .910 for the 900, .410 for the 400 MHz models. An existing FILE is replaced.\n"
    "Exit status: 0 written, 2 FILE cannot be written or its name does not fit MODEL, 64 wrong arguments.\n";

struct Options {
  std::string model;
  std::string file;
};

int run(const Options& o) {
  int model = model_of_word(o.model);
  if (model < 0)
    return fail(exit_usage, "unknown model " + o.model + " (800, 900, 400-F1, 400-F2, 400-F3, 400-Sp)");
  LoadedFile file;
  if (!mount_folder_of(o.file, &file)) return fail(exit_unreadable, o.file + ": no such folder");
  // The name the main program's Save would give the model's data, as read and write want it.
  const char* extension = extension_of(model, false);
  size_t dot = file.name.rfind('.');
  if (file.kind != FileKind::data || dot == std::string::npos || strcasecmp(file.name.c_str() + dot, extension) != 0)
    return fail(exit_unreadable, o.file + ": does not fit the " + model_words[model] + ": its data files end in " +
                                     extension);
  // New: the image defaults of the model; Save: the identifier and the image.
  select_model(model);
  set_image_defaults();
  set_model_test_frequencies();
  std::string problem = save_image_file(file);
  if (!problem.empty()) return fail(exit_unreadable, o.file + ": " + problem);
  return exit_ok;
}

}  // namespace

void register_new(CLI::App& app) {
  static Options o;
  CLI::App* command = add_command(app, "new", "new MODEL FILE     write a fresh data file for MODEL", usage);
  command->add_option("MODEL", o.model)->required();
  add_file_argument(command, &o.file);
  on_run(command, [] { return run(o); });
}

}  // namespace tool

// qdxtool import PLAN.yaml FILE: a data file from a plan, or a partial plan or a CSV table applied to one.
#include <cstdio>
#include <cstring>

#include "files/image_check.h"
#include "plan/plan.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_plan.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool import PLAN.yaml FILE [--password-file FILE]\n"
    "       qdxtool import PLAN.yaml --onto FILE [--password-file FILE]\n"
    "       qdxtool import --csv TABLE.csv --system N --onto FILE\n"
    "Makes the data file FILE (new form, replaced when it is there) from a complete plan; the model is the\n"
    "plan's. With --onto the plan is applied to the data file FILE instead: only what it names is\n"
    "replaced (a system it lists, whole; the keys of a section it gives; the test frequencies when it has\n"
    "them), everything else stays byte for byte.\n"
    "  --onto FILE           apply the plan or table to FILE\n"
    "  --csv                 the input is one system's table (qdxtool export --csv): it replaces the\n"
    "                        groups of --system N of the --onto FILE\n"
    "  --system N            the system of --csv, 1-32\n"
    "  --password-file FILE  the radio's read password, on the first line of FILE, for a plan that says\n"
    "                        \"password: set\" (a plan never holds the password itself)\n"
    "An import that fails writes nothing and names every problem as PLAN.yaml:LINE:COLUMN: message.\n"
    "Exit status: 0 written, 2 the plan or FILE cannot be read or has problems, or FILE cannot be\n"
    "written, 64 wrong arguments.\n";

struct ImportOptions {
  std::string input;
  std::string file;
  std::string onto;
  bool onto_given = false;
  bool csv = false;
  std::string system;
  bool system_given = false;
  std::string password_file;
  bool password_file_given = false;
};
ImportOptions options;

int command_import(const ImportOptions& o) {
  if (o.onto_given && !o.file.empty()) throw UsageError("give FILE or --onto FILE, not both");
  if (!o.onto_given && o.file.empty()) throw UsageError("FILE is missing");
  if (o.csv && !o.onto_given) throw UsageError("--csv needs --onto FILE");
  if (o.csv != o.system_given) throw UsageError(o.csv ? "--csv needs --system N" : "--system goes with --csv");
  if (o.csv && o.password_file_given) throw UsageError("--password-file goes with a plan, not a table");
  int system = 0;
  if (o.csv) {
    char* end = nullptr;
    long n = std::strtol(o.system.c_str(), &end, 10);
    if (o.system.empty() || *end || n < 1 || n > 32) throw UsageError("--system takes a system number, 1-32");
    system = static_cast<int>(n);
  }
  uint8_t password[password_size];
  bool have_password = false;
  if (o.password_file_given) {
    if (int status = load_password_file(o.password_file)) return status;
    std::memcpy(password, radio_run.password, password_size);
    explicit_bzero(radio_run.password, sizeof radio_run.password);
    have_password = true;
  }
  std::string text, why;
  if (!read_text_file(o.input, &text, &why)) return fail(exit_unreadable, o.input + ": " + why);
  const std::string& target = o.onto_given ? o.onto : o.file;
  uint8_t base[image_size], image[image_size];
  int base_model = -1, model = -1;
  if (o.onto_given)
    if (int status = load_data_image(o.onto, base, &base_model, true)) return status;
  std::vector<PlanProblem> problems;
  bool ok;
  if (o.csv) {
    std::memcpy(image, base, image_size);
    model = base_model;
    ok = import_csv(text, base_model, system, image, &problems);
  } else {
    PlanTarget how;
    how.onto = o.onto_given ? base : nullptr;
    how.onto_model = base_model;
    how.password = have_password ? password : nullptr;
    ok = import_plan(text, how, image, &model, &problems);
  }
  explicit_bzero(password, sizeof password);
  if (!ok) {
    for (const PlanProblem& p : problems) std::fprintf(stderr, "%s\n", problem_text(o.input, p).c_str());
    std::fprintf(stderr, "qdxtool: %s was not written\n", target.c_str());
    return exit_unreadable;
  }
  return save_data_image(target, image, model);
}

}  // namespace

void register_import(CLI::App& app) {
  CLI::App* command =
      add_command(app, "import", "import PLAN.yaml FILE   a data file from a plan (--onto FILE: onto one)", usage);
  command->add_option("PLAN", options.input)->required();
  command->add_option("FILE", options.file);
  command->add_option("--onto", options.onto)->each([](const std::string&) { options.onto_given = true; });
  command->add_flag("--csv", options.csv);
  command->add_option("--system", options.system)->each([](const std::string&) { options.system_given = true; });
  command->add_option("--password-file", options.password_file)->each([](const std::string&) {
    options.password_file_given = true;
  });
  refuse_option(command, "--password",
                "a password is never given on the command line: use --password-file FILE", true);
  on_run(command, [] { return command_import(options); });
}

}  // namespace tool

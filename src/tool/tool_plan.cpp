#include "tool/tool_plan.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/image_check.h"
#include "plan/plan.h"
#include "state/state.h"
#include "tool/tool_common.h"

namespace tool {

bool is_plan_name(const std::string& name) {
  auto ends = [&](const char* end) {
    size_t n = std::strlen(end);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, end) == 0;
  };
  return ends(".yaml") || ends(".yml");
}

int load_data_image(const std::string& host, uint8_t* image, int* model, bool checked) {
  LoadedFile file;
  Parsed p;
  if (int status = read_and_parse(host, &file, &p)) return status;
  if (file.kind == FileKind::source)
    return fail(exit_unreadable, host + ": a source file holds systems, not a radio's image: give a data file");
  if (p.data.model < 0)
    return fail(exit_unreadable, host + ": the file does not name its model (an old-form .410 file names no band): "
                                        "load it in qdx71r and save it to give it one");
  std::memcpy(image, p.data.image, image_size);
  *model = p.data.model;
  if (!checked) return 0;
  static CheckReport report;
  clear_report(&report);
  if (check_image(image, &report) == 0) return 0;
  for (int i = 0; i < report.count && i < check_lines_kept; ++i) std::fprintf(stderr, "%s: %s\n", host.c_str(), report.lines[i]);
  if (report.count > check_lines_kept)
    std::fprintf(stderr, "%s: %d more problems\n", host.c_str(), report.count - check_lines_kept);
  return fail(exit_unreadable, host + ": the image does not pass qdxtool check");
}

bool read_text_file(const std::string& host, std::string* text, std::string* why) {
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return false;
  }
  std::stringstream all;
  all << in.rdbuf();
  if (in.bad()) {
    *why = "read error";
    return false;
  }
  *text = all.str();
  return true;
}

int load_plan_image(const std::string& host, const uint8_t* password, uint8_t* image, int* model,
                    bool password_if_set) {
  std::string text, why;
  if (!read_text_file(host, &text, &why)) return fail(exit_unreadable, host + ": " + why);
  PlanTarget target;
  target.password = password;
  target.password_if_set = password_if_set;
  std::vector<PlanProblem> problems;
  if (import_plan(text, target, image, model, &problems)) return 0;
  for (const PlanProblem& p : problems) std::fprintf(stderr, "%s\n", problem_text(host, p).c_str());
  return exit_unreadable;
}

int load_image(const std::string& host, const uint8_t* password, uint8_t* image, int* model) {
  if (is_plan_name(host)) return load_plan_image(host, password, image, model);
  return load_data_image(host, image, model, false);
}

int write_text_output(const std::string& host, const std::string& text) {
  if (host.empty() || host == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return fail(exit_unreadable, std::string("standard output: ") + std::strerror(errno));
    return 0;
  }
  std::string part = host + ".part";
  std::FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) return fail(exit_unreadable, host + ": " + std::strerror(errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(part.c_str(), host.c_str()) != 0) {
    int error = errno;
    std::remove(part.c_str());
    return fail(exit_unreadable, host + ": " + std::strerror(error));
  }
  return 0;
}

int save_data_image(const std::string& host, const uint8_t* image, int model) {
  LoadedFile file;
  if (!mount_folder_of(host, &file)) return fail(exit_unreadable, host + ": no such folder");
  if (file.kind != FileKind::data) return fail(exit_unreadable, host + ": not a data file name");
  select_model(model);
  std::memcpy(radio_image, image, image_size);
  std::string problem = save_image_file(file);
  if (!problem.empty()) return fail(exit_unreadable, host + ": " + problem);
  return 0;
}

}  // namespace tool

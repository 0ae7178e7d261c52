// A plan read by qdxtool import, any text: a complete plan, or a partial one applied to a fleet image. Either
// the import succeeds, and its image passes the image check and comes back byte for byte from its own
// export; or it fails, naming at least one problem, with the image it was to fill untouched. The working
// state (image, model) is the same afterwards either way.
#include <cstring>
#include <string>
#include <vector>

#include "files/image_check.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "plan/plan.h"
#include "state/state.h"

namespace {

// The image a partial plan goes onto: two systems of each format with groups and repeaters.
void fleet(uint8_t* image) {
  set_image_defaults();
  set_model_test_frequencies();
  for (int n : {0, 1, 4, 9}) {
    set_system_format(n, n % 2 ? 2 : 1);
    add_to_scan_lists(n);
    if (n % 2 == 0) {
      init_trunking_system(n);
      add_repeater(n, 0);
      add_repeater(n, 3);
    }
    for (int k : {0, 2, 16}) add_group(n, k);
  }
  std::memcpy(image, radio_image, image_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int how = in.byte();
  int model = how % model_count;
  fuzz::fresh_state(model);
  std::string text(reinterpret_cast<const char*>(data + in.at), in.left());

  uint8_t base[image_size];
  PlanTarget target;
  if (how & 0x10) {
    fleet(base);
    target.onto = base;
    target.onto_model = model;
  }
  const uint8_t password[radio_password_size] = {'K', '9', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (how & 0x20) target.password = password;
  target.password_if_set = (how & 0x40) != 0;

  std::vector<uint8_t> working(radio_image, radio_image + image_size);
  uint8_t working_model = model_type;
  uint8_t out[image_size];
  std::memset(out, 0xA5, sizeof out);
  int out_model = -1;
  std::vector<PlanProblem> problems;
  bool ok = import_plan(text, target, out, &out_model, &problems);
  if (std::memcmp(working.data(), radio_image, image_size) != 0 || model_type != working_model)
    fuzz::finding("the import left the working image or model changed");
  if (!ok) {
    if (problems.empty()) fuzz::finding("an import failed without naming a problem");
    for (int i = 0; i < image_size; ++i)
      if (out[i] != 0xA5) fuzz::finding("a failed import wrote into the image");
    return 0;
  }
  if (!problems.empty()) fuzz::finding("an import succeeded with problems");
  if (out_model < 0 || out_model >= model_count) fuzz::finding("an import gave no model");
  static CheckReport report;
  clear_report(&report);
  if (check_image(out, &report) != 0) fuzz::finding(std::string("an imported image fails the check: ") + report.lines[0]);
  std::string yaml;
  std::vector<std::string> refusal;
  if (!export_plan(out, out_model, &yaml, &refusal))
    fuzz::finding("an imported image does not export: " + (refusal.empty() ? std::string() : refusal[0]));
  bool has_password = false;
  for (int i = 0; i < radio_password_size; ++i) has_password = has_password || out[radio_password_at + i] != 0xFF;
  PlanTarget again;
  again.password = has_password ? out + radio_password_at : nullptr;
  uint8_t back[image_size];
  int back_model;
  problems.clear();
  if (!import_plan(yaml, again, back, &back_model, &problems) || std::memcmp(back, out, image_size) != 0 ||
      back_model != out_model)
    fuzz::finding("the export of an imported image does not import to the same bytes");
  return 0;
}

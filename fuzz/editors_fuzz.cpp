// The editors driven by a key script over any image, each opened as the home screen and the menus open it:
// the trunking editor with its windows, the repeaters, feature options, option signalling, mode, test
// frequencies, the embedded message, the data window and the conventional editor. Whatever the image and
// the keys, nothing outside the image is touched (the sanitizers and the staging copy beside it watch), the
// model stays, and a consistent image stays consistent.
#include <cstring>
#include <string>

#include "editors/conventional_editor.h"
#include "editors/data_window.h"
#include "editors/embedded_message.h"
#include "editors/feature_options.h"
#include "editors/repeaters.h"
#include "editors/test_frequencies.h"
#include "editors/trunking_editor.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "image/storage.h"
#include "shell/home_screen.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "ui/screen.h"

namespace {

constexpr int screens = 9;
const char* const screen_names[screens] = {"trunking editor",  "repeaters",        "feature options",
                                           "option signalling", "mode",             "test frequencies",
                                           "embedded message", "data window",      "conventional editor"};

int edited = 0;   // the system the system editors and the repeaters work on

// A system of `format` to edit: system `n` when it is one, else the first after it; -1 when there is none.
int system_of_format(int n, int format) {
  for (int i = 0; i < system_slots; ++i) {
    int m = (n + i) % system_slots;
    if (system_format(m) == format) return m;
  }
  return -1;
}

void (*const runs[screens])() = {
    [] { trunking_editor(edited); }, [] { edit_repeaters(edited); }, edit_feature_options, edit_option_signalling,
    edit_mode,                       edit_test_frequencies,          edit_embedded_message, edit_data_window,
    [] { conventional_editor(edited); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  int screen = how % screens;
  fuzz::fresh_state(in.byte() % 6);
  bool consistent = fuzz::make_image(in) || fuzz::image_consistent();
  if (screen <= 1 || screen == 8) {
    edited = system_of_format(in.byte() % system_slots, screen == 8 ? 2 : 1);
    if (edited < 0) return 0;
  }
  fuzz::guard_transfer_image();
  uint8_t model = model_type;
  fuzz::script_keys(in, 400);

  // The home screen behind, as the main loop draws it.
  editor_menu_bar_line = draw_menu_bar_line;
  reset_screen_state();
  draw_home_frame();
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  fuzz::run_screen(runs[screen]);

  std::string what = screen_names[screen];
  if (!fuzz::transfer_image_untouched()) fuzz::finding(what + ": the staging copy changed");
  if (model_type != model) fuzz::finding(what + ": the model changed");
  if (consistent && !fuzz::image_consistent()) fuzz::finding(what + ": a consistent image is no longer consistent");
  if (free_area_bytes() < 0 || free_area_count > free_area_size) fuzz::finding(what + ": free area out of range");
  return 0;
}

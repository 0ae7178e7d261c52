// What the tests of the feature settings windows share (Feature Option with Option Signalling, Mode and
// Data, the embedded message, the window move): the shell fixture's fresh 800 MHz image and colours, every
// window at its first place, the cycle counters at 0, and runners that open a window over the home screen
// as the Edit menu does.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/data_window.h"
#include "editors/editor_state.h"
#include "editors/embedded_message.h"
#include "editors/feature_options.h"
#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "image/model.h"
#include "pc/dos.h"
#include "shell_fixture.h"
#include "state/window_places.h"
#include "support/image_bytes.h"

namespace featuretest {

using shelltest::cells_have_attr;
using shelltest::screen_utf8;
using testpc::ScriptedPc;
namespace scan = testpc::scan;

using testpc::repeat;
// `text` centred in `width` cells as the windows centre their lines (blanks on both sides).
inline std::string centred(const std::string& text, int width) {
  int before = (width - static_cast<int>(text.size())) / 2;
  return std::string(static_cast<size_t>(before), ' ') + text +
         std::string(static_cast<size_t>(width - before - static_cast<int>(text.size())), ' ');
}

// The screen cells a UTF-8 text takes (one per character).
inline int cells(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

using testpc::image_bytes;

// The offsets at which two images differ.
inline std::vector<int> changed_offsets(const std::vector<uint8_t>& before) {
  std::vector<int> out;
  for (int i = 0; i < image_size; ++i)
    if (radio_image[i] != before[static_cast<size_t>(i)]) out.push_back(i);
  return out;
}

class FeatureTest : public shelltest::ShellTest {
 protected:

  // Opens `window` over the home screen; true when the script ran out while it was still open.
  template <class Window>
  bool run(Window window) {
    reset_screen_state();
    hot_key_busy = 0;
    draw_home_frame();
    return testpc::run_script(window);
  }
  bool run_feature() { return run(edit_feature_options); }
  bool run_message() { return run(edit_embedded_message); }

  // Down from field 0 to `field` of Feature Option.
  void to_field(int field) {
    for (int i = 0; i < field; ++i) pc.down_arrow();
  }

  void shift_f2() { pc.key(scan::shift_f2); }
  void tab() { pc.key(scan::tab, 9); }

  // A data file of the image, saved and loaded back over a fresh image.
  void save_and_reload(const char* name) {
    build_extension_table();
    pc::free_space_override = 1 << 20;
    std::filesystem::create_directories(pc.drive_folder('A') + "/DATA");
    set_text(data_dir, "A:\\DATA");
    ASSERT_EQ(save_data_file(name, name_in_data_dir), 0);
    set_image_defaults();
    set_test_frequency_defaults_800();
    ASSERT_EQ(load_data_file(name, name_in_data_dir), 0);
  }
};

}  // namespace featuretest

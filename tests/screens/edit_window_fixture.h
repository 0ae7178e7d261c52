// What the tests of the editor windows opened over another screen share (the test frequencies, the
// repeaters): a fresh image of a model, the screen of dots they open over, the attributes of their fields,
// and makers of expected lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/image_bytes.h"
#include "support/screen_fixture.h"
#include "support/scripted_pc.h"
#include "ui/screen.h"

namespace windowtest {

using Bytes = std::vector<uint8_t>;

using testpc::image_bytes;

// The attribute edit_field shows its field in before typing: the window's background with the highlight's
// background as foreground.
inline uint8_t field_attr() {
  return static_cast<uint8_t>((windows_colour & 0xF0) | (feature_highlight_colour >> 4));
}

inline bool cells_are(int col, int row, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i)
    if (testpc::ScriptedPc::attr_at(col + i, row) != attr) return false;
  return true;
}

// `width` blanks with the texts at their columns (counted from the start of the line).
inline std::string line_of(int width, std::initializer_list<std::pair<int, std::string>> texts) {
  std::string line(static_cast<size_t>(width), ' ');
  for (const auto& [col, text] : texts) line.replace(static_cast<size_t>(col), text.size(), text);
  return line;
}

using testpc::padded;

class EditWindowTest : public testpc::ScreenFixture {
 protected:
  // A fresh image of `model` with its test-frequency defaults.
  static void fresh_image(int model) {
    model_type = static_cast<uint8_t>(model);
    band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
    set_image_defaults();
    set_model_test_frequencies();
  }

  // The screen the window opens over: dots; with `free_area`, the free area line too, as the screens under
  // the editors show it.
  static void draw_screen_under(bool free_area = false) {
    free_all_slots();
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, display_back_colour);
    if (free_area) {
      char line[32];
      std::snprintf(line, sizeof line, "Free Area  : %4d bytes", static_cast<int>(free_area_count));
      put_text(0, 3, 3, line);
    }
    show_slot(0);
  }

  // Opens the window by `open` over that screen and runs it with the script given; true when it was still
  // open (waiting for a key) when the script ran out, false when it closed. A script that runs out unwinds
  // the window: the next run opens it again, as a new visit.
  template <class Open>
  static bool run_over(Open open, bool free_area = false) {
    draw_screen_under(free_area);
    return testpc::run_script(open);
  }

  static std::string help_line() { return testpc::ScriptedPc::text_at(0, 24, 80); }
  static std::string dump() { return testpc::ScriptedPc::screen_dump(); }
};

}  // namespace windowtest

// What the tests of the home screen, the menus and the model choice share: a scripted PC, a fresh working
// state with the colour defaults (so that every colour role is a different attribute), and readers of the
// screen as UTF-8 box characters.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "shell/home_screen.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "state/window_places.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace shelltest {

// The screen from (col, row) as UTF-8, so that expectations can be written with the box characters.
inline std::string screen_utf8(int col, int row, int len) {
  std::string out;
  for (int i = 0; i < len && col + i < pc::screen_cols; ++i) out += pc::cp437_utf8(testpc::ScriptedPc::char_at(col + i, row));
  return out;
}

// Whether `count` cells from (col, row) all have attribute `attr`.
inline ::testing::AssertionResult cells_have_attr(int col, int row, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) {
    uint8_t got = testpc::ScriptedPc::attr_at(col + i, row);
    if (got != attr) {
      char text[64];
      std::snprintf(text, sizeof text, "cell (%d, %d) has attribute 0x%02X, not 0x%02X", col + i, row, got, attr);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

using testpc::padded;

inline uint16_t table_word(int n) { return get_word(system_table_at + 2 * n); }

// `Pc` is the scripted PC, or a kind of it that watches more (the program replacement).
template <class Pc>
class ShellTestOn : public ::testing::Test {
 protected:
  Pc pc;

  void SetUp() override {
    testpc::reset_all_state();
    pc::set_critical_error_handler(testpc::record_disk_error);
    set_image_defaults();
    set_test_frequency_defaults_800();
    set_text(data_file_name, "QDX71R.810");
    set_text(source_file_name, "QDX71R.81S");
    band_index = 0;
    exit_requested = 0;
    merge_mode = 0;
    merge_source_loaded = 0;
    eeprom_display_enabled = 0;
    companion_job = 0;
  }

  // The home screen as the main program runs it, until it returns or the script has run out.
  void run_home() {
    reset_screen_state();
    draw_home_frame();
    testpc::run_script([] { run_home_screen(); });
  }

  // The menu bar over the home screen, as the main loop opens it.
  void run_menus() {
    start_menus();
    testpc::run_script(menu_bar_on_slot_0);
  }

  // The same for a script that ends the menus itself.
  void run_menus_to_the_end() {
    start_menus();
    menu_bar_on_slot_0();
  }

  static void start_menus() {
    reset_screen_state();
    hot_key_busy = 0;
    draw_home_frame();
  }

  static void menu_bar_on_slot_0() {
    open_slot(slot::base);
    run_menu_bar();
    show_slot(slot::base);
  }

  void TearDown() override { pc::set_critical_error_handler(nullptr); }

  std::string dump() const { return testpc::ScriptedPc::screen_dump(); }
};

using ShellTest = ShellTestOn<testpc::ScriptedPc>;

}  // namespace shelltest

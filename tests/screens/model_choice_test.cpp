// The Model menu: changing the radio model clears exactly the systems of the image, the loaded model asks
// nothing, and the band window of the 400 MHz radio with its Sp and Auto Tel rules and its move.
#include <cstdint>
#include <string>
#include <vector>

#include "image/model.h"
#include "shell_fixture.h"
#include "support/image_bytes.h"

namespace {

using shelltest::cells_have_attr;
using shelltest::screen_utf8;
using testpc::image_bytes;
using testpc::ScriptedPc;

constexpr uint8_t hot_on_window = 0x7E;   // the hot-key colour's yellow on the windows colour's grey

// Shared start of the tests: the bar stands on the Model menu. Each test queues its keys in `pc`
// first, then lets the menu loop consume them. `run_menus` is used where a menu, window or dialog
// is still open when the keys run out, `run_menus_to_the_end` where the choice itself closes the
// menus.
class ModelChoiceTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    menu_bar.current_menu = 1;
  }

  // Every byte different from its neighbours, so that a byte erased or kept by mistake shows.
  void fill_image_with_pattern() {
    // Consecutive bytes differ by 37 modulo 256: offset 0 holds 11, offset 1 holds 48, offset 7
    // holds 270 - 256 = 14.
    for (int i = 0; i < image_size; ++i) radio_image[i] = static_cast<uint8_t>(i * 37 + 11);
  }

  // A 400 MHz image of the band (0 F1, 1 F2, 2 F3) with one trunking system.
  void load_band(int band) {
    // `model_type` counts the 400 MHz bands from 2, `band_index` from 0, so band 1 gives 3 and 1.
    // Both must be set together to describe the same radio.
    model_type = static_cast<uint8_t>(2 + band);
    band_index = static_cast<uint8_t>(band);
    if (band == 0) set_test_frequency_defaults_f1();
    if (band == 1) set_test_frequency_defaults_f2();
    if (band == 2) set_test_frequency_defaults_f3();
    set_text(data_file_name, "RADIO.410");
    set_system_format(0, format_trunking);
    init_trunking_system(0);
  }

  // Leaves out 0x061 to 0x0FF, which holds data that outlives the systems or is reloaded. A
  // failing ASSERT ends only this helper; the calling test goes on with its own checks.
  void expect_systems_erased() {
    for (int i = 0x000; i <= 0x060; ++i) ASSERT_EQ(radio_image[i], 0xFF) << "offset " << i;
    for (int i = 0x100; i < image_size; ++i) ASSERT_EQ(radio_image[i], 0xFF) << "offset " << i;
  }

  // The band window at its place, with the bar on `band`.
  void expect_band_window(int col, int row, int band) {
    const char* const lines[] = {"╔════════════════════╗", "║ F1 : 450 - 488 MHz ║", "║ F2 : 488 - 520 MHz ║",
                                 "║ F3 : 403 - 430 MHz ║", "║ Sp : 403 - 520 MHz ║", "╚════════════════════╝"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(screen_utf8(col, row + i, 22), lines[i]) << i;
    // The band rows lie inside the frame, so band `i` is on screen row `row + 1 + i`. The bar
    // covers the hot key too, which is why the selected row is checked as one run of 18 cells and
    // then skipped.
    for (int i = 0; i < 4; ++i) {
      bool selected = i == band;
      if (selected) {
        EXPECT_TRUE(cells_have_attr(col + 2, row + 1 + i, 18, feature_highlight_colour)) << i;
        continue;
      }
      // The hot key is the digit of F1 to F3, one cell right of the F, but the S of Sp, which
      // stands first in its label.
      int hot_col = i == 3 ? col + 2 : col + 3;
      EXPECT_EQ(ScriptedPc::attr_at(hot_col, row + 1 + i), hot_on_window) << i;
      EXPECT_TRUE(cells_have_attr(col + 5, row + 1 + i, 15, windows_colour)) << i;
    }
    // The cell between frame and bar keeps the window colour even when the bar is on the first
    // band.
    EXPECT_EQ(ScriptedPc::attr_at(col + 1, row + 1), windows_colour);
    // The shadow is shifted one cell right and one down: the row under the frame, corner included,
    // then the column to its right.
    EXPECT_TRUE(cells_have_attr(col + 1, row + 6, 22, shadow_colour));
    for (int r = row + 1; r < row + 6; ++r) EXPECT_EQ(ScriptedPc::attr_at(col + 22, r), shadow_colour) << r;
  }
};

TEST_F(ModelChoiceTest, AnotherModelAsksWhetherAllDataMayBeCleared) {
  pc.text("2");
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(ScriptedPc::text_at(24, 9, 34), "            Warning !!            ");
  EXPECT_EQ(ScriptedPc::text_at(24, 11, 34), "    All data will be cleared.     ");
  EXPECT_TRUE(cells_have_attr(23, 9, 36, general_message_colour));
  // Other dialogs open on Cancel.
  EXPECT_TRUE(cells_have_attr(43, 13, 6, feature_highlight_colour));
}

TEST_F(ModelChoiceTest, CancelKeepsTheDataAndTheMenu) {
  fill_image_with_pattern();
  std::vector<uint8_t> before = image_bytes();
  pc.text("2").text("C");
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(model_type, model_800);
  EXPECT_EQ(screen_utf8(6, 0, 9), "│ Model │");
  // Row 3 is the 900 MHz entry just refused: the bar stays there and doesn't jump back to the
  // loaded 800 MHz model.
  EXPECT_TRUE(cells_have_attr(8, 3, 16, feature_highlight_colour));
}

TEST_F(ModelChoiceTest, OkClearsExactlyTheSystemsAndLoadsTheNineHundredDefaults) {
  fill_image_with_pattern();
  // Must come before the snapshot, so that a bit the new model needs set is not reported as a
  // changed byte.
  radio_image[option_flags_at] |= option_band_marker_bit;   // as on every radio but the wide-band one
  std::vector<uint8_t> before = image_bytes();
  pc.text("2").text("O");
  run_menus_to_the_end();
  EXPECT_EQ(pending_command, cmd_esc);
  expect_systems_erased();
  // Feature settings and embedded message stay; the test frequencies are the 900 MHz ones.
  for (int i = 0x061; i < 0x080; ++i) EXPECT_EQ(radio_image[i], before[i]) << "offset " << i;
  for (int i = 0x0C0; i < 0x100; ++i) EXPECT_EQ(radio_image[i], before[i]) << "offset " << i;
  const uint16_t channels[8] = {6721, 6778, 6835, 6892, 6948, 7005, 7062, 7118};
  // Each test channel takes four bytes, two words whose values are equal on this model. Channel 1,
  // for example, is read at +4 and +6; the mask drops the bits that are not part of the value.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(get_word(test_frequency_at + 4 * k) & frequency_value_bits, channels[k]) << k;
    EXPECT_EQ(get_word(test_frequency_at + 4 * k + 2) & frequency_value_bits, channels[k]) << k;
  }
  EXPECT_EQ(model_type, model_900);
  EXPECT_STREQ(data_file_name, "QDX71R.910");
  EXPECT_STREQ(source_file_name, "QDX71R.91S");

  // The home screen shows the new model and an empty free area.
  pc.down_arrow();
  run_home();
  EXPECT_EQ(ScriptedPc::text_at(3, 2, 30), "Model Type : HX-320[900MHz]   ");
  EXPECT_EQ(ScriptedPc::text_at(3, 3, 23), "Free Area  : 5888 bytes");
  EXPECT_EQ(ScriptedPc::text_at(50, 2, 24), "Data File   : QDX71R.910");
}

TEST_F(ModelChoiceTest, EightHundredOverTheWideBandLoadsItsDefaultsAndNames) {
  // An HX-210 Sp image: the F1 defaults without the band mark.
  load_band(0);
  // `load_band(3)` would load no test frequencies, so the Sp image is built from band 0 and then
  // relabelled.
  model_type = model_400_sp;
  band_index = 3;
  set_option_flags(static_cast<uint16_t>(option_flags() & ~option_band_marker_bit));
  set_aux_switch(2);
  pc.text("1").text("O");
  run_menus_to_the_end();
  EXPECT_EQ(pending_command, cmd_esc);
  expect_systems_erased();
  EXPECT_EQ(model_type, model_800);
  const uint16_t channels[8] = {1, 217, 435, 651, 869, 1085, 1303, 1519};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(get_word(test_frequency_at + 4 * k) & frequency_value_bits, channels[k]) << k;
  // The wide-band mark goes with the 400 MHz radio.
  EXPECT_NE(option_flags() & option_band_marker_bit, 0);
  EXPECT_EQ(aux_switch(), 2);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_STREQ(source_file_name, "QDX71R.81S");
}

TEST_F(ModelChoiceTest, ChoosingTheLoadedModelAsksAndChangesNothing) {
  struct Loaded {
    uint8_t model;
    const char* key;
  };
  // Keys and model numbers run opposite ways: key 1 is the 800 MHz model, number 1, and key 2 the
  // 900 MHz model, number 0.
  for (Loaded l : {Loaded{1, "1"}, Loaded{0, "2"}}) {
    SCOPED_TRACE(l.key);
    model_type = l.model;
    set_system_format(3, format_conventional);
    std::vector<uint8_t> before = image_bytes();
    // The count has to restart for each pass. Zero beeps shows that no question came up, since the
    // warning dialog beeps once.
    pc.reset_beeps();
    pc.text(l.key);
    run_menus();
    EXPECT_EQ(pc.beeps(), 0);
    EXPECT_EQ(image_bytes(), before);
    EXPECT_EQ(model_type, l.model);
    EXPECT_EQ(screen_utf8(6, 0, 9), "│ Model │") << dump();
  }
}

TEST_F(ModelChoiceTest, MergeSourceOfTheOldModelIsEmptied) {
  ASSERT_NE(allocate_source_block(0, 25), nullptr);
  merge_source_loaded = 1;
  pc.text("2").text("O");
  run_menus_to_the_end();
  EXPECT_EQ(source_size[0], 0);
  EXPECT_STREQ(source_file_name, "QDX71R.91S");
}

TEST_F(ModelChoiceTest, BandWindowOpensOnTheLoadedBand) {
  load_band(1);
  pc.text("3");
  run_menus();
  SCOPED_TRACE(dump());
  expect_band_window(15, 5, 1);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(ModelChoiceTest, BandWindowArrowsWrapOverTheFourBands) {
  pc.text("3").up_arrow();
  run_menus();
  expect_band_window(15, 5, 3);
  // The second run starts from the menu again and the window reopens on band 0, so one step down
  // gives 1. Had the bar stayed on 3, it would have wrapped to 0.
  pc.text("3").down_arrow();
  run_menus();
  expect_band_window(15, 5, 1);
}

// Between 400 MHz bands, Sp needs no clearing: the systems, test frequencies and file name stay,
// and the image changes in the marker bit alone.
TEST_F(ModelChoiceTest, SpOverAnotherBandKeepsTheData) {
  load_band(1);
  std::vector<uint8_t> before = image_bytes();
  pc.text("3").text("s");
  run_menus_to_the_end();
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(model_type, model_400_sp);
  EXPECT_EQ(band_index, 3);
  EXPECT_EQ(option_flags() & option_band_marker_bit, 0);
  // Applying the one expected change to the snapshot lets the whole image be compared, so any
  // other altered byte fails.
  before[option_flags_at] = static_cast<uint8_t>(before[option_flags_at] & ~option_band_marker_bit);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_STREQ(data_file_name, "RADIO.410");
}

TEST_F(ModelChoiceTest, AnotherBandAsksAndOkLoadsItsDefaults) {
  load_band(1);
  set_aux_switch(2);
  pc.text("3").text("1");
  run_menus();
  EXPECT_NE(ScriptedPc::text_at(24, 11, 34).find("All data will be cleared."), std::string::npos) << dump();

  // The first run stopped at the open question without an answer, so the whole key sequence is
  // queued again, this time with OK.
  pc.text("3").text("1").text("O");
  run_menus_to_the_end();
  expect_systems_erased();
  EXPECT_EQ(model_type, model_400_f1);
  EXPECT_EQ(band_index, 0);
  // Here the two words of a channel differ, 12008 and 12000, and the eighth channel is left
  // without a frequency.
  EXPECT_EQ(get_word(test_frequency_at) & frequency_value_bits, 12008);
  EXPECT_EQ(get_word(test_frequency_at + 2) & frequency_value_bits, 12000);
  EXPECT_EQ(get_word(test_frequency_at + 4 * 7) & frequency_value_bits, frequency_none);
  EXPECT_NE(option_flags() & option_band_marker_bit, 0);
  EXPECT_EQ(aux_switch(), 2);
  EXPECT_STREQ(data_file_name, "QDX71R.410");
  EXPECT_STREQ(source_file_name, "QDX71R.41S");
}

TEST_F(ModelChoiceTest, CancelInTheBandWindowPutsTheBarBackOnTheLoadedBand) {
  load_band(1);
  std::vector<uint8_t> before = image_bytes();
  // The first 3 opens the band window from the Model menu, the second chooses F3 inside it, and C
  // answers the question.
  pc.text("3").text("3").text("C");
  run_menus();
  SCOPED_TRACE(dump());
  expect_band_window(15, 5, 1);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(model_type, model_400_f2);
}

// Unlike choosing the loaded model in the Model menu, which leaves that menu open, choosing the
// loaded band ends the menus.
TEST_F(ModelChoiceTest, TheLoadedBandClosesTheMenusWithoutQuestion) {
  load_band(2);
  std::vector<uint8_t> before = image_bytes();
  pc.text("3").text("3");
  run_menus_to_the_end();
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(image_bytes(), before);
}

TEST_F(ModelChoiceTest, SpFromTheEightHundredModelAsksAndMarksTheWideBand) {
  radio_image[aux_switch_at] = 0xF3;   // Auto Tel
  // Coming from another model, Sp does ask and clear, and it loads the same first test frequency
  // as F1. The capital S works like the small one used above.
  pc.text("3").text("S").text("O");
  run_menus_to_the_end();
  EXPECT_EQ(model_type, model_400_sp);
  EXPECT_EQ(band_index, 3);
  EXPECT_EQ(option_flags() & option_band_marker_bit, 0);
  EXPECT_EQ(get_word(test_frequency_at) & frequency_value_bits, 12008);
  // Auto Tel is no Aux switch function of the 400 MHz radios; the other bits of the byte stay.
  EXPECT_EQ(radio_image[aux_switch_at], 0xF7);
}

TEST_F(ModelChoiceTest, EscInTheBandWindowClosesTheMenusAndAltGoesBackToTheModelMenu) {
  pc.text("3").esc();
  run_menus_to_the_end();
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(model_type, model_800);

  // Alt leaves just the band window: the Model menu is back with its bar on the 400 MHz entry in
  // row 4, and no band text remains on screen.
  pc.text("3").alt_tap();
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(6, 0, 9), "│ Model │");
  EXPECT_TRUE(cells_have_attr(8, 4, 16, feature_highlight_colour));
  EXPECT_EQ(dump().find("450 - 488"), std::string::npos);
}

TEST_F(ModelChoiceTest, BandWindowMovesAndStaysMoved) {
  pc.text("3").key(testpc::scan::ctrl_f10).key(testpc::scan::ctrl_f1);
  // After the two control keys the arrows move the window, not the bar: one right and two down
  // take it from (15, 5) to (16, 7). Enter ends the move without choosing a band, so the window
  // stays open on F1.
  pc.right_arrow().down_arrow().down_arrow().enter();
  run_menus();
  SCOPED_TRACE(dump());
  EXPECT_EQ(window_places.band_window.col, 16);
  EXPECT_EQ(window_places.band_window.row, 7);
  expect_band_window(16, 7, 0);

  // Opening the window afresh shows that the place is kept in `window_places` and not lost on
  // closing.
  pc.text("3");
  run_menus();
  expect_band_window(16, 7, 0);
}

}  // namespace

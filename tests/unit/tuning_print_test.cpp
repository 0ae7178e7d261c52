// The tuning data report as LPT1 receives it, line by line, for an 800 MHz radio and the 400 MHz variants
// (four test points each for receive sensitivity and RF power, Frequency Adjustment only with the 17-byte
// tuning block, the Sp variant with the points of the band its model reply names).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "companion/test_mode.h"
#include "companion/tuning.h"
#include "image/image.h"
#include "image/model.h"
#include "pc/printer.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "ui/printer.h"

namespace {

using Lines = std::vector<std::string>;

class TuningPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::printer_reset();
    lpt1 = pc.root() + "/lpt1.txt";
    pc::attach_printer(lpt1.c_str());
    pc.set_local_time({2027, 3, 5, 9, 7, 0, 0});
    set_image_defaults();
    set_text(data_file_name, "RADIO1.810");
    set_message_line(0, "CITY OF NORTHFIELD PUBLIC WORKS ");
    set_message_line(1, "SHOP 555-0134 ASK FOR DISPATCH  ");
    const uint8_t values[tuning_entries] = {127, 99, 95, 99, 103, 119, 127, 63, 71, 79, 130, 87, 83, 87, 91, 2, 3};
    std::memcpy(test_mode.tuning_table, values, sizeof test_mode.tuning_table);
    test_mode.volume = 12;
    test_mode.channel_rx_word = 12008;   // 450.1000 MHz
    test_mode.channel_tx_word = 12000;   // 450.0000 MHz
    test_mode.long_block = 1;
    test_mode.radio_band_digit = '1';
  }
  void TearDown() override { pc::printer_reset(); }

  // The report as printed: its lines without their line ends, and whether it ended with a form feed.
  Lines printed(bool* form_feed) {
    print_tuning_data();
    pc::printer_end_job(nullptr);
    std::ifstream in(lpt1, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *form_feed = !text.empty() && text.back() == '\f';
    if (*form_feed) text.pop_back();
    Lines lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\n\r", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends with LF CR";
    return lines;
  }

  static Lines header(const char* model) {
    return {
        "     << VANTREL HX-310/320/230 Radio Programming Information >>",
        std::string(65, ' ') + "Page : 1",
        "",
        std::string(48, ' ') + "Mar. 5 2027\t 9:07 AM",
        "",
        std::string("      Model Type       : ") + model,
        "      File Name        : RADIO1.810",
        "      Embedded Message : CITY OF NORTHFIELD PUBLIC WORKS ",
        "                         SHOP 555-0134 ASK FOR DISPATCH  ",
        std::string(79, '='),
        "      Tuning Mode",
        "      " + std::string(67, '='),
        "      Receive Audio Level                           |  12",
        "      Squelch                                       | 128",
    };
  }
  static Lines deviations() {
    return {
        "      Maximum Deviation                             | 120",
        "      DQT Balance                                   | 128",
        "      QT Fine Deviation                             |  64",
        "      DQT Fine Deviation                            |  72",
        "      LTR Code Fine Deviation                       |  80",
    };
  }
  static void expect_lines(const Lines& got, const Lines& expected) {
    for (size_t i = 0; i < expected.size() || i < got.size(); ++i)
      EXPECT_EQ(i < got.size() ? got[i] : "(missing)", i < expected.size() ? expected[i] : "(extra)") << "line " << i + 1;
  }

  testpc::ScriptedPc pc;
  std::string lpt1;
};

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(TuningPrint, An800MHzRadio) {
  model_type = model_800;
  bool form_feed = false;
  Lines expected = header("HX-310 (800 MHz)") +
                   Lines{"      RF Power                                      | 100"} + deviations() +
                   Lines{"      Frequency Adjustment                          | 131", std::string(79, '-')};
  expect_lines(printed(&form_feed), expected);
  EXPECT_TRUE(form_feed);
}

TEST_F(TuningPrint, A900MHzRadioNamesItsModel) {
  model_type = model_900;
  bool form_feed = false;
  Lines got = printed(&form_feed);
  ASSERT_GT(got.size(), 5u);
  EXPECT_EQ(got[5], "      Model Type       : HX-320 (900 MHz)");
  EXPECT_EQ(got.size(), 22u);
}

TEST_F(TuningPrint, A400MHzRadioWithItsFourTestPoints) {
  model_type = model_400_f1;
  bool form_feed = false;
  Lines expected = header("HX-210 (400 MHz)") +
                   Lines{
                       "      Receive Sensitivity (Test   : 450.1000 MHz)   |  88",
                       "      Receive Sensitivity (Low    : 450.1000 MHz)   |  84",
                       "      Receive Sensitivity (Center : 469.1000 MHz)   |  88",
                       "      Receive Sensitivity (Hi     : 487.8000 MHz)   |  92",
                       "      RF Power (Test   : 450.0000 MHz)              | 100",
                       "      RF Power (Low    : 450.0000 MHz)              |  96",
                       "      RF Power (Center : 469.0000 MHz)              | 100",
                       "      RF Power (Hi     : 487.9000 MHz)              | 104",
                   } +
                   deviations() +
                   Lines{"      Frequency Adjustment                          | 131", std::string(79, '-')};
  expect_lines(printed(&form_feed), expected);
  EXPECT_TRUE(form_feed);
}

// The Sp variant of band 3 (F3) whose radio sends the 16-byte block: the F3 points, no Frequency Adjustment.
TEST_F(TuningPrint, AnSpRadioTakesThePointsOfItsBandAndAShortBlockHasNoFrequencyAdjustment) {
  model_type = model_400_sp;
  test_mode.radio_band_digit = '3';
  test_mode.long_block = 0;
  test_mode.channel_rx_word = 8248;   // 403.1000 MHz
  test_mode.channel_tx_word = 0x7FFF; // no transmit frequency: blanks
  bool form_feed = false;
  Lines expected = header("HX-210 (400 MHz)") +
                   Lines{
                       "      Receive Sensitivity (Test   : 403.1000 MHz)   |  88",
                       "      Receive Sensitivity (Low    : 403.1000 MHz)   |  84",
                       "      Receive Sensitivity (Center : 416.1000 MHz)   |  88",
                       "      Receive Sensitivity (Hi     : 429.7500 MHz)   |  92",
                       "      RF Power (Test   :          MHz)              | 100",
                       "      RF Power (Low    : 403.0000 MHz)              |  96",
                       "      RF Power (Center : 416.0000 MHz)              | 100",
                       "      RF Power (Hi     : 429.9500 MHz)              | 104",
                   } +
                   deviations() + Lines{std::string(79, '-')};
  expect_lines(printed(&form_feed), expected);
  EXPECT_TRUE(form_feed);
}

}  // namespace

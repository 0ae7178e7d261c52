// Frequency fields: the FCC channel numbering, the "-12.5 kHz" positions, the 400 MHz frequency words of
// groups, test frequencies and repeaters, the band limits and the frequency status line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editors/frequency.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// A stand-in PC to count beeps, a fresh image and the model under test.
class FrequencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    free_all_slots();
    model_type = model_800;
    set_image_defaults();
  }
  void TearDown() override { free_all_slots(); }
  testpc::ScriptedPc pc;
};

// ---- FCC channels ----

TEST(FccChannels, EveryChannelOf800MHzSurvivesWordAndBack) {
  for (int n = 1; n <= fcc_channels_800; ++n) {
    uint16_t word = fcc_channel_to_word(1, n);
    ASSERT_LT(word, frequency_none) << "channel " << n;
    EXPECT_EQ(word_to_fcc_channel(1, word), n) << "channel " << n << " word " << word;
  }
}

TEST(FccChannels, ChannelWordsAreAscendingAndDistinct) {
  for (int n = 2; n <= fcc_channels_800; ++n)
    EXPECT_GT(fcc_channel_to_word(1, n), fcc_channel_to_word(1, n - 1)) << "channel " << n;
}

TEST(FccChannels, EveryShiftedPositionBelongsToTheChannelAboveIt) {
  int shifted = 0;
  for (uint16_t w = 0; w < 1363 + 10; ++w) {
    if (shift_class(w) != 1) continue;
    ++shifted;
    EXPECT_EQ(shift_class(static_cast<uint16_t>(w + 1)), 0) << "word " << w;
    EXPECT_EQ(word_to_fcc_channel(1, w), word_to_fcc_channel(1, static_cast<uint16_t>(w + 1))) << "word " << w;
  }
  // 600 below index 1200 and the ten positions of channels 601, 602, 639, 640, 677, 678, 715, 716, 753, 754.
  EXPECT_EQ(shifted, 610);
}

TEST(FccChannels, ChannelsWithAShiftedPosition) {
  const int shiftable_above_600[] = {601, 602, 639, 640, 677, 678, 715, 716, 753, 754};
  for (int n = 1; n <= fcc_channels_800; ++n) {
    bool expected = n <= 600;
    for (int s : shiftable_above_600) expected = expected || n == s;
    EXPECT_EQ(shift_class(fcc_channel_to_word(1, n)), expected ? 0 : 2) << "channel " << n;
  }
}

struct ChannelCase {
  int model;
  int channel;
  uint16_t word;
  int shift_class;
  double mhz;
};

TEST(FccChannels, ChannelTableCases) {
  const ChannelCase cases[] = {
      {1, 1, 1, 0, 851.0125},       {1, 600, 1199, 0, 865.9875}, {1, 601, 1201, 0, 866.0125},
      {1, 602, 1203, 0, 866.0375},  {1, 603, 1204, 2, 866.0500}, {1, 639, 1241, 0, 866.5125},
      {1, 754, 1363, 0, 868.0375},  {1, 911, 1520, 2, 870.0000}, {0, 1, 6721, 2, 935.0125},
      {0, 399, 7119, 2, 939.9875},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + " channel " + std::to_string(c.channel));
    uint16_t word = fcc_channel_to_word(c.model, c.channel);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(shift_class(word), c.shift_class);
    EXPECT_NEAR(channel_word_mhz(c.model, word), c.mhz, 1e-9);
    EXPECT_EQ(word_to_fcc_channel(c.model, word), c.channel);
  }
}

TEST(FccChannels, NoChannel) {
  EXPECT_EQ(word_to_fcc_channel(1, 0x7FFF), 0);
  EXPECT_EQ(word_to_fcc_channel(0, 0x7FFF), 0);
  EXPECT_EQ(word_to_fcc_channel(1, 0xFFFF), 0);   // bit 15 is another field's
  EXPECT_EQ(word_to_fcc_channel(1, 0x8000 | 1199), 600);
  EXPECT_EQ(word_to_fcc_channel(0, 100), 0);      // below the 900 MHz band: no channel, not a negative one
  EXPECT_EQ(fcc_channel_to_word(1, 0), frequency_none);
  EXPECT_EQ(fcc_channel_to_word(1, 912), frequency_none);
  EXPECT_EQ(fcc_channel_to_word(0, 400), frequency_none);
  EXPECT_EQ(fcc_channel_to_word(3, 10), frequency_none);
}

TEST(FccChannels, IndicesAbove1200MapBackAsTheTableSays) {
  const struct {
    uint16_t index;
    int channel;
  } cases[] = {
      {1200, 601}, {1201, 601}, {1202, 602}, {1203, 602}, {1240, 639}, {1241, 639}, {1242, 640},
      {1243, 640}, {1280, 677}, {1281, 677}, {1282, 678}, {1320, 715}, {1321, 715}, {1322, 716},
      {1360, 753}, {1361, 753}, {1362, 754}, {1363, 754}, {1364, 755}, {0, 1}, {1198, 600},
  };
  for (const auto& c : cases) EXPECT_EQ(word_to_fcc_channel(1, c.index), c.channel) << "index " << c.index;
}

TEST(FccChannels, NineHundredMegahertzIndicesHaveNoShiftedPosition) {
  for (int n = 1; n <= fcc_channels_900; ++n) EXPECT_EQ(shift_class(fcc_channel_to_word(0, n)), 2) << n;
  EXPECT_EQ(shift_class(0x7FFF), 2);
}

TEST_F(FrequencyTest, TypedChannelsAreBroughtIntoRangeWithOneBeep) {
  const struct {
    int model, typed, expected, beeps;
  } cases[] = {
      {1, 0, 1, 1}, {1, 1, 1, 0}, {1, 911, 911, 0}, {1, 912, 911, 1}, {1, -5, 1, 1},
      {0, 0, 1, 1}, {0, 399, 399, 0}, {0, 400, 399, 1}, {4, 500, 500, 0},
  };
  for (const auto& c : cases) {
    pc.reset_beeps();
    EXPECT_EQ(clamp_fcc_channel(c.model, c.typed), c.expected) << "model " << c.model << " typed " << c.typed;
    EXPECT_EQ(pc.beeps(), c.beeps) << "model " << c.model << " typed " << c.typed;
  }
}

TEST_F(FrequencyTest, ShiftToggleMovesByClassAndKeepsBit15) {
  const struct {
    uint16_t word, toggled;
    int beeps;
  } cases[] = {
      {1, 0, 0},                 // channel 1 shifted on
      {0, 1, 0},                 // and off again
      {1201, 1200, 0},           // channel 601
      {1200, 1201, 0},
      {0x8000 | 1, 0x8000, 0},   // bit 15 (TEL) stays
      {1204, 1204, 1},           // channel 603: no shifted position
      {6721, 6721, 1},           // 900 MHz channel 1
  };
  for (const auto& c : cases) {
    pc.reset_beeps();
    EXPECT_EQ(toggle_fcc_shift(c.word), c.toggled) << "word " << c.word;
    EXPECT_EQ(pc.beeps(), c.beeps) << "word " << c.word;
  }
}

TEST_F(FrequencyTest, ShiftSetOnOrOffLeavesAWordAlreadyThere) {
  EXPECT_EQ(set_fcc_shift(1, 1), 0);
  EXPECT_EQ(set_fcc_shift(0, 1), 0);
  EXPECT_EQ(set_fcc_shift(0, 0), 1);
  EXPECT_EQ(set_fcc_shift(1, 0), 1);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(set_fcc_shift(1204, 1), 1204);
  EXPECT_EQ(pc.beeps(), 1);
}

// ---- 400 MHz frequency words ----

TEST(FrequencyText, Reading) {
  EXPECT_DOUBLE_EQ(read_decimal("450.0125"), 450.0125);
  EXPECT_DOUBLE_EQ(read_decimal("   67"), 67.0);
  EXPECT_DOUBLE_EQ(read_decimal("12.5.3"), 12.5);
  EXPECT_DOUBLE_EQ(read_decimal("D023N"), 0.0);
  EXPECT_DOUBLE_EQ(read_decimal(""), 0.0);
  EXPECT_DOUBLE_EQ(read_decimal("-3"), -3.0);
  EXPECT_DOUBLE_EQ(read_decimal("460 12"), 460.0);
}

TEST(FrequencyText, WordsInBothRasters) {
  char text[9];
  const struct {
    uint16_t word;
    int raster_12k5;
    const char* shown;
  } cases[] = {
      {12000, 1, "450.0000"}, {12001, 1, "450.0125"}, {15000, 0, "450.0000"}, {15001, 0, "450.0100"},
      {0, 1, "300.0000"},     {0x7FFF, 1, "        "}, {0xFFFF, 0, "        "}, {0x8000 | 12001, 1, "450.0125"},
  };
  for (const auto& c : cases) {
    format_frequency(c.word, c.raster_12k5, text);
    EXPECT_EQ(std::string(text), c.shown) << "word " << c.word;
  }
}

TEST(FrequencyText, StepsAreCutDownToTheRaster) {
  const struct {
    double mhz;
    uint16_t steps;
  } cases[] = {
      {450.0124, 12000}, {450.0125, 12001}, {450.0, 12000}, {403.0, 8240},   {520.0, 17600},
      {487.9, 15032},    {300.0, 0},        {299.0, 0},     {1000.0, 0x7FFE},
  };
  for (const auto& c : cases) EXPECT_EQ(frequency_steps(c.mhz), c.steps) << c.mhz;
}

// ---- Frequency fields of the image ----

// A 400 MHz image with conventional system 1 holding groups 1 and 5, and trunking system 2 holding
// repeater 3.
class FrequencyFields : public FrequencyTest {
 protected:
  void SetUp() override {
    FrequencyTest::SetUp();
    model_type = model_400_f1;
    set_image_defaults();
    set_test_frequency_defaults_f1();
    set_system_format(0, format_conventional);
    add_group(0, 0);
    add_group(0, 4);
    set_system_format(1, format_trunking);
    init_trunking_system(1);
    add_repeater(1, 2);
    pc.reset_beeps();
  }
  static int group_record() { return conventional_group_offset(0, 0); }
  std::string shown(int first, int second, int which, int kind) {
    char text[9];
    show_frequency(first, second, which, kind, text);
    return text;
  }
};

// One word of each kind of place, with where its raster flag lives.
struct Place {
  const char* name;
  int first, second, which, kind;
  int word_offset;   // from the image start
  int flag_offset;
  uint8_t flag_mask;
  bool flag_is_bit15;
};

std::vector<Place> places() {
  int g = conventional_group_offset(0, 0);
  int r = repeater_address(1, 2) - image_address_base;
  return {
      {"group receive", 0, 0, freq_receive, place_conv_group, g + 1, g + 9, 0x80, false},
      {"group transmit", 0, 0, freq_transmit, place_conv_group, g + 3, g + 9, 0x40, false},
      {"test frequency 8 receive", 7, 0, freq_receive, place_test_frequency, 0x080 + 28, 0x080 + 29, 0x80, true},
      {"test frequency 8 transmit", 7, 0, freq_transmit, place_test_frequency, 0x082 + 28, 0x082 + 29, 0x80, true},
      {"repeater receive", 1, 2, freq_receive, place_repeater, r + 1, r, 0x40, false},
      {"repeater transmit", 1, 2, freq_transmit, place_repeater, r + 3, r, 0x80, false},
  };
}

uint16_t word_at(int offset) { return static_cast<uint16_t>(radio_image[offset] | radio_image[offset + 1] << 8); }
void put_word(int offset, uint16_t w) {
  radio_image[offset] = static_cast<uint8_t>(w);
  radio_image[offset + 1] = static_cast<uint8_t>(w >> 8);
}

TEST_F(FrequencyFields, StoredFrequenciesAreCutToTheRasterAndShown) {
  ASSERT_GE(group_record(), 0x100);
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, "450.0124"), 0);
    EXPECT_EQ(shown(p.first, p.second, p.which, p.kind), "450.0000");
    EXPECT_EQ(word_at(p.word_offset) & 0x7FFF, 12000);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, "450.0125"), 0);
    EXPECT_EQ(shown(p.first, p.second, p.which, p.kind), "450.0125");
    EXPECT_EQ(word_at(p.word_offset) & 0x7FFF, 12001);
  }
}

TEST_F(FrequencyFields, TenKilohertzWordsAreShownAndAStoreSetsTheRasterFlag) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    put_word(p.word_offset, 15000);   // bit 15 clear
    radio_image[p.flag_offset] &= static_cast<uint8_t>(~p.flag_mask);
    EXPECT_EQ(shown(p.first, p.second, p.which, p.kind), "450.0000");
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, "460.0000"), 0);
    EXPECT_NE(radio_image[p.flag_offset] & p.flag_mask, 0);
    EXPECT_EQ(shown(p.first, p.second, p.which, p.kind), "460.0000");
    // A record word's bit 15 belongs to another field (TEL of a repeater...) and stays clear.
    if (!p.flag_is_bit15) {
      EXPECT_EQ(word_at(p.word_offset), 12800);
    }
  }
}

TEST_F(FrequencyFields, BitFifteenOfRecordWordsIsKeptWhenSet) {
  for (const Place& p : places()) {
    if (p.flag_is_bit15) continue;
    SCOPED_TRACE(p.name);
    put_word(p.word_offset, 0x8000 | 100);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, "450.0125"), 0);
    EXPECT_EQ(word_at(p.word_offset), 0x8000 | 12001);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, ""), 0);
    EXPECT_EQ(word_at(p.word_offset), 0xFFFF);
  }
}

TEST_F(FrequencyFields, ClearingTouchesOnlyThatWordAndItsFlag) {
  for (const char* empty : {"", "0", "   0.0000", "        "}) {
    for (const Place& p : places()) {
      SCOPED_TRACE(std::string(p.name) + " with \"" + empty + "\"");
      SetUp();
      store_frequency(p.first, p.second, freq_receive, p.kind, "451.0000");
      store_frequency(p.first, p.second, freq_transmit, p.kind, "456.0000");
      put_word(p.word_offset, static_cast<uint16_t>(word_at(p.word_offset) & 0x7FFF));   // bit 15 clear
      radio_image[p.flag_offset] &= static_cast<uint8_t>(~p.flag_mask);
      uint8_t before[image_size];
      std::memcpy(before, radio_image, image_size);
      EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, empty), 0);
      EXPECT_EQ(shown(p.first, p.second, p.which, p.kind), "        ");
      // A test frequency carries its raster flag in bit 15: the word becomes 0xFFFF.
      EXPECT_EQ(word_at(p.word_offset), p.flag_is_bit15 ? 0xFFFF : 0x7FFF);
      EXPECT_NE(radio_image[p.flag_offset] & p.flag_mask, 0);
      for (int i = 0; i < image_size; ++i) {
        if (i == p.word_offset || i == p.word_offset + 1 || i == p.flag_offset) continue;
        ASSERT_EQ(radio_image[i], before[i]) << "byte " << i;
      }
      if (!p.flag_is_bit15) {
        ASSERT_EQ(radio_image[p.flag_offset] & ~p.flag_mask, before[p.flag_offset] & ~p.flag_mask);
      }
    }
  }
}

TEST_F(FrequencyFields, ATextWithABlankIsRejectedAndNothingChanges) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    uint8_t before[image_size];
    std::memcpy(before, radio_image, image_size);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, "450 0125"), freq_rejected);
    EXPECT_EQ(store_frequency(p.first, p.second, p.which, p.kind, " 450.000"), freq_rejected);
    EXPECT_EQ(std::memcmp(before, radio_image, image_size), 0);
  }
}

TEST_F(FrequencyFields, AMissingRecordShowsBlanksAndIsNeverWritten) {
  uint8_t before[image_size];
  std::memcpy(before, radio_image, image_size);
  const struct {
    int first, second, kind;
  } missing[] = {
      {0, 1, place_conv_group},  // group 2 of system 1 does not exist
      {0, 250, place_conv_group}, {2, 0, place_conv_group},   // system 3 not used
      {1, 0, place_conv_group},  // a trunking system has no conventional groups
      {1, 0, place_repeater},    {0, 0, place_repeater},      {1, 20, place_repeater},
      {16, 0, place_test_frequency}, {-1, 0, place_test_frequency}, {0, 0, 7},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE("first " + std::to_string(m.first) + " second " + std::to_string(m.second) + " kind " +
                 std::to_string(m.kind));
    EXPECT_EQ(shown(m.first, m.second, freq_receive, m.kind), "        ");
    EXPECT_EQ(store_frequency(m.first, m.second, freq_receive, m.kind, "450.0000"), freq_no_record);
    EXPECT_EQ(store_frequency(m.first, m.second, freq_transmit, m.kind, ""), freq_no_record);
  }
  EXPECT_EQ(std::memcmp(before, radio_image, image_size), 0);
}

TEST_F(FrequencyFields, TypedFrequenciesAreBroughtIntoTheBandOfTheModel) {
  const struct {
    int model;
    const char* typed;
    const char* result;
    int beeps;
  } cases[] = {
      {2, "449.0000", "450.0000", 1}, {2, "450", "450.0000", 0},      {2, "488.0001", "488.0000", 1},
      {3, "487.9", "488.0000", 1},    {3, "520.0000", "520.0000", 0}, {4, "430.0125", "430.0000", 1},
      {4, "402", "403.0000", 1},      {5, "520.0000", "520.0000", 0}, {5, "403", "403.0000", 0},
      {5, "521", "520.0000", 1},      {1, "900", "900.0000", 0},      {0, "12.5", " 12.5000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("model ") + std::to_string(c.model) + " typed " + c.typed);
    model_type = static_cast<uint8_t>(c.model);
    pc.reset_beeps();
    char text[9];
    std::snprintf(text, sizeof text, "%.8s", c.typed);
    clamp_to_band(text);
    EXPECT_EQ(std::string(text), c.result);
    EXPECT_EQ(pc.beeps(), c.beeps);
  }
}

TEST_F(FrequencyFields, ShiftTransmitAddsToTheReceiveFrequency) {
  const struct {
    int model;
    int16_t command;
    const char* receive;
    const char* transmit;
    int beeps;
  } cases[] = {
      {4, 6, "428.0000", "430.0000", 1},     // F6 on an F3 radio, brought into the band
      {2, 6, "450.0000", "455.0000", 0},     // F6: Rx + 5 MHz
      {2, -16, "450.0000", "453.0000", 0},   // Shift-F6: Rx + 3 MHz
      {2, 20, "450.0125", "450.0125", 0},    // any other command: no shift
      {3, -16, "518.5000", "520.0000", 1},
  };
  for (const Place& p : places()) {
    if (p.which != freq_receive) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " model " + std::to_string(c.model) + " command " +
                   std::to_string(c.command));
      model_type = static_cast<uint8_t>(c.model);
      ASSERT_EQ(store_frequency(p.first, p.second, freq_receive, p.kind, c.receive), 0);
      pc.reset_beeps();
      pending_command = c.command;
      EXPECT_EQ(shift_transmit(p.first, p.second, p.kind), 0);
      EXPECT_EQ(shown(p.first, p.second, freq_transmit, p.kind), c.transmit);
      EXPECT_EQ(shown(p.first, p.second, freq_receive, p.kind), c.receive);
      EXPECT_EQ(pc.beeps(), c.beeps);
    }
  }
}

TEST_F(FrequencyFields, ShiftTransmitWithoutAReceiveFrequencyStoresNothing) {
  store_frequency(0, 0, freq_receive, place_conv_group, "");
  store_frequency(0, 0, freq_transmit, place_conv_group, "460.0000");
  pending_command = 6;
  EXPECT_EQ(shift_transmit(0, 0, place_conv_group), freq_rejected);
  EXPECT_EQ(shown(0, 0, freq_transmit, place_conv_group), "460.0000");
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- The frequency status line ----

class FrequencyStatus : public FrequencyTest {
 protected:
  static constexpr int slot = 30;
  void SetUp() override {
    FrequencyTest::SetUp();
    open_slot(slot);
    fill_slot_chars(slot, '.');
  }
  static std::string slot_text(int col, int row, int len) {
    std::string s;
    const uint8_t* b = slot_buffer(slot);
    for (int i = 0; i < len; ++i) s += static_cast<char>(b[row * 160 + (col + i) * 2]);
    return s;
  }
};

TEST_F(FrequencyStatus, LabelsAndFrequencies) {
  const struct {
    int model, label, number;
    uint16_t word;
    const char* text;
  } cases[] = {
      {1, status_fcc_group, 5, 1, "< FCC Grp.5  : 851.0125 MHz >"},
      {1, status_fcc_group, 250, 0x8000 | 1199, "< FCC Grp.250: 865.9875 MHz >"},
      {1, status_fcc_number, 3, 0, "< FCC No. 3: 851.0000 MHz >"},
      {1, status_number, 1, 1, "< No. 1: 851.0125 MHz >"},
      {0, status_number, 16, 6721, "< No.16: 935.0125 MHz >"},
      {0, status_no_label, 2, 7119, "939.9875 MHz"},
      {1, status_fcc_group, 7, 0x7FFF, "< FCC Grp.7  :   No Data    >"},
      {0, status_no_label, 1, 0xFFFF, "  No Data    >"},
      {2, status_fcc_number, 4, 12000, "< FCC No. 4: "},   // no frequency on the 400 MHz models
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    model_type = static_cast<uint8_t>(c.model);
    fill_slot_chars(slot, '.');
    show_frequency_status(slot, 11, 19, c.label, c.number, c.word);
    std::string expected = c.text;
    EXPECT_EQ(slot_text(11, 19, static_cast<int>(expected.size()) + 1), expected + ".");
    EXPECT_EQ(slot_text(10, 19, 1), ".");
  }
}

TEST_F(FrequencyStatus, NumberZeroIsAFrameLine) {
  show_frequency_status(slot, 11, 19, status_fcc_group, 0, 1);
  EXPECT_EQ(slot_text(11, 19, 33), std::string(32, '\xCD') + ".");
  fill_slot_chars(slot, '.');
  show_frequency_status(slot, 11, 19, status_number, 0, 1);
  EXPECT_EQ(slot_text(11, 19, 21), std::string(20, '\xCD') + ".");
}

}  // namespace

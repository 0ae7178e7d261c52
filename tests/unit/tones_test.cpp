// QT tones and DQT codes: the texts typed and shown in the tone fields, the words they make, and the tone
// words of conventional groups in the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editors/frequency.h"
#include "editors/tones.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "ui/screen.h"

namespace {

std::string shown_tone(uint16_t word) {
  char text[tone_text_size];
  format_tone(word, text);
  return text;
}

TEST(ToneLists, PickListColumns) {
  EXPECT_STREQ(tone_list_cell(0, 0), " 67.0");
  EXPECT_STREQ(tone_list_cell(0, 11), "100.0");
  EXPECT_STREQ(tone_list_cell(0, 37), "250.3");
  for (int i = qt_tone_count; i < tone_list_cells; ++i) EXPECT_STREQ(tone_list_cell(0, i), "     ") << i;
  EXPECT_STREQ(tone_list_cell(1, 0), "D023N");
  EXPECT_STREQ(tone_list_cell(2, 0), "D023I");
  EXPECT_STREQ(tone_list_cell(1, 82), "D754N");
  EXPECT_STREQ(tone_list_cell(2, 82), "D754I");
  EXPECT_STREQ(tone_list_cell(1, 40), "D306N");
  // Outside the list: a blank cell, never a read past the table.
  EXPECT_STREQ(tone_list_cell(0, 83), "     ");
  EXPECT_STREQ(tone_list_cell(3, 0), "     ");
  EXPECT_STREQ(tone_list_cell(-1, -1), "     ");
}

TEST(DqtPattern, DigitsAndInversion) {
  EXPECT_EQ(dqt_pattern(023, 0), 0xC81);
  EXPECT_EQ(dqt_pattern(023, 1), 0x37E);
  EXPECT_EQ(dqt_pattern(0, 0), 0x001);
  EXPECT_EQ(dqt_pattern(0777, 0), 0xFF9);
  EXPECT_EQ(dqt_pattern(0400, 0), 0x009);   // the first digit's weight 4 in bit 3
  EXPECT_EQ(dqt_pattern(0001, 0), 0x801);   // the last digit's weight 1 in bit 11
  int inverted = -1;
  EXPECT_EQ(dqt_code_of(0xC81, &inverted), 023);
  EXPECT_EQ(inverted, 0);
  EXPECT_EQ(dqt_code_of(0x37E, &inverted), 023);
  EXPECT_EQ(inverted, 1);
  // Bits 1 and 2 are not looked at.
  EXPECT_EQ(dqt_code_of(0xC87, &inverted), 023);
  EXPECT_EQ(inverted, 0);
  for (int code = 0; code <= 0777; ++code)
    for (int inv = 0; inv <= 1; ++inv) {
      EXPECT_EQ(dqt_code_of(dqt_pattern(code, inv), &inverted), code);
      EXPECT_EQ(inverted, inv);
    }
}

TEST(ToneText, WordsShown) {
  const struct {
    uint16_t word;
    const char* text;
  } cases[] = {
      {0xFFFF, "     "}, {0x7FFF, "     "}, {0xC29E, " 67.0"}, {0xC000 + 2503, "250.3"}, {0xC258, " 60.0"},
      {0xEC81, "D023N"}, {0xE37E, "D023I"}, {0x2C81, "D023N"},  // any other top bits: still a DQT code
  };
  for (const auto& c : cases) EXPECT_EQ(shown_tone(c.word), c.text) << std::hex << c.word;
}

class ToneTest : public ::testing::Test {
 protected:
  void SetUp() override { free_all_slots(); }
  testpc::ScriptedPc pc;
};

TEST_F(ToneTest, TypedTexts) {
  const struct {
    const char* typed;
    int result;
    uint16_t word;
    const char* after;   // the caller's text afterwards
    int beeps;
  } cases[] = {
      {"67", 0, 0xC29E, "67", 0},
      {" 67.0", 0, 0xC29E, " 67.0", 0},
      {"55", 0, 0xC000 + 600, "55", 1},
      {"301.7", 0, 0xC000 + 3000, "301.7", 1},
      {"60", 0, 0xC000 + 600, "60", 0},
      {"300", 0, 0xC000 + 3000, "300", 0},
      {"123.46", 0, 0xC000 + 1235, "123.46", 0},   // rounded to tenths
      {"88.8", 0, 0xC000 + 888, "88.8", 0},        // any tone in range, not only the list's
      {"D023", 0, 0xEC81, "D023N", 0},
      {"D023N", 0, 0xEC81, "D023N", 0},
      {"D023I", 0, 0xE37E, "D023I", 0},
      {"D777I", 0, 0xE006, "D777I", 0},            // any octal code
      {"D089N", tone_bad_digit, 0, "D089N", 0},
      {"D0", tone_bad_digit, 0, "D0", 0},
      {"D023X", tone_bad_suffix, 0, "D023X", 0},
      {"X023N", tone_not_code, 0, "X023N", 0},
      {"     ", tone_not_code, 0, "     ", 0},
      {"", 0, 0xFFFF, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    char text[tone_text_size + 2] = {};
    std::strcpy(text, c.typed);
    uint16_t word = 0;
    pc.reset_beeps();
    EXPECT_EQ(read_tone(text, &word), c.result);
    if (c.result == 0) {
      EXPECT_EQ(word, c.word);
    }
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(pc.beeps(), c.beeps);
  }
}

TEST_F(ToneTest, EveryListedToneAndCodeSurvivesReadThenShow) {
  for (int column = 0; column < tone_list_columns; ++column) {
    for (int cell = 0; cell < (column == 0 ? qt_tone_count : dqt_code_count); ++cell) {
      char text[tone_text_size];
      std::memcpy(text, tone_list_cell(column, cell), tone_text_size);
      uint16_t word = 0;
      ASSERT_EQ(read_tone(text, &word), 0) << text;
      EXPECT_EQ(shown_tone(word), tone_list_cell(column, cell));
      // The Decode word holds bits 0-14 and is read with bit 15 as 1.
      EXPECT_EQ(shown_tone(static_cast<uint16_t>(word & 0x7FFF) | 0x8000), tone_list_cell(column, cell));
    }
  }
  EXPECT_EQ(pc.beeps(), 0);
}

// ---- Tone words of conventional groups ----

// Conventional system 2 with group 3; the image of the current model.
class ToneFields : public ToneTest {
 protected:
  void SetUp() override {
    ToneTest::SetUp();
    model_type = model_800;
    set_image_defaults();
    set_system_format(1, format_conventional);
    add_group(1, 2);
    record = conventional_group_offset(1, 2);
    ASSERT_GE(record, 0x100);
  }
  uint16_t word_at(int at) const {
    return static_cast<uint16_t>(radio_image[record + at] | radio_image[record + at + 1] << 8);
  }
  void put_word(int at, uint16_t w) {
    radio_image[record + at] = static_cast<uint8_t>(w);
    radio_image[record + at + 1] = static_cast<uint8_t>(w >> 8);
  }
  std::string shown(int first_column) {
    char text[tone_text_size];
    show_tone(1, 2, first_column, text);
    return text;
  }
  int store(int first_column, const char* typed) {
    char text[tone_text_size];
    std::snprintf(text, sizeof text, "%.5s", typed);
    return store_tone(1, 2, first_column, text);
  }
  static constexpr int encode_at = 5, decode_at = 7;
  int record = -1;
};

TEST_F(ToneFields, FirstColumnIsEncodeOn800And900AndDecodeOn400) {
  const struct {
    int model;
    int encode_column;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    model_type = static_cast<uint8_t>(c.model);
    put_word(encode_at, 0xFFFF);
    put_word(decode_at, 0xFFFF);
    ASSERT_EQ(store(c.encode_column, "67"), 0);
    ASSERT_EQ(store(1 - c.encode_column, "D023I"), 0);
    EXPECT_EQ(word_at(encode_at), 0xC29E);
    EXPECT_EQ(word_at(decode_at), 0x8000 | (0xE37E & 0x7FFF));
    EXPECT_EQ(shown(c.encode_column), " 67.0");
    EXPECT_EQ(shown(1 - c.encode_column), "D023I");
  }
}

TEST_F(ToneFields, TheTypedCodeIsCompletedInTheCallersText) {
  char text[tone_text_size] = "D023";
  EXPECT_EQ(store_tone(1, 2, 1, text), 0);
  EXPECT_STREQ(text, "D023N");
  EXPECT_EQ(word_at(encode_at), 0xEC81);
  EXPECT_EQ(shown(1), "D023N");
}

TEST_F(ToneFields, DecodeKeepsBit15OnStoreAndClear) {
  for (uint16_t bit15 : {uint16_t{0x8000}, uint16_t{0}}) {
    SCOPED_TRACE("bit 15 " + std::to_string(bit15 >> 15));
    put_word(decode_at, static_cast<uint16_t>(bit15 | 0x7FFF));
    EXPECT_EQ(store(0, "67"), 0);
    EXPECT_EQ(word_at(decode_at), bit15 | (0xC29E & 0x7FFF));
    EXPECT_EQ(shown(0), " 67.0");   // read as 0xC29E whatever bit 15 holds
    EXPECT_EQ(store(0, "D023N"), 0);
    EXPECT_EQ(word_at(decode_at), bit15 | (0xEC81 & 0x7FFF));
    EXPECT_EQ(shown(0), "D023N");
    EXPECT_EQ(store(0, ""), 0);
    EXPECT_EQ(word_at(decode_at), bit15 | 0x7FFF);
    EXPECT_EQ(shown(0), "     ");
  }
}

TEST_F(ToneFields, EncodeIsReplacedWholeAndClearedTo0xFFFF) {
  put_word(encode_at, 0x0000);
  EXPECT_EQ(store(1, "250.3"), 0);
  EXPECT_EQ(word_at(encode_at), 0xC000 + 2503);
  EXPECT_EQ(store(1, ""), 0);
  EXPECT_EQ(word_at(encode_at), 0xFFFF);
}

TEST_F(ToneFields, EveryListedToneAndCodeSurvivesStoreThenShowInBothWords) {
  for (int first_column = 0; first_column <= 1; ++first_column) {
    for (int column = 0; column < tone_list_columns; ++column) {
      for (int cell = 0; cell < (column == 0 ? qt_tone_count : dqt_code_count); ++cell) {
        const char* listed = tone_list_cell(column, cell);
        ASSERT_EQ(store(first_column, listed), 0) << listed;
        EXPECT_EQ(shown(first_column), listed);
      }
    }
  }
}

TEST_F(ToneFields, RejectedTextsLeaveTheWordsUnchanged) {
  ASSERT_EQ(store(1, "67"), 0);
  ASSERT_EQ(store(0, "D754I"), 0);
  uint8_t before[image_size];
  std::memcpy(before, radio_image, image_size);
  const struct {
    const char* typed;
    int result;
  } cases[] = {{"D089N", tone_bad_digit}, {"D023X", tone_bad_suffix}, {"X023N", tone_not_code},
               {"     ", tone_not_code}};
  for (const auto& c : cases) {
    EXPECT_EQ(store(1, c.typed), c.result) << c.typed;
    EXPECT_EQ(store(0, c.typed), c.result) << c.typed;
  }
  EXPECT_EQ(std::memcmp(before, radio_image, image_size), 0);
  EXPECT_EQ(shown(1), " 67.0");
  EXPECT_EQ(shown(0), "D754I");
}

TEST_F(ToneFields, AGroupThatDoesNotExistIsNeverWritten) {
  uint8_t before[image_size];
  std::memcpy(before, radio_image, image_size);
  char text[tone_text_size] = "67";
  EXPECT_EQ(store_tone(1, 3, 1, text), tone_no_record);   // group 4 does not exist
  EXPECT_EQ(store_tone(0, 0, 1, text), tone_no_record);   // system 1 not used
  EXPECT_EQ(store_tone(32, 0, 1, text), tone_no_record);
  EXPECT_EQ(std::memcmp(before, radio_image, image_size), 0);
  show_tone(1, 3, 1, text);
  EXPECT_STREQ(text, "     ");
}

}  // namespace

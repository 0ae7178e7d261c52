#include "editors/tones.h"

#include <algorithm>

#include "image/channels.h"
#include "image/image.h"
#include "ui/screen.h"

namespace {

constexpr double lowest_qt_tone = 60.0;
constexpr double highest_qt_tone = 300.0;

}  // namespace

int read_tone(char* text, uint16_t* word) {
  if (text[0] == 0) {
    *word = no_encode_tone;
    return 0;
  }
  double tone = read_decimal(text);
  if (tone != 0) {
    double clamped = std::clamp(tone, lowest_qt_tone, highest_qt_tone);
    if (clamped != tone) beep(1);
    *word = static_cast<uint16_t>(qt_tone_base + static_cast<int>(clamped * 10 + 0.5));
    return 0;
  }
  if (text[0] != 'D') return tone_not_code;
  int code = 0;
  for (int k = 1; k <= 3; ++k) {
    if (text[k] < '0' || text[k] > '7') return tone_bad_digit;
    code = code * 8 + (text[k] - '0');
  }
  if (text[4] == 0) {
    text[4] = 'N';
    text[5] = 0;
  } else if (text[4] != 'N' && text[4] != 'I') {
    return tone_bad_suffix;
  }
  *word = static_cast<uint16_t>(dqt_code_base + dqt_pattern(code, text[4] == 'I'));
  return 0;
}

int store_tone(int system, int group, int first_column, char* text) {
  bool decode = false;
  int offset = tone_word_offset(system, group, first_column, &decode);
  if (offset < 0) return tone_no_record;
  uint16_t word = 0;
  int result = read_tone(text, &word);
  if (result != 0) return result;
  // The Encode word is written whole; the Decode word keeps bit 15 for another field.
  if (decode) word = static_cast<uint16_t>((get_word(offset) & frequency_other_bit) | (word & tone_value_bits));
  set_word(offset, word);
  return 0;
}

#include "editors/tones.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editors/frequency.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

constexpr double lowest_qt_tone = 60.0;
constexpr double highest_qt_tone = 300.0;
constexpr uint16_t tone_type_bits = 0xF000;
constexpr uint16_t pattern_bits = 0x0FFF;
constexpr char blank_tone[tone_text_size] = "     ";

// The pick list, built once from the two lists.
struct ToneList {
  char cell[tone_list_columns][tone_list_cells][tone_text_size];
};

constexpr ToneList build_tone_list() {
  ToneList list{};
  for (int c = 0; c < tone_list_columns; ++c)
    for (int i = 0; i < tone_list_cells; ++i)
      for (int k = 0; k < tone_text_size - 1; ++k) list.cell[c][i][k] = ' ';
  for (int i = 0; i < qt_tone_count; ++i) {
    int t = qt_tone_tenths[i];
    char* cell = list.cell[0][i];
    if (t >= 1000) cell[0] = static_cast<char>('0' + t / 1000);
    cell[1] = static_cast<char>('0' + t / 100 % 10);
    cell[2] = static_cast<char>('0' + t / 10 % 10);
    cell[3] = '.';
    cell[4] = static_cast<char>('0' + t % 10);
  }
  for (int i = 0; i < dqt_code_count; ++i) {
    for (int c = 1; c <= 2; ++c) {
      char* cell = list.cell[c][i];
      cell[0] = 'D';
      for (int k = 0; k < 3; ++k) cell[1 + k] = dqt_codes[i][k];
      cell[4] = c == 1 ? 'N' : 'I';
    }
  }
  return list;
}

constexpr ToneList tone_list = build_tone_list();

// Where the selected tone word of a group lies: its image offset, and whether it is the Decode word.
struct TonePlace {
  int offset;
  bool decode;
};

// False when the group does not exist in the image.
bool find_tone_word(int system, int group, int first_column, TonePlace* place) {
  int record = conventional_group_offset(system, group);
  if (record < 0) return false;
  // The 800/900 MHz screens show Encode first, the 400 MHz screens Decode first.
  place->decode = has_fcc_channels(model_type) != (first_column != 0);
  place->offset = record + (place->decode ? decode_tone_at : encode_tone_at);
  return true;
}

}  // namespace

const char* tone_list_cell(int column, int cell) {
  if (column < 0 || column >= tone_list_columns || cell < 0 || cell >= tone_list_cells) return blank_tone;
  return tone_list.cell[column][cell];
}

uint16_t dqt_pattern(int code, int inverted) {
  uint16_t pattern = 1;
  for (int d = 0; d < 3; ++d) {
    int digit = (code >> (3 * (2 - d))) & 7;
    // Each digit's most significant bit sits in the lowest of its three positions.
    int base = 3 + 3 * d;
    if (digit & 4) pattern |= static_cast<uint16_t>(1u << base);
    if (digit & 2) pattern |= static_cast<uint16_t>(1u << (base + 1));
    if (digit & 1) pattern |= static_cast<uint16_t>(1u << (base + 2));
  }
  return inverted ? static_cast<uint16_t>(~pattern & pattern_bits) : pattern;
}

int dqt_code_of(uint16_t pattern, int* inverted) {
  pattern &= pattern_bits;
  *inverted = (pattern & 1) == 0;
  if (*inverted) pattern = static_cast<uint16_t>(~pattern & pattern_bits);
  int code = 0;
  for (int d = 0; d < 3; ++d) {
    int base = 3 + 3 * d;
    int digit = (pattern >> base & 1) * 4 + (pattern >> (base + 1) & 1) * 2 + (pattern >> (base + 2) & 1);
    code = code * 8 + digit;
  }
  return code;
}

void format_tone(uint16_t word, char* text) {
  if ((word & tone_value_bits) == tone_value_bits) {
    std::memcpy(text, blank_tone, tone_text_size);
    return;
  }
  char out[32];
  if ((word & tone_type_bits) == qt_tone_base) {
    std::snprintf(out, sizeof out, "%5.1f", (word - qt_tone_base) / 10.0);
  } else {
    int inverted = 0;
    int code = dqt_code_of(word, &inverted);
    std::snprintf(out, sizeof out, "D%03o%c", static_cast<unsigned>(code), inverted ? 'I' : 'N');
  }
  std::memcpy(text, out, 5);
  text[5] = 0;
}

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

void show_tone(int system, int group, int first_column, char* text) {
  TonePlace place;
  if (!find_tone_word(system, group, first_column, &place)) {
    std::memcpy(text, blank_tone, tone_text_size);
    return;
  }
  uint16_t word = get_word(place.offset);
  if (place.decode) word |= frequency_other_bit;
  format_tone(word, text);
}

int store_tone(int system, int group, int first_column, char* text) {
  TonePlace place;
  if (!find_tone_word(system, group, first_column, &place)) return tone_no_record;
  uint16_t word = 0;
  int result = read_tone(text, &word);
  if (result != 0) return result;
  // The Encode word is written whole; the Decode word keeps bit 15 for another field.
  if (place.decode)
    word = static_cast<uint16_t>((get_word(place.offset) & frequency_other_bit) | (word & tone_value_bits));
  set_word(place.offset, word);
  return 0;
}

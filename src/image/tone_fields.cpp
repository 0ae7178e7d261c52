#include "image/tone_fields.h"

#include <cstdio>
#include <cstring>

#include "image/channels.h"
#include "image/frequency_fields.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"

namespace {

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

}  // namespace

int tone_word_offset(int system, int group, int first_column, bool* decode) {
  int record = conventional_group_offset(system, group);
  if (record < 0) return -1;
  // The 800/900 MHz screens show Encode first, the 400 MHz screens Decode first.
  *decode = has_fcc_channels(model_type) != (first_column != 0);
  return record + (*decode ? decode_tone_at : encode_tone_at);
}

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

void show_tone(int system, int group, int first_column, char* text) {
  bool decode = false;
  int offset = tone_word_offset(system, group, first_column, &decode);
  if (offset < 0) {
    std::memcpy(text, blank_tone, tone_text_size);
    return;
  }
  uint16_t word = get_word(offset);
  if (decode) word |= frequency_other_bit;
  format_tone(word, text);
}

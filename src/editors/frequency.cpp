#include "editors/frequency.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

int clamp_fcc_channel(int model, int channel) {
  int highest;
  if (model == model_800) {
    highest = fcc_channels_800;
  } else if (model == model_900) {
    highest = fcc_channels_900;
  } else {
    return channel;
  }
  int clamped = std::clamp(channel, 1, highest);
  if (clamped != channel) beep(1);
  return clamped;
}

uint16_t set_fcc_shift(uint16_t word, int on) {
  int cls = shift_class(word);
  if (cls == 2) {
    beep(1);
    return word;
  }
  uint16_t v = word & frequency_value_bits;
  if (on && cls == 0) --v;
  if (!on && cls == 1) ++v;
  return static_cast<uint16_t>((word & frequency_other_bit) | v);
}

uint16_t toggle_fcc_shift(uint16_t word) {
  return set_fcc_shift(word, shift_class(word) == 0 ? 1 : 0);
}


// ---- Fields of the image ----

namespace {

// A frequency word and the byte and bit of its raster flag (for a test frequency, bit 15 of the word).
struct FrequencyPlace {
  int word_offset;
  int flag_offset;
  uint8_t flag_mask;
};

bool find_frequency_word(int first, int second, int which, int kind, FrequencyPlace* place) {
  int transmit = which == freq_transmit;
  if (kind == place_test_frequency) {
    if (first < 0 || first >= test_frequency_slots) return false;
    place->word_offset = test_frequency_at + 4 * first + 2 * transmit;
    place->flag_offset = place->word_offset + 1;
    place->flag_mask = frequency_other_bit >> 8;
    return true;
  }
  if (kind == place_conv_group) {
    int record = conventional_group_offset(first, second);
    if (record < 0) return false;
    place->word_offset = record + (transmit ? conv_tx_at : conv_rx_at);
    place->flag_offset = record + conv_group_flags_at;   // the low byte holds both flags
    place->flag_mask = transmit ? conv_group_tx_raster_bit : conv_group_rx_raster_bit;
    return true;
  }
  // repeater_record_offset refuses a system that is not trunking.
  int record = kind == place_repeater ? repeater_record_offset(first, second) : -1;
  if (record < 0) return false;
  place->word_offset = record + (transmit ? repeater_tx_at : repeater_rx_at);
  place->flag_offset = record + repeater_number_at;
  place->flag_mask = transmit ? repeater_tx_raster_bit : repeater_rx_raster_bit;
  return true;
}

// Bits 0-14 of the word become `value`, bit 15 stays; then the raster flag is set (12.5 kHz). For a test
// frequency the flag is bit 15 itself.
void write_frequency_word(const FrequencyPlace& place, uint16_t value) {
  set_frequency_bits(place.word_offset, value);
  set_byte(place.flag_offset, static_cast<uint8_t>(get_byte(place.flag_offset) | place.flag_mask));
}

// "%8.4f" of the word by its raster flag, or eight blanks.
void format_place(const FrequencyPlace& place, char* text) {
  format_frequency(get_word(place.word_offset), (get_byte(place.flag_offset) & place.flag_mask) != 0, text);
}

}  // namespace

int conventional_group_offset(int system, int group) {
  // system_format refuses a system index out of range.
  return system_format(system) == format_conventional ? group_record_offset(system, group) : -1;
}

void show_frequency(int first, int second, int which, int kind, char* text) {
  FrequencyPlace place;
  if (!find_frequency_word(first, second, which, kind, &place)) {
    format_frequency(frequency_none, 1, text);
    return;
  }
  format_place(place, text);
}

int store_frequency(int first, int second, int which, int kind, const char* text) {
  FrequencyPlace place;
  if (!find_frequency_word(first, second, which, kind, &place)) return freq_no_record;
  double mhz = read_decimal(text);
  if (mhz == 0) {
    write_frequency_word(place, frequency_none);
    return 0;
  }
  for (int k = 0; k < 9 && text[k]; ++k)
    if (text[k] == ' ') return freq_rejected;
  write_frequency_word(place, frequency_steps(mhz));
  return 0;
}

void clamp_to_band(char* text) {
  static const double band_low[] = {0, 0, 450.0, 488.0, 403.0, 403.0};
  static const double band_high[] = {0, 0, 488.0, 520.0, 430.0, 520.0};
  double mhz = read_decimal(text);
  if (is_400_mhz(model_type)) {
    double clamped = std::clamp(mhz, band_low[model_type], band_high[model_type]);
    if (clamped != mhz) beep(1);
    mhz = clamped;
  }
  format_mhz(mhz, text);
}

int transmit_from_receive(int first, int second, int kind, double shift_mhz) {
  FrequencyPlace receive;
  if (!find_frequency_word(first, second, freq_receive, kind, &receive)) return freq_no_record;
  if ((get_word(receive.word_offset) & frequency_value_bits) == frequency_none) return freq_rejected;
  char text[9];
  format_place(receive, text);
  format_mhz(read_decimal(text) + shift_mhz, text);
  clamp_to_band(text);
  return store_frequency(first, second, freq_transmit, kind, text);
}

int shift_transmit(int first, int second, int kind) {
  double shift_mhz = 0.0;
  if (pending_command == cmd_f6) shift_mhz = f6_shift_mhz;
  if (pending_command == cmd_shift_f6) shift_mhz = shift_f6_shift_mhz;
  return transmit_from_receive(first, second, kind, shift_mhz);
}

bool is_shift_transmit_key() { return pending_command == cmd_f6 || pending_command == cmd_shift_f6; }

void show_frequency_status(int slot, int col, int row, int label_type, int number, uint16_t word) {
  char text[64];
  if (number == 0) {
    int length = label_type == status_number ? 20 : 32;
    std::memset(text, 0xCD, length);
    text[length] = 0;
    put_text(slot, col, row, text);
    return;
  }
  int at = 0;
  switch (label_type) {
    case status_fcc_group: at = std::snprintf(text, sizeof text, "< FCC Grp.%-3d: ", number); break;
    case status_fcc_number: at = std::snprintf(text, sizeof text, "< FCC No.%2d: ", number); break;
    case status_number: at = std::snprintf(text, sizeof text, "< No.%2d: ", number); break;
    default: text[0] = 0; break;
  }
  const char* end = label_type == status_no_label ? " MHz" : " MHz >";
  if ((word & frequency_value_bits) == frequency_none) {
    std::snprintf(text + at, sizeof text - at, "%s >", "  No Data   ");
  } else if (has_fcc_channels(model_type)) {
    std::snprintf(text + at, sizeof text - at, "%8.4f%s", channel_word_mhz(model_type, word), end);
  }
  put_text(slot, col, row, text);
}

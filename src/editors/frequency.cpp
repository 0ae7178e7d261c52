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

namespace {

// Above channel 600 the 800 MHz channels run in segments of consecutive indices; the first channel of
// each segment also has a "-12.5 kHz" position, the index just below its own.
struct ChannelSegment {
  int first_channel;
  int index_offset;   // index = channel + offset
};
constexpr ChannelSegment upper_segments[] = {
    {601, 600}, {602, 601}, {639, 602}, {640, 603}, {677, 604},
    {678, 605}, {715, 606}, {716, 607}, {753, 608}, {754, 609},
};
constexpr int lower_channels = 600;          // channels 1-600 sit on the odd indices 1-1199
constexpr int lower_index_end = 1200;

int first_index(const ChannelSegment& s) { return s.first_channel + s.index_offset; }

// "%8.4f" into the nine bytes of a frequency text.
void format_mhz(double mhz, char* text) {
  char out[32];
  std::snprintf(out, sizeof out, "%8.4f", mhz);
  std::memcpy(text, out, 8);
  text[8] = 0;
}

// Channel whose own index is `index` (an index of class 0 or 2).
int channel_of_own_index(int index) {
  if (index < lower_index_end) return index / 2 + 1;
  int channel = 0;
  for (const ChannelSegment& s : upper_segments)
    if (index >= first_index(s)) channel = index - s.index_offset;
  return channel;
}

}  // namespace

double read_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // All digits go into one integer, divided once by the power of ten of the fraction: the value comes out
  // correctly rounded, so "450.0125" is the double nearest to 450.0125.
  constexpr int max_digits = 15;
  double mantissa = 0;
  double scale = 1;
  int digits = 0;
  bool fraction = false;
  for (;; ++p) {
    if (*p == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (*p < '0' || *p > '9') break;
    if (digits < max_digits) {
      mantissa = mantissa * 10 + (*p - '0');
      if (fraction) scale *= 10;
      if (mantissa != 0) ++digits;
    } else if (!fraction) {
      scale /= 10;   // integer digits beyond the precision still count for the magnitude
    }
  }
  double value = mantissa / scale;
  return negative ? -value : value;
}

void format_frequency(uint16_t word, int raster_12k5, char* text) {
  uint16_t v = word & frequency_value_bits;
  if (v == frequency_none) {
    std::memcpy(text, "        ", 9);
    return;
  }
  double step_khz = raster_12k5 ? 12.5 : 10.0;
  format_mhz((v * step_khz + 300000.0) / 1000.0, text);
}

uint16_t frequency_steps(double mhz) {
  // The frequency in hertz above 300 MHz plus 0.1 Hz, so that a typed raster frequency is not lost to
  // rounding; then the step below it.
  double hz = mhz * 1000000.0 - 299999999.9;
  constexpr double highest = (frequency_none - 1) * 12500.0;
  if (!(hz > 0)) return 0;
  if (hz > highest) return frequency_none - 1;
  long whole = static_cast<long>(hz);
  return static_cast<uint16_t>(whole / 12500);
}

uint16_t fcc_channel_to_word(int model, int channel) {
  if (model == 0) {
    if (channel < 1 || channel > fcc_channels_900) return frequency_none;
    return static_cast<uint16_t>(channel + channel_base_900);
  }
  if (model != 1 || channel < 1 || channel > fcc_channels_800) return frequency_none;
  if (channel <= lower_channels) return static_cast<uint16_t>(2 * channel - 1);
  int index = 0;
  for (const ChannelSegment& s : upper_segments)
    if (channel >= s.first_channel) index = channel + s.index_offset;
  return static_cast<uint16_t>(index);
}

int word_to_fcc_channel(int model, uint16_t word) {
  int index = word & frequency_value_bits;
  if (index == frequency_none) return 0;
  if (model == 0) return index > channel_base_900 ? index - channel_base_900 : 0;
  if (model != 1) return 0;
  // A shifted position belongs to the channel just above it.
  if (shift_class(static_cast<uint16_t>(index)) == 1) ++index;
  return channel_of_own_index(index);
}

int shift_class(uint16_t word) {
  int index = word & frequency_value_bits;
  if (index < lower_index_end) return (index % 2 == 0) ? 1 : 0;
  for (const ChannelSegment& s : upper_segments) {
    if (index == first_index(s)) return 0;
    if (index == first_index(s) - 1) return 1;
  }
  return 2;
}

int clamp_fcc_channel(int model, int channel) {
  int highest;
  if (model == 1) {
    highest = fcc_channels_800;
  } else if (model == 0) {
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

double channel_word_mhz(int model, uint16_t word) {
  int index = word & frequency_value_bits;
  if (model == 0) return 935.0 + 0.0125 * (index - channel_base_900);
  return 851.0 + 0.0125 * index;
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
  // repeater_exists refuses a system that is not trunking.
  if (kind != place_repeater || second < 0 || second >= max_repeater_count) return false;
  if (!repeater_exists(first, second)) return false;
  // A record that storage finds lies wholly in the free area.
  int record = repeater_address(first, second) - image_address_base;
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
  if (group < 0 || group >= max_group_count) return -1;
  if (system_format(system) != format_conventional || !group_exists(system, group)) return -1;
  // A record that storage finds lies wholly in the free area.
  return group_address(system, group) - image_address_base;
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

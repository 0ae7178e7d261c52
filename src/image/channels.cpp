#include "image/channels.h"

#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "image/model.h"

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

// Channel whose own index is `index` (an index of class 0 or 2).
int channel_of_own_index(int index) {
  if (index < lower_index_end) return index / 2 + 1;
  int channel = 0;
  for (const ChannelSegment& s : upper_segments)
    if (index >= first_index(s)) channel = index - s.index_offset;
  return channel;
}

}  // namespace

void format_mhz(double mhz, char* text) {
  char out[32];
  std::snprintf(out, sizeof out, "%8.4f", mhz);
  std::memcpy(text, out, 8);
  text[8] = 0;
}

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
  if (model == model_900) {
    if (channel < 1 || channel > fcc_channels_900) return frequency_none;
    return static_cast<uint16_t>(channel + channel_base_900);
  }
  if (model != model_800 || channel < 1 || channel > fcc_channels_800) return frequency_none;
  if (channel <= lower_channels) return static_cast<uint16_t>(2 * channel - 1);
  int index = 0;
  for (const ChannelSegment& s : upper_segments)
    if (channel >= s.first_channel) index = channel + s.index_offset;
  return static_cast<uint16_t>(index);
}

int word_to_fcc_channel(int model, uint16_t word) {
  int index = word & frequency_value_bits;
  if (index == frequency_none) return 0;
  if (model == model_900) return index > channel_base_900 ? index - channel_base_900 : 0;
  if (model != model_800) return 0;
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

double channel_word_mhz(int model, uint16_t word) {
  int index = word & frequency_value_bits;
  if (model == model_900) return 935.0 + 0.0125 * (index - channel_base_900);
  return 851.0 + 0.0125 * index;
}

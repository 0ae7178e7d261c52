#include "image/frequency_fields.h"

#include "image/channels.h"
#include "image/image.h"
#include "image/storage.h"

namespace {

// Bits 0-14 of the word become `value`, bit 15 stays; then the raster flag is set (12.5 kHz). For a test
// frequency the flag is bit 15 itself.
void write_frequency_word(const FrequencyPlace& place, uint16_t value) {
  set_frequency_bits(place.word_offset, value);
  set_byte(place.flag_offset, static_cast<uint8_t>(get_byte(place.flag_offset) | place.flag_mask));
}

}  // namespace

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

void format_place(const FrequencyPlace& place, char* text) {
  format_frequency(get_word(place.word_offset), (get_byte(place.flag_offset) & place.flag_mask) != 0, text);
}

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

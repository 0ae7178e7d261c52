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

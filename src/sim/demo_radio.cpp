#include "sim/demo_radio.h"

#include <cstring>

#include "image/channels.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"

namespace sim {

namespace {

struct DemoGroup {
  int number;
  const char* name;
  uint8_t id;          // trunked: decode and encode ID
  double rx_mhz;       // conventional (400 MHz): receive and transmit frequency
  double tx_mhz;
  int channel;         // conventional (800/900 MHz): FCC channel
};

struct DemoSystem {
  bool trunked;
  const char* name;
  int repeaters;
  DemoGroup groups[4];
  int group_count;
};

const DemoSystem demo_systems[] = {
    {true, "CITY    ", 5, {{1, "DISPATCH", 10}, {2, "FIRE    ", 20}, {3, "POLICE  ", 30}, {4, "WORKS   ", 40}}, 4},
    {true, "COUNTY  ", 3, {{1, "ROADS   ", 101}, {2, "PARKS   ", 102}}, 2},
    {false, "SIMPLEX ", 0,
     {{1, "CHAN 1  ", 0, 461.0375, 461.0375, 201}, {2, "CHAN 2  ", 0, 462.1000, 467.1000, 305}}, 2},
};

// A channel or frequency word of the band: 800/900 MHz take FCC channels, 400 MHz frequencies.
uint16_t channel_word(int channel, double mhz) {
  if (has_fcc_channels(model_type)) return fcc_channel_to_word(model_type, channel);
  return frequency_steps(mhz);
}

// A band-appropriate frequency for 400 MHz repeaters and conventional groups.
double in_band(double mhz) {
  if (model_type == model_400_f2) return mhz + 38.0;   // F2 488-520 MHz
  if (model_type == model_400_f3) return mhz - 45.0;   // F3 403-430 MHz
  return mhz;
}

}  // namespace

void build_demo_memory(Radio& radio) {
  if (radio.family == Family::mhz900)
    model_type = model_900;
  else if (radio.family == Family::mhz800)
    model_type = model_800;
  else
    model_type = radio.config.band_digit == '2' ? model_400_f2 : radio.config.band_digit == '3' ? model_400_f3 : model_400_f1;
  set_image_defaults();
  switch (model_type) {
    case 0: set_test_frequency_defaults_900(); break;
    case 1: set_test_frequency_defaults_800(); break;
    case 3: set_test_frequency_defaults_f2(); break;
    case 4: set_test_frequency_defaults_f3(); break;
    default: set_test_frequency_defaults_f1(); break;
  }
  int n = 0;
  for (const DemoSystem& s : demo_systems) {
    // No room left for the record: the systems made so far are the demo.
    if (make_system_of_format(n, s.trunked ? format_trunking : format_conventional) == format_not_used) break;
    set_system_name(n, s.name);
    for (int k = 0; k < s.repeaters; ++k) {
      if (add_repeater(n, k) != 0) break;
      int at = repeater_record_offset(n, k);
      uint16_t rx = channel_word(40 * (n + 1) + k * 10, in_band(451.0 + n + k * 0.25));
      uint16_t tx = has_fcc_channels(model_type) ? 0x7FFF : channel_word(0, in_band(456.0 + n + k * 0.25));
      set_word(at + repeater_rx_at, static_cast<uint16_t>((get_word(at + repeater_rx_at) & repeater_tel_bit) | rx));
      set_word(at + repeater_tx_at, static_cast<uint16_t>((get_word(at + repeater_tx_at) & 0x8000) | tx));
      if (is_400_mhz(model_type)) radio_image[at + repeater_number_at] |= repeater_rx_raster_bit | repeater_tx_raster_bit;
    }
    for (int g = 0; g < s.group_count; ++g) {
      const DemoGroup& d = s.groups[g];
      if (add_group(n, d.number - 1) != 0) break;
      int at = group_record_offset(n, d.number - 1);
      if (s.trunked) {
        radio_image[at + trk_group_decode_id_at] = d.id;
        radio_image[at + trk_group_encode_id_at] = d.id;
        std::memcpy(radio_image + at + trk_group_name_at, d.name, 8);
      } else {
        uint16_t rx = channel_word(d.channel, in_band(d.rx_mhz)), tx = channel_word(d.channel, in_band(d.tx_mhz));
        set_word(at + conv_rx_at, static_cast<uint16_t>((get_word(at + conv_rx_at) & 0x8000) | rx));
        set_word(at + conv_tx_at, static_cast<uint16_t>((get_word(at + conv_tx_at) & 0x8000) | tx));
        if (is_400_mhz(model_type)) {
          uint16_t flags = get_word(at + conv_group_flags_at);
          set_word(at + conv_group_flags_at, flags | conv_group_tx_raster_bit | conv_group_rx_raster_bit);
        }
        std::memcpy(radio_image + at + conv_group_name_at, d.name, 8);
      }
    }
    ++n;
  }
  count_systems();
  static const char message[] = "RADIOSIM DEMONSTRATION RADIO    ";
  std::memcpy(radio_image + message_line1_at, message, message_line_size);
  std::memcpy(radio.memory, radio_image, memory_size);
}

}  // namespace sim

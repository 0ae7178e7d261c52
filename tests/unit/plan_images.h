// Images for the plan tests and benchmarks: random images built through the storage operations, as the
// screens and the merge make them (every model, from empty to a full free area, repeaters, both formats,
// any option), and a full fleet image.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"

namespace plantest {

using Bytes = std::vector<uint8_t>;

inline void fresh_image(int model) {
  build_extension_table();
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
  set_image_defaults();
  set_model_test_frequencies();
}

// Makes system n (0-based) of `format` as the home screen does.
inline void make_system(int n, int format) {
  set_system_format(n, format);
  add_to_scan_lists(n);
  if (format == 1) init_trunking_system(n);
}

inline int record_at(int n) { return readable_record(n); }
inline int group_at(int n, int k) { return group_address(n, k) - image_address_base; }
inline int repeater_at(int n, int k) { return repeater_address(n, k) - image_address_base; }

// A name as the screens store it: typed characters padded with 0x00.
inline void put_name(int at, const char* text) {
  uint8_t bytes[8] = {};
  std::memcpy(bytes, text, std::strlen(text));
  std::memcpy(radio_image + at, bytes, 8);
}

struct RandomImage {
  std::mt19937 rng;
  explicit RandomImage(unsigned seed) : rng(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  uint8_t any_byte() { return static_cast<uint8_t>(pick(0, 255)); }

  void random_bytes(int at, int size) {
    for (int i = 0; i < size; ++i) radio_image[at + i] = any_byte();
  }
  void random_name(int at) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 @#$%()*+,-/=\\_|";
    if (chance(10)) return random_bytes(at, 8);   // bytes no screen would type
    if (chance(10)) return std::memset(radio_image + at, 0xFF, 8), void();
    char text[9] = {};
    int length = pick(1, 8);
    for (int i = 0; i < length; ++i) text[i] = letters[pick(0, static_cast<int>(sizeof letters) - 2)];
    put_name(at, text);
  }
  // A frequency word: a good channel or frequency mostly, else anything.
  uint16_t random_word(int model) {
    if (chance(15)) return static_cast<uint16_t>(pick(0, 0xFFFF));
    if (model == 1) return static_cast<uint16_t>(pick(0, 1520) | (chance(50) ? 0x8000 : 0));
    if (model == 0) return static_cast<uint16_t>((6721 + pick(0, 398)) | (chance(50) ? 0x8000 : 0));
    static const int low[] = {0, 0, 12000, 15040, 8240, 8240};
    static const int high[] = {0, 0, 15040, 17600, 10400, 17600};
    return static_cast<uint16_t>(pick(low[model], high[model]) | 0x8000);
  }
  uint16_t random_tone() {
    switch (pick(0, 3)) {
      case 0: return 0xFFFF;
      case 1: return static_cast<uint16_t>(0xC000 + pick(600, 3000));
      case 2: return static_cast<uint16_t>(0xE000 + pick(0, 0xFFF));
      default: return static_cast<uint16_t>(pick(0, 0xFFFF));
    }
  }

  void random_header(int model) {
    if (chance(70)) {
      radio_image[tot_tel_at] = static_cast<uint8_t>(pick(0, 39));
      radio_image[tot_dispatch_at] = static_cast<uint8_t>(pick(0, 39));
      for (int at : {drop_out_delay_at, dwell_time_at, transpond_delay_at, reset_timer_at})
        radio_image[at] = static_cast<uint8_t>(pick(0, 254));
      radio_image[tx_inhibit_time_at] = static_cast<uint8_t>(pick(0, 15));
      radio_image[minimum_volume_at] = static_cast<uint8_t>(pick(0, 31));
      radio_image[aux_switch_at] = static_cast<uint8_t>((radio_image[aux_switch_at] & 0xF8) | pick(0, 7));
      set_option_flags(static_cast<uint16_t>(pick(0, 0xFFFF)));
      set_signalling_flags(static_cast<uint16_t>(pick(0, 0xFFFF)));
      radio_image[fixed_call_system_at] = static_cast<uint8_t>(chance(20) ? 255 : pick(1, 32));
      radio_image[fixed_call_group_at] = static_cast<uint8_t>(chance(20) ? 255 : pick(1, 250));
    } else if (chance(50)) {
      random_bytes(tot_tel_at, radio_password_at - tot_tel_at);
    }
    if (chance(20)) random_bytes(password_end_at, 6);
    if (chance(30)) {
      int length = pick(1, 10);
      for (int i = 0; i < 10; ++i) radio_image[radio_password_at + i] = i < length ? static_cast<uint8_t>(pick('A', 'Z')) : 0xFF;
      radio_image[password_end_at] = 0;
    }
    for (int k = 0; k < test_frequency_slots; ++k) {
      if (chance(50)) continue;
      uint16_t word = random_word(model);
      set_word(test_frequency_at + 4 * k, word);
      set_word(test_frequency_at + 4 * k + 2, chance(80) && model < 2 ? word : random_word(model));
    }
    for (int line = 0; line < 2; ++line) {
      if (chance(40)) continue;
      char text[32];
      int length = pick(0, 32);
      for (int i = 0; i < 32; ++i) text[i] = i < length ? static_cast<char>(pick(32, 126)) : 0;
      set_message_line(line, text);
      if (chance(10)) random_bytes(line ? message_line2_at : message_line1_at, 32);
    }
    if (chance(10)) random_bytes(0x07D, 3);
  }

  void random_system(int n, int model, int groups_wanted) {
    int format = chance(60) ? 1 : 2;
    if (free_area_count < trunking_record_size) return;
    make_system(n, format);
    int rec = record_at(n);
    if (rec < 0) return;
    if (format == 1) {
      // Everything but the format bit and the repeater count.
      uint8_t keep0 = radio_image[rec];
      random_bytes(rec, trunking_record_size - 1);
      radio_image[rec] = static_cast<uint8_t>((radio_image[rec] & ~1) | (keep0 & 1));
      if (chance(70)) {
        uint16_t flags = get_word(rec);
        flags = static_cast<uint16_t>((flags & ~0x1F00) | (pick(1, 20) << 8));
        set_word(rec, flags);
      }
      random_name(rec + trk_system_name_at);
      int repeaters = chance(50) ? pick(0, 20) : 0;
      for (int i = 0; i < repeaters && free_area_count >= 5; ++i) {
        int k = pick(0, 19);
        if (add_repeater(n, k) != 0) continue;
        int at = repeater_at(n, k);
        uint8_t number = radio_image[at] & 0x3F;
        set_word(at + 1, random_word(model));
        set_word(at + 3, chance(70) && model < 2 ? get_word(at + 1) : random_word(model));
        radio_image[at] = static_cast<uint8_t>(number | (model < 2 && chance(80) ? 0 : any_byte() & 0xC0));
      }
    } else {
      uint8_t keep0 = radio_image[rec];
      random_bytes(rec, conventional_record_size);
      radio_image[rec] = static_cast<uint8_t>((radio_image[rec] & ~1) | (keep0 & 1));
      random_name(rec + conv_system_name_at);
    }
    for (int i = 0; i < groups_wanted; ++i) {
      int size = format == 1 ? trunking_group_size : conventional_group_size;
      if (free_area_count < size) break;
      int k = pick(0, 249);
      if (add_group(n, k) != 0) continue;
      int at = group_at(n, k);
      random_bytes(at + 1, size - 1);
      if (format == 1) {
        if (chance(80)) radio_image[at + 1] = static_cast<uint8_t>(pick(1, 250));
        if (chance(80)) radio_image[at + 2] = static_cast<uint8_t>(pick(1, 250));
        random_name(at + trk_group_name_at);
      } else {
        uint16_t rx = random_word(model);
        set_word(at + conv_rx_at, rx);
        set_word(at + conv_tx_at, chance(70) && model < 2 ? rx : random_word(model));
        set_word(at + encode_tone_at, random_tone());
        set_word(at + decode_tone_at, random_tone());
        random_name(at + conv_group_name_at);
      }
    }
    if (chance(10) && get_byte(group_count_at + n) == 255) set_byte(group_count_at + n, 0);
  }

  // A whole random image of `model` in radio_image.
  void build(int model) {
    fresh_image(model);
    random_header(model);
    int systems = chance(10) ? 0 : pick(1, 32);
    bool full = chance(20);
    for (int i = 0; i < systems; ++i) {
      int n = pick(0, 31);
      if (system_format(n) != 0) continue;
      random_system(n, model, full ? 250 : pick(0, 30));
    }
    if (chance(30)) {
      // Data group: a programmed one.
      for (int n = 0; n < 32; ++n)
        for (int k = 0; k < 250; ++k)
          if (group_exists(n, k)) {
            set_byte(data_system_at, static_cast<uint8_t>(n + 1));
            set_byte(data_group_at, static_cast<uint8_t>(k + 1));
            n = 32;
            break;
          }
    }
  }
};

// A fleet: 32 systems, 250 groups and 20 repeaters over them, every field set as the screens set it.
inline void fleet_image(int model) {
  fresh_image(model);
  for (int n = 0; n < 32; ++n) make_system(n, n % 4 == 3 ? 2 : 1);
  int group = 0;
  for (int n = 0; n < 32 && group < 250; ++n) {
    char name[9];
    std::snprintf(name, sizeof name, "SYS%02d", n + 1);
    put_name(record_at(n) + (system_format(n) == 1 ? trk_system_name_at : conv_system_name_at), name);
    if (n == 0)
      for (int r = 0; r < 20; ++r) {
        add_repeater(n, r);
        int at = repeater_at(n, r);
        set_word(at + 1, static_cast<uint16_t>(0x8000 | (2 * r + 1)));
        set_word(at + 3, static_cast<uint16_t>(0xFFFF & (0x8000 | (2 * r + 1))));
        radio_image[at] &= 0x3F;
      }
    int per_system = n == 31 ? 250 - group : 8;
    for (int k = 0; k < per_system && group < 250; ++k, ++group) {
      add_group(n, k);
      int at = group_at(n, k);
      std::snprintf(name, sizeof name, "G%02d-%03d", n + 1, k + 1);
      if (system_format(n) == 1) {
        radio_image[at + 1] = static_cast<uint8_t>(k + 1);
        radio_image[at + 2] = static_cast<uint8_t>(k + 1);
        set_word(at + 3, 0xFEC0);
        put_name(at + trk_group_name_at, name);
      } else {
        set_word(at + conv_rx_at, static_cast<uint16_t>(0x8000 | (2 * k + 1)));
        set_word(at + conv_tx_at, static_cast<uint16_t>(0x8000 | (2 * k + 1)));
        set_word(at + encode_tone_at, 0xC3E8);
        set_word(at + decode_tone_at, 0xC3E8);
        set_word(at + conv_group_flags_at, 0xFEC0);
        put_name(at + conv_group_name_at, name);
      }
    }
  }
}

}  // namespace plantest

#include "image/image.h"

#include <cstring>

#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "state/state.h"

uint8_t radio_image[image_size];
uint8_t transfer_image[image_size];

namespace {

const char* const model_names[] = {"HX-320[900MHz]   ",  "HX-310[800MHz]   ",  "HX-210[400MHz F1]",
                                   "HX-210[400MHz F2]", "HX-210[400MHz F3]", "HX-210[400MHz Sp]"};
constexpr int model_types = sizeof model_names / sizeof model_names[0];

// Receive and transmit values (bits 0-14) of the first slots of each band.
struct TestFrequency {
  uint16_t rx, tx;
};
constexpr TestFrequency test_800[] = {{1, 1},     {217, 217},   {435, 435},   {651, 651},
                                      {869, 869}, {1085, 1085}, {1303, 1303}, {1519, 1519}};
constexpr TestFrequency test_900[] = {{6721, 6721}, {6778, 6778}, {6835, 6835}, {6892, 6892},
                                      {6948, 6948}, {7005, 7005}, {7062, 7062}, {7118, 7118}};
constexpr TestFrequency test_f1[] = {{12008, 12000}, {12048, 12040}, {13488, 13480}, {13528, 13520},
                                     {13640, 13560}, {15000, 14992}, {15030, 15032}};
constexpr TestFrequency test_f2[] = {{15048, 15040}, {15088, 15080}, {15968, 15960}, {16008, 16000},
                                     {16120, 16040}, {16920, 16912}, {16944, 16952}};
constexpr TestFrequency test_f3[] = {{8248, 8240}, {8288, 8280}, {9248, 9240}, {9288, 9280},
                                     {9400, 9320}, {10360, 10352}, {10380, 10396}};

bool system_unused(int n) { return !valid_system_index(n) || (get_word(system_table_at + 2 * n) & table_unused_bit); }

// Offset of the name in a readable record at `at`.
int name_offset(int at) {
  return at + ((radio_image[at] & system_trunking_bit) ? trk_system_name_at : conv_system_name_at);
}

void set_band_marker(bool set) {
  uint16_t flags = option_flags();
  set_option_flags(set ? static_cast<uint16_t>(flags | option_band_marker_bit)
                       : static_cast<uint16_t>(flags & ~option_band_marker_bit));
}

// The band's slots, then every later slot empty: receive bits 0-14 none and transmit bits 0-14 copied from
// the receive word. Bit 15, the raster flag, is kept throughout.
template <int N>
void write_test_frequencies(const TestFrequency (&slots)[N]) {
  for (int k = 0; k < test_frequency_slots; ++k) {
    int rx_at = test_frequency_at + 4 * k;
    if (k < N) {
      set_frequency_bits(rx_at, slots[k].rx);
      set_frequency_bits(rx_at + 2, slots[k].tx);
    } else {
      set_frequency_bits(rx_at, frequency_none);
      set_frequency_bits(rx_at + 2, get_word(rx_at));
    }
  }
}

}  // namespace

void copy_image_to_transfer() { std::memcpy(transfer_image, radio_image, image_size); }
void copy_transfer_to_image() { std::memcpy(radio_image, transfer_image, image_size); }

uint8_t get_byte(int offset) { return offset >= 0 && offset < image_size ? radio_image[offset] : blank_byte; }

void set_byte(int offset, uint8_t value) {
  if (offset >= 0 && offset < image_size) radio_image[offset] = value;
}

uint16_t get_word(int offset) {
  if (offset < 0 || offset > image_size - 2) return 0xFFFF;
  return read_le_word(radio_image + offset);
}

void set_word(int offset, uint16_t value) {
  if (offset < 0 || offset > image_size - 2) return;
  write_le_word(radio_image + offset, value);
}

void set_frequency_bits(int offset, uint16_t value) {
  set_word(offset, static_cast<uint16_t>((get_word(offset) & frequency_other_bit) | (value & frequency_value_bits)));
}

void set_message_line(int line, const char* text) {
  if (line < 0 || line > 1) return;
  uint8_t* out = radio_image + (line == 0 ? message_line1_at : message_line2_at);
  bool blank = true;
  for (int i = 0; i < message_line_size; ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    out[i] = c == 0 ? blank_byte : c;
    if (c != 0 && c != ' ') blank = false;
  }
  if (blank) std::memset(out, blank_byte, message_line_size);
}

uint16_t option_flags() { return get_word(option_flags_at); }
void set_option_flags(uint16_t value) { set_word(option_flags_at, value); }
uint16_t signalling_flags() { return get_word(signalling_flags_at); }
void set_signalling_flags(uint16_t value) { set_word(signalling_flags_at, value); }
int aux_switch() { return radio_image[aux_switch_at] & 0x07; }
void set_aux_switch(int value) {
  radio_image[aux_switch_at] = static_cast<uint8_t>((radio_image[aux_switch_at] & 0xF8) | (value & 0x07));
}

void set_image_defaults() {
  std::memset(radio_image, blank_byte, image_size);
  free_area_count = free_area_size;
  // A new image starts with an empty merge source; this also gives the model's default source file name.
  clear_source_image();
  radio_image[tot_tel_at] = 11;
  radio_image[tot_dispatch_at] = 3;
  radio_image[drop_out_delay_at] = 3;
  radio_image[dwell_time_at] = 3;
  radio_image[transpond_delay_at] = 3;
  radio_image[tx_inhibit_time_at] = 9;   // only this byte: aux_switch at 0x067 stays 0xFF ("N/A")
  radio_image[reset_timer_at] = 30;
  radio_image[minimum_volume_at] = 8;
  radio_image[fixed_call_system_at] = 1;
  radio_image[fixed_call_group_at] = 1;
  set_option_flags(static_cast<uint16_t>(option_flags() & ~option_clear_to_talk_bit));
  set_signalling_flags(static_cast<uint16_t>(
      signalling_flags() & ~(mode_dealer_bit | mode_tuning_bit | mode_main_prog_bit | mode_clone_bit)));
}

void set_test_frequency_defaults_f1() {
  write_test_frequencies(test_f1);
  set_band_marker(model_type != model_400_sp);
}

void set_test_frequency_defaults_f2() {
  write_test_frequencies(test_f2);
  set_band_marker(true);
}

void set_test_frequency_defaults_f3() {
  write_test_frequencies(test_f3);
  set_band_marker(true);
}

void set_test_frequency_defaults_800() {
  write_test_frequencies(test_800);
  set_band_marker(true);
  model_type = model_800;
}

void set_test_frequency_defaults_900() {
  write_test_frequencies(test_900);
  set_band_marker(true);
  model_type = model_900;
}

void init_trunking_system(int n) {
  // Only a trunking record has room for the repeater count; anything else would overwrite other data.
  if (system_format(n) != format_trunking) return;
  int at = readable_record(n);
  uint16_t flags = get_word(at + trk_system_flags_at);
  flags &= static_cast<uint16_t>(~(trk_scan_weight_bits | trk_area_code_bit | trk_home_repeater_bits));
  flags |= static_cast<uint16_t>(1 << trk_home_repeater_shift);
  set_word(at + trk_system_flags_at, flags);
  radio_image[at + repeater_count_at] = 0;
}

const char* model_name(int type) { return model_names[type >= 0 && type < model_types ? type : model_800]; }

int system_record(int n) {
  if (!valid_system_index(n)) return table_address_bits - image_address_base;
  return (get_word(system_table_at + 2 * n) & table_address_bits) - image_address_base;
}

int readable_record(int n) {
  if (system_unused(n)) return -1;
  int at = system_record(n);
  if (at < header_size || at >= image_size) return -1;
  int size = (radio_image[at] & system_trunking_bit) ? trunking_record_size : conventional_record_size;
  return at + size <= image_size ? at : -1;
}

SystemFormat system_format(int n) {
  int at = readable_record(n);
  if (at < 0) return format_not_used;
  return (radio_image[at] & system_trunking_bit) ? format_trunking : format_conventional;
}

int get_system_name(int n, uint8_t* out) {
  if (system_unused(n)) return 1;
  int at = readable_record(n);
  if (at < 0) {
    std::memset(out, blank_byte, name_size);
    return 1;
  }
  std::memcpy(out, radio_image + name_offset(at), name_size);
  return 0;
}

int set_system_name(int n, const char* text) {
  int at = readable_record(n);
  if (at < 0 || static_cast<uint8_t>(text[0]) == blank_byte) return 1;
  std::memcpy(radio_image + name_offset(at), text, name_size);
  return 0;
}

int system_lockout(int n) {
  if (!valid_system_index(n)) return 1;
  if (option_flags() & option_scan_fixed_bit) return (get_word(system_table_at + 2 * n) & table_lockout_bit) ? 1 : 0;
  int at = readable_record(n);
  if (at < 0) return 1;
  return (radio_image[at] & system_scan_list_bit) ? 1 : 0;
}

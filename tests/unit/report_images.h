// The images the edit-data report is shown on: fresh images of each model and rich ones that set every
// kind of value the report prints (trunked systems with repeaters, groups and options, conventional systems
// of both layouts, feature options away from their defaults, test frequencies, the embedded message, the
// data system/group). Systems are made the way the home screen makes them; the values are then written
// into the records as the editors store them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "editors/frequency.h"
#include "editors/tones.h"
#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "pc/printer.h"
#include "print/report.h"
#include "shell/home_screen.h"
#include "state/state.h"

namespace reportimages {

inline void fresh_image(int model) {
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
  set_image_defaults();
  set_model_test_frequencies();
  set_default_file_names();
}

inline int group_at(int s, int k) { return group_address(s, k) - image_address_base; }
inline int repeater_at(int s, int r) { return repeater_address(s, r) - image_address_base; }

inline void put_name(int at, const char (&name)[9]) { std::memcpy(radio_image + at, name, 8); }

// A group record of system s with its number k + 1; the record's offset.
inline int new_group(int s, int k) {
  add_group(s, k);
  return group_at(s, k);
}

inline void trunking_group(int s, int k, int decode, int encode, uint16_t flags, const char (&name)[9]) {
  int at = new_group(s, k);
  radio_image[at + trk_group_decode_id_at] = static_cast<uint8_t>(decode);
  radio_image[at + trk_group_encode_id_at] = static_cast<uint8_t>(encode);
  set_word(at + trk_group_flags_at, flags);
  put_name(at + trk_group_name_at, name);
}

inline void conventional_group(int s, int k, uint16_t rx, uint16_t tx, uint16_t encode, uint16_t decode,
                               uint16_t flags, const char (&name)[9]) {
  int at = new_group(s, k);
  set_word(at + conv_rx_at, rx);
  set_word(at + conv_tx_at, tx);
  set_word(at + encode_tone_at, encode);
  set_word(at + decode_tone_at, decode);
  set_word(at + conv_group_flags_at, flags);
  put_name(at + conv_group_name_at, name);
}

inline void repeater(int s, int r, uint8_t raster_bits, uint16_t rx, uint16_t tx) {
  add_repeater(s, r);
  int at = repeater_at(s, r);
  radio_image[at + repeater_number_at] = static_cast<uint8_t>(raster_bits | (r + 1));
  set_word(at + repeater_rx_at, rx);
  set_word(at + repeater_tx_at, tx);
}

inline void set_table_lockout(int s, bool no) {
  uint16_t word = get_word(system_table_at + 2 * s);
  set_word(system_table_at + 2 * s, no ? (word | table_lockout_bit) : (word & ~table_lockout_bit));
}

// The scan list of system s: the systems whose index is in `yes` are in it, every other is not.
inline void scan_list(int s, std::initializer_list<int> yes) {
  int at = readable_record(s) + (system_format(s) == format_trunking ? trk_scan_list_at : conv_scan_list_at);
  std::memset(radio_image + at, 0xFF, 4);
  for (int n : yes) radio_image[at + n / 8] = static_cast<uint8_t>(radio_image[at + n / 8] & ~(1u << (n % 8)));
}

inline void message(int line, const char* text) {
  char line_bytes[message_line_size] = {};
  std::memcpy(line_bytes, text, std::strlen(text) < 32 ? std::strlen(text) : 32);
  set_message_line(line, line_bytes);
}

constexpr uint16_t qt_670 = qt_tone_base + 670;    // 67.0 Hz
constexpr uint16_t qt_1000 = qt_tone_base + 1000;  // 100.0 Hz
constexpr uint16_t qt_2503 = qt_tone_base + 2503;  // 250.3 Hz
inline uint16_t dqt(int octal_code, int inverted) {
  return static_cast<uint16_t>(dqt_code_base + dqt_pattern(octal_code, inverted));
}

// An 800 MHz image with everything set away from the defaults.
inline void rich_800_image() {
  fresh_image(1);
  set_text(data_file_name, "RADIO1.810");
  radio_image[tot_dispatch_at] = 7;      // 120 s
  radio_image[tot_tel_at] = 39;          // 600 s
  radio_image[drop_out_delay_at] = 10;
  radio_image[dwell_time_at] = 0;
  radio_image[transpond_delay_at] = 254;
  radio_image[tx_inhibit_time_at] = 0;   // 0.5 s
  set_aux_switch(1);                     // Fixed Call
  radio_image[fixed_call_system_at] = 1;
  radio_image[fixed_call_group_at] = 3;
  // Scan list; Clear To Talk No; Off Hook Horn Alert Disable; System Search Manual; all else 0.
  set_option_flags(option_clear_to_talk_bit | option_band_marker_bit | option_off_hook_horn_bit |
                   option_sys_search_manual_bit);
  // Transpond Disable, D.B.D. clear, Auto Reset Enable; Dealer and Main Programming Enable.
  set_signalling_flags(0xF0F0 | signalling_transpond_bit | mode_dealer_bit | mode_main_prog_bit);
  radio_image[reset_timer_at] = 45;
  radio_image[minimum_volume_at] = 31;
  radio_image[data_system_at] = 4;
  radio_image[data_group_at] = 2;
  set_frequency_bits(test_frequency_at + 4 * 0, 0);      // channel 1, -12.5 kHz
  set_frequency_bits(test_frequency_at + 4 * 3, frequency_none);
  set_frequency_bits(test_frequency_at + 4 * 9, 1200);   // channel 601, -12.5 kHz
  set_frequency_bits(test_frequency_at + 4 * 9 + 2, 1200);
  set_frequency_bits(test_frequency_at + 4 * 15, 1520);  // channel 911
  set_frequency_bits(test_frequency_at + 4 * 15 + 2, 1520);
  message(0, "VANTREL RADIO SHOP 555-0100");
  message(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");   // all 32: no terminator in the image

  // System 1: trunking with repeaters and groups.
  make_system_of_format(0, format_trunking);
  set_system_name(0, "DISPATCH");
  int at = readable_record(0);
  set_word(at + trk_system_flags_at, 0xE22D);   // Auto TEL Yes, weight 3, scan list Yes, home 2, area 1, TA Yes
  set_word(at + fix_id_flags_at, 0xFFDE);       // Call 1st Yes, Opt Sig 2nd Yes
  const uint8_t ids[8] = {10, 20, 255, 255, 200, 250, 100, 255};   // TEL, TX inhibit, decode blocks; fix IDs
  std::memcpy(radio_image + at + tel_block_start_at, ids, sizeof ids);
  repeater(0, 0, 0, 0x0001, 0xFFFF);   // channel 1, TEL Yes
  repeater(0, 1, 0, 0x84D8, 0xFFFF);   // channel 639 -12.5 (1240), TEL No
  repeater(0, 9, 0, 869, 0xFFFF);      // channel 435
  repeater(0, 19, 0, 0xFFFF, 0xFFFF);  // no channel
  trunking_group(0, 0, 1, 2, 0xFFF7, "ALPHA\0\0\0");      // Call Yes
  trunking_group(0, 2, 30, 255, 0xFE00, "BRAVO-03");     // every option Yes, the fixed-call group
  trunking_group(0, 4, 255, 40, 0x0000, "NONAME  ");     // no decode ID: no name, no options
  trunking_group(0, 249, 250, 250, 0xFFEF, "END\0X\xFF\xFF\xFF");   // Lockout Yes

  // System 3: trunking, not in the scan list, nothing else set.
  make_system_of_format(2, format_trunking);
  set_system_name(2, "TAXI\0\0\0\0");
  at = readable_record(2);
  set_word(at + trk_system_flags_at, static_cast<uint16_t>(get_word(at) | trk_home_repeater_bits));   // home 31

  // System 4: conventional with the data group.
  make_system_of_format(3, format_conventional);
  set_system_name(3, "SITE-B\0\0");
  at = readable_record(3);
  set_word(at + conv_system_flags_at, 0xFF7C);   // Auto Telephone Yes, scan list Yes
  set_table_lockout(3, false);
  conventional_group(3, 0, 869, 869, qt_670, dqt(023, 0), 0xFFF7, "CH-ONE\0\0");
  conventional_group(3, 1, 0xFFFF, 0xFFFF, no_encode_tone, 0xFFFF, 0xFEFF, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
  conventional_group(3, 6, 0x0000, 0x0000, dqt(0754, 1), qt_2503, 0xFE00, "LAST-GRP");

  // System 6: conventional, never named.
  make_system_of_format(5, format_conventional);

  // System 32: trunking with one group.
  make_system_of_format(31, format_trunking);
  set_system_name(31, "LAST SYS");
  at = readable_record(31);
  set_word(at + trk_system_flags_at, static_cast<uint16_t>(get_word(at) & ~system_scan_list_bit));
  trunking_group(31, 9, 7, 7, 0xFFFF, "TEN     ");

  scan_list(0, {0, 3});
  scan_list(31, {31, 0, 2, 3, 5});
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

// A 400 MHz (F1) image: the fixed system scan, repeaters and groups with frequencies of both rasters.
inline void rich_400_image() {
  fresh_image(2);
  set_text(data_file_name, "UHF.410");
  set_aux_switch(0);   // Del/Add
  set_option_flags(static_cast<uint16_t>((option_flags() & ~option_scan_na_bit) | option_scan_fixed_bit));
  set_signalling_flags(static_cast<uint16_t>(signalling_flags() & ~signalling_auto_reset_bit));
  radio_image[reset_timer_at] = 0;   // "Off"
  set_word(test_frequency_at + 4 * 12, 12008);   // 10 kHz raster: 420.0800
  set_word(test_frequency_at + 4 * 12 + 2, 0x7FFF);
  message(0, "UHF");

  make_system_of_format(0, format_trunking);
  set_system_name(0, "UHF TRK ");
  set_table_lockout(0, false);
  repeater(0, 0, repeater_rx_raster_bit | repeater_tx_raster_bit, 12008, 12408);   // 450.1000 / 455.1000
  repeater(0, 1, 0, 0x8000 | 16001, 0xFFFF);   // 460.0100 at 10 kHz, TEL No
  repeater(0, 10, repeater_rx_raster_bit | repeater_tx_raster_bit, 0x7FFF, 12408);   // no receive frequency
  trunking_group(0, 0, 10, 11, 0xFFFF, "UHF-G1\0\0");

  make_system_of_format(1, format_conventional);
  set_system_name(1, "UHF CONV");
  conventional_group(1, 0, 12008, 12408, dqt(023, 1), qt_1000, 0xFFCF, "REPEATER");   // Horn, Bsy Yes
  conventional_group(1, 1, 16001, 0x7FFF, no_encode_tone, 0xFFFF, 0xFF3F, "G2\0\0\0\0\0\0");   // 10 kHz rx

  make_system_of_format(2, format_conventional);
  set_system_name(2, "EMPTY   ");
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

// A 900 MHz image: channels have no -12.5 kHz positions there.
inline void rich_900_image() {
  fresh_image(0);
  set_text(data_file_name, "SITE9.910");
  set_aux_switch(6);   // Option Sig.
  set_frequency_bits(test_frequency_at + 4 * 8, channel_base_900 + 399);

  make_system_of_format(0, format_conventional);
  set_system_name(0, "NINE CNV");
  conventional_group(0, 0, channel_base_900 + 1, channel_base_900 + 1, qt_670, 0xFFFF, 0xFFFF, "CH1     ");
  conventional_group(0, 2, channel_base_900 + 399, channel_base_900 + 399, no_encode_tone, dqt(0754, 0), 0xFE00,
                     "CH399   ");

  make_system_of_format(1, format_trunking);
  set_system_name(1, "NINE TRK");
  repeater(1, 0, 0, channel_base_900 + 58, 0xFFFF);
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

// The month names of the report's date and time line, January first.
inline constexpr const char* date_line_months[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "Jun.",
                                                     "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// The printer bytes of the edit-data report of the working image.
inline std::string printed_report() {
  std::string out;
  pc::printer_capture = &out;
  print_edit_data();
  pc::printer_end_job(nullptr);
  pc::printer_capture = nullptr;
  return out;
}

// The printer's text as qdxtool writes it: LF CR line ends as line feeds.
inline std::string as_text(const std::string& printed) {
  std::string out;
  for (size_t i = 0; i < printed.size(); ++i) {
    out += printed[i];
    if (printed[i] == '\n' && i + 1 < printed.size() && printed[i + 1] == '\r') ++i;
  }
  return out;
}

}  // namespace reportimages

// src/image, the radio data image: its layout and defaults, the models, the record storage of the free area
// and the merge source set; it knows nothing of files, screens, the toolkit, or the radio link.
//
// The radio data image: the radio's own 6144-byte memory image, edited in place by every screen. This
// module holds the two image buffers, the fixed layout of the header and of the system records, the word
// accessors, the defaults of a new image and the per-system accessors.
//
// Safety on any image: images come from files and radios and can hold anything. A used system whose record
// does not lie wholly inside the free area (its table address below 0x2700, or its record running past the
// last byte) has no readable record: every accessor here treats it as not used (format 0, no name, lockout
// "No"), so no access ever leaves the 6144 bytes.
#pragma once

#include <cstdint>

// ---- Sizes and addresses ----
constexpr int image_size = 6144;
constexpr int header_size = 256;
constexpr int free_area_size = image_size - header_size;   // 5888
constexpr int system_slots = 32;
// The image stores its own addresses as radio address bits 0-13: image offset k is address 0x2600 + k.
constexpr int image_address_base = 0x2600;
constexpr int free_area_address = image_address_base + header_size;   // 0x2700
// An image address (as the table words and storage hold them) as an offset into the image, and back.
constexpr int image_offset_of(int address) { return address - image_address_base; }
constexpr int image_address_of(int offset) { return offset + image_address_base; }

// ---- Header layout (image offsets) ----
constexpr int system_table_at = 0x000;     // 32 words, word n for system n + 1
constexpr int system_count_at = 0x040;     // 1-32 used systems, 255 none
constexpr int group_count_at = 0x041;      // 32 bytes, 0-250 groups, 255 not used or never had a group
constexpr int tot_tel_at = 0x061;          // seconds = (v + 1) * 15
constexpr int tot_dispatch_at = 0x062;     // seconds = (v + 1) * 15
constexpr int drop_out_delay_at = 0x063;
constexpr int dwell_time_at = 0x064;
constexpr int transpond_delay_at = 0x065;
constexpr int tx_inhibit_time_at = 0x066;  // seconds = (v + 1) * 0.5
constexpr int aux_switch_at = 0x067;       // bits 0-2 the function, bits 3-7 preserved
constexpr int fixed_call_system_at = 0x068;
constexpr int fixed_call_group_at = 0x069;
constexpr int option_flags_at = 0x06A;     // word
constexpr int signalling_flags_at = 0x06C; // word
constexpr int reset_timer_at = 0x06E;
constexpr int minimum_volume_at = 0x06F;
constexpr int radio_password_at = 0x070;
constexpr int radio_password_size = 10;
constexpr int password_end_at = 0x07A;
constexpr int data_system_at = 0x07B;
constexpr int data_group_at = 0x07C;
constexpr int test_frequency_at = 0x080;   // slot k: receive word at + 4k, transmit word at + 4k + 2
constexpr int test_frequency_slots = 16;
constexpr int message_line1_at = 0x0C0;
constexpr int message_line2_at = 0x0E0;
constexpr int message_line_size = 32;

// ---- System table word ----
constexpr uint16_t table_address_bits = 0x3FFF;   // image address of the record; 0x3FFF no record
constexpr uint16_t table_lockout_bit = 0x4000;    // system_lockout while option_flags bit 6 is 1 (Yes/No)
constexpr uint16_t table_unused_bit = 0x8000;     // 1 = not used
constexpr uint16_t unused_table_word = 0xFFFF;

// ---- Value conventions ----
constexpr uint8_t blank_byte = 0xFF;               // erased memory; "none" for one-byte numbers and IDs
constexpr uint16_t frequency_value_bits = 0x7FFF;  // bits 0-14 of a frequency or channel word
constexpr uint16_t frequency_none = 0x7FFF;        // bits 0-14 of a word without frequency
constexpr uint16_t frequency_other_bit = 0x8000;   // bit 15: another field's, always kept
constexpr int name_size = 8;                       // names are 8 characters, not terminated
constexpr int max_group_count = 250;
constexpr int max_repeater_count = 20;

// ---- option_flags bits ----
constexpr uint16_t option_scan_na_bit = 0x0001;
constexpr uint16_t option_display_sys_grp_bit = 0x0002;
constexpr uint16_t option_clear_to_talk_bit = 0x0004;
constexpr uint16_t option_sys_search_none_bit = 0x0008;
constexpr uint16_t option_free_sys_ring_back_bit = 0x0010;
constexpr uint16_t option_revert_last_call_bit = 0x0020;
constexpr uint16_t option_scan_fixed_bit = 0x0040;   // 1: each system's lockout is in its table word
constexpr uint16_t option_band_marker_bit = 0x0080;  // 0 on the wide-band 400 MHz variant (model type 5)
constexpr uint16_t option_off_hook_scan_bit = 0x0100;
constexpr uint16_t option_off_hook_horn_bit = 0x0200;
constexpr uint16_t option_off_hook_decode_bit = 0x0400;
constexpr uint16_t option_horn_pulse_bit = 0x0800;
constexpr uint16_t option_access_pulse_bit = 0x1000;
constexpr uint16_t option_sys_search_manual_bit = 0x2000;
constexpr uint16_t option_data_ptt_bit = 0x4000;
constexpr uint16_t option_decode_or_bit = 0x8000;

// ---- signalling_flags bits ----
constexpr uint16_t mode_dealer_bit = 0x0001;
constexpr uint16_t mode_tuning_bit = 0x0002;
constexpr uint16_t mode_main_prog_bit = 0x0004;
constexpr uint16_t mode_clone_bit = 0x0008;
constexpr uint16_t signalling_alert_bit = 0x0100;
constexpr uint16_t signalling_transpond_bit = 0x0200;
constexpr uint16_t signalling_dbd_tx_bit = 0x0400;
constexpr uint16_t signalling_auto_reset_bit = 0x0800;

// ---- Trunking system record (25 bytes), offsets in the record ----
constexpr int trunking_record_size = 25;
constexpr int trk_system_flags_at = 0;   // word
constexpr int fix_id_flags_at = 2;       // word
constexpr int tel_block_start_at = 4;
constexpr int tel_block_stop_at = 5;
constexpr int tx_inhibit_block_start_at = 6;
constexpr int tx_inhibit_block_stop_at = 7;
constexpr int decode_block_start_at = 8;
constexpr int decode_block_stop_at = 9;
constexpr int fix_id_1st_at = 10;
constexpr int fix_id_2nd_at = 11;
constexpr int trk_scan_list_at = 12;     // 4 bytes: bit (n mod 8) of byte n div 8 for system n + 1
constexpr int trk_system_name_at = 16;
constexpr int repeater_count_at = 24;

// trk_system_flags bits
constexpr uint16_t system_trunking_bit = 0x0001;    // bit 0 of both record kinds: 1 trunking
constexpr uint16_t trk_auto_tel_search_bit = 0x0002;
constexpr uint16_t trk_scan_weight_bits = 0x0070;   // scan weight - 1
constexpr int trk_scan_weight_shift = 4;
constexpr uint16_t system_scan_list_bit = 0x0080;   // bit 7 of both record kinds: lockout while scan list
constexpr uint16_t trk_home_repeater_bits = 0x1F00;
constexpr int trk_home_repeater_shift = 8;
constexpr uint16_t trk_area_code_bit = 0x2000;
constexpr uint16_t trk_ta_busy_lockout_bit = 0x4000;

// fix_id_flags bits (Yes/No)
constexpr uint16_t fix_call_indicator_1st_bit = 0x0001;
constexpr uint16_t fix_call_indicator_2nd_bit = 0x0002;
constexpr uint16_t fix_horn_alert_1st_bit = 0x0004;
constexpr uint16_t fix_horn_alert_2nd_bit = 0x0008;
constexpr uint16_t fix_opt_signalling_1st_bit = 0x0010;
constexpr uint16_t fix_opt_signalling_2nd_bit = 0x0020;

// ---- Repeater entry (5 bytes) ----
constexpr int repeater_entry_size = 5;
constexpr int repeater_number_at = 0;
constexpr int repeater_rx_at = 1;
constexpr int repeater_tx_at = 3;
constexpr uint8_t repeater_number_bits = 0x3F;
constexpr uint8_t repeater_rx_raster_bit = 0x40;
constexpr uint8_t repeater_tx_raster_bit = 0x80;
constexpr uint16_t repeater_tel_bit = 0x8000;   // in repeater_rx

// ---- Conventional system record (14 bytes) ----
constexpr int conventional_record_size = 14;
constexpr int conv_system_flags_at = 0;
constexpr int conv_scan_list_at = 2;
constexpr int conv_system_name_at = 6;
constexpr uint16_t conv_auto_telephone_bit = 0x0002;

// ---- The buffers ----
extern uint8_t radio_image[image_size];      // the working image every screen edits
extern uint8_t transfer_image[image_size];   // the staging copy of file and radio transfers

void copy_image_to_transfer();
void copy_transfer_to_image();

// Little-endian words in any byte buffer (a file's bytes, a record block).
inline uint16_t read_le_word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void write_le_word(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// A count byte of the image (group_count, repeater_count): 255 is erased memory and counts as 0.
constexpr int count_value(uint8_t value) { return value == 255 ? 0 : value; }

// Bounds-checked accessors of radio_image. Reads outside the image give erased memory (0xFF, 0xFFFF);
// writes outside it are dropped. Words are little-endian.
uint8_t get_byte(int offset);
void set_byte(int offset, uint8_t value);
uint16_t get_word(int offset);
void set_word(int offset, uint16_t value);
// Writes bits 0-14 of a frequency or channel word and keeps bit 15, which belongs to another field.
void set_frequency_bits(int offset, uint16_t value);

// Stores embedded-message line 0 or 1 from the 32 bytes of `text`: a NUL is stored as 0xFF, and a line
// of blanks (and NULs) as 32 bytes of 0xFF.
void set_message_line(int line, const char* text);

// Feature fields that several screens read.
uint16_t option_flags();
void set_option_flags(uint16_t value);
uint16_t signalling_flags();
void set_signalling_flags(uint16_t value);
int aux_switch();                  // bits 0-2 of aux_switch
void set_aux_switch(int value);    // bits 3-7 kept

// ---- Defaults ----
// A new image: everything 0xFF, the free-area count 5888, the merge source emptied (the source file name
// becomes the model's default) and the general feature defaults. Does not touch model_type or the test
// frequencies.
void set_image_defaults();
// The test-frequency slots of one band and the option_flags band marker. F1 serves model types 2 and 5;
// the 800 MHz routine sets model_type to 1, the 900 MHz routine to 0.
void set_test_frequency_defaults_f1();
void set_test_frequency_defaults_f2();
void set_test_frequency_defaults_f3();
void set_test_frequency_defaults_800();
void set_test_frequency_defaults_900();
// Defaults of a trunking record just created for system index n: first word 0xC18F, no repeaters.
void init_trunking_system(int n);

// ---- Systems (index n 0-based) ----
constexpr bool valid_system_index(int n) { return n >= 0 && n < system_slots; }
// "HX-320[900MHz]   " ... "HX-210[400MHz Sp]" by model_type; another value names the 800 MHz model.
const char* model_name(int type);
// The format of a system: the values system_format, the System Format pop-up and set_system_format
// (image/storage.h) take.
enum SystemFormat : uint8_t {
  format_not_used = 0,        // also a system without a readable record
  format_trunking = 1,
  format_conventional = 2,
};
SystemFormat system_format(int n);
// Image offset of the record from table word n: (bits 0-13) - 0x2600. Not checked: compare with the image
// bounds, or use the accessors below, which do.
int system_record(int n);
// Image offset of the record of system n when it is used and its whole record lies in the free area; -1
// otherwise.
int readable_record(int n);
// Copies the 8 name bytes into out. 1 when the system is not used (out untouched) or has no readable
// record (out blank, 0xFF); else 0.
int get_system_name(int n, uint8_t* out);
// Copies 8 bytes of text into the record; 1 refused (not used, or text starts with 0xFF), else 0.
int set_system_name(int n, const char* text);
// 0 "Yes", 1 "No": table word bit 14 while option_flags bit 6 is 1, else record bit 7 (1 without a
// readable record).
int system_lockout(int n);

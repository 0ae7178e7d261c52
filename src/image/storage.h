// Storage in the image's free area (0x100-0x17FF): system records, repeater entries and group records,
// packed with no gaps in a fixed order - for each used system in ascending number its record, a trunking
// system's repeater entries by ascending number, then its group records by ascending number; 0xFF after
// the last record. Inserts and deletes shift the rest of the free area and move the table words of the
// later systems.
//
// System index n 0-31, group index k 0-249 (group number k + 1), repeater index k 0-19 (repeater number
// k + 1). Addresses are image addresses (image offset + 0x2600).
//
// Every operation stays inside the 6144 bytes and terminates on any image, however corrupt:
// - A system without a readable record (see image.h) is not used here too: size 0, no groups or repeaters.
// - Walks over repeater entries and group records start behind the system's record at its table address
//   (on a consistent image that is system_start_address) and stop at the last record that fits wholly in
//   the image, whatever the counts claim.
// - insert_bytes refuses an insert that would not fit (Refusal::free_area_full, image/refusal.h): the length exceeds
//   free_area_count or the free bytes the records leave (so a stale count never pushes record bytes off the
//   end), or the address lies outside the free area (below 0x2700 or less than `length` bytes before the
//   end of the image).
// - delete_bytes removes nothing (result 0) when the bytes do not lie wholly in the free area.
// - A system's data that runs past the end of the image is removed only up to the end.
// - Counts outside their range (repeater_count above 20, group_count 251-254) allow deletes but no adds.
// - An add of a group or repeater number that the system already holds changes nothing, so the numbers
//   stay unique and ascending; so does an add with an index out of range.
// - A refused add changes nothing at all: a count of 255 becomes 0 (and then 1) only when the record is
//   inserted.
// - free_area_count never rises above 5888, and free_area_bytes never reports less than 0.
#pragma once

#include <cstdint>

#include "image/image.h"

// ---- Trunking group record (13 bytes) ----
constexpr int trunking_group_size = 13;
constexpr int group_number_at = 0;   // both group record kinds
constexpr int trk_group_decode_id_at = 1;
constexpr int trk_group_encode_id_at = 2;
constexpr int trk_group_flags_at = 3;   // word, Yes/No bits
constexpr int trk_group_name_at = 5;
constexpr uint16_t trk_group_sig_bit = 0x0001;
constexpr uint16_t trk_group_talk_around_bit = 0x0002;
constexpr uint16_t trk_group_transpond_bit = 0x0004;
constexpr uint16_t trk_group_call_bit = 0x0008;
constexpr uint16_t trk_group_lockout_bit = 0x0010;
constexpr uint16_t trk_group_horn_bit = 0x0020;
constexpr uint16_t trk_group_data_bit = 0x0100;

// ---- Conventional group record (19 bytes) ----
constexpr int conventional_group_size = 19;
constexpr int conv_rx_at = 1;
constexpr int conv_tx_at = 3;
constexpr int encode_tone_at = 5;
constexpr int decode_tone_at = 7;
constexpr int conv_group_flags_at = 9;   // word
constexpr int conv_group_name_at = 11;
constexpr uint16_t conv_group_opt_sig_bit = 0x0001;
constexpr uint16_t conv_group_talk_around_bit = 0x0002;
constexpr uint16_t conv_group_tx_inhibit_bit = 0x0004;
constexpr uint16_t conv_group_call_bit = 0x0008;
constexpr uint16_t conv_group_busy_lockout_bit = 0x0010;
constexpr uint16_t conv_group_horn_bit = 0x0020;
constexpr uint16_t conv_group_tx_raster_bit = 0x0040;   // 1 = 12.5 kHz
constexpr uint16_t conv_group_rx_raster_bit = 0x0080;
constexpr uint16_t conv_group_data_bit = 0x0100;

// The working count of free bytes: set by set_image_defaults, lowered by every insert, raised by every
// delete; screens refresh it from free_area_bytes(). Inserts are refused against it.
extern uint16_t free_area_count;

// Bytes occupied by system n: 0 when not used; trunking 25 + 5 x repeater_count + 13 x group_count,
// conventional 14 + 19 x group_count (a count of 255 counting as 0).
int system_size(int n);
// Where system n's record begins or must be inserted: 0x2700 + the sizes of systems 0 to n - 1.
int system_start_address(int n);
// 5888 - the sizes of all systems.
int free_area_bytes();
// Opens `length` bytes of 0xFF at `address` and moves the table words of systems n + 1 to 31 up; the last
// `length` bytes of the image are lost. Returns `length`, or 0 when refused (refusal_notice told of
// Refusal::free_area_full, image/refusal.h) or `length` is 0.
int insert_bytes(int n, int address, int length);
// Removes `length` bytes at `address`, fills the end of the image with 0xFF and moves the table words of
// systems n + 1 to 31 down. Returns `length`, or 0 when nothing was removed.
int delete_bytes(int n, int address, int length);
// `format` is a SystemFormat (image/image.h); another value changes nothing. Removes the system's data and,
// for trunking and conventional, inserts an empty record at its packed place. Returns the new system_count.
// The caller then keeps the scan lists in step and runs init_trunking_system for a trunking system.
int set_system_format(int n, int format);
// Makes system n a system of `format` as the user does on the home screen: set_system_format, then its
// scan-list entries (add_to_scan_lists, or remove_from_scan_lists when not used) and, for trunking, the
// defaults of init_trunking_system. Returns the format it has afterwards: not used when the record did not fit.
SystemFormat make_system_of_format(int n, int format);
// Puts a whole system block (record, repeater entries and group records, as a merge source system holds
// them) of `size` bytes at the packed place of not-used system n, with `group_count`; its table word names
// it, lockout "No" as for every new system. 0 stored, 1 refused (nothing changed).
int insert_system_block(int n, const uint8_t* block, int size, uint8_t group_count);
// Counts the used systems into system_count (255 for none) and returns it.
int count_systems();

// Group records of system n. The addresses are 0 when the system is not used, and when the place they
// name would lie beyond the image (a record whose counts claim more than the image holds).
int group_insert_address(int n, int k);   // before the first group numbered above k + 1, else the end
int group_address(int n, int k);          // group number k + 1, else the end of the system's groups
int group_exists(int n, int k);           // 1 or 0
// 0 added (an empty record numbered k + 1, group_count raised), 1 nothing changed.
int add_group(int n, int k);
// 0 removed (group_count lowered, down to 0), 1 nothing changed.
int delete_group(int n, int k);

// Image offsets (not addresses) of whole records: -1 unless system n holds the record and all of it lies
// inside the image. These are the only places that find a record's offset.
int group_record_size(int n);             // 13 trunking, 19 conventional, 0 not used
int group_record_offset(int n, int k);    // group k + 1, either kind
int group_flags_offset(int n, int k);     // that record's flag word (bit 8 "Data" in both kinds)
int repeater_record_offset(int n, int k); // repeater entry k + 1 of a trunking system

// Repeater entries of trunking system n, as for groups.
int repeater_insert_address(int n, int k);
int repeater_address(int n, int k);
int repeater_exists(int n, int k);
int add_repeater(int n, int k);
int delete_repeater(int n, int k);

// System scan lists: system n becomes "Yes" in every used system's list and its own list holds every used
// system (add), or "No" in every list (remove).
void add_to_scan_lists(int n);
void remove_from_scan_lists(int n);

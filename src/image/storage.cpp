#include "image/storage.h"

#include <cstring>

#include "image/image.h"
#include "image/refusal.h"

uint16_t free_area_count = free_area_size;

namespace {

int table_word_at(int n) { return system_table_at + 2 * n; }

int group_size_of(int format) { return format == format_trunking ? trunking_group_size : conventional_group_size; }

int record_size_of(int format) { return format == format_trunking ? trunking_record_size : conventional_record_size; }

// Repeater entries of a readable record at `at` (none for a conventional one).
int repeaters_at(int at, int format) { return format == format_trunking ? count_value(radio_image[at + repeater_count_at]) : 0; }

// Adds `delta` to bits 0-13 of the table words of systems n + 1 to 31 that hold an address.
void move_table_words(int n, int delta) {
  for (int j = n < 0 ? 0 : n + 1; j < system_slots; ++j) {
    uint16_t word = get_word(table_word_at(j));
    if ((word & table_address_bits) == table_address_bits) continue;
    uint16_t address = static_cast<uint16_t>(((word & table_address_bits) + delta) & table_address_bits);
    set_word(table_word_at(j), static_cast<uint16_t>((word & ~table_address_bits) | address));
  }
}

// A walk over the records that follow a system's record: `count` records of `size` bytes from `first`.
struct RecordRun {
  int first;   // image offset of the first record; -1 when the system has no such records
  int count;
  int size;
  int number_mask;
};

RecordRun group_run(int n) {
  int format = system_format(n);
  if (format == format_not_used) return {-1, 0, 0, 0};
  int at = readable_record(n);
  int first = at + record_size_of(format) + repeater_entry_size * repeaters_at(at, format);
  return {first, count_value(radio_image[group_count_at + n]), group_size_of(format), 0xFF};
}

RecordRun repeater_run(int n) {
  if (system_format(n) != format_trunking) return {-1, 0, 0, 0};
  int at = readable_record(n);
  return {at + trunking_record_size, repeaters_at(at, 1), repeater_entry_size, repeater_number_bits};
}

enum class Stop { insert_place, match };

// Offset where the walk stops: at the first record numbered above k + 1 (insert_place) or numbered k + 1
// (match), else just after the last record that lies wholly in the image. *found tells a match.
int walk(const RecordRun& run, int k, Stop stop, bool* found) {
  *found = false;
  int at = run.first;
  for (int i = 0; i < run.count && at + run.size <= image_size; ++i, at += run.size) {
    int number = radio_image[at] & run.number_mask;
    if (stop == Stop::insert_place && number - 1 > k) break;
    if (stop == Stop::match && number == k + 1) {
      *found = true;
      break;
    }
  }
  return at;
}

// A record run that starts beyond the image (a record near the end claiming many repeaters) has no place
// inside it: no address, as for a system without records.
int run_address(const RecordRun& run, int k, Stop stop) {
  if (run.first < 0) return 0;
  bool found;
  int at = walk(run, k, stop, &found);
  return at <= image_size ? image_address_of(at) : 0;
}

int run_holds(const RecordRun& run, int k) {
  if (run.first < 0) return 0;
  bool found;
  walk(run, k, Stop::match, &found);
  return found ? 1 : 0;
}

// Inserts an empty record numbered k + 1 into the run; the new record's offset, or -1 when refused.
int insert_record(int n, const RecordRun& run, int k) {
  int address = run_address(run, k, Stop::insert_place);
  if (insert_bytes(n, address, run.size) == 0) return -1;
  return image_offset_of(address);
}

// Removes the record numbered k + 1 from the run; false when the run holds none or nothing was removed.
bool delete_record(int n, const RecordRun& run, int k) {
  if (run.first < 0) return false;
  bool found;
  int at = walk(run, k, Stop::match, &found);
  return found && delete_bytes(n, image_address_of(at), run.size) != 0;
}

// The scan list of a used system, or -1.
int scan_list_of(int n) {
  int format = system_format(n);
  if (format == format_not_used) return -1;
  return readable_record(n) + (format == format_trunking ? trk_scan_list_at : conv_scan_list_at);
}

void set_scan_bit(int list, int n, bool no) {
  uint8_t& byte = radio_image[list + n / 8];
  uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
  byte = static_cast<uint8_t>(no ? (byte | bit) : (byte & ~bit));
}

}  // namespace

int system_size(int n) {
  int format = system_format(n);
  if (format == format_not_used) return 0;
  int at = readable_record(n);
  return record_size_of(format) + repeater_entry_size * repeaters_at(at, format) +
         group_size_of(format) * count_value(radio_image[group_count_at + n]);
}

int system_start_address(int n) {
  int address = free_area_address;
  for (int j = 0; j < n && j < system_slots; ++j) address += system_size(j);
  return address;
}

int free_area_bytes() {
  int used = system_start_address(system_slots) - free_area_address;
  return used >= free_area_size ? 0 : free_area_size - used;
}

int insert_bytes(int n, int address, int length) {
  if (length < 0) return 0;
  int p = image_offset_of(address);
  bool fits = length <= free_area_count && length <= free_area_bytes();
  if (!fits || (length > 0 && (p < header_size || p > image_size - length))) {
    notice_refusal(Refusal::free_area_full);
    return 0;
  }
  if (length == 0) return 0;
  std::memmove(radio_image + p + length, radio_image + p, static_cast<size_t>(image_size - length - p));
  std::memset(radio_image + p, blank_byte, static_cast<size_t>(length));
  move_table_words(n, length);
  free_area_count = static_cast<uint16_t>(free_area_count - length);
  return length;
}

int delete_bytes(int n, int address, int length) {
  int p = image_offset_of(address);
  if (length <= 0 || p < header_size || length > image_size - p) return 0;
  std::memmove(radio_image + p, radio_image + p + length, static_cast<size_t>(image_size - length - p));
  std::memset(radio_image + image_size - length, blank_byte, static_cast<size_t>(length));
  move_table_words(n, -length);
  int count = free_area_count + length;
  free_area_count = static_cast<uint16_t>(count > free_area_size ? free_area_size : count);
  return length;
}

int count_systems() {
  int used = 0;
  for (int n = 0; n < system_slots; ++n)
    if (system_format(n) != format_not_used) ++used;
  radio_image[system_count_at] = static_cast<uint8_t>(used == 0 ? 255 : used);
  return radio_image[system_count_at];
}

int set_system_format(int n, int format) {
  if (!valid_system_index(n) || format < format_not_used || format > format_conventional) return count_systems();
  int at = readable_record(n);
  if (at >= 0) {
    // Data that runs past the end of the image is removed only up to the end.
    int size = system_size(n);
    delete_bytes(n, image_address_of(at), size < image_size - at ? size : image_size - at);
  }
  set_word(table_word_at(n), unused_table_word);
  radio_image[group_count_at + n] = 255;
  if (format != format_not_used) {
    int start = system_start_address(n);
    if (insert_bytes(n, start, record_size_of(format)) != 0) {
      set_word(table_word_at(n), static_cast<uint16_t>((start & table_address_bits) | table_lockout_bit));
      uint8_t& first = radio_image[image_offset_of(start)];
      first = static_cast<uint8_t>(format == format_trunking ? (first | system_trunking_bit) : (first & ~system_trunking_bit));
    }
  }
  return count_systems();
}

SystemFormat make_system_of_format(int n, int format) {
  set_system_format(n, format);
  SystemFormat now = system_format(n);
  if (now == format_not_used)
    remove_from_scan_lists(n);
  else
    add_to_scan_lists(n);
  if (now == format_trunking) init_trunking_system(n);
  return now;
}

int insert_system_block(int n, const uint8_t* block, int size, uint8_t group_count) {
  if (!valid_system_index(n) || size <= 0) return 1;
  int address = system_start_address(n);
  if (insert_bytes(n, address, size) == 0) return 1;
  set_word(table_word_at(n), static_cast<uint16_t>((address & table_address_bits) | table_lockout_bit));
  std::memcpy(radio_image + image_offset_of(address), block, static_cast<size_t>(size));
  radio_image[group_count_at + n] = group_count;
  return 0;
}

int group_record_size(int n) {
  int format = system_format(n);
  return format == format_not_used ? 0 : group_size_of(format);
}

int group_record_offset(int n, int k) {
  int size = group_record_size(n);
  if (size == 0 || k < 0 || k >= max_group_count || !group_exists(n, k)) return -1;
  int at = image_offset_of(group_address(n, k));
  return at >= header_size && at + size <= image_size ? at : -1;
}

int group_flags_offset(int n, int k) {
  int at = group_record_offset(n, k);
  if (at < 0) return -1;
  return at + (system_format(n) == format_trunking ? trk_group_flags_at : conv_group_flags_at);
}

int repeater_record_offset(int n, int k) {
  if (k < 0 || k >= max_repeater_count || !repeater_exists(n, k)) return -1;
  int at = image_offset_of(repeater_address(n, k));
  return at >= header_size && at + repeater_entry_size <= image_size ? at : -1;
}

int group_insert_address(int n, int k) { return run_address(group_run(n), k, Stop::insert_place); }
int group_address(int n, int k) { return run_address(group_run(n), k, Stop::match); }
int group_exists(int n, int k) { return run_holds(group_run(n), k); }

int add_group(int n, int k) {
  RecordRun run = group_run(n);
  if (run.first < 0 || k < 0 || k >= max_group_count) return 1;
  uint8_t& count = radio_image[group_count_at + n];
  if (count != 255 && count >= max_group_count) return 1;
  if (run_holds(run, k)) return 1;
  int record = insert_record(n, run, k);
  if (record < 0) return 1;
  count = static_cast<uint8_t>(count_value(count) + 1);
  radio_image[record + group_number_at] = static_cast<uint8_t>(k + 1);
  return 0;
}

int delete_group(int n, int k) {
  if (!delete_record(n, group_run(n), k)) return 1;
  --radio_image[group_count_at + n];
  return 0;
}

int repeater_insert_address(int n, int k) { return run_address(repeater_run(n), k, Stop::insert_place); }
int repeater_address(int n, int k) { return run_address(repeater_run(n), k, Stop::match); }
int repeater_exists(int n, int k) { return run_holds(repeater_run(n), k); }

int add_repeater(int n, int k) {
  RecordRun run = repeater_run(n);
  if (run.first < 0 || k < 0 || k >= max_repeater_count) return 1;
  uint8_t& count = radio_image[readable_record(n) + repeater_count_at];
  if (count != 255 && count >= max_repeater_count) return 1;
  if (run_holds(run, k)) return 1;
  int entry = insert_record(n, run, k);
  if (entry < 0) return 1;
  count = static_cast<uint8_t>(count_value(count) + 1);
  // Bits 6 and 7, the raster flags, stay 1 from the fill.
  radio_image[entry + repeater_number_at] =
      static_cast<uint8_t>((radio_image[entry + repeater_number_at] & ~repeater_number_bits) | (k + 1));
  return 0;
}

int delete_repeater(int n, int k) {
  RecordRun run = repeater_run(n);
  if (run.first < 0) return 1;
  // The entry lies behind the record, so the count stays where it is.
  int count_at = readable_record(n) + repeater_count_at;
  if (!delete_record(n, run, k)) return 1;
  --radio_image[count_at];
  return 0;
}

void add_to_scan_lists(int n) {
  if (!valid_system_index(n)) return;
  for (int j = 0; j < system_slots; ++j) {
    int list = scan_list_of(j);
    if (list >= 0) set_scan_bit(list, n, false);
  }
  int own = scan_list_of(n);
  if (own < 0) return;
  for (int j = 0; j < system_slots; ++j)
    if (system_format(j) != format_not_used) set_scan_bit(own, j, false);
}

void remove_from_scan_lists(int n) {
  if (!valid_system_index(n)) return;
  for (int j = 0; j < system_slots; ++j) {
    int list = scan_list_of(j);
    if (list >= 0) set_scan_bit(list, n, true);
  }
}

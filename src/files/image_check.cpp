#include "files/image_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "image/storage.h"

namespace {

void problem(CheckReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void problem(CheckReport* report, const char* format, ...) {
  if (!report) return;
  if (report->count < check_lines_kept) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(report->lines[report->count], check_line_size, format, args);
    va_end(args);
  }
  ++report->count;
}

// Records that carry a number in their first byte, ascending from 1.
struct NumberedKind {
  const char* record;    // "repeater entry"
  const char* item;      // "repeater"
  const char* records;   // "repeater entries"
  int size;
  uint8_t mask;
  int max;
};
const NumberedKind repeater_kind = {"repeater entry", "repeater", "repeater entries", repeater_entry_size,
                                    repeater_number_bits, max_repeater_count};
const NumberedKind trunking_group_kind = {"group record", "group", "group records", trunking_group_size, 0xFF,
                                          max_group_count};
const NumberedKind conventional_group_kind = {"group record", "group", "group records", conventional_group_size,
                                              0xFF, max_group_count};

// Checks `count` records from `at` that lie wholly inside `available` bytes. A wrong count makes every
// record after it look wrong: the first few are named, the rest counted.
void check_numbers(const char* label, const uint8_t* data, long available, long at, int count,
                   const NumberedKind& kind, CheckReport* report) {
  constexpr int named = 3;
  int previous = 0;
  int wrong = 0;
  for (int k = 0; k < count && at + kind.size <= available; ++k, at += kind.size) {
    int number = data[at] & kind.mask;
    bool in_range = number >= 1 && number <= kind.max;
    if (!in_range || number <= previous) {
      if (wrong++ >= named) continue;
      if (!in_range)
        problem(report, "%s: %s %d has number %d (1-%d)", label, kind.record, k + 1, number, kind.max);
      else
        problem(report, "%s: %s %d after %s %d (not ascending)", label, kind.item, number, kind.item, previous);
    }
    if (in_range && number > previous) previous = number;
  }
  if (wrong > named) problem(report, "%s: %d more %s out of order or range", label, wrong - named, kind.records);
}

struct Walk {
  SystemFormat format;
  int repeaters;     // -1 for conventional
  int groups;
  long size;
  bool fits;         // the records lie inside the bytes available
  // walk_system sizes a system only once its record lies inside the bytes available.
  bool has_record() const { return size > 0; }
};

// Walks one system's storage block of `available` bytes: its record, repeater entries and group records.
void walk_system(const char* label, const uint8_t* data, long available, uint8_t group_count,
                 CheckReport* report, Walk* w) {
  w->format = format_not_used;
  w->repeaters = -1;
  w->groups = 0;
  w->size = 0;
  w->fits = false;
  if (available < 1) {
    problem(report, "%s: no system record", label);
    return;
  }
  w->format = (data[0] & system_trunking_bit) ? format_trunking : format_conventional;
  long record = w->format == format_trunking ? trunking_record_size : conventional_record_size;
  long group_size = w->format == format_trunking ? trunking_group_size : conventional_group_size;
  if (available < record) {
    problem(report, "%s: system record runs past the end (%ld of %ld bytes)", label, available, record);
    return;
  }
  int repeaters = 0;
  if (w->format == format_trunking) {
    repeaters = count_value(data[repeater_count_at]);
    if (repeaters > max_repeater_count) problem(report, "%s: repeater count %d (at most 20)", label, repeaters);
    w->repeaters = repeaters;
  }
  int groups = count_value(group_count);
  if (groups > max_group_count) problem(report, "%s: group count %d (at most 250)", label, groups);
  w->groups = groups;
  w->size = record + repeater_entry_size * repeaters + group_size * groups;
  w->fits = w->size <= available;
  if (!w->fits)
    problem(report, "%s: records run past the end (%ld bytes by the counts, %ld there)", label, w->size,
            available);

  check_numbers(label, data, available, record, repeaters, repeater_kind, report);
  check_numbers(label, data, available, record + repeater_entry_size * repeaters, groups,
                w->format == format_trunking ? trunking_group_kind : conventional_group_kind, report);
}

void copy_name(const uint8_t* bytes, char* out) {
  for (int i = 0; i < 8; ++i) {
    uint8_t c = bytes[i];
    out[i] = (c == 0 || c == 0xFF) ? ' ' : (c < 0x20 || c > 0x7E) ? '.' : static_cast<char>(c);
  }
  out[8] = 0;
}

void fill_summary(int number, const uint8_t* data, const Walk& w, SystemSummary* out) {
  out->number = number;
  out->format = w.format;
  out->groups = w.groups;
  out->repeaters = w.repeaters;
  out->size = static_cast<int>(w.size);
  copy_name(data + (w.format == format_trunking ? trk_system_name_at : conv_system_name_at), out->name);
}

}  // namespace

void clear_report(CheckReport* report) { std::memset(report, 0, sizeof *report); }

int check_image(const uint8_t* image, CheckReport* report) {
  int before = report->count;
  int used = 0;
  for (int n = 0; n < 32; ++n)
    if (!(read_le_word(image + system_table_at + 2 * n) & table_unused_bit)) ++used;
  int expected_count = used == 0 ? 255 : used;
  if (image[system_count_at] != expected_count)
    problem(report, "system count %d, %d systems used", image[system_count_at], used);

  long at = header_size;
  bool walkable = true;
  for (int n = 0; n < 32; ++n) {
    char label[16];
    std::snprintf(label, sizeof label, "system %d", n + 1);
    uint16_t word = read_le_word(image + system_table_at + 2 * n);
    uint8_t groups = image[group_count_at + n];
    if (word & table_unused_bit) {
      if (word != unused_table_word) problem(report, "%s: not used, but its table word is 0x%04X", label, word);
      if (groups != 255) problem(report, "%s: not used, but its group count is %d", label, groups);
      continue;
    }
    if (!walkable) continue;
    uint16_t packed = static_cast<uint16_t>(image_address_of(at));
    if ((word & table_address_bits) != packed)
      problem(report, "%s: table address 0x%04X, the packed order puts it at 0x%04X", label, word & table_address_bits,
              packed);
    Walk w;
    walk_system(label, image + at, image_size - at, groups, report, &w);
    if (!w.fits) {
      walkable = false;   // nothing after it has a known place
      continue;
    }
    at += w.size;
  }
  if (walkable) {
    int wrong = 0;
    long first = -1;
    for (long k = at; k < image_size; ++k) {
      if (image[k] == 0xFF) continue;
      if (first < 0) first = k;
      ++wrong;
    }
    if (wrong)
      problem(report, "free area: %d bytes after the records are not 0xFF, the first at 0x%04lX (0x%02X)", wrong,
              first, image[first]);
  }
  return report->count - before;
}

int check_source_block(int number, const uint8_t* block, long size, uint8_t group_count, CheckReport* report) {
  int before = report->count;
  char label[24];
  std::snprintf(label, sizeof label, "source system %d", number);
  Walk w;
  walk_system(label, block, size, group_count, report, &w);
  if (w.fits && w.size != size)
    problem(report, "%s: size %ld, its records make %ld bytes", label, size, w.size);
  return report->count - before;
}

int summarize_image(const uint8_t* image, SystemSummary* out) {
  int listed = 0;
  long at = header_size;
  for (int n = 0; n < 32; ++n) {
    if (read_le_word(image + system_table_at + 2 * n) & table_unused_bit) continue;
    Walk w;
    walk_system("", image + at, image_size - at, image[group_count_at + n], nullptr, &w);
    if (!w.has_record()) break;
    fill_summary(n + 1, image + at, w, &out[listed++]);
    if (!w.fits) break;
    at += w.size;
  }
  return listed;
}

bool summarize_source_block(int number, const uint8_t* block, long size, uint8_t group_count,
                            SystemSummary* out) {
  Walk w;
  walk_system("", block, size, group_count, nullptr, &w);
  if (!w.has_record()) return false;
  fill_summary(number, block, w, out);
  return true;
}

int image_free_bytes(const uint8_t* image) {
  long used = 0;
  long at = header_size;
  for (int n = 0; n < 32; ++n) {
    if (read_le_word(image + system_table_at + 2 * n) & table_unused_bit) continue;
    Walk w;
    walk_system("", image + at, image_size - at, image[group_count_at + n], nullptr, &w);
    used += w.size;
    if (!w.fits) break;
    at += w.size;
  }
  long free_bytes = image_size - header_size - used;
  return free_bytes < 0 ? 0 : static_cast<int>(free_bytes);
}

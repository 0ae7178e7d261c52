// What the storage tests share: a fixture with a fresh 800 MHz image on a scripted PC (the overflow box
// waits for a key), systems made the way the home screen makes them, and a reader of the free area that
// follows the packed order on its own, without the storage module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/image_bytes.h"
#include "support/screen_fixture.h"
#include "ui/keys.h"

namespace storagetest {

using Bytes = std::vector<uint8_t>;

using testpc::image_bytes;
inline uint16_t table_word(int n) { return static_cast<uint16_t>(radio_image[2 * n] | (radio_image[2 * n + 1] << 8)); }
inline int group_count_of(int n) { return radio_image[0x041 + n]; }

// One system as the packed order places it.
struct Packed {
  bool used = false;
  int at = -1;         // image offset where the packed order puts its record
  int format = 0;      // 1 trunking, 2 conventional
  std::vector<int> repeaters;   // repeater numbers in storage order
  std::vector<int> groups;      // group numbers in storage order
  std::vector<int> group_at;    // image offset of each group record
  int size = 0;
};

struct Layout {
  Packed systems[32];
  int end = 0x100;     // image offset just after the last record
  bool fits = true;    // every record lies inside the image
};

// Reads the free area in the packed order: system records of the used systems (table word bit 15 clear) in
// ascending number, each followed by its repeater entries and group records as its counts say.
inline Layout read_layout() {
  Layout layout;
  int at = 0x100;
  for (int n = 0; n < 32; ++n) {
    if (table_word(n) & 0x8000) continue;
    Packed& s = layout.systems[n];
    s.used = true;
    s.at = at;
    if (at >= image_size) {
      layout.fits = false;
      break;
    }
    s.format = (radio_image[at] & 1) ? 1 : 2;
    int record = s.format == format_trunking ? 25 : 14;
    int repeaters = 0;
    if (s.format == format_trunking && at + 24 < image_size) repeaters = radio_image[at + 24] == 255 ? 0 : radio_image[at + 24];
    int groups = group_count_of(n) == 255 ? 0 : group_count_of(n);
    int group_size = s.format == format_trunking ? 13 : 19;
    s.size = record + 5 * repeaters + group_size * groups;
    if (at + s.size > image_size) {
      layout.fits = false;
      break;
    }
    for (int r = 0; r < repeaters; ++r) s.repeaters.push_back(radio_image[at + record + 5 * r] & 0x3F);
    for (int g = 0; g < groups; ++g) {
      int g_at = at + record + 5 * repeaters + group_size * g;
      s.group_at.push_back(g_at);
      s.groups.push_back(radio_image[g_at]);
    }
    at += s.size;
  }
  layout.end = at;
  return layout;
}

// The image's own consistency: table words at the packed places with bit 14 set, counts that agree with the
// records, system_count, the free-area count and the 0xFF tail.
inline ::testing::AssertionResult image_consistent() {
  Layout layout = read_layout();
  if (!layout.fits) return ::testing::AssertionFailure() << "records run past the end of the image";
  int used = 0;
  for (int n = 0; n < 32; ++n) {
    const Packed& s = layout.systems[n];
    uint16_t word = table_word(n);
    if (!s.used) {
      if (word != 0xFFFF) return ::testing::AssertionFailure() << "system " << n << " not used, word " << word;
      if (group_count_of(n) != 255)
        return ::testing::AssertionFailure() << "system " << n << " not used, group_count " << group_count_of(n);
      continue;
    }
    ++used;
    if ((word & 0x3FFF) != s.at + 0x2600 || !(word & 0x4000))
      return ::testing::AssertionFailure() << "system " << n << " word 0x" << std::hex << word << ", packed at 0x"
                                           << s.at + 0x2600;
    for (size_t i = 1; i < s.repeaters.size(); ++i)
      if (s.repeaters[i] <= s.repeaters[i - 1])
        return ::testing::AssertionFailure() << "system " << n << " repeaters not ascending";
    for (size_t i = 1; i < s.groups.size(); ++i)
      if (s.groups[i] <= s.groups[i - 1])
        return ::testing::AssertionFailure() << "system " << n << " groups not ascending";
    for (int r : s.repeaters)
      if (r < 1 || r > 20) return ::testing::AssertionFailure() << "system " << n << " repeater number " << r;
    for (int g : s.groups)
      if (g < 1 || g > 250) return ::testing::AssertionFailure() << "system " << n << " group number " << g;
  }
  if (radio_image[0x040] != (used == 0 ? 255 : used))
    return ::testing::AssertionFailure() << "system_count " << int(radio_image[0x040]) << ", " << used << " used";
  int free_bytes = 5888 - (layout.end - 0x100);
  if (free_area_count != free_bytes || free_area_bytes() != free_bytes)
    return ::testing::AssertionFailure() << "free area " << free_area_count << " / " << free_area_bytes()
                                         << ", the records leave " << free_bytes;
  for (int k = layout.end; k < image_size; ++k)
    if (radio_image[k] != 0xFF) return ::testing::AssertionFailure() << "tail byte 0x" << std::hex << k << " not 0xFF";
  return ::testing::AssertionSuccess();
}

// A fresh 800 MHz image on a scripted PC.
class StorageFixture : public testpc::ScreenFixture {
 protected:
  StorageFixture() {
    model_type = model_800;
    set_image_defaults();
    set_test_frequency_defaults_800();
  }

  // A system made as the home screen makes it: format, scan lists, trunking defaults.
  static void make_system(int n, int format) { make_system_of_format(n, format); }

  static void add_groups(int n, int first, int count) {
    for (int k = first; k < first + count; ++k) ASSERT_EQ(add_group(n, k), 0) << "group " << k + 1;
  }

  static void add_repeaters(int n, int first, int count) {
    for (int k = first; k < first + count; ++k) ASSERT_EQ(add_repeater(n, k), 0) << "repeater " << k + 1;
  }

  // A new image with system 1 trunking with 250 groups (3275 bytes) and system 2 trunking with `repeaters`
  // repeaters and `groups` groups.
  static void fill_two_trunking_systems(int repeaters, int groups) {
    set_image_defaults();
    make_system(0, 1);
    add_groups(0, 0, 250);
    make_system(1, 1);
    add_repeaters(1, 0, repeaters);
    add_groups(1, 0, groups);
  }

  // Leaves 3 bytes free: system 2 with 10 repeaters and 195 groups (2610 bytes).
  static void fill_to_three_bytes() {
    fill_two_trunking_systems(10, 195);
    ASSERT_EQ(free_area_count, 3);
  }

  // Runs `op` with a key ready for the overflow box and tells whether the box was shown: it beeps once and
  // takes the key. A box shown outside this helper finds no key, and the ended script fails the test.
  bool shows_overflow_box(const std::function<void()>& op) {
    pc.reset_beeps();
    pc.enter();
    op();
    bool key_taken = pc.script_left() == 0;
    // A key no box took must not answer a later box.
    if (!key_taken) testpc::run_script([] { for (;;) wait_key(); });
    return key_taken && pc.beeps() == 1;
  }
};

}  // namespace storagetest

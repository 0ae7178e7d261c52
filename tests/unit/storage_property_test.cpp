// Random sequences of storage operations. On a sound image they are checked step by step against a model
// of what the systems hold; on random and corrupt images every operation must stay inside the image and
// leave the header's feature fields and the neighbouring buffer untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "storage_test_support.h"

namespace {

using storagetest::Bytes;
using storagetest::group_count_of;
using storagetest::image_bytes;
using storagetest::image_consistent;
using storagetest::Layout;
using storagetest::read_layout;
using storagetest::table_word;

// The content each record is given when it is made, so that a record that moves must arrive whole.
uint8_t pattern(int n, int k, int b, int stamp) { return static_cast<uint8_t>(n * 37 + k * 11 + b * 5 + stamp); }

struct ModelSystem {
  int format = 0;
  bool had_group = false;   // group_count 255 until the first group
  std::set<int> repeaters;  // numbers 1-20
  std::set<int> groups;     // numbers 1-250
  std::string name;         // 8 bytes
  int stamp = 0;            // content stamp of the records made while this system lived
  std::vector<int> group_stamp = std::vector<int>(251, 0);
  std::vector<int> repeater_stamp = std::vector<int>(21, 0);
};

struct Model {
  ModelSystem systems[32];

  int size(int n) const {
    const ModelSystem& s = systems[n];
    if (s.format == format_not_used) return 0;
    if (s.format == format_trunking) return 25 + 5 * static_cast<int>(s.repeaters.size()) + 13 * static_cast<int>(s.groups.size());
    return 14 + 19 * static_cast<int>(s.groups.size());
  }
  int free_bytes() const {
    int used = 0;
    for (int n = 0; n < 32; ++n) used += size(n);
    return 5888 - used;
  }
};

class StorageProperty : public storagetest::StorageFixture {
 protected:
  Model model;
  std::mt19937 rng;
  int step = 0;
  int boxes = 0;   // overflow boxes shown

  bool box_shown(const std::function<void()>& op) {
    bool shown = shows_overflow_box(op);
    boxes += shown;
    return shown;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

  // Mostly a few systems, so that they fill up; now and then any of the 32.
  int pick_system() { return pick(0, 9) < 8 ? pick(0, 4) : pick(0, 31); }

  // An index the system holds with the given chance (in percent), else any.
  int pick_index(const std::set<int>& numbers, int limit, int held_percent) {
    if (!numbers.empty() && pick(0, 99) < held_percent) {
      auto it = numbers.begin();
      std::advance(it, pick(0, static_cast<int>(numbers.size()) - 1));
      return *it - 1;
    }
    return pick(0, limit - 1);
  }

  void change_format(int n, int format) {
    ModelSystem& s = model.systems[n];
    int free_after_removal = model.free_bytes() + model.size(n);
    int record = format == format_trunking ? 25 : 14;
    bool fits = format == format_not_used || free_after_removal >= record;
    EXPECT_EQ(box_shown([&] { make_system(n, format); }), !fits) << "step " << step;
    s = ModelSystem{};
    s.format = fits ? format : 0;
    if (s.format == format_not_used) return;
    char name[20];
    std::snprintf(name, sizeof name, "S%02d-%04d", n & 31, step % 10000);
    s.name.assign(name, 8);
    s.stamp = step;
    ASSERT_EQ(set_system_name(n, name), 0);
  }

  void add_group_step(int n, int k) {
    ModelSystem& s = model.systems[n];
    int size = s.format == format_trunking ? 13 : 19;
    bool acts = s.format != format_not_used && !s.groups.count(k + 1) && s.groups.size() < 250;
    bool fits = model.free_bytes() >= size;
    int result = 1;
    EXPECT_EQ(box_shown([&] { result = add_group(n, k); }), acts && !fits) << "step " << step;
    EXPECT_EQ(result, acts && fits ? 0 : 1) << "step " << step;
    if (!acts || !fits) return;
    s.groups.insert(k + 1);
    s.had_group = true;
    s.group_stamp[k + 1] = step;
    int at = group_address(n, k) - 0x2600;
    for (int b = 1; b < size; ++b) radio_image[at + b] = pattern(n, k, b, step);
  }

  void delete_group_step(int n, int k) {
    ModelSystem& s = model.systems[n];
    bool acts = s.format != format_not_used && s.groups.count(k + 1);
    EXPECT_EQ(delete_group(n, k), acts ? 0 : 1) << "step " << step;
    if (acts) s.groups.erase(k + 1);
  }

  void add_repeater_step(int n, int k) {
    ModelSystem& s = model.systems[n];
    bool acts = s.format == format_trunking && !s.repeaters.count(k + 1);
    bool fits = model.free_bytes() >= 5;
    int result = 1;
    EXPECT_EQ(box_shown([&] { result = add_repeater(n, k); }), acts && !fits) << "step " << step;
    EXPECT_EQ(result, acts && fits ? 0 : 1) << "step " << step;
    if (!acts || !fits) return;
    s.repeaters.insert(k + 1);
    s.repeater_stamp[k + 1] = step;
    int at = repeater_address(n, k) - 0x2600;
    for (int b = 1; b < 5; ++b) radio_image[at + b] = pattern(n, k, b, step);
  }

  void delete_repeater_step(int n, int k) {
    ModelSystem& s = model.systems[n];
    bool acts = s.format == format_trunking && s.repeaters.count(k + 1);
    EXPECT_EQ(delete_repeater(n, k), acts ? 0 : 1) << "step " << step;
    if (acts) s.repeaters.erase(k + 1);
  }

  // Steps alternate between growing (systems are only created, mostly adds), which fills the free area,
  // and churning (any format changes, as many deletes as adds).
  void random_step() {
    int n = pick_system();
    const ModelSystem& s = model.systems[n];
    bool growing = step % 1500 < 1100;
    int what = pick(0, 99);
    if (growing && s.format == format_not_used && what < 30)
      change_format(n, pick(1, 2));
    else if (!growing && what < 6)
      change_format(n, pick(0, 2));
    else if (what < (growing ? 60 : 45))
      add_group_step(n, pick_index(s.groups, 250, 20));
    else if (what < (growing ? 70 : 65))
      delete_group_step(n, pick_index(s.groups, 250, 70));
    else if (what < (growing ? 92 : 85))
      add_repeater_step(n, pick_index(s.repeaters, 20, 20));
    else
      delete_repeater_step(n, pick_index(s.repeaters, 20, 70));
  }

  // The image against the model: layout, counts, record contents and scan lists.
  ::testing::AssertionResult matches_model() {
    ::testing::AssertionResult consistent = image_consistent();
    if (!consistent) return consistent;
    if (free_area_count != model.free_bytes())
      return ::testing::AssertionFailure() << "free area " << free_area_count << ", model " << model.free_bytes();
    Layout layout = read_layout();
    for (int n = 0; n < 32; ++n) {
      const ModelSystem& s = model.systems[n];
      const storagetest::Packed& p = layout.systems[n];
      if ((s.format != format_not_used) != p.used || (p.used && p.format != s.format))
        return ::testing::AssertionFailure() << "system " << n << " format " << p.format << ", model " << s.format;
      if (!p.used) continue;
      if (group_count_of(n) != (s.had_group ? static_cast<int>(s.groups.size()) : 255))
        return ::testing::AssertionFailure() << "system " << n << " group_count " << group_count_of(n);
      if (std::vector<int>(s.groups.begin(), s.groups.end()) != p.groups)
        return ::testing::AssertionFailure() << "system " << n << " groups differ";
      if (std::vector<int>(s.repeaters.begin(), s.repeaters.end()) != p.repeaters)
        return ::testing::AssertionFailure() << "system " << n << " repeaters differ";
      if (s.format == format_trunking && radio_image[p.at + 24] != s.repeaters.size())
        return ::testing::AssertionFailure() << "system " << n << " repeater_count " << int(radio_image[p.at + 24]);
      int name_at = p.at + (s.format == format_trunking ? 16 : 6);
      if (std::string(reinterpret_cast<char*>(radio_image + name_at), 8) != s.name)
        return ::testing::AssertionFailure() << "system " << n << " name differs";
      int group_size = s.format == format_trunking ? 13 : 19;
      for (size_t g = 0; g < p.groups.size(); ++g) {
        int k = p.groups[g] - 1;
        for (int b = 1; b < group_size; ++b)
          if (radio_image[p.group_at[g] + b] != pattern(n, k, b, s.group_stamp[k + 1]))
            return ::testing::AssertionFailure() << "system " << n << " group " << k + 1 << " byte " << b;
      }
      for (size_t r = 0; r < p.repeaters.size(); ++r) {
        int k = p.repeaters[r] - 1;
        int at = p.at + 25 + 5 * static_cast<int>(r);
        if ((radio_image[at] & 0xC0) != 0xC0)
          return ::testing::AssertionFailure() << "system " << n << " repeater " << k + 1 << " raster flags";
        for (int b = 1; b < 5; ++b)
          if (radio_image[at + b] != pattern(n, k, b, s.repeater_stamp[k + 1]))
            return ::testing::AssertionFailure() << "system " << n << " repeater " << k + 1 << " byte " << b;
      }
      // Every used system's scan list holds exactly the used systems.
      int list = p.at + (s.format == format_trunking ? 12 : 2);
      for (int j = 0; j < 32; ++j) {
        bool listed = ((radio_image[list + j / 8] >> (j % 8)) & 1) == 0;
        if (listed != (model.systems[j].format != format_not_used))
          return ::testing::AssertionFailure() << "system " << n << " scan list bit " << j;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

class StoragePropertySeeds : public StorageProperty, public ::testing::WithParamInterface<unsigned> {};

TEST_P(StoragePropertySeeds, RandomEditsKeepTheImageConsistent) {
  rng.seed(GetParam());
  for (step = 1; step <= 3000; ++step) {
    random_step();
    ASSERT_TRUE(matches_model()) << "step " << step;
  }
  // The sequence reached the full free area, where the interesting cases are.
  EXPECT_GT(boxes, 0);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, StoragePropertySeeds, ::testing::Values(1u, 7u, 42u, 2024u));

// ---- Random and corrupt images ----

class StorageCorrupt : public StorageProperty, public ::testing::WithParamInterface<unsigned> {
 protected:
  Bytes header_fields;   // 0x061-0x0FF: no storage operation may write there
  Bytes neighbour;

  void keep_a_key_ready() {
    if (pc.script_left() == 0) pc.enter();
  }

  int any_address() {
    switch (pick(0, 5)) {
      case 0: return pick(0, 0xFFFF);
      case 1: return 0x2600 + pick(0, 0x100);
      case 2: return 0x3E00 - pick(-8, 30);
      default: return 0x2700 + pick(0, 5888);
    }
  }
  int any_system() { return pick(0, 9) == 0 ? pick(-2, 40) : pick(0, 31); }
  int any_index() { return pick(0, 9) == 0 ? pick(-3, 300) : pick(0, 25); }
  int any_length() { return pick(0, 9) == 0 ? pick(-10, 7000) : pick(0, 60); }

  void any_operation() {
    int n = any_system();
    int k = any_index();
    uint8_t name[8];
    switch (pick(0, 21)) {
      case 0: set_system_format(n, pick(-1, 3)); break;
      case 1: add_group(n, k); break;
      case 2: delete_group(n, k); break;
      case 3: add_repeater(n, k); break;
      case 4: delete_repeater(n, k); break;
      case 5: insert_bytes(n, any_address(), any_length()); break;
      case 6: delete_bytes(n, any_address(), any_length()); break;
      case 7: add_to_scan_lists(n); break;
      case 8: remove_from_scan_lists(n); break;
      case 9: count_systems(); break;
      case 10: free_area_count = static_cast<uint16_t>(free_area_bytes()); break;
      case 11: init_trunking_system(n); break;
      case 12: set_system_name(n, "ABCDEFGH"); break;
      case 13: get_system_name(n, name); break;
      case 14: system_lockout(n); break;
      case 15: system_size(n); break;
      case 16: system_start_address(n); break;
      case 17: group_insert_address(n, k); repeater_insert_address(n, k); break;
      case 18: group_address(n, k); repeater_address(n, k); break;
      // A record that a lookup finds lies wholly inside the image.
      case 19:
        if (group_exists(n, k)) {
          int at = group_address(n, k) - 0x2600;
          int size = system_format(n) == format_trunking ? 13 : 19;
          EXPECT_TRUE(at >= 0x100 && at + size <= image_size) << at;
        }
        break;
      case 20:
        if (repeater_exists(n, k)) {
          int at = repeater_address(n, k) - 0x2600;
          EXPECT_TRUE(at >= 0x100 && at + 5 <= image_size) << at;
        }
        break;
      default: {
        int at = readable_record(n);
        if (at >= 0) {
          int size = system_format(n) == format_trunking ? 25 : 14;
          EXPECT_TRUE(at >= 0x100 && at + size <= image_size) << at;
        }
        break;
      }
    }
  }

  // A sound image with random content, then damaged in the ways files and radios deliver.
  void damaged_image() {
    set_image_defaults();
    model = Model{};
    for (step = 1; step <= 300; ++step) random_step();
    int damages = pick(1, 8);
    for (int d = 0; d < damages; ++d) {
      int n = pick(0, 31);
      switch (pick(0, 6)) {
        case 0: set_word(2 * n, static_cast<uint16_t>(pick(0, 0xFFFF))); break;   // any table word
        case 1: set_word(2 * n, static_cast<uint16_t>(0x2600 + pick(0, 0xFF))); break;   // into the header
        case 2: set_word(2 * n, static_cast<uint16_t>(0x3E00 - pick(1, 30))); break;   // at the very end
        case 3: set_word(2 * n, table_word(pick(0, 31)) & 0x7FFF); break;   // onto another system
        case 4: radio_image[0x041 + n] = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 250 + pick(0, 5)); break;
        case 5: {
          int at = readable_record(n);
          if (at >= 0 && (radio_image[at] & 1)) radio_image[at + 24] = static_cast<uint8_t>(pick(21, 255));
          break;
        }
        default: radio_image[0x100 + pick(0, 5887)] = static_cast<uint8_t>(pick(0, 255)); break;
      }
    }
  }

  void random_image() {
    switch (pick(0, 3)) {
      case 0:
        for (int k = 0; k < image_size; ++k) radio_image[k] = static_cast<uint8_t>(pick(0, 255));
        break;
      case 1: std::memset(radio_image, 0x00, image_size); break;
      default: damaged_image(); break;
    }
    free_area_count = static_cast<uint16_t>(pick(0, 1) ? pick(0, 5888) : free_area_bytes());
  }
};

TEST_P(StorageCorrupt, EveryOperationStaysInsideTheImage) {
  rng.seed(GetParam());
  for (int round = 0; round < 40; ++round) {
    random_image();
    header_fields.assign(radio_image + 0x061, radio_image + 0x100);
    // Small numbers, so that a lookup reading past the image would find groups and repeaters there.
    for (int k = 0; k < image_size; ++k) transfer_image[k] = static_cast<uint8_t>((k + round) % 20 + 1);
    neighbour.assign(transfer_image, transfer_image + image_size);
    for (int op = 0; op < 150; ++op) {
      keep_a_key_ready();
      any_operation();
      ASSERT_EQ(Bytes(radio_image + 0x061, radio_image + 0x100), header_fields) << "round " << round << " op " << op;
      ASSERT_LE(free_area_count, 5888);
      int free_bytes = free_area_bytes();
      ASSERT_TRUE(free_bytes >= 0 && free_bytes <= 5888) << free_bytes;
    }
    ASSERT_EQ(Bytes(transfer_image, transfer_image + image_size), neighbour) << "round " << round;

    // Whatever the image held, making every system unused empties the system table.
    for (int n = 0; n < 32; ++n) {
      keep_a_key_ready();
      set_system_format(n, format_not_used);
    }
    for (int n = 0; n < 32; ++n) ASSERT_EQ(table_word(n), 0xFFFF);
    for (int n = 0; n < 32; ++n) ASSERT_EQ(group_count_of(n), 255);
    EXPECT_EQ(radio_image[0x040], 255);
    EXPECT_EQ(free_area_bytes(), 5888);
  }
}

// The name buffer of get_system_name receives exactly 8 bytes, on any image.
TEST_P(StorageCorrupt, NamesFillExactlyEightBytes) {
  rng.seed(GetParam());
  for (int round = 0; round < 40; ++round) {
    random_image();
    for (int n = -1; n <= 32; ++n) {
      uint8_t buffer[24];
      std::memset(buffer, 0x5C, sizeof buffer);
      get_system_name(n, buffer + 8);
      for (int i = 0; i < 8; ++i) ASSERT_EQ(buffer[i], 0x5C) << n;
      for (int i = 16; i < 24; ++i) ASSERT_EQ(buffer[i], 0x5C) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, StorageCorrupt, ::testing::Values(3u, 11u, 99u, 5150u));

}  // namespace

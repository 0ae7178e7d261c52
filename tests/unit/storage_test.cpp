// Storage of system, repeater and group records in the free area: where records go, how the later systems
// follow them, the free-area count and its overflow, the counts and the system scan lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage_test_support.h"

namespace {

using storagetest::Bytes;
using storagetest::group_count_of;
using storagetest::image_bytes;
using storagetest::image_consistent;
using storagetest::read_layout;
using storagetest::table_word;

using StorageTest = storagetest::StorageFixture;

std::vector<int> groups_of(int n) { return read_layout().systems[n].groups; }
std::vector<int> repeaters_of(int n) { return read_layout().systems[n].repeaters; }

void name_system(int n, const char* name) { ASSERT_EQ(set_system_name(n, name), 0); }

std::string name_of(int n) {
  uint8_t name[8];
  if (get_system_name(n, name) != 0) return "(none)";
  return std::string(reinterpret_cast<char*>(name), 8);
}

TEST_F(StorageTest, TrunkingSystemOneWithRepeatersAndGroups) {
  make_system(0, 1);
  EXPECT_EQ(table_word(0), 0x6700);
  EXPECT_EQ(radio_image[0x040], 1);
  EXPECT_EQ(free_area_count, 5863);
  EXPECT_EQ(free_area_bytes(), 5863);

  add_repeaters(0, 0, 2);
  add_groups(0, 0, 3);
  EXPECT_EQ(free_area_count, 5814);
  EXPECT_EQ(free_area_bytes(), 5814);
  EXPECT_EQ(radio_image[0x100 + 24], 2);
  EXPECT_EQ(group_count_of(0), 3);
  // Repeater entries right behind the record, numbered in bits 0-5 with both raster flags still 1.
  EXPECT_EQ(radio_image[0x119], 0xC1);
  EXPECT_EQ(radio_image[0x11E], 0xC2);
  EXPECT_EQ(group_address(0, 0) - 0x2600, 0x123);
  const int group_at[] = {0x123, 0x130, 0x13D};
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(radio_image[group_at[g]], g + 1);
    // A new group record is blank apart from its number.
    for (int b = 1; b < 13; ++b) EXPECT_EQ(radio_image[group_at[g] + b], 0xFF) << "group " << g << " byte " << b;
  }
  EXPECT_EQ(system_size(0), 25 + 10 + 39);
  EXPECT_TRUE(image_consistent());
}

// Every system's place, used or not, is behind the data of all systems before it.
TEST_F(StorageTest, StartAddressesFollowThePackedOrder) {
  make_system(0, 1);
  add_repeaters(0, 0, 2);
  add_groups(0, 0, 3);   // 25 + 10 + 39 = 74 bytes
  make_system(2, 2);
  add_groups(2, 0, 2);   // 14 + 38 = 52 bytes
  make_system(5, 1);     // 25 bytes
  const int sizes[] = {74, 0, 52, 0, 0, 25};
  int expected = 0x2700;
  for (int n = 0; n <= 32; ++n) {
    EXPECT_EQ(system_start_address(n), expected) << "system " << n;
    if (n < 32 && table_word(n) != 0xFFFF) {
      EXPECT_EQ(table_word(n) & 0x3FFF, expected) << "system " << n;
    }
    if (n < 6) {
      EXPECT_EQ(system_size(n), sizes[n]) << "system " << n;
      expected += sizes[n];
    }
  }
  EXPECT_EQ(expected, 0x2700 + 151);
  EXPECT_EQ(free_area_bytes(), 5888 - 151);
  EXPECT_TRUE(image_consistent());
}

// Each format change answers with the number of used systems, 255 for none, and leaves a fresh record: a
// system that held groups starts again with group_count 255.
TEST_F(StorageTest, FormatChangesReturnTheSystemCount) {
  struct Step {
    int n, format;
    int system_count;
  } steps[] = {{0, 1, 1}, {3, 2, 2}, {7, 1, 3}, {3, 1, 3}, {3, 0, 2}, {0, 0, 1}, {7, 2, 1}, {7, 0, 255}};
  for (const Step& s : steps) {
    if (s.format != format_not_used) {
      set_system_format(s.n, s.format);   // a system with data of the other format, or the same, first
      add_groups(s.n, 0, 2);
      if (system_format(s.n) == format_trunking) add_repeaters(s.n, 0, 1);
    }
    EXPECT_EQ(set_system_format(s.n, s.format), s.system_count) << s.n << " " << s.format;
    EXPECT_EQ(radio_image[0x040], s.system_count);
    EXPECT_EQ(system_format(s.n), s.format);
    EXPECT_EQ(group_count_of(s.n), 255);
    EXPECT_EQ(system_size(s.n), s.format == format_not_used ? 0 : s.format == format_trunking ? 25 : 14);
    EXPECT_TRUE(image_consistent()) << s.n << " " << s.format;
  }
}

// A system created between used systems goes right after the earlier one's data; the later one moves up.
TEST_F(StorageTest, NewSystemBetweenUsedSystems) {
  struct Case {
    int format;
    int record;
  } cases[] = {{1, 25}, {2, 14}};
  for (const Case& c : cases) {
    set_image_defaults();
    make_system(0, 1);
    add_groups(0, 0, 2);
    add_repeaters(0, 4, 1);
    make_system(4, 2);
    add_groups(4, 10, 2);
    name_system(4, "SYSTEM-5");
    uint16_t word0 = table_word(0);
    uint16_t word4 = table_word(4);
    Bytes system5(radio_image + (word4 & 0x3FFF) - 0x2600, radio_image + (word4 & 0x3FFF) - 0x2600 + system_size(4));

    make_system(2, c.format);
    EXPECT_EQ(table_word(0), word0) << c.format;
    EXPECT_EQ(table_word(2), 0x4000 | (0x2700 + 25 + 5 + 26)) << c.format;
    EXPECT_EQ(table_word(4), word4 + c.record) << c.format;
    int at4 = (table_word(4) & 0x3FFF) - 0x2600;
    system5[2] &= 0xFB;   // moved whole, and its scan list now holds system 3
    EXPECT_EQ(Bytes(radio_image + at4, radio_image + at4 + system5.size()), system5) << c.format;
    EXPECT_EQ(name_of(4), "SYSTEM-5");
    EXPECT_EQ(groups_of(4), (std::vector<int>{11, 12}));
    EXPECT_EQ(radio_image[0x040], 3);
    EXPECT_TRUE(image_consistent()) << c.format;
  }
}

// Removing data moves every later system down by the removed size; earlier systems stay.
TEST_F(StorageTest, DeletesMoveLaterSystemsDown) {
  struct Case {
    const char* what;
    void (*remove)();
    int removed;
    int system_count;
  } cases[] = {
      {"system 2 not used", [] { make_system(1, 0); }, 14 + 3 * 19, 2},
      {"group of system 2", [] { delete_group(1, 1); }, 19, 3},
      {"system 2 made trunking", [] { make_system(1, 1); }, 14 + 3 * 19 - 25, 3},
      {"repeater of system 1", [] { delete_repeater(0, 2); }, 5, 3},
  };
  for (const Case& c : cases) {
    set_image_defaults();
    make_system(0, 1);
    add_repeaters(0, 2, 1);
    add_groups(0, 0, 1);
    make_system(1, 2);
    add_groups(1, 0, 3);
    make_system(2, 1);
    add_groups(2, 5, 2);
    name_system(0, "FIRST   ");
    name_system(2, "THIRD   ");
    uint16_t word0 = table_word(0);
    uint16_t word2 = table_word(2);
    int free_before = free_area_count;

    c.remove();
    EXPECT_EQ(table_word(0), word0) << c.what;
    EXPECT_EQ(table_word(2), word2 - c.removed) << c.what;
    EXPECT_EQ(name_of(0), "FIRST   ") << c.what;
    EXPECT_EQ(name_of(2), "THIRD   ") << c.what;
    EXPECT_EQ(groups_of(2), (std::vector<int>{6, 7})) << c.what;
    EXPECT_EQ(free_area_count, free_before + c.removed) << c.what;
    EXPECT_EQ(radio_image[0x040], c.system_count) << c.what;
    EXPECT_TRUE(image_consistent()) << c.what;
  }
}

// System 1: trunking with 250 groups (3275 bytes); system 2: trunking with `repeaters` repeaters and
// `groups` groups. 8 and 195 leave 13 bytes, 3 and 197 leave 12.
TEST_F(StorageTest, LastTrunkingGroupFitsInThirteenBytes) {
  struct Case {
    int repeaters, groups;
    int free_bytes;
    bool fits;
  } cases[] = {{8, 195, 13, true}, {3, 197, 12, false}};
  for (const Case& c : cases) {
    fill_two_trunking_systems(c.repeaters, c.groups);
    ASSERT_EQ(free_area_count, c.free_bytes);
    ASSERT_EQ(free_area_bytes(), c.free_bytes);
    Bytes before = image_bytes();

    bool box = shows_overflow_box([] { add_group(1, 249); });
    EXPECT_EQ(box, !c.fits) << c.free_bytes;
    if (c.fits) {
      EXPECT_EQ(group_count_of(1), c.groups + 1);
      EXPECT_EQ(free_area_count, 0);
      EXPECT_EQ(groups_of(1).back(), 250);
    } else {
      EXPECT_EQ(image_bytes(), before) << "nothing changes";
      EXPECT_EQ(free_area_count, 12);
    }
    EXPECT_TRUE(image_consistent());
  }
}

TEST_F(StorageTest, GroupsAndRepeatersStayInAscendingOrder) {
  for (int format : {1, 2}) {
    set_image_defaults();
    make_system(3, format);
    add_groups(3, 2, 1);
    add_groups(3, 8, 1);
    int nine_at = group_address(3, 8);
    EXPECT_EQ(group_insert_address(3, 6), nine_at);
    add_groups(3, 6, 1);
    EXPECT_EQ(group_address(3, 6), nine_at);
    EXPECT_EQ(groups_of(3), (std::vector<int>{3, 7, 9})) << format;
    add_groups(3, 0, 1);
    add_groups(3, 249, 1);
    EXPECT_EQ(groups_of(3), (std::vector<int>{1, 3, 7, 9, 250})) << format;
    // The place for a number the system holds is behind its record.
    EXPECT_EQ(group_insert_address(3, 6), group_address(3, 8)) << format;
    for (int k = 0; k < 250; ++k)
      EXPECT_EQ(group_exists(3, k), k == 0 || k == 2 || k == 6 || k == 8 || k == 249) << k;
    EXPECT_TRUE(image_consistent()) << format;
  }
  set_image_defaults();
  make_system(0, 1);
  add_groups(0, 0, 2);
  add_repeaters(0, 4, 1);
  add_repeaters(0, 1, 1);
  add_repeaters(0, 19, 1);
  add_repeaters(0, 2, 1);
  EXPECT_EQ(repeaters_of(0), (std::vector<int>{2, 3, 5, 20}));
  EXPECT_EQ(groups_of(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(repeater_exists(0, 4), 1);
  EXPECT_EQ(repeater_exists(0, 3), 0);
  EXPECT_TRUE(image_consistent());
}

TEST_F(StorageTest, GroupCountOf255CountsNothingAndBecomesOne) {
  struct Case {
    int format;
    int record, group;
  } cases[] = {{1, 25, 13}, {2, 14, 19}};
  for (const Case& c : cases) {
    set_image_defaults();
    make_system(5, c.format);
    EXPECT_EQ(group_count_of(5), 255);
    EXPECT_EQ(system_size(5), c.record);
    EXPECT_EQ(group_exists(5, 0), 0);
    EXPECT_EQ(group_address(5, 0), group_insert_address(5, 0));
    EXPECT_EQ(delete_group(5, 0), 1);
    EXPECT_EQ(group_count_of(5), 255);
    add_groups(5, 4, 1);
    EXPECT_EQ(group_count_of(5), 1);
    EXPECT_EQ(system_size(5), c.record + c.group);
    EXPECT_TRUE(image_consistent());
  }
}

TEST_F(StorageTest, DeletingTheLastGroupLeavesCountZero) {
  for (int format : {1, 2}) {
    set_image_defaults();
    make_system(0, format);
    make_system(1, format);
    add_groups(0, 10, 1);
    int record = format == format_trunking ? 25 : 14;
    EXPECT_EQ(delete_group(0, 10), 0);
    EXPECT_EQ(group_count_of(0), 0);
    EXPECT_EQ(system_size(0), record);
    EXPECT_EQ(table_word(1) & 0x3FFF, 0x2700 + record);
    EXPECT_EQ(delete_group(0, 10), 1);
    EXPECT_EQ(group_count_of(0), 0);
    EXPECT_TRUE(image_consistent()) << format;
  }
  make_system(0, 1);
  add_repeaters(0, 0, 1);
  EXPECT_EQ(delete_repeater(0, 0), 0);
  EXPECT_EQ(radio_image[0x100 + 24], 0);
  EXPECT_EQ(delete_repeater(0, 0), 1);
  EXPECT_TRUE(image_consistent());
}

// Operations that change nothing: what they refuse shows no box, except a free area that is too small.
TEST_F(StorageTest, RefusedAddsAndDeletesChangeNothing) {
  make_system(0, 1);
  add_groups(0, 0, 250);
  add_repeaters(0, 0, 20);
  make_system(1, 2);
  add_groups(1, 4, 1);
  Bytes before = image_bytes();
  int free_before = free_area_count;
  struct Case {
    const char* what;
    int (*op)();
  } cases[] = {
      {"251st group", [] { return add_group(0, 100); }},
      {"group number 251", [] { return add_group(1, 250); }},
      {"group number 0", [] { return add_group(1, -1); }},
      {"existing group", [] { return add_group(1, 4); }},
      {"21st repeater", [] { return add_repeater(0, 20); }},
      {"existing repeater", [] { return add_repeater(0, 7); }},
      {"repeater of a conventional system", [] { return add_repeater(1, 0); }},
      {"group of an unused system", [] { return add_group(2, 0); }},
      {"group of system 33", [] { return add_group(32, 0); }},
      {"missing group", [] { return delete_group(1, 5); }},
      {"group of an unused system", [] { return delete_group(2, 0); }},
      {"repeater of a conventional system", [] { return delete_repeater(1, 0); }},
      {"repeater of system 0", [] { return delete_repeater(-1, 0); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op(), 1) << c.what;
    EXPECT_EQ(image_bytes(), before) << c.what;
    EXPECT_EQ(free_area_count, free_before) << c.what;
  }
  EXPECT_EQ(group_address(2, 0), 0);
  EXPECT_EQ(repeater_insert_address(1, 0), 0);
}

TEST_F(StorageTest, FormatWhoseRecordNoLongerFitsLeavesTheSystemUnused) {
  fill_to_three_bytes();
  ASSERT_TRUE(shows_overflow_box([] { make_system(2, 1); }));
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(table_word(2), 0xFFFF);
  ASSERT_TRUE(shows_overflow_box([] { make_system(2, 2); }));
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(free_area_count, 3);
  EXPECT_TRUE(image_consistent());

  ASSERT_EQ(delete_group(1, 0), 0);   // 16 bytes free
  ASSERT_FALSE(shows_overflow_box([] { make_system(2, 2); }));
  EXPECT_EQ(system_format(2), 2);
  EXPECT_EQ(free_area_count, 2);
  // Conventional to trunking: the 14-byte record goes, and 16 bytes are not enough for the new one.
  EXPECT_TRUE(shows_overflow_box([] { make_system(2, 1); }));
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(free_area_count, 16);
  EXPECT_EQ(radio_image[0x040], 2);
  EXPECT_TRUE(image_consistent());
}

TEST_F(StorageTest, ScanListsOfANewAndARemovedSystem) {
  struct Case {
    int format;
    int list_at;
  } cases[] = {{1, 12}, {2, 2}};
  for (const Case& c : cases) {
    set_image_defaults();
    make_system(0, 1);
    make_system(2, 2);
    make_system(9, 1);
    make_system(5, c.format);
    auto in_list = [](int owner, int member, int list_at) {
      int at = (table_word(owner) & 0x3FFF) - 0x2600 + list_at;
      return (radio_image[at + member / 8] >> (member % 8) & 1) == 0;
    };
    int own = c.list_at;
    for (int j = 0; j < 32; ++j) EXPECT_EQ(in_list(5, j, own), j == 0 || j == 2 || j == 5 || j == 9) << j;
    EXPECT_TRUE(in_list(0, 5, 12));
    EXPECT_TRUE(in_list(2, 5, 2));
    EXPECT_TRUE(in_list(9, 5, 12));

    make_system(5, 0);
    EXPECT_FALSE(in_list(0, 5, 12));
    EXPECT_FALSE(in_list(2, 5, 2));
    EXPECT_FALSE(in_list(9, 5, 12));
    EXPECT_TRUE(in_list(0, 2, 12));
    EXPECT_TRUE(in_list(2, 9, 2));
    EXPECT_TRUE(in_list(9, 0, 12));
  }
}

// insert_bytes and delete_bytes themselves, as the merge and the group copy call them.
TEST_F(StorageTest, ByteInsertAndDeleteMoveOnlyLaterTableWords) {
  make_system(0, 2);
  make_system(3, 2);
  radio_image[0x1000] = 0x5A;   // a free-area byte that is not 0xFF, to see it move
  radio_image[6143] = 0xA5;     // the last byte, which an insert pushes out
  // A table word that is not used but holds an address moves with it; one holding 0x3FFF does not.
  radio_image[2 * 7] = 0x00;
  radio_image[2 * 7 + 1] = 0xA8;   // 0xA800: bit 15 set, address 0x2800
  uint16_t word3 = table_word(3);

  EXPECT_EQ(insert_bytes(0, 0x2700 + 14, 40), 40);
  EXPECT_EQ(table_word(0), 0x6700);
  EXPECT_EQ(table_word(3), word3 + 40);
  EXPECT_EQ(table_word(7), 0xA800 + 40);
  EXPECT_EQ(table_word(8), 0xFFFF);
  EXPECT_EQ(radio_image[0x1000 + 40], 0x5A);
  EXPECT_EQ(radio_image[6143], 0xFF);
  for (int k = 0x100 + 14; k < 0x100 + 54; ++k) EXPECT_EQ(radio_image[k], 0xFF) << k;
  EXPECT_EQ(free_area_count, 5888 - 28 - 40);

  EXPECT_EQ(delete_bytes(0, 0x2700 + 14, 40), 40);
  EXPECT_EQ(table_word(3), word3);
  EXPECT_EQ(table_word(7), 0xA800);
  EXPECT_EQ(radio_image[0x1000], 0x5A);
  for (int k = 6144 - 40; k < 6144; ++k) EXPECT_EQ(radio_image[k], 0xFF) << k;
  EXPECT_EQ(free_area_count, 5888 - 28);

  Bytes before = image_bytes();
  EXPECT_EQ(insert_bytes(0, 0x2700, 0), 0);
  EXPECT_EQ(delete_bytes(0, 0x2700, 0), 0);
  EXPECT_EQ(image_bytes(), before);
}

// Addresses and lengths that would move bytes outside the free area are refused.
TEST_F(StorageTest, ByteOperationsOutsideTheFreeAreaAreRefused) {
  make_system(0, 1);
  Bytes before = image_bytes();
  struct Case {
    int address, length;
  } inserts[] = {{0x2600, 5}, {0x26FF, 1}, {0x3E00, 1}, {0x3E00 - 4, 5}, {0, 13}, {0x2700, -3}};
  for (const Case& c : inserts) {
    bool box = shows_overflow_box([&] { EXPECT_EQ(insert_bytes(0, c.address, c.length), 0); });
    EXPECT_EQ(box, c.length > 0) << std::hex << c.address;
    EXPECT_EQ(image_bytes(), before) << std::hex << c.address;
  }
  // The last bytes of the image can be opened up.
  EXPECT_EQ(insert_bytes(31, 0x3E00 - 5, 5), 5);
  EXPECT_EQ(delete_bytes(31, 0x3E00 - 5, 5), 5);
  EXPECT_EQ(image_bytes(), before);

  Case deletes[] = {{0x2600, 5}, {0x26FF, 2}, {0x3E00, 1}, {0x3E00 - 4, 5}, {0x2700, 6000}, {0x2700, -1}};
  for (const Case& c : deletes) {
    EXPECT_EQ(delete_bytes(0, c.address, c.length), 0) << std::hex << c.address;
    EXPECT_EQ(image_bytes(), before) << std::hex << c.address;
  }
  EXPECT_EQ(free_area_count, 5888 - 25);
}

// Inserts are refused against the working count; a count higher than what the records leave cannot push
// record bytes off the end of the image either.
TEST_F(StorageTest, InsertsAreRefusedAgainstTheCountAndTheRecords) {
  struct Case {
    int count;
    bool box;
  } cases[] = {{12, true}, {13, false}, {5888, false}};
  for (const Case& c : cases) {
    set_image_defaults();
    make_system(0, 1);
    free_area_count = static_cast<uint16_t>(c.count);
    EXPECT_EQ(shows_overflow_box([] { add_group(0, 0); }), c.box) << c.count;
    EXPECT_EQ(group_count_of(0), c.box ? 255 : 1) << c.count;
  }
  fill_to_three_bytes();
  free_area_count = 5888;
  Bytes before = image_bytes();
  EXPECT_TRUE(shows_overflow_box([] { add_repeater(1, 10); }));
  EXPECT_EQ(image_bytes(), before);
}

// Images as files and radios may deliver them.
TEST_F(StorageTest, DataRunningPastTheEndIsRemovedUpToTheEnd) {
  make_system(0, 2);
  add_groups(0, 0, 250);   // 4764 bytes
  make_system(1, 1);
  add_groups(1, 0, 50);
  radio_image[0x041 + 1] = 250;   // claims 3275 bytes where 1124 are left
  EXPECT_EQ(system_format(1), 1);
  EXPECT_EQ(free_area_bytes(), 0);
  Bytes system0(radio_image + 0x100, radio_image + 0x100 + 4764);

  set_system_format(1, format_not_used);
  EXPECT_EQ(table_word(1), 0xFFFF);
  EXPECT_EQ(Bytes(radio_image + 0x100, radio_image + 0x100 + 4764), system0);
  for (int k = 0x100 + 4764; k < image_size; ++k) ASSERT_EQ(radio_image[k], 0xFF) << k;
  EXPECT_EQ(free_area_bytes(), 5888 - 4764);
}

TEST_F(StorageTest, SystemWhoseAddressLiesInTheHeaderGetsAFreshRecord) {
  make_system(0, 1);
  add_groups(0, 0, 2);
  radio_image[2 * 2] = 0x50;
  radio_image[2 * 2 + 1] = 0x26;   // 0x2650: used, record at header offset 0x50
  radio_image[0x041 + 2] = 7;
  Bytes header(radio_image + 0x041, radio_image + 0x100);
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(system_size(2), 0);
  EXPECT_EQ(add_group(2, 0), 1);
  EXPECT_EQ(delete_group(2, 0), 1);
  remove_from_scan_lists(2);

  make_system(2, 2);
  EXPECT_EQ(table_word(2), 0x4000 | (0x2700 + 25 + 26));
  EXPECT_EQ(system_format(2), 2);
  header[2] = 255;   // its group count (0x043), reset with the new record
  EXPECT_EQ(Bytes(radio_image + 0x041, radio_image + 0x100), header);
  EXPECT_TRUE(image_consistent());
}

TEST_F(StorageTest, CountsAboveTheirLimitsAllowDeletesOnly) {
  make_system(0, 1);
  add_repeaters(0, 0, 3);
  add_groups(0, 0, 2);
  radio_image[0x100 + 24] = 200;   // 200 repeater entries claimed, 3 there
  radio_image[0x041] = 254;
  Bytes before = image_bytes();
  EXPECT_EQ(add_repeater(0, 5), 1);
  EXPECT_EQ(add_group(0, 9), 1);
  EXPECT_EQ(image_bytes(), before);
  // The walk reads the three real entries first.
  EXPECT_EQ(repeater_exists(0, 1), 1);
  EXPECT_EQ(delete_repeater(0, 1), 0);
  EXPECT_EQ(radio_image[0x100 + 24], 199);
  EXPECT_EQ(radio_image[0x100 + 25], 0xC1);
  EXPECT_EQ(radio_image[0x100 + 30], 0xC3);
}

// A trunking record near the end of the image whose repeater count puts its groups beyond the last byte:
// no group address exists, and nothing can be added there.
TEST_F(StorageTest, GroupsClaimedBeyondTheImageHaveNoAddress) {
  constexpr int record = 6020;
  radio_image[0] = static_cast<uint8_t>((image_address_base + record) & 0xFF);
  radio_image[1] = static_cast<uint8_t>((image_address_base + record) >> 8);
  radio_image[record] = 0x8F;                      // trunking
  radio_image[record + repeater_count_at] = 248;   // 1240 bytes of repeater entries claimed
  radio_image[group_count_at] = 1;
  ASSERT_EQ(system_format(0), 1);
  Bytes before = image_bytes();
  for (int k : {0, 5, 249}) {
    EXPECT_EQ(group_address(0, k), 0) << k;
    EXPECT_EQ(group_insert_address(0, k), 0) << k;
    EXPECT_EQ(group_exists(0, k), 0) << k;
  }
  // Repeater walks stop at the last entry that fits: their addresses stay inside the image.
  EXPECT_GT(repeater_address(0, 30), 0);
  EXPECT_LE(repeater_address(0, 30), image_address_base + image_size);
  EXPECT_EQ(delete_group(0, 0), 1);
  EXPECT_EQ(image_bytes(), before);
}

}  // namespace

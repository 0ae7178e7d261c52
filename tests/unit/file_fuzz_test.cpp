// Random and truncated data, source and temporary files: each loads whole or is refused with nothing
// changed, and no load, check or summary reads or writes outside its buffers (run under the sanitizers).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "file_screens/file_operations.h"
#include "files/image_check.h"
#include "support/scripted_pc.h"
#include "unit/file_test_support.h"

using namespace filetest;

namespace {

class FileFuzzTest : public DataFolderTest {
 protected:
  Bytes random_bytes(size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng() & 0xFF);
    return b;
  }
  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); }

  const char* random_identifier() {
    static const char* const ids[] = {"QDX71-91", "QDX71-81", "QDX71-41", "QDX71-42",
                                      "QDX71-43", "QDX71-4S", "QDX71-4?", "QDX-----"};
    return ids[below(8)];
  }

  // A key for the message box that a refused file shows.
  void key_for_a_message() {
    if (pc.script_left() == 0) pc.key(testpc::scan::enter, 13);
  }

  std::mt19937 rng{20261222};
};

TEST_F(FileFuzzTest, DataAndTemporaryFilesLoadWholeOrNotAtAll) {
  for (int round = 0; round < 300; ++round) {
    NameMode mode = round % 3 == 2 ? name_as_given : name_in_data_dir;
    bool new_form = below(4) != 0;
    Bytes file;
    if (new_form) {
      const char* id = random_identifier();
      file.assign(id, id + 8);
    }
    size_t form = (new_form ? (mode == name_as_given ? 6198 : 6152) : 6144);
    Bytes body = random_bytes(form - file.size());
    if (!new_form) body[0] = static_cast<uint8_t>('Q' + 1 + below(100));   // not "QDX"
    file.insert(file.end(), body.begin(), body.end());
    switch (below(3)) {
      case 0: file.resize(below(form)); break;                 // truncated anywhere
      case 1: file.resize(form + below(500), 0x5A); break;     // longer than its form
      default: break;                                          // exactly its form
    }
    bool fits = file.size() >= form;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(file.size()) + " bytes");

    const char* name = mode == name_as_given ? "qdx.tmp" : "FUZZ.810";
    write_host(mode == name_as_given ? pc.drive_folder('A') + "/qdx.tmp" : pc.drive_folder('A') + "/DATA/FUZZ.810", file);
    Bytes before = image_bytes();
    uint8_t model_before = model_type;
    key_for_a_message();
    size_t keys = pc.script_left();
    int result = load_data_file(name, mode);
    if (fits) {
      ASSERT_EQ(result, 0);
      size_t offset = new_form ? (mode == name_as_given ? 54 : 8) : 0;
      EXPECT_EQ(image_bytes(), Bytes(file.begin() + static_cast<long>(offset),
                                     file.begin() + static_cast<long>(offset) + image_size));
      EXPECT_TRUE(is_known_model(model_type));
      EXPECT_EQ(data_file_name[file_name_size - 1], 0);
      EXPECT_EQ(source_file_name[file_name_size - 1], 0);
    } else {
      ASSERT_EQ(result, 1);
      EXPECT_EQ(image_bytes(), before);
      EXPECT_EQ(model_type, model_before);
      EXPECT_EQ(pc.script_left(), keys - 1) << "the refusal waits for a key";
    }
  }
}

// Whether `count` records of `size` bytes from `at` carry the numbers 1-`max` (the bits of `mask`) in
// ascending order.
bool numbered(const Bytes& block, size_t at, size_t count, size_t size, uint8_t mask, int max) {
  int previous = 0;
  for (size_t k = 0; k < count; ++k, at += size) {
    int number = block[at] & mask;
    if (number < 1 || number > max || number <= previous) return false;
    previous = number;
  }
  return true;
}

// Whether a source slot's block is one whole system: its record with exactly the repeater entries and
// groups its counts name, numbered in ascending order (an empty slot holds nothing to check).
bool whole_system(const Bytes& block, uint8_t group_count) {
  if (block.empty()) return true;
  bool trunking = (block[0] & 1) != 0;
  size_t record = trunking ? 25 : 14;
  if (block.size() < record) return false;
  size_t groups = group_count == 255 ? 0 : group_count;
  size_t repeaters = trunking && block[24] != 255 ? block[24] : 0;
  size_t group_size = trunking ? 13 : 19;
  if (groups > 250 || repeaters > 20) return false;
  if (block.size() != record + 5 * repeaters + group_size * groups) return false;
  return numbered(block, record, repeaters, 5, 0x3F, 20) &&
         numbered(block, record + 5 * repeaters, groups, group_size, 0xFF, 250);
}

TEST_F(FileFuzzTest, SourceFilesLoadWholeOrNotAtAll) {
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    bool new_form = below(3) != 0;
    Bytes file;
    // A file that names another model than the loaded 800 MHz one asks first; "C" answers Cancel.
    bool other_model = false;
    if (new_form) {
      const char* id = random_identifier();
      file.assign(id, id + 8);
      other_model = id[6] == '9' || (id[6] == '4' && id[7] != '?');
    }
    // Slots hold nothing, whole systems, or (except in every other round) blocks of any size and content a
    // file can claim.
    bool only_systems = round % 2 == 0;
    uint16_t sizes[20] = {};
    Bytes counts = random_bytes(20);
    Bytes blocks;
    bool oversized = false;
    bool whole = true;
    for (int s = 0; s < 20; ++s) {
      Bytes block;
      size_t kind = below(6);
      if (only_systems && kind < 2) kind = 2;
      switch (kind) {
        case 0: block = random_bytes(below(400)); break;
        case 1: block = random_bytes(rng() & 0xFFFF); break;
        case 2: {
          bool trunking = below(2) == 0;
          int groups = static_cast<int>(below(12));
          block = system_block(trunking, trunking ? static_cast<int>(below(21)) : 0, groups,
                               static_cast<uint8_t>(rng()));
          counts[s] = static_cast<uint8_t>(groups == 0 && below(2) == 0 ? 255 : groups);
          break;
        }
        default: break;
      }
      // An old-form table must not begin with "QDX".
      if (s == 0 && !new_form && (block.size() & 0xFF) == 'Q') block.pop_back();
      sizes[s] = static_cast<uint16_t>(block.size());
      oversized = oversized || sizes[s] > 5888;
      whole = whole && whole_system(block, counts[s]);
      file.push_back(static_cast<uint8_t>(sizes[s] & 0xFF));
      file.push_back(static_cast<uint8_t>(sizes[s] >> 8));
      blocks.insert(blocks.end(), block.begin(), block.end());
    }
    file.insert(file.end(), counts.begin(), counts.end());
    size_t form = file.size() + blocks.size();
    file.insert(file.end(), blocks.begin(), blocks.end());
    if (below(2) == 0) file.resize(below(form + 1));
    bool fits = file.size() >= form && !oversized && whole && !other_model;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(file.size()) + " of " +
                 std::to_string(form) + " bytes");

    write_host(pc.drive_folder('A') + "/DATA/FUZZ.81S", file);
    fresh_state(1);
    put_source_system(3, 50, 0x01, 2);
    SourceSnapshot before = source_snapshot();
    Bytes image = image_bytes();
    if (pc.script_left() == 0) pc.text("C");
    int result = load_source_file("FUZZ.81S", name_in_data_dir);
    if (fits) {
      ++loaded;
      ASSERT_EQ(result, 0);
      long at = new_form ? 68 : 60;
      for (int s = 0; s < 20; ++s) {
        ASSERT_EQ(source_size[s], sizes[s]);
        EXPECT_EQ(source_group_count[s], counts[s]);
        if (sizes[s] == 0) continue;
        EXPECT_EQ(Bytes(source_block[s], source_block[s] + sizes[s]),
                  Bytes(file.begin() + at, file.begin() + at + sizes[s]));
        at += sizes[s];
      }
    } else {
      ASSERT_EQ(result, 1);
      EXPECT_TRUE(source_snapshot() == before);
      EXPECT_EQ(image_bytes(), image);
    }
  }
  EXPECT_GT(loaded, 30) << "the rounds cover files that load";
}

TEST_F(FileFuzzTest, ChecksAndSummariesStayInsideAnyImageOrBlock) {
  fresh_state(1);
  Bytes fresh = image_bytes();
  for (int round = 0; round < 400; ++round) {
    Bytes image;
    if (round % 2 == 0) {
      image = random_bytes(image_size);
    } else {
      // A fresh image with a few hundred random bytes, mostly in the table, the counts and the records.
      image = fresh;
      for (int k = 0; k < 40; ++k) image[below(0x61)] = static_cast<uint8_t>(rng());
      for (int k = 0; k < 200; ++k) image[0x100 + below(600)] = static_cast<uint8_t>(rng());
    }
    SCOPED_TRACE("round " + std::to_string(round));
    CheckReport report;
    clear_report(&report);
    check_image(image.data(), &report);
    SystemSummary systems[32];
    int count = summarize_image(image.data(), systems);
    ASSERT_LE(count, 32);
    for (int i = 0; i < count; ++i) {
      EXPECT_GE(systems[i].number, 1);
      EXPECT_LE(systems[i].number, 32);
      if (i > 0) {
        EXPECT_GT(systems[i].number, systems[i - 1].number);
      }
      EXPECT_EQ(std::strlen(systems[i].name), 8u);
    }
    int free_bytes = image_free_bytes(image.data());
    EXPECT_GE(free_bytes, 0);
    EXPECT_LE(free_bytes, 5888);

    // A block exactly as long as a file claims, so that any read beyond it is caught.
    size_t size = below(300);
    Bytes block = random_bytes(size);
    clear_report(&report);
    check_source_block(1, block.data(), static_cast<long>(size), static_cast<uint8_t>(rng()), &report);
    SystemSummary one;
    summarize_source_block(1, block.data(), static_cast<long>(size), static_cast<uint8_t>(rng()), &one);
  }
}

}  // namespace

// Loading source files as outside input: blocks that are not whole systems are refused with nothing
// changed, a file of another model (the 400 MHz bands share ".41S") asks before it takes the data image
// with it, and the data image's test frequencies change only with the model.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "support/scripted_pc.h"
#include "unit/file_test_support.h"

using namespace filetest;

namespace {

struct Slot {
  int slot;         // 0-based
  Bytes block;
  uint8_t groups;   // the group count the table gives it
};

Bytes source_file(const char* identifier, const std::vector<Slot>& slots) {
  Bytes file;
  if (identifier) file.assign(identifier, identifier + 8);
  Bytes sizes(40, 0), counts(20, 0);
  for (const Slot& s : slots) {
    sizes[2 * s.slot] = static_cast<uint8_t>(s.block.size() & 0xFF);
    sizes[2 * s.slot + 1] = static_cast<uint8_t>(s.block.size() >> 8);
    counts[s.slot] = s.groups;
  }
  file.insert(file.end(), sizes.begin(), sizes.end());
  file.insert(file.end(), counts.begin(), counts.end());
  for (int slot = 0; slot < 20; ++slot)
    for (const Slot& s : slots)
      if (s.slot == slot) file.insert(file.end(), s.block.begin(), s.block.end());
  return file;
}

Bytes with_byte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// A test name from a case's description: its letters and digits, each word capitalised.
std::string case_name(const char* what) {
  std::string out;
  bool up = true;
  for (const char* c = what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      up = false;
    } else {
      up = true;
    }
  }
  return out;
}

Bytes test_frequencies() { return Bytes(radio_image + 0x080, radio_image + 0x0C0); }

class SourceFileTest : public DataFolderTest {
 protected:
  void write(const char* name, const Bytes& bytes) { write_host(data_folder() + "/" + name, bytes); }

  // What the user had before a load: a source set, assignments, names, an edited image.
  void user_state(int model) {
    fresh_state(model);
    put_source_system(0, 30, 0x01, 4);
    put_source_system(4, 14, 0x00, 255);
    source_for_data[0] = 1;
    data_for_source[4] = 7;
    set_text(source_file_name, "KEEP.41S");
    set_text(data_file_name, "KEEP.410");
    radio_image[0x300] = 0x77;
    radio_image[0x080] = 0x12;   // a test frequency the user typed
  }

  void expect_user_state_kept(int model, const Bytes& image, const SourceSnapshot& source) {
    EXPECT_TRUE(source_snapshot() == source);
    EXPECT_EQ(source_for_data[0], 1);
    EXPECT_EQ(data_for_source[4], 7);
    EXPECT_EQ(model_type, model);
    EXPECT_STREQ(source_file_name, "KEEP.41S");
    EXPECT_STREQ(data_file_name, "KEEP.410");
    EXPECT_EQ(image_bytes(), image);
  }
};

struct RefusedBlock {
  const char* what;
  std::vector<Slot> slots;
};

void PrintTo(const RefusedBlock& c, std::ostream* os) { *os << c.what; }

class RefusedBlockTest : public SourceFileTest, public ::testing::WithParamInterface<RefusedBlock> {};

TEST_P(RefusedBlockTest, IsInvalidDataAndChangesNothing) {
  write("BAD.41S", source_file("QDX71-41", GetParam().slots));
  user_state(2);
  Bytes image = image_bytes();
  SourceSnapshot source = source_snapshot();
  pc.enter();
  EXPECT_EQ(load_source_file("BAD.41S", name_in_data_dir), 1);
  EXPECT_TRUE(box_shows("Invalid Data. Press any key.")) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(pc.script_left(), 0u);
  expect_user_state_kept(2, image, source);
}

const Bytes trunking_3_groups = system_block(true, 0, 3, 0x10);   // 64 bytes
const Bytes conventional_2_groups = system_block(false, 0, 2, 0x20);   // 52 bytes

INSTANTIATE_TEST_SUITE_P(
    SourceFiles, RefusedBlockTest,
    ::testing::Values(
        RefusedBlock{"group count above the groups of the block", {{0, trunking_3_groups, 4}}},
        RefusedBlock{"group count below the groups of the block", {{0, conventional_2_groups, 1}}},
        RefusedBlock{"no groups (255) but group bytes in the block", {{0, conventional_2_groups, 255}}},
        RefusedBlock{"repeater count that the block does not hold", {{0, with_byte(trunking_3_groups, 24, 1), 3}}},
        RefusedBlock{"a conventional first byte on a trunking block", {{0, with_byte(trunking_3_groups, 0, 0x10), 3}}},
        RefusedBlock{"21 repeater entries", {{0, with_byte(system_block(true, 20, 0, 0x30), 24, 21), 0}}},
        RefusedBlock{"251 groups", {{0, system_block(false, 0, 0, 0x40), 251}}},
        RefusedBlock{"group numbers out of order", {{0, with_byte(trunking_3_groups, 25 + 13, 3), 3}}},
        RefusedBlock{"a group number 0", {{0, with_byte(conventional_2_groups, 14, 0), 2}}},
        RefusedBlock{"repeater numbers twice", {{0, with_byte(system_block(true, 2, 0, 0x50), 30, 0xC1), 0}}},
        RefusedBlock{"shorter than a conventional record", {{0, Bytes(10, 0x00), 0}}},
        RefusedBlock{"shorter than a trunking record", {{0, Bytes(20, 0x01), 0}}},
        RefusedBlock{"a whole system before a broken one",
                     {{0, trunking_3_groups, 3}, {6, conventional_2_groups, 5}}}),
    [](const ::testing::TestParamInfo<RefusedBlock>& info) { return case_name(info.param.what); });

TEST_F(SourceFileTest, CountsOf255AreNoRecordsAndTheLargestSystemsLoad) {
  Bytes bare = with_byte(system_block(true, 0, 0, 0x01), 24, 255);   // repeater count 255: no entries
  Bytes largest = system_block(true, 20, 250, 0x02);
  write("OK.81S", source_file("QDX71-81", {{0, bare, 255}, {19, largest, 250}}));
  ASSERT_EQ(load_source_file("OK.81S", name_in_data_dir), 0);
  EXPECT_EQ(source_size[0], 25);
  EXPECT_EQ(source_group_count[0], 255);
  EXPECT_EQ(source_size[19], 3375);
  EXPECT_EQ(Bytes(source_block[19], source_block[19] + 3375), largest);
}

struct ModelChange {
  const char* what;
  int loaded;             // model_type before
  const char* identifier; // the file's; the name is always "LIB.41S" or "LIB.81S"
  const char* name;
  bool asks;
  int model_after;        // when the load went ahead
};

void PrintTo(const ModelChange& c, std::ostream* os) { *os << c.what; }

class ModelChangeTest : public SourceFileTest, public ::testing::WithParamInterface<ModelChange> {};

TEST_P(ModelChangeTest, AsksWhenTheDataImageWouldBeRelabelled) {
  const ModelChange& c = GetParam();
  write(c.name, source_file(c.identifier, {{2, trunking_3_groups, 3}}));

  // Cancel: nothing changes.
  if (c.asks) {
    user_state(c.loaded);
    Bytes image = image_bytes();
    SourceSnapshot source = source_snapshot();
    pc.text("C");
    EXPECT_EQ(load_source_file(c.name, name_in_data_dir), 1);
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_TRUE(testpc::ScriptedPc::screen_dump().find("All data will be cleared.") != std::string::npos)
        << testpc::ScriptedPc::screen_dump();
    expect_user_state_kept(c.loaded, image, source);
  }

  // Ok (or no question): the source set is loaded under the file's model.
  user_state(c.loaded);
  Bytes tests_before = test_frequencies();
  if (c.asks) pc.text("O");
  ASSERT_EQ(load_source_file(c.name, name_in_data_dir), 0);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(model_type, c.model_after);
  EXPECT_EQ(source_size[2], 64);
  EXPECT_EQ(source_size[0], 0);
  EXPECT_STREQ(source_file_name, c.name);
  EXPECT_EQ(radio_image[0x300], c.asks ? 0xFF : 0x77) << "the data image is cleared only after the question";
  if (c.model_after == c.loaded) {
    EXPECT_EQ(test_frequencies(), tests_before);
  } else {
    Bytes loaded_tests = test_frequencies();
    uint16_t flags = option_flags();
    int model = model_type;
    fresh_state(model);
    EXPECT_EQ(loaded_tests, test_frequencies()) << "the new band's test frequencies";
    EXPECT_EQ(flags & option_band_marker_bit, option_flags() & option_band_marker_bit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SourceFiles, ModelChangeTest,
    ::testing::Values(ModelChange{"F1 data, an F3 library", 2, "QDX71-43", "LIB.41S", true, 4},
                      ModelChange{"Sp data, an F1 library", 5, "QDX71-41", "LIB.41S", true, 2},
                      ModelChange{"F3 data, an F1 library", 4, "QDX71-41", "LIB.41S", true, 2},
                      ModelChange{"F2 data, an Sp library: Sp reads F2 data", 3, "QDX71-4S", "LIB.41S", false, 5},
                      ModelChange{"F3 data, an F3 library", 4, "QDX71-43", "LIB.41S", false, 4},
                      ModelChange{"800 MHz data, a 900 MHz library named .81S", 1, "QDX71-91", "LIB.81S", true, 0},
                      ModelChange{"800 MHz data, an old-form .81S library", 1, nullptr, "LIB.81S", false, 1}),
    [](const ::testing::TestParamInfo<ModelChange>& info) { return case_name(info.param.what); });

TEST_F(SourceFileTest, AnExtensionOfAnotherModelWasAskedForByTheFileDialogAndIsNotAskedAgain) {
  write("LIB.91S", source_file("QDX71-91", {{0, conventional_2_groups, 2}}));
  fresh_state(1);
  radio_image[0x080] = 0x12;
  ASSERT_EQ(load_source_file("LIB.91S", name_in_data_dir), 0);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(model_type, model_900);
  Bytes loaded_tests = test_frequencies();
  fresh_state(0);
  EXPECT_EQ(loaded_tests, test_frequencies()) << "another model: its default test frequencies";
}

TEST_F(SourceFileTest, TheTemporarySourceFileNeverAsks) {
  // The program starts again as 800 MHz and resumes an F3 set without a question; "qdx.tmp" follows.
  write_host(pc.drive_folder('A') + "/qdxs.tmp", source_file("QDX71-43", {{0, conventional_2_groups, 2}}));
  fresh_state(1);
  EXPECT_EQ(load_source_file("qdxs.tmp", name_as_given), 0);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(model_type, model_400_f3);
  EXPECT_EQ(source_size[0], 52);
}

}  // namespace

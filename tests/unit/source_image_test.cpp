// The source image of the system merge and its source files.
#include <gtest/gtest.h>

#include "file_screens/file_operations.h"
#include "support/scripted_pc.h"
#include "unit/file_test_support.h"

using namespace filetest;

namespace {

class SourceImageTest : public DataFolderTest {
 protected:
  std::string in_data(const std::string& name) const { return data_folder() + "/" + name; }

  static Bytes block_bytes(int s) { return Bytes(source_block[s], source_block[s] + source_size[s]); }

  // A source file: optional identifier, the tables, then the blocks as given.
  static Bytes source_file(const char* identifier, const uint16_t (&sizes)[20], const uint8_t (&counts)[20],
                           const Bytes& blocks) {
    Bytes file;
    if (identifier) file.assign(identifier, identifier + 8);
    for (uint16_t size : sizes) {
      file.push_back(static_cast<uint8_t>(size & 0xFF));
      file.push_back(static_cast<uint8_t>(size >> 8));
    }
    file.insert(file.end(), counts, counts + 20);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
  }

  static Bytes pattern(size_t n, uint8_t first) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i == 0 ? first : i * 3 + first);
    return b;
  }
};

TEST_F(SourceImageTest, SavedSourceFileHasTheDescribedLayoutAndFreeSpaceFigure) {
  put_source_system(0, 120, 0x01, 7);
  put_source_system(2, 57, 0x00, 2);
  EXPECT_EQ(source_file_size(), 237);
  Bytes first = block_bytes(0), third = block_bytes(2);

  ASSERT_EQ(save_source_file("LIB.81S", name_in_data_dir), 0);
  EXPECT_STREQ(source_file_name, "LIB.81S");
  EXPECT_EQ(pending_command, cmd_esc);
  Bytes file = read_host(in_data("LIB.81S"));
  ASSERT_EQ(file.size(), 245u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "QDX71-81");
  Bytes sizes(40, 0);
  sizes[0] = 120;
  sizes[4] = 57;
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 48), sizes);
  Bytes counts(20, 0);
  counts[0] = 7;
  counts[2] = 2;
  EXPECT_EQ(Bytes(file.begin() + 48, file.begin() + 68), counts);
  EXPECT_EQ(Bytes(file.begin() + 68, file.begin() + 188), first);
  EXPECT_EQ(Bytes(file.begin() + 188, file.end()), third);
}

TEST_F(SourceImageTest, LoadRestoresTheSourceSetAndSetsModelNamesAndDefaults) {
  uint16_t sizes[20] = {};
  uint8_t counts[20] = {};
  // A trunking system with 6 repeaters and 5 groups, a conventional one with 2 groups.
  sizes[0] = 120;
  sizes[2] = 52;
  counts[0] = 5;
  counts[2] = 2;
  counts[5] = 255;
  Bytes first = system_block(true, 6, 5, 0x01), third = system_block(false, 0, 2, 0x00);
  Bytes blocks = first;
  blocks.insert(blocks.end(), third.begin(), third.end());
  write_host(in_data("LIB.41S"), source_file("QDX71-43", sizes, counts, blocks));

  fresh_state(1);
  put_source_system(7, 30, 0x01, 1);   // replaced by the file's empty slot 8
  source_for_data[3] = 5;
  data_for_source[1] = 9;
  set_text(data_file_name, "RADIO.810");
  ASSERT_EQ(load_source_file("LIB.41S", name_in_data_dir), 0);
  EXPECT_EQ(merge_source_loaded, 1);
  EXPECT_EQ(model_type, model_400_f3);
  EXPECT_EQ(band_index, 2);
  ASSERT_EQ(source_size[0], 120);
  ASSERT_EQ(source_size[2], 52);
  EXPECT_EQ(block_bytes(0), first);
  EXPECT_EQ(block_bytes(2), third);
  EXPECT_EQ(source_size[7], 0);
  EXPECT_EQ(source_block[7], nullptr);
  EXPECT_EQ(source_group_count[0], 5);
  EXPECT_EQ(source_group_count[2], 2);
  EXPECT_EQ(source_group_count[5], 255);
  EXPECT_EQ(source_file_size(), 232);
  EXPECT_STREQ(source_file_name, "LIB.41S");
  EXPECT_STREQ(data_file_name, "RADIO.410");
  EXPECT_EQ(source_for_data[3], 0);
  EXPECT_EQ(data_for_source[1], 0);
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(source_system_format(0), 1);
  EXPECT_EQ(source_system_format(2), 2);
  EXPECT_EQ(source_system_format(1), 0);

  // The data image got the F3 band's test frequencies: the same as a fresh F3 image's.
  Bytes loaded_tests(radio_image + 0x080, radio_image + 0x0C0);
  fresh_state(4);
  EXPECT_EQ(loaded_tests, Bytes(radio_image + 0x080, radio_image + 0x0C0));
}

TEST_F(SourceImageTest, OldFormSourceFileTakesTheModelFromItsName) {
  uint16_t sizes[20] = {};
  uint8_t counts[20] = {};
  sizes[1] = 25;
  Bytes block = system_block(true, 0, 0, 0x01);
  write_host(in_data("OLD.81S"), source_file(nullptr, sizes, counts, block));
  fresh_state(0);
  ASSERT_EQ(load_source_file("OLD.81S", name_in_data_dir), 0);
  EXPECT_EQ(model_type, model_800);
  EXPECT_EQ(block_bytes(1), block);

  write_host(in_data("OLD.41S"), source_file(nullptr, sizes, counts, block));
  fresh_state(3);
  ASSERT_EQ(load_source_file("OLD.41S", name_in_data_dir), 0);
  EXPECT_EQ(model_type, model_400_f2);
}

TEST_F(SourceImageTest, SizesLargerThanAnImageCanHoldAddUpWhenEachFits) {
  uint16_t sizes[20] = {};
  uint8_t counts[20] = {};
  // The largest systems there are: 20 repeaters and 250 groups, and a conventional one with 250 groups.
  sizes[0] = 3375;
  sizes[1] = 4764;
  counts[0] = 250;
  counts[1] = 250;
  Bytes blocks = system_block(true, 20, 250, 0x01);
  Bytes second = system_block(false, 0, 250, 0x00);
  blocks.insert(blocks.end(), second.begin(), second.end());
  write_host(in_data("BIG.81S"), source_file("QDX71-81", sizes, counts, blocks));
  ASSERT_EQ(load_source_file("BIG.81S", name_in_data_dir), 0);
  EXPECT_EQ(block_bytes(1), second);
  EXPECT_EQ(source_file_size(), 60 + 3375 + 4764);
}

struct BadSourceCase {
  const char* what;
  uint16_t size0;
  uint16_t size1;
  long cut;   // bytes dropped from the end of the file
};

TEST_F(SourceImageTest, SourceFileShorterThanItsFormOrWithImpossibleSizesIsRefused) {
  const BadSourceCase cases[] = {{"sizes add up to more than the file", 120, 57, 1},
                                 {"header only", 120, 57, 177 + 60},
                                 {"half a table", 120, 57, 177 + 30},
                                 {"empty file", 120, 57, 245},
                                 {"a size beyond the free area", 5889, 0, 0},
                                 {"a size that would overrun any image", 65535, 0, 0}};
  for (const BadSourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t sizes[20] = {};
    uint8_t counts[20] = {};
    sizes[0] = c.size0;
    sizes[2] = c.size1;
    Bytes file = source_file("QDX71-91", sizes, counts, pattern(c.size0 + c.size1, 0x01));
    file.resize(file.size() - static_cast<size_t>(c.cut));
    write_host(in_data("BAD.91S"), file);

    fresh_state(1);
    put_source_system(0, 30, 0x01, 4);
    put_source_system(4, 14, 0x00, 255);
    source_for_data[0] = 1;
    set_text(source_file_name, "KEEP.81S");
    set_text(data_file_name, "KEEP.810");
    Bytes image = image_bytes();
    SourceSnapshot source = source_snapshot();
    pc.key(testpc::scan::enter, 13);

    EXPECT_EQ(load_source_file("BAD.91S", name_in_data_dir), 1);
    EXPECT_TRUE(box_shows("Invalid Data. Press any key.")) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_TRUE(source_snapshot() == source);
    EXPECT_EQ(source_for_data[0], 1);
    EXPECT_EQ(model_type, model_800);
    EXPECT_STREQ(source_file_name, "KEEP.81S");
    EXPECT_STREQ(data_file_name, "KEEP.810");
    EXPECT_EQ(image_bytes(), image);
  }
}

TEST_F(SourceImageTest, OutOfMemoryLeavesThatSystemAndTheLaterOnesNotUsed) {
  uint16_t sizes[20] = {};
  uint8_t counts[20] = {};
  sizes[0] = 120;
  sizes[2] = 52;
  counts[0] = 5;
  counts[2] = 2;
  Bytes first = system_block(true, 6, 5, 0x01);
  Bytes blocks = first;
  Bytes third = system_block(false, 0, 2, 0x00);
  blocks.insert(blocks.end(), third.begin(), third.end());
  write_host(in_data("LIB.81S"), source_file("QDX71-81", sizes, counts, blocks));

  put_source_system(2, 40, 0x01, 3);   // released before its new buffer is asked for
  put_source_system(9, 30, 0x01, 5);   // after the failure: the load did not reach it
  source_memory_limit = 200;           // 70 held and 120 more fit; after the 40 go, 52 more do not
  pc.key(testpc::scan::enter, 13);

  EXPECT_EQ(load_source_file("LIB.81S", name_in_data_dir), 0);
  EXPECT_TRUE(box_shows("Out Of Memory. Press Any key.")) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(block_bytes(0), first);
  EXPECT_EQ(source_size[2], 0);
  EXPECT_EQ(source_block[2], nullptr);
  EXPECT_EQ(source_system_format(2), 0);
  // A system of the set before would otherwise be saved later under the new file's name.
  EXPECT_EQ(source_size[9], 0);
  EXPECT_EQ(source_block[9], nullptr);
  EXPECT_EQ(source_file_size(), 60 + 120);
  EXPECT_STREQ(source_file_name, "LIB.81S");
}

TEST_F(SourceImageTest, MissingSourceFileGivesTwoAndChangesNothing) {
  put_source_system(0, 30, 0x01, 4);
  SourceSnapshot source = source_snapshot();
  EXPECT_EQ(load_source_file("NONE.81S", name_in_data_dir), 2);
  EXPECT_EQ(merge_source_loaded, 1);
  EXPECT_TRUE(source_snapshot() == source);
  EXPECT_STREQ(source_file_name, "QDX71R.81S");
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(SourceImageTest, FailedSourceSaveKeepsThePreviousFile) {
  put_source_system(0, 30, 0x01, 4);
  ASSERT_EQ(save_source_file("LIB.81S", name_in_data_dir), 0);
  Bytes old_file = read_host(in_data("LIB.81S"));
  put_source_system(1, 60, 0x00, 2);
  set_text(source_file_name, "OTHER.81S");
  ReadOnlyFolder read_only(data_folder());
  if (!read_only.works()) GTEST_SKIP() << "this machine lets every write through";
  pc.key(testpc::scan::enter, 13);
  EXPECT_EQ(save_source_file("LIB.81S", name_in_data_dir), 1);
  EXPECT_TRUE(box_shows("Write Protect. Press any key.")) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(read_host(in_data("LIB.81S")), old_file);
  EXPECT_STREQ(source_file_name, "OTHER.81S");
}

TEST_F(SourceImageTest, ClearAndFreeEmptyTheSourceImage) {
  const struct {
    int model;
    const char* name;
  } cases[] = {{0, "QDX71R.91S"}, {1, "QDX71R.81S"}, {2, "QDX71R.41S"}, {5, "QDX71R.41S"}};
  for (const auto& c : cases) {
    put_source_system(0, 30, 0x01, 4);
    put_source_system(19, 14, 0x00, 1);
    source_for_data[31] = 20;
    data_for_source[19] = 32;
    model_type = static_cast<uint8_t>(c.model);
    clear_source_image();
    EXPECT_EQ(source_file_size(), 60);
    EXPECT_EQ(source_block[0], nullptr);
    EXPECT_EQ(source_group_count[19], 0);
    EXPECT_EQ(source_for_data[31], 0);
    EXPECT_EQ(data_for_source[19], 0);
    EXPECT_STREQ(source_file_name, c.name);
  }
  put_source_system(3, 30, 0x01, 4);
  free_source_image();
  EXPECT_EQ(source_size[3], 0);
  EXPECT_EQ(source_block[3], nullptr);
}

TEST_F(SourceImageTest, SystemNameComesFromTheBlockWithinItsSize) {
  put_source_system(0, 25, 0x01, 0);
  std::memcpy(source_block[0] + 16, "TRUNK-01", 8);
  put_source_system(1, 14, 0x00, 0);
  std::memcpy(source_block[1] + 6, "CONV-002", 8);
  put_source_system(2, 20, 0x01, 0);   // too short for a trunking record's name
  uint8_t name[8];
  ASSERT_EQ(get_source_system_name(0, name), 0);
  EXPECT_EQ(std::string(name, name + 8), "TRUNK-01");
  ASSERT_EQ(get_source_system_name(1, name), 0);
  EXPECT_EQ(std::string(name, name + 8), "CONV-002");
  EXPECT_EQ(get_source_system_name(2, name), 1);
  EXPECT_EQ(get_source_system_name(3, name), 1);
}

}  // namespace

// Data files and the temporary data file: the bytes written, what loading restores, and the failures.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "file_screens/file_operations.h"
#include "support/scripted_pc.h"
#include "ui/screen.h"
#include "unit/file_test_support.h"

using namespace filetest;

namespace {

class DataFileTest : public DataFolderTest {
 protected:
  std::string in_data(const std::string& name) const { return data_folder() + "/" + name; }
  std::string in_current(const std::string& name) const { return pc.drive_folder('A') + "/" + name; }

  // Something in every region of the image, so that a round trip shows each byte.
  static void mark_image() {
    for (int i = 0; i < 32; ++i) radio_image[0x0C0 + i] = static_cast<uint8_t>('A' + i % 26);
    for (int i = 0x100; i < 0x180; ++i) radio_image[i] = static_cast<uint8_t>(i * 7);
    radio_image[0x17FF] = 0x5A;
  }

  static Bytes data_file(const char* identifier, const Bytes& image) {
    return data_file_of(identifier, image);
  }

  static Bytes some_image(uint8_t seed) {
    Bytes image(image_size);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + seed);
    return image;
  }
};

// ---- the file forms ----

struct ModelCase {
  int model;
  const char* identifier;
  const char* name;
  int band;
};

TEST_F(DataFileTest, SaveThenLoadRestoresImageAndModelOfEveryModel) {
  const ModelCase cases[] = {{0, "QDX71-91", "R.910", -1}, {1, "QDX71-81", "R.810", -1},
                             {2, "QDX71-41", "R.410", 0},  {3, "QDX71-42", "R.410", 1},
                             {4, "QDX71-43", "R.410", 2},  {5, "QDX71-4S", "R.410", 3}};
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.identifier);
    fresh_state(c.model);
    mark_image();
    Bytes saved = image_bytes();
    ASSERT_EQ(save_data_file(c.name, name_in_data_dir), 0);
    EXPECT_EQ(pending_command, cmd_esc);
    EXPECT_EQ(read_host(in_data(c.name)), data_file(c.identifier, saved));

    // Another model and another image before loading.
    fresh_state(c.model == 1 ? 0 : 1);
    ASSERT_EQ(load_data_file(c.name, name_in_data_dir), 0);
    EXPECT_EQ(image_bytes(), saved);
    EXPECT_EQ(model_type, c.model);
    if (c.band >= 0) {
      EXPECT_EQ(band_index, c.band);
    }
    EXPECT_STREQ(data_file_name, c.name);
    EXPECT_EQ(pending_command, cmd_esc);
  }
}

struct IdentifierCase {
  const char* header;   // 8 bytes
  int before;
  int model;
  int band;
};

TEST_F(DataFileTest, IdentifierScanSetsModelAndBand) {
  const IdentifierCase cases[] = {
      {"QDX71-91", 1, 0, 0},     {"QDX71-81", 0, 1, 0},     {"QDX71-41", 1, 2, 0},
      {"QDX71-42", 1, 3, 1},     {"QDX71-43", 1, 4, 2},     {"QDX71-4S", 1, 5, 3},
      {"QDX71-4X", 3, 3, 1},     // "-4" and another character keeps model and band
      {"QDX71-47", 0, 0, 0},
      {"QDX-X-81", 0, 1, 0},     // a "-" followed by another character is skipped
      {"QDX-7-4S", 1, 5, 3},
      {"QDX71R81", 4, 4, 2},     // no identifier: the model stays
  };
  for (const IdentifierCase& c : cases) {
    SCOPED_TRACE(c.header);
    fresh_state(c.before);
    Bytes image = some_image(3);
    write_host(in_data("ID.810"), data_file(c.header, image));
    ASSERT_EQ(load_data_file("ID.810", name_in_data_dir), 0);
    EXPECT_EQ(model_type, c.model);
    EXPECT_EQ(band_index, c.band);
    EXPECT_EQ(image_bytes(), image);
  }
}

struct OldFormCase {
  const char* name;
  int before;
  int model;
};

TEST_F(DataFileTest, OldFormTakesTheModelFromThePath) {
  const OldFormCase cases[] = {
      {"OLD.810", name_in_data_dir, 1}, {"OLD.910", 1, 0}, {"OLD.410", 4, 4}, {"OLD.410", 1, 1}, {"OLD", 2, 2}};
  for (const OldFormCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from model " + std::to_string(c.before));
    fresh_state(c.before);
    Bytes image = some_image(9);
    image[0] = 0x00;   // the content starts at offset 0, without "QDX"
    write_host(in_data(c.name), image);
    ASSERT_EQ(load_data_file(c.name, name_in_data_dir), 0);
    EXPECT_EQ(model_type, c.model);
    EXPECT_EQ(image_bytes(), image);
  }
}

TEST_F(DataFileTest, OldFormModelComesFromTheFirstDotOfTheWholePath) {
  const struct {
    const char* folder;   // on drive A:
    int before;
    int model;
  } cases[] = {{"R.9", 1, 0}, {"R.8", 0, 1}, {"R.X", 0, 0}, {"R.X", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directories(pc.drive_folder('A') + "/" + c.folder);
    fresh_state(c.before);
    set_text(data_dir, (std::string("A:\\") + c.folder).c_str());
    Bytes image = some_image(6);
    image[0] = 0x00;
    write_host(pc.drive_folder('A') + "/" + c.folder + "/OLD.810", image);
    ASSERT_EQ(load_data_file("OLD.810", name_in_data_dir), 0);
    EXPECT_EQ(model_type, c.model) << "the folder's dot comes before the name's";
    EXPECT_EQ(image_bytes(), image);
  }
}

TEST_F(DataFileTest, LongerFileIsReadAsFarAsItsForm) {
  Bytes image = some_image(1);
  Bytes file = data_file("QDX71-81", image);
  file.resize(file.size() + 300, 0xAB);
  write_host(in_data("LONG.810"), file);
  ASSERT_EQ(load_data_file("LONG.810", name_in_data_dir), 0);
  EXPECT_EQ(image_bytes(), image);
}

// ---- the temporary data file ----

TEST_F(DataFileTest, TemporaryFileHoldsNamesStateBlocksAndImage) {
  fresh_state(3);
  mark_image();
  set_text(data_file_name, "RADIO7.410");
  set_text(source_file_name, "LIB.41S");
  eeprom_display_enabled = 1;
  hot_key_popup = 2;
  tick_count = 0x1234;
  merge_mode = 1;
  companion_job = 1;
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  EXPECT_STREQ(data_file_name, "RADIO7.410") << "mode 1 keeps the data file name";

  Bytes file = read_host(in_current("qdx.tmp"));
  ASSERT_EQ(file.size(), 6198u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "QDX71-42");
  Bytes names(30, 0);
  std::memcpy(names.data(), "RADIO7.410", 10);
  std::memcpy(names.data() + 15, "LIB.41S", 7);
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 38), names);
  const Bytes blocks = {1, 2, 0x34, 0x12, 1, 0, 25, 0, 1, 0, 5, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(file.begin() + 38, file.begin() + 54), blocks);
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), image_bytes());
}

TEST_F(DataFileTest, TemporaryFileRestoresStateAndWritesBackTheBytesItDoesNotUse) {
  Bytes file = {'Q', 'D', 'X', '7', '1', '-', '4', '3'};
  Bytes names(30, 0);
  std::memcpy(names.data(), "RADIO7.410", 10);
  std::memcpy(names.data() + 15, "LIB.41S", 7);
  file.insert(file.end(), names.begin(), names.end());
  const Bytes blocks = {1, 0, 0x10, 0x00, 1, 0x11, 25, 0, 2, 0x22, 5, 0, 9, 0xAA, 0xBB, 0xCC};
  file.insert(file.end(), blocks.begin(), blocks.end());
  Bytes image = some_image(5);
  file.insert(file.end(), image.begin(), image.end());
  write_host(in_current("qdx.tmp"), file);

  ASSERT_EQ(load_data_file("qdx.tmp", name_as_given), 0);
  EXPECT_EQ(model_type, model_400_f3);
  EXPECT_EQ(band_index, 2);
  EXPECT_STREQ(data_file_name, "RADIO7.410");
  EXPECT_STREQ(source_file_name, "LIB.41S");
  EXPECT_EQ(eeprom_display_enabled, 1);
  EXPECT_EQ(hot_key_popup, 0);
  EXPECT_EQ(tick_count, 0x10);
  EXPECT_EQ(merge_mode, 1);
  EXPECT_EQ(companion_job, 2);
  EXPECT_EQ(companion_help_topic, 9);
  EXPECT_EQ(image_bytes(), image);

  std::filesystem::remove(in_current("qdx.tmp"));
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  EXPECT_EQ(read_host(in_current("qdx.tmp")), file);
}

TEST_F(DataFileTest, TestModeTemporaryFileSetsTheCompanionJob) {
  companion_job = 1;
  ASSERT_EQ(save_data_file("qdx.tmp", name_for_test_mode), 0);
  EXPECT_EQ(companion_job, 2);
  Bytes file = read_host(in_current("qdx.tmp"));
  ASSERT_EQ(file.size(), 6198u);
  EXPECT_EQ(file[46], 2);
}

TEST_F(DataFileTest, SaveFromTheSaveHotKeyAsksForARedraw) {
  hot_key_popup = 4;
  ASSERT_EQ(save_data_file("HOT.810", name_in_data_dir), 0);
  EXPECT_EQ(pending_command, cmd_redraw);
}

TEST_F(DataFileTest, ResumeRestoresSourceImageAndStateFromBothTemporaryFiles) {
  fresh_state(2);
  mark_image();
  // Whole systems: the temporary source file is loaded as any source file is.
  put_whole_source_system(0, system_block(true, 0, 3, 0x01), 3);
  put_whole_source_system(4, system_block(false, 0, 0, 0x00), 255);
  set_text(source_file_name, "LIB.41S");
  set_text(data_file_name, "RADIO.410");
  merge_mode = 1;
  companion_job = 1;
  Bytes image = image_bytes();
  SourceSnapshot source = source_snapshot();
  // As the hand-over does: the data file first, then the source file.
  ASSERT_EQ(save_data_file("qdx.tmp", name_as_given), 0);
  ASSERT_EQ(save_source_file("qdxs.tmp", name_as_given), 0);
  EXPECT_STREQ(source_file_name, "qdxs.tmp");

  fresh_state(1);
  ASSERT_EQ(resume_from_temporary_files(), 0);
  EXPECT_EQ(model_type, model_400_f1);
  EXPECT_EQ(image_bytes(), image);
  EXPECT_TRUE(source_snapshot() == source);
  EXPECT_STREQ(source_file_name, "LIB.41S");
  EXPECT_STREQ(data_file_name, "RADIO.410");
  EXPECT_EQ(merge_mode, 1);
  EXPECT_EQ(merge_source_loaded, 1);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_TRUE(host_exists(in_current("qdx.tmp"))) << "the temporary files stay until Exit";
}

// ---- the model change rule ----

struct ModelChangeCase {
  int before;
  int file_model;
  const char* identifier;
  bool source_kept;
};

TEST_F(DataFileTest, LoadingAnotherModelEmptiesTheSourceSetExceptTowardsSp) {
  const ModelChangeCase cases[] = {
      {5, 2, "QDX71-41", false}, {2, 5, "QDX71-4S", true}, {3, 5, "QDX71-4S", true}, {4, 5, "QDX71-4S", true},
      {1, 0, "QDX71-91", false}, {1, 1, "QDX71-81", true}, {0, 5, "QDX71-4S", false}};
  for (const ModelChangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + " over model " + std::to_string(c.before));
    fresh_state(c.before);
    put_source_system(0, 30, 0x01, 0);
    set_text(source_file_name, "LIB.XXS");
    write_host(in_data("M.410"), data_file(c.identifier, some_image(2)));
    ASSERT_EQ(load_data_file("M.410", name_in_data_dir), 0);
    EXPECT_EQ(model_type, c.file_model);
    EXPECT_EQ(source_size[0] != 0, c.source_kept);
    if (c.source_kept) {
      EXPECT_STREQ(source_file_name, "LIB.XXS");
    } else {
      EXPECT_EQ(source_block[0], nullptr);
      EXPECT_STREQ(source_file_name, c.file_model == 0 ? "QDX71R.91S" : "QDX71R.41S");
    }
  }
}

// ---- failures ----

TEST_F(DataFileTest, MissingFileGivesTwoWithoutMessage) {
  Bytes image = image_bytes();
  EXPECT_EQ(load_data_file("NONE.810", name_in_data_dir), 2);
  EXPECT_EQ(load_data_file("none.tmp", name_as_given), 2);
  EXPECT_EQ(image_bytes(), image);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(testpc::ScriptedPc::screen_dump().find("Error"), std::string::npos);
}

struct ShortCase {
  const char* name;
  NameMode mode;
  size_t length;
};

TEST_F(DataFileTest, FileShorterThanItsFormIsRefusedAndNothingChanges) {
  const ShortCase cases[] = {
      {"S.810", name_in_data_dir, 0},      {"S.810", name_in_data_dir, 3},     {"S.810", name_in_data_dir, 8},
      {"S.810", name_in_data_dir, 6151},   {"OLD.810", name_in_data_dir, 6143}, {"qdx.tmp", name_as_given, 53},
      {"qdx.tmp", name_as_given, 6197},    {"qdx.tmp", name_as_given, 6152}};
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.length) + " bytes");
    fresh_state(4);
    mark_image();
    put_source_system(2, 25, 0x01, 0);
    set_text(data_file_name, "KEEP.410");
    set_text(source_file_name, "KEEP.41S");
    merge_mode = 1;
    Bytes image = image_bytes();
    SourceSnapshot source = source_snapshot();

    Bytes file;
    if (std::string(c.name) == "OLD.810") {
      file = some_image(4);
      file[0] = 0;
    } else if (c.mode == name_as_given) {
      file = data_file("QDX71-91", Bytes(46, 0));
      Bytes rest = some_image(4);
      file.insert(file.end(), rest.begin(), rest.end());
    } else {
      file = data_file("QDX71-91", some_image(4));
    }
    file.resize(c.length);
    write_host(c.mode == name_as_given ? in_current(c.name) : in_data(c.name), file);
    pc.key(testpc::scan::enter, 13);
    pc.reset_beeps();

    EXPECT_EQ(load_data_file(c.name, c.mode), 1);
    EXPECT_TRUE(box_shows("Invalid Data. Press any key.")) << testpc::ScriptedPc::screen_dump();
    EXPECT_EQ(pc.script_left(), 0u) << "the message waits for a key";
    EXPECT_EQ(image_bytes(), image);
    EXPECT_EQ(model_type, model_400_f3);
    EXPECT_EQ(band_index, 2);
    EXPECT_STREQ(data_file_name, "KEEP.410");
    EXPECT_STREQ(source_file_name, "KEEP.41S");
    EXPECT_EQ(merge_mode, 1);
    EXPECT_TRUE(source_snapshot() == source);
  }
}

TEST_F(DataFileTest, SaveIntoReadOnlyFolderShowsWriteProtectAndWritesNothing) {
  ReadOnlyFolder read_only(data_folder());
  if (!read_only.works()) GTEST_SKIP() << "this machine lets every write through";
  pc.key(testpc::scan::enter, 13);
  EXPECT_EQ(save_data_file("NEW.810", name_in_data_dir), 1);
  EXPECT_TRUE(box_shows("Write Protect. Press any key.")) << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(disk_error, 0);
  EXPECT_FALSE(host_exists(in_data("NEW.810")));
  EXPECT_STREQ(data_file_name, "QDX71R.810");
}

TEST_F(DataFileTest, FailedSaveKeepsThePreviousFile) {
  Bytes old_file = data_file("QDX71-81", some_image(7));
  write_host(in_data("KEEP.810"), old_file);
  mark_image();
  {
    ReadOnlyFolder read_only(data_folder());
    if (!read_only.works()) GTEST_SKIP() << "this machine lets every write through";
    pc.key(testpc::scan::enter, 13);
    EXPECT_EQ(save_data_file("KEEP.810", name_in_data_dir), 1);
    EXPECT_TRUE(box_shows("Write Protect. Press any key.")) << testpc::ScriptedPc::screen_dump();
  }
  EXPECT_EQ(read_host(in_data("KEEP.810")), old_file);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
}

TEST_F(DataFileTest, WriteFailingHalfWayKeepsThePreviousFile) {
  Bytes old_file = data_file("QDX71-81", some_image(7));
  write_host(in_data("KEEP.810"), old_file);
  mark_image();
  // The host refuses to let any file grow past 100 bytes.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  pc.key(testpc::scan::enter, 13);
  int result = save_data_file("KEEP.810", name_in_data_dir);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &before, nullptr);

  EXPECT_EQ(result, 1);
  EXPECT_TRUE(box_shows("Disk not inserted. Press any key.") || box_shows("Disk Full. Press any key."))
      << testpc::ScriptedPc::screen_dump();
  EXPECT_EQ(read_host(in_data("KEEP.810")), old_file);
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_EQ(disk_error, 0);
}

TEST_F(DataFileTest, DeleteRemovesTheFileAndReportsOnlyDiskErrors) {
  write_host(in_data("GONE.810"), Bytes(10, 1));
  EXPECT_EQ(delete_data_file("GONE.810", name_in_data_dir), 0);
  EXPECT_FALSE(host_exists(in_data("GONE.810")));
  EXPECT_EQ(delete_data_file("GONE.810", name_in_data_dir), 1);
  EXPECT_EQ(pc.beeps(), 0);

  write_host(in_data("STAY.810"), Bytes(10, 1));
  ReadOnlyFolder read_only(data_folder());
  if (!read_only.works()) GTEST_SKIP() << "this machine lets every write through";
  pc.key(testpc::scan::enter, 13);
  EXPECT_EQ(delete_data_file("STAY.810", name_in_data_dir), 1);
  EXPECT_TRUE(box_shows("Write Protect. Press any key.")) << testpc::ScriptedPc::screen_dump();
  EXPECT_TRUE(host_exists(in_data("STAY.810")));
}

// ---- New ----

TEST_F(DataFileTest, NewAsksFirstThenResetsImageAndNames) {
  fresh_state(0);
  Bytes fresh = image_bytes();
  mark_image();
  set_text(data_file_name, "MINE.910");
  Bytes marked = image_bytes();

  pc.text("C");
  EXPECT_EQ(new_data(), 0);
  EXPECT_EQ(image_bytes(), marked);
  EXPECT_STREQ(data_file_name, "MINE.910");

  pc.text("O");
  EXPECT_EQ(new_data(), 1);
  EXPECT_EQ(image_bytes(), fresh);
  EXPECT_STREQ(data_file_name, "QDX71R.910");
  EXPECT_STREQ(source_file_name, "QDX71R.91S");
  EXPECT_EQ(pending_command, cmd_esc);
}

// ---- names ----

TEST(FileNames, PathsByNameMode) {
  char path[max_path_size];
  set_text(data_dir, "A:\\QDX71R\\DATA");
  build_file_path(path, sizeof path, "R.810", name_in_data_dir);
  EXPECT_STREQ(path, "A:\\QDX71R\\DATA\\R.810");
  set_text(data_dir, "A:\\");
  build_file_path(path, sizeof path, "R.810", name_in_data_dir);
  EXPECT_STREQ(path, "A:\\R.810");
  build_file_path(path, sizeof path, "qdx.tmp", name_as_given);
  EXPECT_STREQ(path, "qdx.tmp");
  build_file_path(path, sizeof path, "qdx.tmp", name_for_test_mode);
  EXPECT_STREQ(path, "qdx.tmp");
}

TEST(FileNames, CutAndAppendExtensionByModelAndFileType) {
  struct Case {
    int model;
    uint8_t source;
    const char* result;
  };
  const Case cases[] = {{0, 0, "RADIO.910"}, {1, 0, "RADIO.810"}, {2, 0, "RADIO.410"}, {5, 0, "RADIO.410"},
                        {0, 1, "RADIO.91S"}, {1, 1, "RADIO.81S"}, {3, 1, "RADIO.41S"}};
  for (const Case& c : cases) {
    model_type = static_cast<uint8_t>(c.model);
    save_as_source = c.source;
    char name[13] = "RADIO.ABC";
    cut_extension(name);
    EXPECT_STREQ(name, "RADIO");
    append_extension(name);
    EXPECT_STREQ(name, c.result);
  }
  save_as_source = 0;
  char full[13] = "ABCDEFGHIJKL";   // no room left: the extension still ends inside the buffer
  model_type = model_800;
  append_extension(full);
  EXPECT_STREQ(full, "ABCDEFGH.810");
}

TEST(FileNames, SourceNamesAndModelMismatch) {
  struct Case {
    const char* name;
    bool source;
    bool mismatch_for_800;
  };
  const Case cases[] = {{"LIB.81S", true, false},  {"LIB.91S", true, true},  {"LIB.41S", true, true},
                        {"LIB.810", false, false}, {"LIB.910", false, false}, {"LIB", false, false},
                        {"A.B.81S", true, false},  {"LIB.8S", false, false}, {"lib.81s", true, false}};
  model_type = model_800;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_source_name(c.name), c.source);
    EXPECT_EQ(source_model_mismatch(c.name), c.mismatch_for_800);
  }
  model_type = model_400_sp;
  EXPECT_FALSE(source_model_mismatch("LIB.41S"));
  EXPECT_TRUE(source_model_mismatch("LIB.81S"));
  model_type = model_900;
  EXPECT_FALSE(source_model_mismatch("LIB.91S"));
}

}  // namespace

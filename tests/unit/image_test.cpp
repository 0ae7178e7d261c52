// The radio data image: the defaults of a new image for every model, the test-frequency tables, the word
// accessors and the system accessors, on sound images and on images whose system table points anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/image_bytes.h"

namespace {

using Image = std::vector<uint8_t>;

using testpc::image_bytes;

uint16_t word_of(const Image& image, int at) { return static_cast<uint16_t>(image[at] | (image[at + 1] << 8)); }

// A new data set for a model, in the order the program uses: defaults, then the model's test frequencies.
void new_image(int model) {
  model_type = static_cast<uint8_t>(model);
  set_image_defaults();
  set_model_test_frequencies();
}

// Puts a raw system table word and record byte into the image (for images as files may deliver them).
void put_table_word(int n, uint16_t word) {
  radio_image[2 * n] = static_cast<uint8_t>(word & 0xFF);
  radio_image[2 * n + 1] = static_cast<uint8_t>(word >> 8);
}

class ImageDefaults : public ::testing::TestWithParam<int> {};

TEST_P(ImageDefaults, HeaderHoldsTheGeneralDefaultsAndNoSystems) {
  int model = GetParam();
  free_area_count = 0;   // left from an earlier image: the defaults must give the whole free area
  new_image(model);
  Image im = image_bytes();

  for (int n = 0; n < 32; ++n) EXPECT_EQ(word_of(im, 2 * n), 0xFFFF) << "table word " << n;
  EXPECT_EQ(im[0x040], 255) << "system_count";
  for (int n = 0; n < 32; ++n) EXPECT_EQ(im[0x041 + n], 255) << "group_count " << n;
  EXPECT_EQ(free_area_count, 5888);
  EXPECT_EQ(free_area_bytes(), 5888);
  for (int k = 0x100; k < 6144; ++k) ASSERT_EQ(im[k], 0xFF) << "free area byte " << k;

  const std::array<std::pair<int, int>, 13> bytes = {{{0x061, 11},
                                                      {0x062, 3},
                                                      {0x063, 3},
                                                      {0x064, 3},
                                                      {0x065, 3},
                                                      {0x066, 9},
                                                      {0x067, 0xFF},   // Aux switch "N/A": only 0x066 is written
                                                      {0x068, 1},
                                                      {0x069, 1},
                                                      {0x06E, 30},
                                                      {0x06F, 8},
                                                      {0x07B, 0xFF},
                                                      {0x07C, 0xFF}}};
  for (auto [at, value] : bytes) EXPECT_EQ(im[at], value) << "offset 0x" << std::hex << at;
  EXPECT_EQ(aux_switch(), 7);
  EXPECT_EQ(word_of(im, 0x06A), model == 5 ? 0xFF7B : 0xFFFB) << "option_flags";
  EXPECT_EQ(word_of(im, 0x06C), 0xFFF0) << "signalling_flags";
  for (int k = 0x070; k < 0x080; ++k) {
    if (k == 0x07B || k == 0x07C) continue;   // data system and group: 255 (none)
    EXPECT_EQ(im[k], 0xFF) << "password or reserved byte " << k;
  }
  for (int k = 0x0C0; k < 0x100; ++k) EXPECT_EQ(im[k], 0xFF) << "embedded message byte " << k;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ImageDefaults, ::testing::Range(0, 6));

TEST(ImageDefaultsModels, WideBandVariantDiffersFromF1OnlyInTheBandMarker) {
  new_image(2);
  Image f1 = image_bytes();
  new_image(5);
  Image sp = image_bytes();
  for (int k = 0; k < image_size; ++k) {
    if (k == 0x06A) continue;
    ASSERT_EQ(sp[k], f1[k]) << "offset " << k;
  }
  EXPECT_EQ(f1[0x06A] & 0x80, 0x80);
  EXPECT_EQ(sp[0x06A] & 0x80, 0x00);
  EXPECT_EQ(sp[0x06A] | 0x80, f1[0x06A]);
}

TEST(ImageDefaultsModels, DefaultsDoNotTouchTheModelTypeOrTheTestFrequencies) {
  model_type = model_400_f2;
  set_image_defaults();
  EXPECT_EQ(model_type, model_400_f2);
  for (int k = 0x080; k < 0x0C0; ++k) EXPECT_EQ(radio_image[k], 0xFF) << k;
}

// A new image starts with an empty merge source named after the model.
TEST(ImageDefaultsModels, EmptiesTheMergeSourceAndNamesItAfterTheModel) {
  const std::array<std::pair<int, const char*>, 6> names = {{{0, "QDX71R.91S"},
                                                             {1, "QDX71R.81S"},
                                                             {2, "QDX71R.41S"},
                                                             {3, "QDX71R.41S"},
                                                             {4, "QDX71R.41S"},
                                                             {5, "QDX71R.41S"}}};
  for (auto [model, name] : names) {
    uint8_t* block = allocate_source_block(0, 25);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xFF, 25);
    source_group_count[0] = 255;
    source_for_data[3] = 1;
    set_text(source_file_name, "LIBRARY.81S");
    model_type = static_cast<uint8_t>(model);
    set_image_defaults();
    EXPECT_STREQ(source_file_name, name) << "model " << model;
    EXPECT_EQ(source_size[0], 0) << "model " << model;
    EXPECT_EQ(source_block[0], nullptr) << "model " << model;
    EXPECT_EQ(source_for_data[3], 0) << "model " << model;
  }
}

// ---- Test frequencies ----

struct BandCase {
  const char* band;
  void (*routine)();
  int slots;
  std::array<uint16_t, 8> rx, tx;        // stored bits 0-14
  std::array<double, 8> rx_mhz, tx_mhz;  // what they stand for
};

// The frequency a stored test-frequency value stands for, by band.
double mhz_of(const char* band, uint16_t v) {
  if (std::strcmp(band, "800") == 0) return 851.0 + v * 0.0125;
  if (std::strcmp(band, "900") == 0) return 935.0 + (v - 6720) * 0.0125;
  return 300.0 + v * 0.0125;   // 400 MHz, raster flag 1: 12.5 kHz steps
}

const BandCase band_cases[] = {
    {"800", set_test_frequency_defaults_800, 8, {1, 217, 435, 651, 869, 1085, 1303, 1519},
     {1, 217, 435, 651, 869, 1085, 1303, 1519},
     {851.0125, 853.7125, 856.4375, 859.1375, 861.8625, 864.5625, 867.2875, 869.9875},
     {851.0125, 853.7125, 856.4375, 859.1375, 861.8625, 864.5625, 867.2875, 869.9875}},
    {"900", set_test_frequency_defaults_900, 8, {6721, 6778, 6835, 6892, 6948, 7005, 7062, 7118},
     {6721, 6778, 6835, 6892, 6948, 7005, 7062, 7118},
     {935.0125, 935.7250, 936.4375, 937.1500, 937.8500, 938.5625, 939.2750, 939.9750},
     {935.0125, 935.7250, 936.4375, 937.1500, 937.8500, 938.5625, 939.2750, 939.9750}},
    {"F1", set_test_frequency_defaults_f1, 7, {12008, 12048, 13488, 13528, 13640, 15000, 15030},
     {12000, 12040, 13480, 13520, 13560, 14992, 15032},
     {450.1000, 450.6000, 468.6000, 469.1000, 470.5000, 487.5000, 487.8750},
     {450.0000, 450.5000, 468.5000, 469.0000, 469.5000, 487.4000, 487.9000}},
    {"F2", set_test_frequency_defaults_f2, 7, {15048, 15088, 15968, 16008, 16120, 16920, 16944},
     {15040, 15080, 15960, 16000, 16040, 16912, 16952},
     {488.1000, 488.6000, 499.6000, 500.1000, 501.5000, 511.5000, 511.8000},
     {488.0000, 488.5000, 499.5000, 500.0000, 500.5000, 511.4000, 511.9000}},
    {"F3", set_test_frequency_defaults_f3, 7, {8248, 8288, 9248, 9288, 9400, 10360, 10380},
     {8240, 8280, 9240, 9280, 9320, 10352, 10396},
     {403.1000, 403.6000, 415.6000, 416.1000, 417.5000, 429.5000, 429.7500},
     {403.0000, 403.5000, 415.5000, 416.0000, 416.5000, 429.4000, 429.9500}},
};

class ImageTestFrequencies : public ::testing::TestWithParam<BandCase> {};

TEST_P(ImageTestFrequencies, FreshImageHoldsTheBandSlotsAndEmptySlotsAfterThem) {
  const BandCase& c = GetParam();
  model_type = model_800;
  set_image_defaults();
  c.routine();
  for (int k = 0; k < 16; ++k) {
    uint16_t rx = get_word(0x080 + 4 * k);
    uint16_t tx = get_word(0x082 + 4 * k);
    if (k < c.slots) {
      EXPECT_EQ(rx, 0x8000 | c.rx[k]) << c.band << " slot " << k;
      EXPECT_EQ(tx, 0x8000 | c.tx[k]) << c.band << " slot " << k;
      EXPECT_NEAR(mhz_of(c.band, c.rx[k]), c.rx_mhz[k], 1e-6) << c.band << " slot " << k;
      EXPECT_NEAR(mhz_of(c.band, c.tx[k]), c.tx_mhz[k], 1e-6) << c.band << " slot " << k;
    } else {
      EXPECT_EQ(rx, 0xFFFF) << c.band << " slot " << k;
      EXPECT_EQ(tx, 0xFFFF) << c.band << " slot " << k;
    }
  }
}

// Bit 15 is the raster flag of a 400 MHz test frequency: the routines write bits 0-14 only, and an empty
// slot's transmit word takes the receive word's bits 0-14.
TEST_P(ImageTestFrequencies, KeepBitFifteenOfEverySlot) {
  const BandCase& c = GetParam();
  model_type = model_800;
  set_image_defaults();
  for (int k = 0; k < 16; ++k) {
    set_word(0x080 + 4 * k, k % 2 ? 0x0123 : 0x8123);
    set_word(0x082 + 4 * k, k % 2 ? 0x8456 : 0x0456);
  }
  c.routine();
  for (int k = 0; k < 16; ++k) {
    uint16_t rx_bit = k % 2 ? 0 : 0x8000;
    uint16_t tx_bit = k % 2 ? 0x8000 : 0;
    uint16_t rx = k < c.slots ? c.rx[k] : 0x7FFF;
    uint16_t tx = k < c.slots ? c.tx[k] : 0x7FFF;
    EXPECT_EQ(get_word(0x080 + 4 * k), rx_bit | rx) << c.band << " slot " << k;
    EXPECT_EQ(get_word(0x082 + 4 * k), tx_bit | tx) << c.band << " slot " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBand, ImageTestFrequencies, ::testing::ValuesIn(band_cases),
                         [](const auto& info) { return std::string("band_") + info.param.band; });

struct MarkerCase {
  const char* name;
  void (*routine)();
  int model_before;
  int model_after;
  bool marker;   // option_flags bit 7 afterwards
};

TEST(ImageTestFrequencyRoutines, SetTheBandMarkerAndTheModelType) {
  const MarkerCase cases[] = {
      {"F1 on F1", set_test_frequency_defaults_f1, 2, 2, true},
      {"F1 on Sp", set_test_frequency_defaults_f1, 5, 5, false},
      {"F2", set_test_frequency_defaults_f2, 3, 3, true},
      {"F3", set_test_frequency_defaults_f3, 4, 4, true},
      {"800", set_test_frequency_defaults_800, 4, 1, true},
      {"900", set_test_frequency_defaults_900, 1, 0, true},
  };
  for (const MarkerCase& c : cases) {
    for (bool marker_before : {false, true}) {
      set_image_defaults();
      uint16_t flags = static_cast<uint16_t>(marker_before ? 0xA5F5 : 0xA575);
      set_word(0x06A, flags);
      model_type = static_cast<uint8_t>(c.model_before);
      c.routine();
      EXPECT_EQ(model_type, c.model_after) << c.name;
      // Only bit 7 may change.
      EXPECT_EQ(get_word(0x06A), (flags & ~0x0080) | (c.marker ? 0x0080 : 0)) << c.name;
    }
  }
}

// ---- Word accessors ----

TEST(ImageWordAccess, LittleEndianInsideTheImageAndNothingOutside) {
  std::memset(radio_image, 0x11, image_size);
  std::memset(transfer_image, 0x22, image_size);
  set_word(0x100, 0xC18F);
  EXPECT_EQ(radio_image[0x100], 0x8F);
  EXPECT_EQ(radio_image[0x101], 0xC1);
  EXPECT_EQ(get_word(0x100), 0xC18F);
  set_word(6142, 0xABCD);
  EXPECT_EQ(radio_image[6142], 0xCD);
  EXPECT_EQ(radio_image[6143], 0xAB);

  // A word that would reach past either end is neither read nor written.
  Image before = image_bytes();
  for (int at : {-2, -1, 6143, 6144, 100000}) {
    set_word(at, 0x0000);
    EXPECT_EQ(get_word(at), 0xFFFF) << at;
  }
  for (int at : {-1, 6144, 100000}) set_byte(at, 0x00);
  EXPECT_EQ(image_bytes(), before);
  EXPECT_EQ(get_byte(6143), 0xAB);
  EXPECT_EQ(get_byte(6144), 0xFF);
  EXPECT_EQ(get_byte(-1), 0xFF);
  for (int k = 0; k < image_size; ++k) ASSERT_EQ(transfer_image[k], 0x22) << k;
}

TEST(ImageWordAccess, FrequencyBitsKeepBitFifteen) {
  set_image_defaults();
  set_word(0x200, 0x8000);
  set_frequency_bits(0x200, 0xFFFF);
  EXPECT_EQ(get_word(0x200), 0xFFFF);
  set_frequency_bits(0x200, 0x0123);
  EXPECT_EQ(get_word(0x200), 0x8123);
  set_word(0x200, 0x7FFF);
  set_frequency_bits(0x200, 0x8042);
  EXPECT_EQ(get_word(0x200), 0x0042);
}

TEST(ImageWordAccess, AuxSwitchKeepsBitsThreeToSeven) {
  set_image_defaults();
  radio_image[0x067] = 0xA8;
  EXPECT_EQ(aux_switch(), 0);
  set_aux_switch(3);
  EXPECT_EQ(radio_image[0x067], 0xAB);
  set_aux_switch(7);
  EXPECT_EQ(radio_image[0x067], 0xAF);
  EXPECT_EQ(aux_switch(), 7);
}

TEST(ImageCopies, MoveAllBytesBetweenTheBuffers) {
  for (int k = 0; k < image_size; ++k) {
    radio_image[k] = static_cast<uint8_t>(k * 7);
    transfer_image[k] = static_cast<uint8_t>(k * 3 + 1);
  }
  Image working = image_bytes();
  copy_image_to_transfer();
  EXPECT_EQ(Image(transfer_image, transfer_image + image_size), working);
  std::memset(radio_image, 0, image_size);
  copy_transfer_to_image();
  EXPECT_EQ(image_bytes(), working);
}

// ---- Embedded message ----

TEST(ImageMessage, BlankLinesAndNulBytesAreStoredAsErasedBytes) {
  struct Case {
    const char* what;
    int line;
    char text[33];
    int at;
    std::string stored;
  } cases[] = {
      {"text", 0, "HELLO DEALER  1234567890 ABCDEFG", 0x0C0, "HELLO DEALER  1234567890 ABCDEFG"},
      {"blanks", 1, "                                ", 0x0E0, std::string(32, '\xFF')},
      {"text with NUL bytes", 1, "AB\0D", 0x0E0, "AB\xFF" "D" + std::string(28, '\xFF')},
      {"blanks and NUL bytes", 0, "   \0   ", 0x0C0, std::string(32, '\xFF')},
      {"leading blanks", 0, "  X", 0x0C0, "  X" + std::string(29, '\xFF')},
  };
  for (const Case& c : cases) {
    set_image_defaults();
    std::memset(radio_image + 0x0C0, 0x00, 64);
    set_message_line(c.line, c.text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(radio_image + c.at), 32), c.stored) << c.what;
    int other = c.at == 0x0C0 ? 0x0E0 : 0x0C0;
    for (int i = 0; i < 32; ++i) EXPECT_EQ(radio_image[other + i], 0x00) << c.what;
  }
  Image before = image_bytes();
  set_message_line(2, "OUTSIDE");
  set_message_line(-1, "OUTSIDE");
  EXPECT_EQ(image_bytes(), before);
}

// ---- Model names ----

TEST(ImageModelNames, ExactTextsWithTheirBlanks) {
  const char* const expected[] = {"HX-320[900MHz]   ",  "HX-310[800MHz]   ",  "HX-210[400MHz F1]",
                                  "HX-210[400MHz F2]", "HX-210[400MHz F3]", "HX-210[400MHz Sp]"};
  for (int type = 0; type < 6; ++type) {
    EXPECT_STREQ(model_name(type), expected[type]) << type;
    EXPECT_EQ(std::strlen(model_name(type)), 17u) << type;
  }
  // A model type no file or radio should give still names a model.
  EXPECT_STREQ(model_name(6), expected[1]);
  EXPECT_STREQ(model_name(255), expected[1]);
}

// ---- System accessors ----

class ImageSystems : public ::testing::Test {
 protected:
  void SetUp() override { new_image(1); }
};

TEST_F(ImageSystems, NewTrunkingRecordDefaults) {
  set_system_format(0, format_trunking);
  EXPECT_EQ(get_word(0x100), 0xFFFF);   // bit 0 set: trunking, nothing else yet
  init_trunking_system(0);
  EXPECT_EQ(get_word(0x100), 0xC18F);
  EXPECT_EQ(radio_image[0x100 + 24], 0);
  for (int k = 2; k < 24; ++k) EXPECT_EQ(radio_image[0x100 + k], 0xFF) << k;
  EXPECT_EQ(system_format(0), 1);
}

TEST_F(ImageSystems, InitTrunkingLeavesConventionalAndUnusedSystemsAlone) {
  set_system_format(0, format_conventional);
  add_group(0, 0);
  Image before = image_bytes();
  EXPECT_EQ(get_word(0x100), 0xFFFE);
  init_trunking_system(0);   // its record is too short for the trunking fields
  init_trunking_system(1);   // not used
  init_trunking_system(-1);
  init_trunking_system(32);
  EXPECT_EQ(image_bytes(), before);
}

TEST_F(ImageSystems, FormatNameAndRecordOfUsedSystems) {
  set_system_format(0, format_trunking);
  set_system_format(1, format_conventional);
  EXPECT_EQ(system_format(0), 1);
  EXPECT_EQ(system_format(1), 2);
  EXPECT_EQ(system_format(2), 0);
  EXPECT_EQ(system_record(0), 0x100);
  EXPECT_EQ(system_record(1), 0x100 + 25);

  ASSERT_EQ(set_system_name(0, "TRUNK-01"), 0);
  ASSERT_EQ(set_system_name(1, "CONV\0\0\0\0"), 0);
  EXPECT_EQ(std::memcmp(radio_image + 0x100 + 16, "TRUNK-01", 8), 0);
  EXPECT_EQ(std::memcmp(radio_image + 0x119 + 6, "CONV\0\0\0\0", 8), 0);
  uint8_t name[8];
  ASSERT_EQ(get_system_name(0, name), 0);
  EXPECT_EQ(std::memcmp(name, "TRUNK-01", 8), 0);
  ASSERT_EQ(get_system_name(1, name), 0);
  EXPECT_EQ(std::memcmp(name, "CONV\0\0\0\0", 8), 0);
}

TEST_F(ImageSystems, NameOfAnUnusedSystemIsRefused) {
  set_system_format(0, format_trunking);
  Image before = image_bytes();
  uint8_t name[8];
  std::memset(name, 'x', 8);
  EXPECT_EQ(get_system_name(2, name), 1);
  EXPECT_EQ(std::memcmp(name, "xxxxxxxx", 8), 0);   // not copied
  EXPECT_EQ(set_system_name(2, "ABCDEFGH"), 1);
  EXPECT_EQ(set_system_name(0, "\xFF" "BCDEFGH"), 1);   // a text starting with 0xFF is refused
  EXPECT_EQ(get_system_name(32, name), 1);
  EXPECT_EQ(set_system_name(-1, "ABCDEFGH"), 1);
  EXPECT_EQ(image_bytes(), before);
}

TEST_F(ImageSystems, LockoutComesFromTheTableOrTheRecordByScanSwitch) {
  set_system_format(0, format_trunking);
  set_system_format(1, format_conventional);
  // Fresh image: option_flags bit 6 is 1, the lockout is table word bit 14, set to "No" at creation.
  EXPECT_EQ(system_lockout(0), 1);
  put_table_word(0, static_cast<uint16_t>(get_word(0) & ~0x4000));
  EXPECT_EQ(system_lockout(0), 0);
  EXPECT_EQ(system_lockout(1), 1);

  set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0040));   // "Scan list": record bit 7
  EXPECT_EQ(system_lockout(0), 1);
  radio_image[system_record(1)] &= 0x7F;
  EXPECT_EQ(system_lockout(1), 0);
  EXPECT_EQ(system_lockout(0), 1);
}

// A system table word can point anywhere: such a system has no readable record and reads as not used.
struct CorruptRecordCase {
  const char* what;
  uint16_t word;      // table word
  int first_byte_at;  // where a record byte is planted (-1 none)
  uint8_t first_byte;
  int format;         // system_format afterwards
};

TEST_F(ImageSystems, RecordsOutsideTheFreeAreaAreNotRead) {
  const CorruptRecordCase cases[] = {
      {"address in the header", 0x2650, 0x050, 0x01, 0},
      {"address 0", 0x0000, -1, 0, 0},
      {"address just before the free area", 0x26FF, 0x0FF, 0xFE, 0},
      {"trunking record running past the end", 0x2600 + 6144 - 24, 6144 - 24, 0xFF, 0},
      {"conventional record running past the end", 0x2600 + 6144 - 13, 6144 - 13, 0xFE, 0},
      {"conventional record ending on the last byte", 0x2600 + 6144 - 14, 6144 - 14, 0xFE, 2},
      {"trunking record ending on the last byte", 0x2600 + 6144 - 25, 6144 - 25, 0xFF, 1},
      {"address past the image", 0x3FF0, -1, 0, 0},
      {"no record (0x3FFF) but used", 0x3FFF, -1, 0, 0},
  };
  for (const CorruptRecordCase& c : cases) {
    new_image(1);
    set_option_flags(static_cast<uint16_t>(option_flags() & ~0x0040));
    put_table_word(3, c.word);
    if (c.first_byte_at >= 0) radio_image[c.first_byte_at] = c.first_byte;
    Image before = image_bytes();
    EXPECT_EQ(system_format(3), c.format) << c.what;
    uint8_t name[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int got = get_system_name(3, name);
    if (c.format == format_not_used) {
      EXPECT_EQ(got, 1) << c.what;
      EXPECT_EQ(std::memcmp(name, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), 0) << c.what;
      EXPECT_EQ(set_system_name(3, "ABCDEFGH"), 1) << c.what;
      EXPECT_EQ(system_lockout(3), 1) << c.what;
      EXPECT_EQ(readable_record(3), -1) << c.what;
      init_trunking_system(3);
      EXPECT_EQ(image_bytes(), before) << c.what;
    } else {
      EXPECT_EQ(got, 0) << c.what;
      EXPECT_EQ(set_system_name(3, "ABCDEFGH"), 0) << c.what;
      int name_at = c.first_byte_at + (c.format == format_trunking ? 16 : 6);
      EXPECT_EQ(std::memcmp(radio_image + name_at, "ABCDEFGH", 8), 0) << c.what;
    }
  }
}

}  // namespace

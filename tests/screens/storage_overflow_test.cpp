// The box an insert shows when the free area is exhausted, as the user sees it, and the screen that comes
// back after the key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/pc.h"
#include "ui/screen.h"
#include "unit/storage_test_support.h"

namespace {

using storagetest::Bytes;
using storagetest::group_count_of;
using storagetest::image_bytes;
using testpc::ScriptedPc;

class StorageOverflowScreen : public storagetest::StorageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(fill_to_three_bytes());
    for (int row = 0; row < 25; ++row) put_text_direct(0, row, std::string(80, static_cast<char>('A' + row)).c_str());
  }

  // The screen without the clock line, which the wait for a key keeps running.
  static Bytes screen_without_clock() {
    Bytes out(pc::video_memory, pc::video_memory + 25 * 160);
    std::memset(out.data() + 23 * 160, 0, 160);
    return out;
  }
};

TEST_F(StorageOverflowScreen, BoxShowsTheMessageAndWaitsForAKey) {
  EXPECT_TRUE(testpc::run_script([] { add_group(1, 249); })) << "the box waits for a key";
  SCOPED_TRACE(ScriptedPc::screen_dump());
  EXPECT_EQ(ScriptedPc::text_at(21, 10, 38), "Free Area Over Flow !!  Press Any Key.");
  EXPECT_EQ(ScriptedPc::text_at(21, 11, 38), std::string(38, ' '));
  EXPECT_EQ(ScriptedPc::char_at(20, 8), 0xC9);
  EXPECT_EQ(ScriptedPc::char_at(59, 8), 0xBB);
  EXPECT_EQ(ScriptedPc::char_at(20, 13), 0xC8);
  EXPECT_EQ(ScriptedPc::char_at(59, 13), 0xBC);
  EXPECT_EQ(ScriptedPc::char_at(20, 10), 0xBA);
  for (int col = 21; col < 59; ++col) EXPECT_EQ(ScriptedPc::attr_at(col, 10), windows_colour) << col;
  // Outside the box and its shadow the screen is as it was.
  EXPECT_EQ(ScriptedPc::text_at(0, 5, 80), std::string(80, 'F'));
  EXPECT_EQ(ScriptedPc::text_at(0, 10, 20), std::string(20, 'K'));
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(group_count_of(1), 195);
}

TEST_F(StorageOverflowScreen, KeyClosesTheBoxAndNothingIsStored) {
  Bytes screen = screen_without_clock();
  Bytes image = image_bytes();
  pc.key(testpc::scan::space, ' ');
  EXPECT_EQ(add_group(1, 249), 1);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(screen_without_clock(), screen);
  EXPECT_EQ(image_bytes(), image);
  EXPECT_EQ(free_area_count, 3);

  // A repeater (5 bytes) does not fit either; a deleted group makes room for one.
  pc.enter();
  EXPECT_EQ(add_repeater(1, 10), 1);
  EXPECT_EQ(pc.script_left(), 0u);
  EXPECT_EQ(delete_group(1, 0), 0);
  EXPECT_EQ(add_repeater(1, 10), 0);
  EXPECT_EQ(free_area_count, 11);
  EXPECT_EQ(screen_without_clock(), screen);
}

}  // namespace

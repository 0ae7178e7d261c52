// What the tests of the trunking editor and its windows share, and with them the tests of the conventional
// editor: the home screen's fresh working state, an editor run over the home screen as the system information
// screen opens it, a scripted PC that can look at the screen in the middle of a script, makers of groups,
// and rounds of damaged images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "unit/storage_test_support.h"
#include "editors/data_group_check.h"
#include "editors/fixed_revert_call_window.h"
#include "editors/group_copy_window.h"
#include "editors/jump_group_window.h"
#include "editors/scan_list_window.h"
#include "editors/system_data_window.h"
#include "editors/trunking_editor.h"
#include "shell_fixture.h"
#include "state/window_places.h"
#include "support/image_bytes.h"
#include "ui/slots.h"

namespace trunkingtest {

using Bytes = std::vector<uint8_t>;

// The scripted PC with checkpoints: check(f) runs f when the program first waits for a key after every key
// scripted before it has been taken, so that a test can look at the screen in the middle of a script.
class CheckedPc : public testpc::ScriptedPc {
 public:
  CheckedPc& check(std::function<void()> f) {
    checks_.push_back({taken_ + script_left(), std::move(f)});
    return *this;
  }
  size_t checks_left() const { return checks_.size(); }

  void wait(uint64_t deadline_us, bool for_keys) override {
    if (for_keys && pc::queued_events() == 0 && !checks_.empty() && taken_ == checks_.front().first) {
      std::function<void()> f = std::move(checks_.front().second);
      checks_.erase(checks_.begin());
      f();
    }
    size_t before = script_left();
    testpc::ScriptedPc::wait(deadline_us, for_keys);
    if (script_left() < before) ++taken_;
  }

 private:
  std::vector<std::pair<size_t, std::function<void()>>> checks_;   // (steps taken before it, check)
  size_t taken_ = 0;
};

using testpc::repeat;
using shelltest::padded;

using testpc::image_bytes;

// Image offset of group k + 1 of system n as the packed order places it, read without the editor's code.
inline int group_at(int n, int k) {
  storagetest::Layout layout = storagetest::read_layout();
  const storagetest::Packed& s = layout.systems[n];
  for (size_t i = 0; i < s.groups.size(); ++i)
    if (s.groups[i] == k + 1) return s.group_at[i];
  return -1;
}

// Both editors and every window at their start places, as a program start has them (the shell fixture's
// full reset), and the menu bar line they redraw.
class EditorScreenTest : public shelltest::ShellTestOn<CheckedPc> {
 protected:
  static constexpr int still_open = -1;

  void SetUp() override {
    ShellTestOn<CheckedPc>::SetUp();
    editor_menu_bar_line = draw_menu_bar_line;
  }

  void TearDown() override {
    editor_menu_bar_line = nullptr;
    ShellTestOn<CheckedPc>::TearDown();
  }

  // `editor` on system n as the home screen opens it (its screen held in slot::editor_home), until it returns (its
  // result) or waits for a key when the script has run out (still_open). Every checkpoint must have run.
  int run_over_home(int (*editor)(int), int n) {
    reset_screen_state();
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    draw_home_frame();
    open_slot(slot::editor_home);
    int result = still_open;
    testpc::run_script([&] { result = editor(n); });
    EXPECT_EQ(pc.checks_left(), 0u) << "the editor closed before a checkpoint";
    return result;
  }

  // A system made as the System Format pop-up makes it.
  static void make_system(int n, int format) { make_system_of_format(n, format); }

  // A group name of up to 8 bytes at image offset `at`, 0 padded; an empty name leaves the bytes.
  static void put_group_name(int at, const char* name) {
    if (!name[0]) return;
    std::memset(radio_image + at, 0, 8);
    std::memcpy(radio_image + at, name, std::min<size_t>(8, std::strlen(name)));
  }
};

class EditorTest : public EditorScreenTest {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    make_system(0, 1);
  }

  int run_editor(int n = 0) { return run_over_home(trunking_editor, n); }

  // Group k + 1 of system n through the group storage, with its IDs, name (up to 8 bytes, 0 padded) and
  // flag word.
  static void make_group(int n, int k, int encode, int decode, const char* name, uint16_t flags) {
    ASSERT_EQ(add_group(n, k), 0) << "group " << k + 1;
    int at = group_at(n, k);
    ASSERT_GE(at, 0);
    radio_image[at + 1] = static_cast<uint8_t>(decode);
    radio_image[at + 2] = static_cast<uint8_t>(encode);
    radio_image[at + 3] = static_cast<uint8_t>(flags & 0xFF);
    radio_image[at + 4] = static_cast<uint8_t>(flags >> 8);
    put_group_name(at + 5, name);
  }

  static void add_groups(int n, int count) {
    for (int k = 0; k < count; ++k) ASSERT_EQ(add_group(n, k), 0) << "group " << k + 1;
  }

  // The 69 cells of table row r (0-9) from the window's column 2.
  static std::string row(int r) { return testpc::ScriptedPc::text_at(4, 9 + r, 69); }
  static std::string utf8(int col, int row, int len) { return shelltest::screen_utf8(col, row, len); }
};

// Images as files and radios deliver them, damaged at random from the test's seed, for the fixture `Editor`
// with its run_editor.
template <class Editor>
class DamagedImageTest : public Editor, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::mt19937 rng;
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

  // Twelve rounds: `damage(round)` makes an image, and the editor runs `script` on each of the first eight
  // systems in the editor's `format`. The editor draws and edits without reaching outside the image (the
  // sanitizer build checks every access), keeps the free area in range, and leaves the neighbouring buffer
  // and the header's feature fields alone.
  void edit_damaged_images(int format, const std::function<void(int round)>& damage,
                           const std::function<void()>& script) {
    rng.seed(this->GetParam());
    int editors = 0;
    for (int round = 0; round < 12; ++round) {
      damage(round);
      Bytes header(radio_image + 0x061, radio_image + 0x100);
      for (int k = 0; k < image_size; ++k) transfer_image[k] = static_cast<uint8_t>((k + round) % 20 + 1);
      Bytes neighbour(transfer_image, transfer_image + image_size);
      for (int n = 0; n < 8; ++n) {
        if (system_format(n) != format) continue;
        ++editors;
        script();
        this->run_editor(n);
        // Keys the editor did not take (it stepped to a system of the other editor) answer nothing else.
        testpc::run_script([] { for (;;) wait_key(); });
        ASSERT_LE(free_area_count, 5888);
        int free_bytes = free_area_bytes();
        ASSERT_TRUE(free_bytes >= 0 && free_bytes <= 5888) << free_bytes;
      }
      Bytes now(radio_image + 0x061, radio_image + 0x100);
      // The fixed-call group (F10) is the only header field the editor writes.
      now[0x068 - 0x061] = header[0x068 - 0x061];
      now[0x069 - 0x061] = header[0x069 - 0x061];
      ASSERT_EQ(now, header) << "round " << round;
      ASSERT_EQ(Bytes(transfer_image, transfer_image + image_size), neighbour) << "round " << round;
    }
    EXPECT_GT(editors, 12);
  }
};

}  // namespace trunkingtest

// What the tests of the trunking editor and its windows share: the home screen's fresh working state with
// system 1 trunking, the editor run over the home screen as the system information screen opens it, a
// scripted PC that can look at the screen in the middle of a script, and makers of groups.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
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

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

using shelltest::padded;

inline Bytes image() { return Bytes(radio_image, radio_image + image_size); }

// Image offset of group k + 1 of system n as the packed order places it, read without the editor's code.
inline int group_at(int n, int k) {
  storagetest::Layout layout = storagetest::read_layout();
  const storagetest::Packed& s = layout.systems[n];
  for (size_t i = 0; i < s.groups.size(); ++i)
    if (s.groups[i] == k + 1) return s.group_at[i];
  return -1;
}

class EditorTest : public shelltest::ShellTestOn<CheckedPc> {
 protected:
  static constexpr int still_open = -1;

  void SetUp() override {
    ShellTestOn<CheckedPc>::SetUp();
    group_table_col = 2;
    group_table_row = 4;
    system_data_col = 24;
    system_data_row = 4;
    scan_list_col = 24;
    scan_list_row = 4;
    jump_group_col = 25;
    jump_group_row = 8;
    group_copy_col = 29;
    group_copy_row = 8;
    fixed_revert_col = 29;
    fixed_revert_row = 7;
    warn_box_col = 20;
    warn_box_row = 7;
    editor_menu_bar_line = draw_menu_bar_line;
    make_system(0, 1);
  }

  void TearDown() override {
    editor_menu_bar_line = nullptr;
    ShellTestOn<CheckedPc>::TearDown();
  }

  // The editor on system n as the home screen opens it (its screen held in slot 4), until it returns (its
  // result) or waits for a key when the script has run out (still_open). Every checkpoint must have run.
  int run_editor(int n = 0) {
    reset_screen_state();
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    draw_home_frame();
    open_slot(4);
    int result = still_open;
    testpc::run_script([&] { result = trunking_editor(n); });
    EXPECT_EQ(pc.checks_left(), 0u) << "the editor closed before a checkpoint";
    return result;
  }

  // A system made as the System Format pop-up makes it.
  static void make_system(int n, int format) { apply_system_format(n, format); }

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
    if (name[0]) {
      std::memset(radio_image + at + 5, 0, 8);
      std::memcpy(radio_image + at + 5, name, std::min<size_t>(8, std::strlen(name)));
    }
  }

  static void add_groups(int n, int count) {
    for (int k = 0; k < count; ++k) ASSERT_EQ(add_group(n, k), 0) << "group " << k + 1;
  }

  // The 69 cells of table row r (0-9) from the window's column 2.
  static std::string row(int r) { return testpc::ScriptedPc::text_at(4, 9 + r, 69); }
  static std::string utf8(int col, int row, int len) { return shelltest::screen_utf8(col, row, len); }
};

}  // namespace trunkingtest

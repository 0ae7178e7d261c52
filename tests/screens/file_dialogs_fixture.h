// What the tests of the file dialogs and the directory browsers share: a scripted PC whose drive A: holds
// the data directory A:\DATA, a fresh working state of the 800 MHz model, plenty of free space unless a
// test says otherwise, and readers of the screen and of the files on the drive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "file_screens/directory_browser.h"
#include "file_screens/file_dialogs.h"
#include "image/image.h"
#include "image/source_image.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace filetest {

using testpc::ScriptedPc;

class FileDialogTest : public testpc::ScreenFixture {
 protected:
  FileDialogTest() {
    build_extension_table();
    model_type = model_800;
    band_index = 0;
    set_image_defaults();
    set_test_frequency_defaults_800();
    set_text(data_dir, "A:\\DATA");
    set_text(data_file_name, "QDX71R.810");
    clear_source_image();
    merge_source_loaded = 0;
    save_as_source = 0;
    pc::free_space_override = 1 << 20;
    std::filesystem::create_directories(data_folder());
  }
  ~FileDialogTest() override {
    pc::free_space_override = -1;
    free_source_image();
    hot_key_windows = HotKeyWindows{};
  }

  // A blank screen with no slot open, for a second run in the same test.
  static void fresh_screen() {
    reset_screen_state();
    std::memset(pc::video_memory, 0, sizeof pc::video_memory);
  }

  std::string data_folder() const { return pc.drive_folder('A') + "/DATA"; }
  std::string data_path(const std::string& name) const { return data_folder() + "/" + name; }

  void make_file(const std::string& name, const std::vector<uint8_t>& bytes = {}) const {
    std::ofstream out(data_path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A new-form data file of `identifier` whose image is all `fill`.
  void make_data_file(const std::string& name, const char* identifier = "QDX71-81", uint8_t fill = 0x11) const {
    std::vector<uint8_t> bytes(data_file_bytes, fill);
    std::copy(identifier, identifier + 8, bytes.begin());
    make_file(name, bytes);
  }
  // A new-form source file of `identifier` with one system of `size` bytes in slot 1.
  // Slot 1 holds a trunking system with `repeaters` repeater entries and 3 groups: 64 + 5 x repeaters bytes.
  void make_source_file(const std::string& name, const char* identifier, int repeaters) const {
    uint16_t size = static_cast<uint16_t>(trunking_record_size + repeater_entry_size * repeaters + 13 * 3);
    size_t block = 8 + source_table_size;
    std::vector<uint8_t> bytes(block + size, 0x01);
    std::copy(identifier, identifier + 8, bytes.begin());
    std::fill(bytes.begin() + 8, bytes.begin() + static_cast<std::ptrdiff_t>(block), 0);
    bytes[8] = static_cast<uint8_t>(size & 0xFF);
    bytes[9] = static_cast<uint8_t>(size >> 8);
    bytes[8 + 40] = 3;
    bytes[block + repeater_count_at] = static_cast<uint8_t>(repeaters);
    for (int k = 0; k < repeaters; ++k) bytes[block + trunking_record_size + repeater_entry_size * k] = static_cast<uint8_t>(k + 1);
    for (int g = 0; g < 3; ++g)
      bytes[block + trunking_record_size + repeater_entry_size * repeaters + 13 * g] = static_cast<uint8_t>(g + 1);
    make_file(name, bytes);
  }
  // "F01.810" .. as many as asked.
  void make_numbered_files(int count) const {
    for (int i = 1; i <= count; ++i) make_file(numbered(i));
  }
  static std::string numbered(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%02d.810", i);
    return name;
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(data_path(name)); }
  std::vector<uint8_t> file_bytes(const std::string& name) const {
    std::ifstream in(data_path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string text_at(int col, int row, int len) { return ScriptedPc::text_at(col, row, len); }
  static uint8_t attr_at(int col, int row) { return ScriptedPc::attr_at(col, row); }
  static uint8_t char_at(int col, int row) { return ScriptedPc::char_at(col, row); }
  static std::string dump() { return ScriptedPc::screen_dump(); }
  // The screen from (col, row) as UTF-8, for expectations written with the box characters.
  static std::string utf8_at(int col, int row, int len) {
    std::string out;
    for (int i = 0; i < len; ++i) out += pc::cp437_utf8(ScriptedPc::char_at(col + i, row));
    return out;
  }
  // `text` centred in `width` cells, as the boxes show their lines.
  static std::string centred(const std::string& text, int width) {
    int left = (width - static_cast<int>(text.size())) / 2;
    return std::string(static_cast<size_t>(left), ' ') + text +
           std::string(static_cast<size_t>(width - left) - text.size(), ' ');
  }
  // The message of an error box ("Error !" above it).
  static std::string error_box_message() { return text_at(21, 12, 38); }
};

}  // namespace filetest

// The storage of the free area on a loaded image, driven by a script of operations: whatever the image
// holds, no operation reads or writes outside its 6144 bytes (the sanitizers and the staging copy beside
// it watch), none touches the header's feature fields, every address a walk gives lies inside the image,
// and a consistent image stays consistent.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "image/image.h"
#include "image/storage.h"

namespace {

constexpr int image_end_address = image_address_base + image_size;
constexpr int feature_fields_at = tot_tel_at;   // 0x61-0xFF: no storage operation's business

void check_address(int address, int record_size, bool exists, const char* what) {
  if (address == 0) {
    if (exists) fuzz::finding(std::string(what) + ": an existing record has no address");
    return;
  }
  if (address < free_area_address || address > image_end_address)
    fuzz::finding(std::string(what) + ": address outside the free area");
  if (exists && address + record_size > image_end_address)
    fuzz::finding(std::string(what) + ": an existing record runs past the image");
}

void check_walks(int n, int k) {
  int g = k % max_group_count, r = k % max_repeater_count;
  int group_size = system_format(n) == format_conventional ? conventional_group_size : trunking_group_size;
  bool has_group = group_exists(n, g) != 0;
  check_address(group_address(n, g), group_size, has_group, "group_address");
  check_address(group_insert_address(n, g), 0, false, "group_insert_address");
  bool has_repeater = repeater_exists(n, r) != 0;
  check_address(repeater_address(n, r), repeater_entry_size, has_repeater, "repeater_address");
  check_address(repeater_insert_address(n, r), 0, false, "repeater_insert_address");
  int start = system_start_address(n);
  if (start < free_area_address) fuzz::finding("system_start_address below the free area");
  int bytes = system_size(n);
  if (bytes < 0) fuzz::finding("negative system size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::fresh_state(1);
  bool built = fuzz::make_image(in);
  bool consistent = fuzz::image_consistent();
  if (built && !consistent) fuzz::finding("an image made by the storage operations is not consistent");
  fuzz::guard_transfer_image();
  uint8_t features[header_size - feature_fields_at];
  std::memcpy(features, radio_image + feature_fields_at, sizeof features);

  for (int step = 0; step < 64 && !in.empty(); ++step) {
    // A refused insert shows the overflow box and waits for a key.
    if (fuzz::machine().script_left() == 0) fuzz::script_enters(1);
    uint8_t op = in.byte();
    int n = in.byte() % system_slots;
    int k = in.byte();
    char what[64];
    std::snprintf(what, sizeof what, "step %d: operation %d on system %d, index %d", step, op % 12, n + 1, k);
    switch (op % 12) {
      case 0: set_system_format(n, k % 3); break;
      case 1: add_group(n, k % 256); break;
      case 2: delete_group(n, k % 256); break;
      case 3: add_repeater(n, k % 24); break;
      case 4: delete_repeater(n, k % 24); break;
      case 5: add_to_scan_lists(n); break;
      case 6: remove_from_scan_lists(n); break;
      case 7: count_systems(); break;
      case 8: free_area_count = static_cast<uint16_t>(free_area_bytes()); break;
      case 9:
        for (int m = 0; m < system_slots; ++m) check_walks(m, k);
        break;
      case 10:
      case 11: {
        // Raw byte moves as the editors make them: any address and length. They leave the counts behind,
        // so the image need not stay consistent.
        int address = image_address_base + in.word() % (image_size + 64);
        int length = in.word() % 6200;
        if (op % 12 == 10)
          insert_bytes(n, address, length);
        else
          delete_bytes(n, address, length);
        consistent = false;
        break;
      }
    }
    if (op % 12 == 0) {
      // The home screen keeps the scan lists and a new trunking system's fields in step with the format.
      if (system_format(n) == format_not_used)
        remove_from_scan_lists(n);
      else
        add_to_scan_lists(n);
      if (system_format(n) == format_trunking) init_trunking_system(n);
    }
    check_walks(n, k);
    if (free_area_count > free_area_size) fuzz::finding(std::string(what) + ": free_area_count above 5888");
    if (free_area_bytes() < 0) fuzz::finding(std::string(what) + ": free_area_bytes below 0");
    if (std::memcmp(features, radio_image + feature_fields_at, sizeof features) != 0)
      fuzz::finding(std::string(what) + ": the header's feature fields changed");
    if (!fuzz::transfer_image_untouched()) fuzz::finding(std::string(what) + ": the staging copy changed");
    if (consistent && !fuzz::image_consistent())
      fuzz::finding(std::string(what) + ": the image is no longer consistent");
  }
  return 0;
}

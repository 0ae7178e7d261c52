// The merge screen driven by a key script over any image and any source set a source file can bring:
// assignments in both directions and F7 copies. Whatever the keys, nothing outside the image and the source
// blocks is touched (the sanitizers and the staging copy watch), and copies between a consistent image and a
// consistent source set keep both consistent.
#include <cstring>
#include <string>

#include "editors/merge_screen.h"
#include "file_screens/file_operations.h"
#include "files/image_check.h"
#include "files/source_file.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "shell/home_screen.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "ui/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::fresh_state(in.byte() % 6);
  // A source file first (its length, then its bytes; 0 for none), loaded as File > Load loads it.
  size_t length = 0;
  const uint8_t* file = in.take(in.word(), &length);
  if (length > 0) {
    if (!fuzz::write_host_file(fuzz::current_folder() + "/MERGE.81S", file, length))
      fuzz::finding("cannot write the file");
    fuzz::script_enters(3);
    load_source_file("MERGE.81S", name_as_given);
    fuzz::machine().clear_script();
  }
  bool consistent = fuzz::make_image(in) || fuzz::image_consistent();
  static CheckReport report;
  for (int s = 0; s < source_slots && consistent; ++s) {
    clear_report(&report);
    if (source_block[s] && check_source_block(s + 1, source_block[s], source_size[s], source_group_count[s], &report))
      consistent = false;
  }
  fuzz::guard_transfer_image();
  fuzz::script_keys(in, 400);

  merge_mode = 1;
  reset_merge_screen_state();
  merge_menu_bar_line = draw_menu_bar_line;
  reset_screen_state();
  draw_home_frame();
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  fuzz::run_screen(merge_screen);

  if (!fuzz::transfer_image_untouched()) fuzz::finding("the staging copy changed");
  if (consistent && !fuzz::image_consistent()) fuzz::finding("a consistent image is no longer consistent");
  for (int s = 0; s < source_slots && consistent; ++s) {
    if (!source_block[s]) continue;
    clear_report(&report);
    // Copies between a sound image and a sound source set keep both sound.
    if (check_source_block(s + 1, source_block[s], source_size[s], source_group_count[s], &report) != 0)
      fuzz::finding(std::string("source block: ") + report.lines[0]);
  }
  return 0;
}

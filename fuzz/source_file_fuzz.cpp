// Source files of the system merge of any content and length, loaded as File > Load loads them: each loads
// whole (every system one record with exactly the entries its counts name) or is refused with the source
// set and the image as they were; a loaded set saved and loaded again is the same set.
#include <cstring>
#include <string>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/image_check.h"
#include "files/source_file.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "image/source_image.h"
#include "state/state.h"
#include "support/working_state.h"

namespace {

const char* const names[] = {"FUZZ.81S", "FUZZ.91S", "FUZZ.41S", "FUZZ.S"};
const char* const saved_names[] = {"BACK.81S", "BACK.91S", "BACK.41S", "BACK.S"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  fuzz::fresh_state(how % 6);
  int which = (how >> 3) % 4;
  // What the user answers when the file's model asks to clear the data: Ok or Cancel.
  uint8_t answer = in.byte();
  if (answer & 1)
    fuzz::machine().enter();
  else
    fuzz::machine().text("C");
  fuzz::script_enters(2);   // for the failure messages
  size_t length = 0;
  const uint8_t* file = in.take(in.left(), &length);
  if (!fuzz::write_host_file(fuzz::data_folder() + "/" + names[which], file, length))
    fuzz::finding("cannot write the input file");

  testpc::SourceSnapshot before = testpc::source_snapshot();
  uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  int result = load_source_file(names[which], name_in_data_dir);
  if (result != 0) {
    if (result != 1) fuzz::finding("a file that is there did not open");
    if (!(testpc::source_snapshot() == before)) fuzz::finding("a refused source file changed the source set");
    if (std::memcmp(radio_image, image_before, image_size) != 0)
      fuzz::finding("a refused source file changed the image");
    return 0;
  }
  static CheckReport report;
  for (int s = 0; s < source_slots; ++s) {
    if (!source_block[s]) continue;
    clear_report(&report);
    if (check_source_block(s + 1, source_block[s], source_size[s], source_group_count[s], &report) != 0)
      fuzz::finding(std::string("loaded source block: ") + report.lines[0]);
  }
  if (!is_known_model(model_type)) fuzz::finding("model out of range");

  // Saved and loaded again: the same set.
  testpc::SourceSnapshot loaded = testpc::source_snapshot();
  fuzz::machine().clear_script();
  fuzz::script_enters(2);
  if (save_source_file(saved_names[which], name_in_data_dir) != 0) fuzz::finding("the loaded set could not be saved");
  clear_source_image();
  if (load_source_file(saved_names[which], name_in_data_dir) != 0) fuzz::finding("the saved set did not load");
  if (!(testpc::source_snapshot() == loaded)) fuzz::finding("the saved set loaded differently");
  return 0;
}

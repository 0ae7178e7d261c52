// The temporary files "qdx.tmp" and "qdxs.tmp" of any content, as a program resumes from them at start:
// the working state that comes back is one the programs can work with, whatever the files held.
#include <cstring>
#include <string>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/image_check.h"
#include "files/source_file.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "state/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  fuzz::fresh_state(how % 6);
  // The first word is the length of "qdx.tmp"; the rest of the input is "qdxs.tmp".
  size_t data_length = 0, source_length = 0;
  const uint8_t* data_file = in.take(in.word(), &data_length);
  const uint8_t* source_file = in.take(in.left(), &source_length);
  if (!fuzz::write_host_file(fuzz::current_folder() + "/qdx.tmp", data_file, data_length) ||
      !fuzz::write_host_file(fuzz::current_folder() + "/qdxs.tmp", source_file, source_length))
    fuzz::finding("cannot write the input files");
  fuzz::script_enters(4);   // for the failure messages

  uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  int result = resume_from_temporary_files();
  DataFileView view;
  int parsed = parse_data_file(data_file, static_cast<long>(data_length), 1, "qdx.tmp", &view);
  if (result == 0) {
    if (parsed != 0) fuzz::finding("a temporary file shorter than its form was taken");
    if (std::memcmp(radio_image, view.image, image_size) != 0) fuzz::finding("the image is not the temporary file's");
  } else {
    // "qdxs.tmp" may have brought another model, and with it that model's test frequencies and the mark of
    // the wide-band variant; nothing else.
    uint8_t model_before = static_cast<uint8_t>(how % 6);
    if (model_type != model_before) {
      std::memcpy(image_before + test_frequency_at, radio_image + test_frequency_at, 4 * test_frequency_slots);
      image_before[option_flags_at] = static_cast<uint8_t>((image_before[option_flags_at] & ~option_band_marker_bit) |
                                                           (radio_image[option_flags_at] & option_band_marker_bit));
    }
    for (int i = 0; i < image_size; ++i)
      if (radio_image[i] != image_before[i])
        fuzz::finding("a refused temporary file changed the image at offset " + std::to_string(i));
  }
  if (!is_known_model(model_type) || band_index > 3) fuzz::finding("model or band out of range");
  if (!std::memchr(data_file_name, 0, file_name_size) || !std::memchr(source_file_name, 0, file_name_size))
    fuzz::finding("a file name without its terminator");
  static CheckReport report;
  for (int s = 0; s < source_slots; ++s) {
    if (!source_block[s]) continue;
    clear_report(&report);
    if (check_source_block(s + 1, source_block[s], source_size[s], source_group_count[s], &report) != 0)
      fuzz::finding(std::string("resumed source block: ") + report.lines[0]);
  }
  // What the home screen does next with whatever came back.
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  count_systems();
  return 0;
}

// Data files (new and old form) and the temporary data file "qdx.tmp" of any content and length, loaded as
// File > Load and the resume load them: each loads whole or is refused with the working state as it was;
// the structure check and the summary then take whatever image the file held.
#include <cstring>
#include <string>

#include "file_screens/file_operations.h"
#include "files/data_file.h"
#include "files/image_check.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "state/state.h"

namespace {

// The names a file can be loaded under: the extension names the model of an old-form file.
const char* const names[] = {"FUZZ.810", "FUZZ.910", "FUZZ.410", "FUZZ.81S", "FUZZ", "FUZZ.4", "qdx.tmp"};

bool is_text(const char* text, int size) { return std::memchr(text, 0, static_cast<size_t>(size)) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  fuzz::fresh_state(how % 6);
  const char* name = names[(how >> 3) % 7];
  NameMode mode = std::strcmp(name, "qdx.tmp") == 0 ? name_as_given : name_in_data_dir;
  std::string host = (mode == name_as_given ? fuzz::current_folder() : fuzz::data_folder()) + "/" + name;
  size_t length = 0;
  const uint8_t* file = in.take(in.left(), &length);
  if (!fuzz::write_host_file(host, file, length)) fuzz::finding("cannot write the input file");

  uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  uint8_t model_before = model_type, band_before = band_index;
  std::string data_name(data_file_name), source_name(source_file_name);
  fuzz::script_enters(2);   // for "Invalid Data. Press any key."

  int result = load_data_file(name, mode);
  char path[max_path_size];
  build_file_path(path, sizeof path, name, mode);
  DataFileView view;
  int parsed = parse_data_file(file, static_cast<long>(length), mode, path, &view);
  if (result == 0) {
    if (parsed != 0) fuzz::finding("a file that does not hold its whole form was loaded");
    if (std::memcmp(radio_image, view.image, image_size) != 0) fuzz::finding("the image is not the file's");
    if (!is_known_model(model_type) || band_index > 3) fuzz::finding("model or band out of range");
    if (!is_text(data_file_name, file_name_size) || !is_text(source_file_name, file_name_size))
      fuzz::finding("a file name without its terminator");
  } else {
    if (result != 1) fuzz::finding("a file that is there did not open");
    if (parsed == 0) fuzz::finding("a whole file was refused");
    if (std::memcmp(radio_image, image_before, image_size) != 0) fuzz::finding("a refused file changed the image");
    if (model_type != model_before || band_index != band_before) fuzz::finding("a refused file changed the model");
    if (data_name != data_file_name || source_name != source_file_name)
      fuzz::finding("a refused file changed the file names");
  }

  // The check and the summary of qdxtool on whatever image the file held.
  static CheckReport report;
  static SystemSummary systems[32];
  clear_report(&report);
  check_image(radio_image, &report);
  int used = summarize_image(radio_image, systems);
  if (used < 0 || used > 32) fuzz::finding("summary count out of range");
  image_free_bytes(radio_image);
  return 0;
}

// The edit-data report over any image of any model: whatever the records hold, the report prints what can
// be read of them, changes nothing (image, model, file name), and nothing outside the image is read (the
// sanitizers and the staging copy beside it watch).
#include <cstring>
#include <string>

#include "print/report.h"
#include "fuzz_support.h"
#include "image/image.h"
#include "pc/printer.h"
#include "state/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::fresh_state(in.byte() % 6);
  fuzz::make_image(in);
  fuzz::guard_transfer_image();
  uint8_t image_before[image_size];
  std::memcpy(image_before, radio_image, image_size);
  uint8_t model = model_type;
  std::string name(data_file_name);

  std::string printed;
  pc::printer_capture = &printed;
  print_edit_data();
  pc::printer_reset();

  if (std::memcmp(radio_image, image_before, image_size) != 0) fuzz::finding("the report changed the image");
  if (!fuzz::transfer_image_untouched()) fuzz::finding("the report changed the staging copy");
  if (model_type != model || name != data_file_name) fuzz::finding("the report changed the model or the file name");
  if (printed.empty()) fuzz::finding("the report printed nothing");
  return 0;
}

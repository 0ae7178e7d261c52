// The working image as bytes, for tests that compare it before and after.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace testpc {

inline std::vector<uint8_t> image_bytes() { return std::vector<uint8_t>(radio_image, radio_image + image_size); }

}  // namespace testpc

// The refusals of the image operations. image/ draws nothing: an operation that refuses says so in its
// result (insert_bytes 0, add_group 1, a system left not used, allocate_source_block nullptr) and tells
// refusal_notice, where a program with screens registers its box (install_refusal_boxes, ui/dialogs.h).
// Without one a refusal is only the result: qdxtool and radiosim show nothing.
#pragma once

#include <cstdint>

enum class Refusal : uint8_t {
  free_area_full,   // an insert that the free area cannot take (image/storage.h)
  out_of_memory,    // a source block that got no buffer (image/source_image.h)
};

extern void (*refusal_notice)(Refusal why);

// Tells refusal_notice, when one is registered.
void notice_refusal(Refusal why);

#include "image/source_image.h"

#include <cstdlib>
#include <cstring>

#include "image/image.h"
#include "image/model.h"
#include "image/refusal.h"
#include "state/state.h"

uint16_t source_size[source_slots];
uint8_t source_group_count[source_slots];
uint8_t* source_block[source_slots];
uint8_t source_for_data[merge_data_rows];
uint8_t data_for_source[source_slots];
long source_memory_limit = -1;

namespace {

long source_bytes_in_use() {
  long total = 0;
  for (int s = 0; s < source_slots; ++s)
    if (source_block[s]) total += source_size[s];
  return total;
}

}  // namespace

void release_source_block(int s) {
  std::free(source_block[s]);
  source_block[s] = nullptr;
  source_size[s] = 0;
  source_group_count[s] = 0;
}

uint8_t* allocate_source_block(int s, uint16_t size) {
  release_source_block(s);
  if (size == 0) return nullptr;
  uint8_t* block = nullptr;
  if (source_memory_limit < 0 || source_bytes_in_use() + size <= source_memory_limit)
    block = static_cast<uint8_t*>(std::malloc(size));
  if (!block) {
    // A system that got no buffer claims no data: it reads Not Used.
    notice_refusal(Refusal::out_of_memory);
    return nullptr;
  }
  source_block[s] = block;
  source_size[s] = size;
  return block;
}

void clear_assignment_maps() {
  std::memset(source_for_data, 0, sizeof source_for_data);
  std::memset(data_for_source, 0, sizeof data_for_source);
}

void clear_source_image() {
  for (int s = 0; s < source_slots; ++s) release_source_block(s);
  clear_assignment_maps();
  set_default_source_name();
}

void free_source_image() {
  for (int s = 0; s < source_slots; ++s) release_source_block(s);
}

SystemFormat source_system_format(int s) {
  if (s < 0 || s >= source_slots || source_size[s] == 0 || !source_block[s]) return format_not_used;
  return (source_block[s][0] & 1) ? format_trunking : format_conventional;
}

int get_source_system_name(int s, uint8_t* out) {
  int format = source_system_format(s);
  if (format == format_not_used) return 1;
  int at = format == format_trunking ? trk_system_name_at : conv_system_name_at;
  if (source_size[s] < at + name_size) return 1;
  std::memcpy(out, source_block[s] + at, name_size);
  return 0;
}

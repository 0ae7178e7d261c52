// The working state as a program has it just after its start, and a copy of the source set to compare
// against: for the tests of the file formats and the fuzz targets alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/data_file.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "state/state.h"

namespace testpc {

// A program just started with `model` (0-5): the model and its band, a fresh image with the model's test
// frequencies, an empty source set, the default file names, and the flags the temporary files carry as at
// start. The critical-error handler is the caller's choice.
inline void start_working_state(int model) {
  model_type = static_cast<uint8_t>(model);
  band_index = static_cast<uint8_t>(model >= 2 ? model - 2 : 0);
  set_image_defaults();
  set_model_test_frequencies();
  clear_source_image();
  set_default_file_names();
  save_as_source = 0;
  hot_key_popup = 0;
  merge_mode = 0;
  companion_job = 0;
  eeprom_display_enabled = 0;
  merge_source_loaded = 0;
  source_memory_limit = -1;
  std::memset(state_blocks_kept, 0, sizeof state_blocks_kept);
  companion_help_topic = 0;
  disk_error = 0;
}

// The source set as it stands: every slot's size, group count and bytes.
struct SourceSnapshot {
  uint16_t sizes[source_slots];
  uint8_t counts[source_slots];
  std::vector<std::vector<uint8_t>> blocks;
  bool operator==(const SourceSnapshot& o) const {
    return std::memcmp(sizes, o.sizes, sizeof sizes) == 0 && std::memcmp(counts, o.counts, sizeof counts) == 0 &&
           blocks == o.blocks;
  }
};

inline SourceSnapshot source_snapshot() {
  SourceSnapshot snap;
  std::memcpy(snap.sizes, source_size, sizeof snap.sizes);
  std::memcpy(snap.counts, source_group_count, sizeof snap.counts);
  for (int s = 0; s < source_slots; ++s)
    snap.blocks.emplace_back(source_block[s] ? std::vector<uint8_t>(source_block[s], source_block[s] + source_size[s])
                                             : std::vector<uint8_t>());
  return snap;
}

}  // namespace testpc

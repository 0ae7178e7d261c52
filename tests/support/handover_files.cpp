#include "support/handover_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "files/data_file.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "state/state.h"
#include "support/host.h"

namespace testpc {

std::string put_temp_data_file(const std::string& folder, int merge) {
  merge_mode = static_cast<uint8_t>(merge);
  companion_job = 0;
  eeprom_display_enabled = 0;
  hot_key_popup = 0;
  tick_count = 0;
  std::memset(state_blocks_kept, 0, sizeof state_blocks_kept);
  uint8_t bytes[temp_file_bytes];
  int length = build_data_file(bytes, name_as_given);
  std::string data(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
  put_file(folder + "/qdx.tmp", data);
  return data;
}

void put_temp_source_file(const std::string& folder, int source, int system) {
  std::string file(model_identifier(), identifier_size);
  std::string sizes(2 * source_slots, '\0'), counts(source_slots, '\0'), blocks;
  if (source >= 0) {
    int size = system_size(system);
    sizes[2 * source] = static_cast<char>(size & 0xFF);
    sizes[2 * source + 1] = static_cast<char>(size >> 8);
    counts[source] = static_cast<char>(radio_image[group_count_at + system]);
    blocks.assign(reinterpret_cast<const char*>(radio_image + readable_record(system)), static_cast<size_t>(size));
  }
  put_file(folder + "/qdxs.tmp", file + sizes + counts + blocks);
}

void put_stand_in_program(const std::string& folder, const char* name) {
  std::string path = folder + "/" + name;
  put_file(path, "#!/bin/sh\n");
  chmod(path.c_str(), 0755);
}

}  // namespace testpc

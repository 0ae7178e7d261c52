#include "files/disk_error.h"

#include "state/state.h"

int disk_error_handler(uint16_t /*ax*/, uint16_t di) {
  if (disk_error == 0) disk_error = di == 0 ? 1 : (di == 2 ? 2 : 3);
  return 0;
}

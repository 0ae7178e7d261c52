// The critical-error handler of every program that touches a disk: it only records the error for the file
// operation that met it (disk_error, state/state.h), which says so in its result.
#pragma once

#include <cstdint>

// Records the error in disk_error unless one is recorded already (1 write protected, 2 drive not ready, 3
// any other), and answers "ignore" (0).
int disk_error_handler(uint16_t ax, uint16_t di);

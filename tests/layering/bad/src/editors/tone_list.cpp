#include "link/serial_line.h"

#include "companion/report.h"

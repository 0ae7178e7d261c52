#include "companion/report.h"
#include "shell/home_screen.h"

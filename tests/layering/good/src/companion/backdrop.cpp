#include "shell/home_screen.h"
#include "editors/merge_screen.h"

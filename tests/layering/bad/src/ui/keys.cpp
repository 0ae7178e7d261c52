// F3 opens the Exit dialog
#include "pc/pc.h"
#include "shell/exit_dialog.h"

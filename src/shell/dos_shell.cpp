#include "shell/dos_shell.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void run_dos_shell() { pending_command = cmd_esc; }

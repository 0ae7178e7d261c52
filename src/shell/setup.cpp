#include "shell/setup.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void setup_com_port() { pending_command = cmd_esc; }
void setup_display_colour() { pending_command = cmd_esc; }
void setup_help_path() { pending_command = cmd_esc; }

#include "ui/printer.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void print_dialog(int, int, int) { pending_command = cmd_esc; }
void install_print_hot_key() {}

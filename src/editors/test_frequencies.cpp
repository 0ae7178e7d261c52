#include "editors/test_frequencies.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void edit_test_frequencies() { pending_command = cmd_esc; }

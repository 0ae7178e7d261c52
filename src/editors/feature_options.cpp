#include "editors/feature_options.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void edit_feature_options() { pending_command = cmd_esc; }

#include "editors/embedded_message.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void edit_embedded_message() { pending_command = cmd_esc; }

#include "link/memory_map.h"

#include "ui/keys.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void edit_memory_map() { pending_command = cmd_esc; }

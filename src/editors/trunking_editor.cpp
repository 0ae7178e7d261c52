#include "editors/trunking_editor.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
int trunking_editor(int) { return 0; }

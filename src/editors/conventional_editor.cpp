#include "editors/conventional_editor.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
int conventional_editor(int) { return 0; }

#include "editors/repeaters.h"

// Not part of the program yet: leaves at once, as the menu entry did before.
void edit_repeaters(int) {}

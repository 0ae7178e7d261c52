#include "help/help_viewer.h"

// Not part of the program yet: F1 stays without a window.
void install_help_hot_key() {}

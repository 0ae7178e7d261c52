#include "companion/companion_jobs.h"

#include "ui/printer.h"

void install_companion_print_jobs() {
  // The companion is where the edit data is printed: its F5 prints at once.
  print_jobs.edit_data = [] {
    print_edit_data();
    return 1;
  };
}

#include "companion/companion_jobs.h"

#include "ui/printer.h"

void print_edit_data() {
  // The report's pages come with their own module; until then its first page header makes the whole path.
  print_page_header(1, "HX-310/320/230");
  print_form_feed();
}

void run_test_mode() {}

void install_companion_print_jobs() {
  // The companion is where the edit data is printed: its F5 prints at once.
  print_jobs.edit_data = [] {
    print_edit_data();
    return 1;
  };
}

// The rule that ties the data system/group to its group record: the group the data system/group names keeps
// its "Data" switch on "Yes". The warning box and the check are shared by both system editors.
#pragma once

#include <cstdint>

// The warning box, 45 x 9, stands where the Data window's error boxes stand (window_places.data_error_box):
// moving one moves the others.
constexpr int warn_box_width = 45;
constexpr int warn_box_height = 9;

// The warning box about the data system/group: one beep, the box drawn in slot::data_group_warning over the
// screen, its key-help line. The caller waits for the key and puts the switch back to "Yes".
void warn_data_group();

// Group k of system n (either kind): when its "Data" switch is "No" (bit 8 set) and data_system/data_group
// name it, the warning box until Enter, Esc, Alt or O, then the switch goes back to "Yes" and the screen
// under the box comes back. Returns 1 when the box was shown; pending_command is then 1000 (nothing to do),
// or Esc once Exit has been confirmed.
int check_data_group(int n, int k);

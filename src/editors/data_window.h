// The "Data..." window of Feature Option: the data system/group (data_system, data_group) and the switch
// "Data PTT with QT/DQT". It does not close on an incomplete system/group or on one that names no
// programmed group; on closing it turns the named group's "Data" switch to "Yes".
#pragma once

#include <cstdint>

// The window (33 x 7) stands at window_places.data_window, the two error boxes it shows when it cannot close
// (39 x 8 and 45 x 10) at window_places.data_error_box, one place for both.

// Returns with Esc or Alt in pending_command once the window has closed.
void edit_data_window();

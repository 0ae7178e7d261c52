// Edit > Feature Option: the radio-wide settings of the image, with the Option signalling, Mode and Data
// sub-windows.
#pragma once

#include <cstdint>

// The windows stand at window_places.feature_window, .signalling_window and .mode_window.

// Where the three-way cycles of Scan switch and Sys search stand: 0 "N/A" / "None", 1 "Fix sys scn" /
// "Manual", 2 "Scan list" / "Auto". Kept by the editor, not read back from the image: 0 at program start.
struct FeatureOptionState {
  uint8_t scan_switch_position = 0;
  uint8_t sys_search_position = 0;
};
extern FeatureOptionState feature_option_state;
void reset_feature_option_state();

// The Feature Option window over the screen as it stands; returns with Esc or Alt in pending_command.
void edit_feature_options();
// The sub-windows of "Option signalling..." and "Mode..."; each returns with Esc or Alt.
void edit_option_signalling();
void edit_mode();

/*
 * Puts the editors' working state back to its start values in one call, running one screen's reset
 * after another; an editor that gains such state needs its reset called here too.
 */
#include "editors/editor_state.h"

#include "editors/conventional_editor.h"
#include "editors/conventional_system_data_window.h"
#include "editors/feature_options.h"
#include "editors/merge_screen.h"
#include "editors/repeaters.h"
#include "editors/system_data_window.h"
#include "editors/test_frequencies.h"
#include "editors/trunking_editor.h"

void reset_editor_state() {
  reset_trunking_editor_state();
  reset_conventional_editor_state();
  reset_system_data_window_state();
  reset_conventional_system_data_state();
  reset_repeater_editor_state();
  reset_feature_option_state();
  reset_test_frequency_state();
  reset_merge_screen_state();
}

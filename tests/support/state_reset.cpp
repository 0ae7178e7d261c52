#include "support/state_reset.h"

#include "companion/companion.h"
#include "editors/editor_state.h"
#include "file_screens/file_action.h"
#include "help/help_viewer.h"
#include "link/radio_transfer.h"
#include "shell/main_program.h"
#include "state/window_places.h"
#include "support/screen_fixture.h"

namespace testpc {

void reset_all_state() {
  reset_toolkit();
  reset_window_places();
  reset_shell_state();
  reset_editor_state();
  reset_file_screens_state();
  reset_help_state();
  reset_link_state();
  reset_companion_state();
}

}  // namespace testpc

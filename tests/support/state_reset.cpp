#include "support/state_reset.h"

#include "editors/editor_state.h"
#include "state/window_places.h"
#include "support/screen_fixture.h"

namespace testpc {

void reset_all_state() {
  reset_toolkit();
  reset_window_places();
  reset_editor_state();
}

}  // namespace testpc

#include "support/state_reset.h"

#include "state/window_places.h"
#include "support/screen_fixture.h"

namespace testpc {

void reset_all_state() {
  reset_toolkit();
  reset_window_places();
}

}  // namespace testpc

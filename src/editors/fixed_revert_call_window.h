// The Fixed Revert Call window (F10 of both system editors while the Aux switch is "Fixed Call"): makes a
// group the fixed-call group, or clears the fixed-call group.
#pragma once

#include <cstdint>

// The window stands at window_places.fixed_revert.

// Group k of system n, only when it exists: [On] sets fixed_call_system/fixed_call_group to it, [Off] sets
// both to 255; Esc and Alt close without change (and stay in pending_command).
void fixed_revert_call_window(int n, int k);

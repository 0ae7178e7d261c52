// Edit > Embedded Message: the two 32-character lines of the radio's embedded message.
#pragma once

#include <cstdint>

// The window (40 x 6) stands at window_places.message_window. Returns with Esc or Alt in pending_command.
void edit_embedded_message();

// Edit > Embedded Message: the two 32-character lines of the radio's embedded message.
#pragma once

#include <cstdint>

// Top-left corner of the window (40 x 6); moved with Ctrl-F10, Ctrl-F1 and kept for the rest of the run.
extern uint8_t message_window_col;   // 18
extern uint8_t message_window_row;   // 7

// Returns with Esc or Alt in pending_command.
void edit_embedded_message();

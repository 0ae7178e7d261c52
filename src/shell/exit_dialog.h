// File > Exit and the F3 hot key: the "Return to DOS !" box. Ok ends the program (exit_requested) and
// deletes the temporary files of the hand-over to the companion.
#pragma once

void exit_dialog();
// Registers the Exit dialog as the window of the F3 hot key.
void install_exit_hot_key();

// File > Go to dos: the user's shell on the terminal below the program's screen, and back.
#pragma once

// Shows the "Type EXIT to return to MXT" screen, runs the user's shell below it with the cursor at (0, 5)
// and comes back to the folder the program was in; a shell that cannot be started is reported. Leaves
// pending_command 0, so that the menus close and the home screen is drawn again.
void run_dos_shell();

// File > Go to dos: the user's shell on the terminal below the program's screen, and back.
#pragma once

void run_dos_shell();

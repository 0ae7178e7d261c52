// src/help, the help viewer of both programs: the help file QDX71R.HLP loaded into memory, the index and topic
// windows that F1 opens, the full-screen viewer and help printing.
#pragma once

// Puts the help viewer behind the F1 hot key.
void install_help_hot_key();

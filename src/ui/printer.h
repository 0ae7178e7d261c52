// Printer output of both programs: the characters, line ends and form feeds sent to LPT1, the date and time
// line and page header of every printed page, and the print dialog.
#pragma once

// The print dialog: type 0 help file, 1 edit data, 2 tuning data; help_page goes to the help printing.
void print_dialog(int s, int type, int help_page);
// Puts the print dialog of the edit data behind the F5 hot key.
void install_print_hot_key();

// The Setup menu: the communication port, the display colours and the help path.
//
// The choices live in the working state (com_port, colour_mode, colour_block, help_path); the main program
// writes them to the settings file when it ends or hands over to the companion.
#pragma once

// Whether the PC has a COM2: the equipment word counts at least two serial ports.
bool second_serial_port_exists();
// Communication port: COM1 or COM2; on a PC with one serial port COM1 is forced with the "There is no COM2
// port." box.
void setup_com_port();
// Display color: Color or Black & White (refused on a monochrome display); Color opens edit_colours.
void setup_display_colour();
// The colour editor of the eight user roles and, on Alt-F7 ... Alt-F10, the hot-key and shadow colours.
// Every change is applied at once to the screen under the menus (slot 0), the Setup menu and the Display
// Color Mode box under the editor. Returns with pending_command Esc (0) or Alt (-3).
void edit_colours();
// Help path: the folder of the help file, taken only when the folder holds it. The help text already in
// memory stays; the viewer loads the file from the new help_path when it next loads it, and can tell a
// changed path by comparing help_path with the folder it loaded from.
void setup_help_path();

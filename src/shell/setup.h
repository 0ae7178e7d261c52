// The Setup menu: the communication port, the display colours and the help path.
#pragma once

void setup_com_port();
void setup_display_colour();
void setup_help_path();

// The system information screen: the main program's home screen with the model, the free area, the file
// names and one line for each of the 32 systems; the cursor bar picks a system, F2 or Space changes its
// format in the System Format pop-up, Enter opens its editor. The companion draws the same screen as its
// backdrop.
#pragma once

#include <cstdint>

// The screen's working state: kept between visits for the whole run, not carried over a hand-over.
struct HomeScreen {
  // The cursor: column 0 holds systems 1-16, column 1 systems 17-32.
  uint8_t home_column = 0;
  uint8_t home_row = 0;
  // Where the bar was painted last, so that the next paint can take it away.
  uint8_t painted_column = 0;
  uint8_t painted_row = 0;
};
extern HomeScreen home_screen;

// The fixed frame with all content, drawn into slot 10 and shown.
void draw_home_frame();
// Header lines, lockout mode line, column headings and the 32 system lines into `slot`.
void draw_system_information(int slot);
// The line of system index n (0-31) and the free-area line.
void draw_system_line(int slot, int n);
// The screen's loop; returns when the user presses Alt (pending_command -3) or Exit has been confirmed.
void run_home_screen();
// The System Format pop-up for system index n whose format is `current`: 0, 1 or 2 for the format to set,
// or 4 when nothing is to change.
int choose_system_format(int current, int n);

#include "shell/title_screen.h"

#include <string>

#include "pc/pc.h"
#include "ui/screen.h"
#include "ui/slots.h"

void show_title_screen() {
  open_slot(slot::base);
  fill_slot_attrs(slot::base, display_back_colour);
  draw_frame(slot::base, 0, 24);
  put_text(slot::base, 22, 5, "QDX-71R RADIO PROGRAMMING SOFTWARE");
  put_text(slot::base, 22, 7, " FOR HX-310/320/210 SERIES RADIO");
  put_text(slot::base, 22, 11, "       VERSION    3.02");
  put_text(slot::base, 22, 12, "       RELEASE    04/06/1998");
  put_text(slot::base, 22, 20, "      Press any key to start.");
  // A terminal that cannot report Alt pressed alone: the key that stands for it, said once at the start.
  std::string stand_in = pc::alt_stand_in();
  if (!stand_in.empty()) {
    std::string line = "Alt alone (the menu bar, Abort) is " + stand_in + " on this terminal.";
    put_text(slot::base, (80 - static_cast<int>(line.size())) / 2, 21, line.c_str());
  }
  show_slot(slot::base);
}

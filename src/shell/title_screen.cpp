/*
 * Composes the title page in slot 0, colours first, then frame and text, and calls show_slot once
 * the page is complete.
 */
#include "shell/title_screen.h"

#include "ui/screen.h"

void show_title_screen() {
  open_slot(0);
  fill_slot_attrs(0, display_back_colour);
  draw_frame(0, 0, 24);
  put_text(0, 22, 5, "QDX-71R RADIO PROGRAMMING SOFTWARE");
  put_text(0, 22, 7, " FOR HX-310/320/210 SERIES RADIO");
  put_text(0, 22, 11, "       VERSION    3.02");
  put_text(0, 22, 12, "       RELEASE    04/06/1998");
  put_text(0, 22, 20, "      Press any key to start.");
  show_slot(0);
}

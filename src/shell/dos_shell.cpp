#include "shell/dos_shell.h"

#include "pc/pc.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr uint8_t light_grey = 7;

// A blank screen (NUL in light grey on black) with the double box of the note on rows 0-4, in the same grey.
void show_shell_screen() {
  open_slot(slot::dos_shell);
  fill_slot_chars(slot::dos_shell, 0);
  fill_slot_attrs(slot::dos_shell, light_grey);
  draw_box(slot::dos_shell, 20, 0, 40, 5, light_grey);
  put_text_centred(slot::dos_shell, 21, 2, 38, light_grey, "Type EXIT to return to MXT");
  show_slot(slot::dos_shell);
}

}  // namespace

void run_dos_shell() {
  show_shell_screen();
  set_cursor(0, 5);
  restore_cursor_shape();
  // The stand-in PC gives the terminal to the shell, and the program its folder back afterwards.
  int failed = pc::run_dos_shell();
  hide_cursor();
  if (failed) show_message_box("The DOS shell could not be started.", "Press any key.");
  pending_command = cmd_esc;
}

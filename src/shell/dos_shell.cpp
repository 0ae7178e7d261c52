#include "shell/dos_shell.h"

#include "pc/pc.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int shell_slot = 70;

// A blank screen (NUL in light grey on black) with the double box of the note on rows 0-4, characters only.
void show_shell_screen() {
  char line[39];
  open_slot(shell_slot);
  fill_slot_chars(shell_slot, 0);
  fill_slot_attrs(shell_slot, 7);
  put_hline(shell_slot, 20, 0, 40, "\xC9\xCD\xBB");
  for (int row = 1; row <= 3; ++row) put_hline(shell_slot, 20, row, 40, "\xBA \xBA");
  put_hline(shell_slot, 20, 4, 40, "\xC8\xCD\xBC");
  center_text("Type EXIT to return to MXT", line, 38);
  put_text(shell_slot, 21, 2, line);
  show_slot(shell_slot);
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

#include "shell/exit_dialog.h"

#include "image/source_image.h"
#include "pc/dos.h"
#include "shell/companion_start.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

// The toolkit's two-button box, narrower, with bars that take the blanks around the button names.
constexpr DialogShape exit_shape{23, 31, "[ Ok ]    [ Cancel ]", 4, {30, 29, 4, 69}, {40, 39, 8, 67},
                                 "Arrows:Move  Alt:Abort  Esc:Main"};

// Draws the box into slot 71, left open for the caller to show.
void draw_exit_box(bool ok) {
  open_slot(slot::exit_box);
  draw_dialog(slot::exit_box, exit_shape, windows_colour, "Return to DOS !", "", ok);
}

// The hand-over files to the companion; a missing one is no error.
void delete_temporary_files() {
  disk_error = 0;
  pc::dos_delete(temp_data_file);
  pc::dos_delete(temp_source_file);
  if (disk_error) {
    report_disk_error();
  }
}

}  // namespace

void exit_dialog() {
  open_slot(slot::exit_kept);
  exit_requested = 0;
  bool ok = true;
  for (;;) {
    help_screen = 10;
    help_topic = 9;
    draw_exit_box(ok);
    show_slot(slot::exit_box);
    get_command();
    if (leave_on_esc_or_alt(slot::exit_kept)) return;
    int16_t code = pending_command;
    if (code == cmd_left || code == cmd_right) {
      ok = !ok;
      continue;
    }
    if (code == exit_shape.left.code)
      ok = true;
    else if (code == exit_shape.right.code)
      ok = false;
    else if (code != cmd_enter)
      continue;
    break;
  }
  key_char = 0;
  exit_requested = ok ? 1 : 0;
  draw_exit_box(ok);
  // A disk error box shown while the files go is covered again by the dialog.
  if (ok) delete_temporary_files();
  show_slot(slot::exit_box);
  if (hot_key_popup == 3) {
    // The merge source goes with the program; on Cancel the user goes on working with it.
    if (ok) free_source_image();
    pending_command = cmd_redraw;
  } else {
    pending_command = cmd_esc;
  }
  discard_slot(slot::exit_kept);
}

void install_exit_hot_key() { hot_key_windows.exit = exit_dialog; }

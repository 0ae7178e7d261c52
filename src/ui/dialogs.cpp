/*
 * Puts modal questions and message boxes on a text screen and checks drives, paths and free space
 * before files are used. A question takes its layout from a DialogShape, and one key loop redraws
 * it in the slot above the caller's until a button is chosen. The message boxes share one slot,
 * and most return without waiting, so the caller follows them with wait_key. The disk checks clear
 * the global disk_error, make their call and then read it; a negative result means the user has
 * already seen and dismissed the box.
 */
#include "ui/dialogs.h"

#include <cstdio>
#include <cstring>

#include "image/refusal.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "state/state.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

constexpr const char* dialog_help = "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main";
// Button columns are absolute screen columns and must agree with the box column, the indent and
// the button text. Here the text starts at 23 + 1 + 7 = 31, so the O of Ok is at 33 and the C of
// Cancel at 43.
constexpr DialogShape ok_cancel_shape{23, 36, "[ Ok ]    [ Cancel ]", 7, {33, 33, 2, 69}, {43, 43, 6, 67}, dialog_help};
constexpr DialogShape yes_no_shape{23, 36, "[ Yes ]       [ No ]", 7, {33, 33, 3, 60}, {47, 47, 2, 61}, dialog_help};
constexpr DialogShape retry_cancel_shape{20, 42, "[ Retry ]     [ Cancel ]", 8, {31, 31, 5, 64}, {45, 45, 6, 67},
                                         dialog_help};

}  // namespace

// An empty second line counts like a missing one. One line gives a box of 7 rows from row 8 with
// the buttons on row 12; two lines give 9 rows from row 7 with the buttons on row 13.
void draw_dialog(int slot, const DialogShape& d, uint8_t attr, const char* line1, const char* line2, bool left,
                 const char* note) {
  bool two = line1 && line1[0] && line2 && line2[0];
  int top = two ? 7 : 8;
  int height = two ? 9 : 7;
  int inner = d.width - 2;
  char text[81];
  draw_shadowed_box(slot, d.col, top, d.width, height, attr);
  put_text_centred(slot, d.col + 1, top + 2, inner, attr, line1 ? line1 : "");
  if (two) put_text_centred(slot, d.col + 1, top + 4, inner, attr, line2);
  // The note goes on the row between the two lines, so a dialog with one line drops it. It is cut
  // to the inner width to keep the frame whole.
  if (two && note && note[0]) {
    std::snprintf(text, sizeof text, "%.*s", inner, note);
    put_text_centred(slot, d.col + 1, top + 3, inner, attr, text);
  }
  int button_row = top + height - 3;
  std::snprintf(text, sizeof text, "%*s%-*s", d.button_indent, "", inner - d.button_indent, d.buttons);
  put_text_attr(slot, d.col + 1, button_row, attr, text);
  // Draws the hot letters again one by one, turning the screen column back into an index of the
  // button text: for Ok, 33 - 23 - 1 - 7 = 2, the O.
  for (const DialogButton* b : {&d.left, &d.right})
    put_char_attr(slot, b->hot_col, button_row, attr, static_cast<uint8_t>(d.buttons[b->hot_col - d.col - 1 - d.button_indent]));
  const DialogButton& chosen = left ? d.left : d.right;
  fill_attr(slot, chosen.bar_col, button_row, feature_highlight_colour, chosen.bar_cells);
  set_help_line(slot, d.help, "");
}

namespace {

// `clears_key`: Ok/Cancel leaves no key behind (key_char 0, command 1000).
int ask(int s, const DialogShape& d, uint8_t attr, const char* line1, const char* line2, bool left, bool clears_key,
        const char* note = nullptr) {
  // Uses two slots, s and s + 1, so the caller must have both to spare.
  beep(1);
  open_slot(s);
  for (;;) {
    open_slot(s + 1);
    draw_dialog(s + 1, d, attr, line1, line2, left, note);
    show_slot(s + 1);
    get_command();
    int16_t code = pending_command;
    // Esc leaves before the key is cleared below, even for Ok/Cancel, so the caller can still find
    // cmd_esc in pending_command.
    if (code == cmd_esc) {
      discard_slot(s);
      return 0;
    }
    // With two buttons, each of these keys simply moves to the other one, whichever way the arrow
    // points.
    if (code == cmd_select || code == cmd_left || code == cmd_right) {
      left = !left;
      continue;
    }
    // A button's own key answers at once, without Enter; Alt counts as the right button.
    if (code == d.left.code) {
      left = true;
    } else if (code == d.right.code || code == cmd_alt) {
      left = false;
    } else if (code != cmd_enter) {
      continue;
    }
    break;
  }
  // A button key or Alt may have changed the choice since the last drawing, so the dialog is drawn
  // once more with the bar on the final answer.
  open_slot(s + 1);
  draw_dialog(s + 1, d, attr, line1, line2, left, note);
  show_slot(s + 1);
  if (left)
    show_slot(s);
  else
    discard_slot(s);
  if (clears_key) {
    key_char = 0;
    pending_command = cmd_none;
  }
  return left ? 1 : 0;
}

}  // namespace

// Ok is preselected for these help topics only; elsewhere a bare Enter means Cancel and returns 0.
int ask_ok_cancel(int s, uint8_t attr, const char* line1, const char* line2) {
  bool ok_first = help_topic == 3 || help_topic == 7 || help_topic == 104 || help_topic == 105 ||
                  (is_companion && help_topic == 46);
  return ask(s, ok_cancel_shape, attr, line1, line2, ok_first, true);
}

// Starts on No and leaves the key in pending_command, so after a 0 the caller can tell Alt or Esc
// from a plain No, for example with leave_on_esc_or_alt.
int ask_yes_no(int s, uint8_t attr, const char* line1, const char* line2) {
  return ask(s, yes_no_shape, attr, line1, line2, false, false);
}

int ask_retry_cancel(int s, uint8_t attr, const char* line1, const char* line2, const char* note) {
  return ask(s, retry_cancel_shape, attr, line1, line2, false, false, note);
}

// Bits 6 and 7 of the PC equipment word hold the number of diskette drives less one: 0x00 there
// means a single drive and gives -1, 0x40 means two and gives 0.
int drive_b_missing() { return (pc::equipment_word() & 0xC0) == 0 ? -1 : 0; }

// Clears disk_error after the key, so that a fault already shown is not taken for a new one.
void report_disk_error() {
  error_disk(disk_error);
  wait_key();
  disk_error = 0;
}

// Returns 0 when `needed` bytes fit (an exact fit counts), -1 when the disk is too full and -2
// when the drive could not be asked.
int check_free_space(char drive_letter, int32_t needed) {
  // The drive the letter names (A: 1, B: 2, C: 3 ...), so a data folder on C: or beyond is checked where
  // the file goes; anything that is not a letter means the current drive.
  int drive = 0;
  if (drive_letter >= 'a' && drive_letter <= 'z') drive_letter = static_cast<char>(drive_letter - 32);
  if (drive_letter >= 'A' && drive_letter <= 'Z') drive = drive_letter - 'A' + 1;
  disk_error = 0;
  uint32_t clusters = 0, per_cluster = 0, sector = 0;
  int failed = pc::dos_free_space(drive, &clusters, &per_cluster, &sector);
  if (disk_error || failed) {
    report_disk_error();
    return -2;
  }
  // Widened before multiplying, since large disks exceed 32 bits: 200000 clusters of 64 sectors of
  // 512 bytes are 6553600000 bytes.
  long long free_bytes = static_cast<long long>(clusters) * per_cluster * sector;
  if (needed > free_bytes) {
    error_disk_full();
    wait_key();
    return -1;
  }
  return 0;
}

// Returns 0 when the directory exists and the file, if named, does too; 1 when only the file is
// missing; -1 for a path without a drive, -2 for no drive B, -3 for a bad directory, -4 for a disk
// fault while looking for the file. The path is rewritten in place: cut at the first blank, and
// "A:" grows to "A:\", so the buffer needs room for at least 4 characters.
int check_path(char* path, const char* file_name) {
  if (char* blank = std::strchr(path, ' ')) *blank = 0;
  if (path[0] == 0 || path[1] != ':') {
    show_path_not_found_box(path);
    wait_key();
    return -1;
  }
  size_t len = std::strlen(path);
  const char* separator = "\\";
  if (len <= 3) {
    // A bare drive ("A:" or "A:\") is its root; the file name follows the root's backslash.
    path[2] = '\\';
    path[3] = 0;
    separator = "";
  } else if (path[len - 1] == '\\') {
    // The separator is added again when the file name is joined, so "C:\DATA\" must not keep its
    // own.
    path[len - 1] = 0;
  }
  if ((path[0] == 'B' || path[0] == 'b') && drive_b_missing()) {
    show_path_not_found_box(path);
    wait_key();
    return -2;
  }
  // Cleared so that a failed lookup can be told apart: still 0 means no such directory, anything
  // else a drive fault.
  disk_error = 0;
  if (!pc::dos_is_directory(path)) {
    if (disk_error)
      report_disk_error();
    else {
      show_path_not_found_box(path);
      wait_key();
    }
    return -3;
  }
  if (!file_name || !file_name[0]) return 0;
  char full[81];
  std::snprintf(full, sizeof full, "%s%s%s", path, separator, file_name);
  if (pc::dos_exists(full)) return 0;
  if (!disk_error) return 1;
  report_disk_error();
  return -4;
}

// True tells the caller to leave its screen; for any other key the slot is left alone.
bool leave_on_esc_or_alt(int kept_slot) {
  if (pending_command == cmd_esc) {
    discard_slot(kept_slot);
    return true;
  }
  if (pending_command == cmd_alt) {
    show_slot(kept_slot);
    return true;
  }
  return false;
}

// ---- Message and error boxes ----

namespace {

// Opens slot 5 with an empty key-help line and a shadowed box; returns false when the slot cannot be had.
bool begin_box(int col, int row, int width, int height, uint8_t attr) {
  if (open_slot(slot::message_box) != 0) return false;
  set_help_line(slot::message_box, "", "");
  draw_shadowed_box(slot::message_box, col, row, width, height, attr);
  return true;
}

// The row is a screen row, not one counted from the top of the box, which show_fixed_box puts at
// row 8.
struct BoxLine {
  int row;
  const char* text;
};

// A fixed box of lines centred inside it, in the general message colour, shown at once.
void show_fixed_box(int beeps, int width, int height, const BoxLine* lines, int count, const char* path = nullptr) {
  beep(beeps);
  if (!begin_box(20, 8, width, height, general_message_colour)) return;
  for (int i = 0; i < count; ++i)
    put_text_centred(slot::message_box, 21, lines[i].row, width - 2, general_message_colour, lines[i].text);
  if (path) {
    // The path in brackets, cut to what fits inside the frame.
    char shown[33];
    // 30 characters and two brackets fill columns 26 to 57, inside the last inner column 58 of a
    // box 40 wide.
    std::snprintf(shown, sizeof shown, "[%.30s]", path);
    put_text_attr(slot::message_box, 26, 14, general_message_colour, shown);
  }
  show_slot(slot::message_box);
}
}  // namespace

// Neither beeps nor waits, so the box can stand while work goes on. As an example of the blink
// arithmetic, colour 0x1F becomes 0x9F, and 0x9F becomes 0x1F.
void show_wait_box(const char* line1, const char* line2) {
  bool two = line2 && line2[0];
  if (!begin_box(21, 8, 40, two ? 6 : 5, windows_colour)) return;
  // The blink bit added in byte arithmetic: a windows colour that already blinks comes out steady.
  uint8_t blinking = static_cast<uint8_t>(windows_colour - 128);
  put_text_centred(slot::message_box, 22, 10, 38, blinking, line1);
  if (two) put_text_centred(slot::message_box, 22, 11, 38, blinking, line2);
  show_slot(slot::message_box);
}

void show_message_box(const char* line1, const char* line2) {
  beep(1);
  if (begin_box(20, 8, 40, 6, windows_colour)) {
    put_text_centred(slot::message_box, 21, 10, 38, windows_colour, line1);
    put_text_centred(slot::message_box, 21, 11, 38, windows_colour, line2);
    show_slot(slot::message_box);
  }
  // Waits even when the slot could not be opened; callers need no wait_key of their own.
  wait_key();
}

void show_error_box(const char* message) {
  const BoxLine lines[] = {{10, "Error !"}, {12, message}};
  show_fixed_box(2, 40, 7, lines, 2);
}

void show_no_com2_box() {
  const BoxLine lines[] = {{10, "There is no COM2 port."}, {11, "COM1 port now selected."}, {13, "Press any key."}};
  show_fixed_box(2, 40, 8, lines, 3);
}

void show_path_not_found_box(const char* path) {
  const BoxLine lines[] = {{10, "ERROR !"}, {11, "Drive or Path not found."}, {12, "Press any key."}};
  // A null path becomes an empty one, which still draws the brackets; null would leave out the
  // path row.
  show_fixed_box(2, 40, 9, lines, 3, path ? path : "");
}

void show_model_mismatch_box() {
  const BoxLine lines[] = {
      {10, "Model Name Mismatch."}, {11, "First Execute Read From Radio."}, {13, "Press any key."}};
  show_fixed_box(1, 42, 8, lines, 3);
}

void error_file_not_found() { show_error_box("File not found. Press any key."); }
void error_input_drive_name() { show_error_box("Input Drive Name. Press any key."); }
void error_disk_full() { show_error_box("Disk Full. Press any key."); }
// Every code but 1 is told as a missing disk.
void error_disk(int code) {
  show_error_box(code == 1 ? "Write Protect. Press any key." : "Disk not inserted. Press any key.");
}
void error_help_file_not_found() { show_error_box("Help file not found. Press any key."); }
void error_invalid_data() { show_error_box("Invalid Data. Press any key."); }
void report_invalid_data() {
  error_invalid_data();
  wait_key();
}

namespace {

void show_refusal_box(Refusal why) {
  switch (why) {
    case Refusal::free_area_full:
      // No wait_key here, because show_message_box waits itself; show_error_box in the other case
      // does not.
      open_slot(slot::out_of_memory);
      show_message_box("Free Area Over Flow !!  Press Any Key.", "");
      show_slot(slot::out_of_memory);
      break;
    case Refusal::out_of_memory:
      // The box stays on the screen until the caller redraws; slot 6 is given back at once.
      open_slot(slot::out_of_memory);
      show_error_box("Out Of Memory. Press Any key.");
      wait_key();
      discard_slot(slot::out_of_memory);
      break;
  }
}

}  // namespace

// Must run before the first refusal that is to appear as a box, since the boxes are reached only
// through this hook.
void install_refusal_boxes() { refusal_notice = show_refusal_box; }

// Dialogs and message boxes: the two-button dialogs, the fixed message and error boxes, and the checks that
// file operations make before they touch a disk.
#pragma once

#include <cstdint>

// Shows the disk error recorded by the critical-error handler ("Disk not inserted." when a call failed
// without one), waits for a key and clears disk_error.
void report_disk_error();

// The look of a two-button box: the frame at column `col`, the button line `buttons` after `button_indent`
// blanks inside the left frame, each button's hot letter and selection bar, the key-help line.
struct DialogButton {
  int hot_col;
  int bar_col, bar_cells;
  int16_t code;    // the letter code that selects and accepts it
};
struct DialogShape {
  int col, width;
  const char* buttons;
  int button_indent;
  DialogButton left, right;
  const char* help;
};
// Draws the box into `slot` (already open) with `line1` (and `line2`, which makes it two rows taller) centred
// and the bar on the left button when `left`. A two-line box may carry `note` centred on the empty row
// between its lines (the reason behind the question), cut to the box's inner width.
void draw_dialog(int slot, const DialogShape& d, uint8_t attr, const char* line1, const char* line2, bool left,
                 const char* note = nullptr);

// Esc and Alt leave a window that keeps the screen under it in `kept_slot`: Esc drops that screen (the
// screens unwind to the home screen, which redraws), Alt shows it again (back to the menu). True when
// pending_command is either; the key stays in pending_command.
bool leave_on_esc_or_alt(int kept_slot);

int ask_ok_cancel(int s, uint8_t attr, const char* line1, const char* line2);
int ask_yes_no(int s, uint8_t attr, const char* line1, const char* line2);
int ask_retry_cancel(int s, uint8_t attr, const char* line1, const char* line2, const char* note = nullptr);
int drive_b_missing();
int check_free_space(char drive_letter, int32_t needed);
// `path` is an input field (at least 4 bytes) and is changed in place: cut at its first blank, a bare drive
// becomes its root ("A:" -> "A:\"), a trailing backslash goes.
int check_path(char* path, const char* file_name);

// The boxes of the image's refusals, registered as refusal_notice (image/refusal.h): "Free Area Over Flow !!
// Press Any Key." over the screen kept in slot 6, and "Out Of Memory. Press Any key." with its key, left on
// the screen until the caller redraws. Every program with screens installs them at its start.
void install_refusal_boxes();

// ---- Message and error boxes (slot 5) ----
void show_wait_box(const char* line1, const char* line2);
void show_message_box(const char* line1, const char* line2);
void show_error_box(const char* message);
void show_no_com2_box();
void show_path_not_found_box(const char* path);
void show_model_mismatch_box();
void error_file_not_found();
void error_input_drive_name();
void error_disk_full();
void error_disk(int code);
void error_help_file_not_found();
void error_invalid_data();
// "Invalid Data. Press any key." and a key.
void report_invalid_data();

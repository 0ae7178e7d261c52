#include "ui/dialogs.h"

#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/pc.h"
#include "shell/state.h"
#include "ui/keys.h"
#include "ui/screen.h"

void beep(int n) {
  for (int i = 0; i < n; ++i) pc::bell();
}

namespace {

constexpr const char* dialog_help = "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main";
constexpr DialogShape ok_cancel_shape{23, 36, "[ Ok ]    [ Cancel ]", 7, {33, 33, 2, 69}, {43, 43, 6, 67}, dialog_help};
constexpr DialogShape yes_no_shape{23, 36, "[ Yes ]       [ No ]", 7, {33, 33, 3, 60}, {47, 47, 2, 61}, dialog_help};
constexpr DialogShape retry_cancel_shape{20, 42, "[ Retry ]     [ Cancel ]", 8, {31, 31, 5, 64}, {45, 45, 6, 67},
                                         dialog_help};

}  // namespace

void draw_dialog(int slot, const DialogShape& d, uint8_t attr, const char* line1, const char* line2, bool left) {
  bool two = line1 && line1[0] && line2 && line2[0];
  int top = two ? 7 : 8;
  int height = two ? 9 : 7;
  int inner = d.width - 2;
  char text[81];
  draw_box(slot, d.col, top, d.width, height, attr);
  draw_shadow(slot, d.col, top, d.width, height);
  center_text(line1 ? line1 : "", text, inner);
  put_text_attr(slot, d.col + 1, top + 2, attr, text);
  if (two) {
    center_text(line2, text, inner);
    put_text_attr(slot, d.col + 1, top + 4, attr, text);
  }
  int button_row = top + height - 3;
  std::snprintf(text, sizeof text, "%*s%-*s", d.button_indent, "", inner - d.button_indent, d.buttons);
  put_text_attr(slot, d.col + 1, button_row, attr, text);
  for (const DialogButton* b : {&d.left, &d.right})
    put_char_attr(slot, b->hot_col, button_row, attr, static_cast<uint8_t>(d.buttons[b->hot_col - d.col - 1 - d.button_indent]));
  const DialogButton& chosen = left ? d.left : d.right;
  fill_attr(slot, chosen.bar_col, button_row, feature_highlight_colour, chosen.bar_cells);
  set_help_line(slot, d.help, "");
}

namespace {

// `clears_key`: Ok/Cancel leaves no key behind (key_char 0, command 1000).
int ask(int s, const DialogShape& d, uint8_t attr, const char* line1, const char* line2, bool left, bool clears_key) {
  beep(1);
  open_slot(s);
  for (;;) {
    open_slot(s + 1);
    draw_dialog(s + 1, d, attr, line1, line2, left);
    show_slot(s + 1);
    get_command();
    int16_t code = pending_command;
    if (code == cmd_esc) {
      discard_slot(s);
      return 0;
    }
    if (code == cmd_select || code == cmd_left || code == cmd_right) {
      left = !left;
      continue;
    }
    if (code == d.left.code) {
      left = true;
    } else if (code == d.right.code || code == cmd_alt) {
      left = false;
    } else if (code != cmd_enter) {
      continue;
    }
    break;
  }
  open_slot(s + 1);
  draw_dialog(s + 1, d, attr, line1, line2, left);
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

int ask_ok_cancel(int s, uint8_t attr, const char* line1, const char* line2) {
  bool ok_first = help_topic == 3 || help_topic == 7 || help_topic == 104 || help_topic == 105 ||
                  (is_companion && help_topic == 46);
  return ask(s, ok_cancel_shape, attr, line1, line2, ok_first, true);
}

int ask_yes_no(int s, uint8_t attr, const char* line1, const char* line2) {
  return ask(s, yes_no_shape, attr, line1, line2, false, false);
}

int ask_retry_cancel(int s, uint8_t attr, const char* line1, const char* line2) {
  return ask(s, retry_cancel_shape, attr, line1, line2, false, false);
}

int drive_b_missing() { return (pc::equipment_word() & 0xC0) == 0 ? -1 : 0; }

void report_disk_error() {
  error_disk(disk_error);
  wait_key();
  disk_error = 0;
}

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
  long long free_bytes = static_cast<long long>(clusters) * per_cluster * sector;
  if (needed > free_bytes) {
    error_disk_full();
    wait_key();
    return -1;
  }
  return 0;
}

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
    path[len - 1] = 0;
  }
  if ((path[0] == 'B' || path[0] == 'b') && drive_b_missing()) {
    show_path_not_found_box(path);
    wait_key();
    return -2;
  }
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

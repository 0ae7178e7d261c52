#include "shell/home_screen.h"

#include <cstdio>

#include "editors/conventional_editor.h"
#include "editors/trunking_editor.h"
#include "image/image.h"
#include "image/storage.h"
#include "shell/menu_bar.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

HomeScreen home_screen;

namespace {

constexpr int format_none = 4;

constexpr int systems_per_column = 16;
constexpr int first_system_row = 7;
constexpr int bar_width = 35;
constexpr int system_text_width = 30;
constexpr int popup_width = 24;
constexpr int popup_height = 7;

const char home_help[] = "Arrows:Move  Space,F2:Select  Alt:Menu";
const char home_shift_help[] = "F2:Select";
const char popup_help[] = "Arrows:Move  Enter:Select  Alt:Abort";
const char* const format_names[3] = {"Not Used", "Trunking", "Conventional"};

int current_system() { return home_screen.home_column * systems_per_column + home_screen.home_row; }
int bar_col(int column) { return 3 + 40 * column; }

// The lockout of each system lives in the system table while the scan switch is not "Scan list".
bool lockout_column_shown() { return (option_flags() & option_scan_fixed_bit) != 0; }

const char* lockout_mode_text() {
  if (!lockout_column_shown()) return "                        ";
  return aux_switch() != 0 ? "< LockOut = Fixed >     " : "< LockOut = Selectable >";
}

void put_free_area_line(int slot) {
  char line[40];
  std::snprintf(line, sizeof line, "Free Area  : %4u bytes", static_cast<unsigned>(free_area_count));
  put_text_attr(slot, 3, 3, display_back_colour, line);
}

// The 30 cells of a system line: format, name and lockout.
void build_system_text(int n, char* out, int size) {
  int format = system_format(n);
  if (format < format_not_used || format > format_conventional) format = format_not_used;
  if (format == format_not_used) {
    std::snprintf(out, static_cast<size_t>(size), "%-12s  ", format_names[0]);
    return;
  }
  uint8_t raw[8];
  char name[9];
  if (get_system_name(n, raw) != 0) {
    for (uint8_t& c : raw) c = ' ';
  }
  // Erased and empty name bytes show blank; tab and newline would be taken as layout by the text writer.
  for (int i = 0; i < 8; ++i) {
    uint8_t c = raw[i];
    name[i] = static_cast<char>(c == 0x00 || c == 0xFF || c == '\t' || c == '\n' ? ' ' : c);
  }
  name[8] = 0;
  std::snprintf(out, static_cast<size_t>(size), "%-12s  %s   %-3s  ", format_names[format], name,
                system_lockout(n) == 0 ? "Yes" : "No");
}

void set_home_help_line(int slot) { set_help_line(slot, home_help, home_shift_help); }

// Step 3 of the loop: the bar moves to the cursor and the current line is rewritten.
void paint_cursor_bar() {
  open_slot(slot::home);
  HomeScreen& h = home_screen;
  fill_attr(slot::home, bar_col(h.painted_column), first_system_row + h.painted_row, display_back_colour, bar_width);
  fill_attr(slot::home, bar_col(h.home_column), first_system_row + h.home_row, feature_highlight_colour, bar_width);
  h.painted_column = h.home_column;
  h.painted_row = h.home_row;
  draw_system_line(slot::home, current_system());
  show_slot(slot::home);
}

void repaint_information() {
  open_slot(slot::base);
  draw_system_information(slot::base);
  show_slot(slot::base);
}

void draw_format_popup(int selection) {
  int c = window_places.format_popup.col;
  int r = window_places.format_popup.row;
  uint8_t a = windows_colour;
  open_slot(slot::home_popup);
  copy_slot(slot::home_popup, slot::home);
  draw_box(slot::home_popup, c, r, popup_width, popup_height, a);
  put_text_attr(slot::home_popup, c + 1, r + 1, a, "     System Format    ");
  put_hline_attr(slot::home_popup, c, r + 2, a, popup_width, "\xC7\xC4\xB6");
  put_text_attr(slot::home_popup, c + 1, r + 3, a, "       Not Used       ");
  put_text_attr(slot::home_popup, c + 1, r + 4, a, "       Trunking       ");
  put_text_attr(slot::home_popup, c + 1, r + 5, a, "     Conventional     ");
  fill_attr(slot::home_popup, c + 6, r + 3 + selection, feature_highlight_colour, 12);
  draw_shadow(slot::home_popup, c, r, popup_width, popup_height);
  set_help_line(slot::home_popup, popup_help, "");
  show_slot(slot::home_popup);
}

// Enter in the pop-up: what is to be set, or format_none.
int accept_format(int selection, int current, int n) {
  if (selection == current) return format_none;
  if (current == 0) return selection;
  char question[48];
  std::snprintf(question, sizeof question, "System %d data will be cleared.", n + 1);
  return ask_ok_cancel(slot::home_question, windows_colour, question, "") ? selection : format_none;
}

void change_system_format(int n) {
  int chosen = choose_system_format(system_format(n), n);
  if (chosen == format_none) return;
  // A record that did not fit left the overflow box on the screen.
  if (make_system_of_format(n, chosen) != chosen) draw_home_frame();
}

// Enter: the editor of a used system. An editor left with F7/F8 on a system of the other format names it,
// and that system's editor opens, alternating, until an editor is left or Esc or Alt unwinds.
void open_system_editor(int n) {
  open_slot(slot::editor_home);
  for (int format = system_format(n); format != format_not_used; format = system_format(n)) {
    int next = format == format_trunking ? trunking_editor(n) : conventional_editor(n);
    if (next < 1 || next > system_slots || pending_command == cmd_esc || pending_command == cmd_alt) break;
    n = next - 1;
  }
  discard_slot(slot::editor_home);
}

}  // namespace

void draw_home_frame() {
  open_slot(slot::home);
  fill_slot_chars(slot::home, ' ');
  fill_slot_attrs(slot::home, display_back_colour);
  draw_menu_bar_line(slot::home);
  draw_frame(slot::home, 1, 23);
  draw_system_information(slot::home);
  set_home_help_line(slot::home);
  update_clock(0);
  show_slot(slot::home);
}

void draw_system_information(int slot) {
  uint8_t a = display_back_colour;
  char line[80];
  std::snprintf(line, sizeof line, "Model Type : %s", model_name(model_type));
  put_text_attr(slot, 3, 2, a, line);
  std::snprintf(line, sizeof line, "Data File   : %-12.12s", data_file_name);
  put_text_attr(slot, 50, 2, a, line);
  put_free_area_line(slot);
  std::snprintf(line, sizeof line, "Source File : %-12.12s", source_file_name);
  put_text_attr(slot, 50, 3, a, line);

  put_hline_attr(slot, 0, 4, a, 80, "\xC7\xC4\xB6");
  put_text_attr(slot, 29, 4, a, "< System Information >");
  put_text_attr(slot, 5, 5, a, lockout_mode_text());
  put_text_attr(slot, 55, 5, a, "               ");
  const char* heading =
      lockout_column_shown() ? "No.  Format        Name     LockOut" : "No.  Format        Name    ScanList";
  put_text_attr(slot, 3, 6, a, heading);
  put_text_attr(slot, 43, 6, a, heading);

  for (int i = 0; i < systems_per_column; ++i) {
    int row = first_system_row + i;
    std::snprintf(line, sizeof line, "%2d : ", i + 1);
    put_text(slot, 3, row, line);
    std::snprintf(line, sizeof line, "%2d : ", i + 1 + systems_per_column);
    put_text(slot, 43, row, line);
    put_text(slot, 37, row, "      ");
  }
  for (int n = 0; n < 2 * systems_per_column; ++n) draw_system_line(slot, n);
}

void draw_system_line(int slot, int n) {
  char text[48];
  build_system_text(n, text, sizeof text);
  put_text_width(slot, 8 + 40 * (n / systems_per_column), first_system_row + n % systems_per_column,
                 system_text_width, text);
  put_free_area_line(slot);
  redraw_help_line(slot);
}

int choose_system_format(int current, int n) {
  int selection = current >= format_not_used && current <= format_conventional ? current : int{format_not_used};
  open_slot(slot::home);
  for (;;) {
    draw_format_popup(selection);
    get_command();
    move_window(slot::home_popup, window_places.format_popup, popup_width, popup_height);
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt:
        show_slot(slot::home);
        return format_none;
      case cmd_select:
      case cmd_down:
      case cmd_left: selection = (selection + 1) % 3; break;
      case cmd_up:
      case cmd_right:
      case cmd_shift_f2: selection = (selection + 2) % 3; break;
      case cmd_enter: {
        int result = accept_format(selection, current, n);
        show_slot(slot::home);
        return result;
      }
      default: break;
    }
  }
}

void run_home_screen() {
  free_area_count = free_area_bytes();
  enum { information, bar, command } next = information;
  for (;;) {
    if (next == information) repaint_information();
    if (next != command) paint_cursor_bar();
    next = command;

    help_screen = 123;
    help_topic = 46;
    if (exit_requested) return;
    open_slot(slot::home);
    set_home_help_line(slot::home);
    show_slot(slot::home);
    int n = current_system();
    get_command();

    switch (pending_command) {
      case cmd_up:
        home_screen.home_row = static_cast<uint8_t>((home_screen.home_row + 15) % systems_per_column);
        if (home_screen.home_row == 15) home_screen.home_column ^= 1;
        next = bar;
        break;
      case cmd_down:
        home_screen.home_row = static_cast<uint8_t>((home_screen.home_row + 1) % systems_per_column);
        if (home_screen.home_row == 0) home_screen.home_column ^= 1;
        next = bar;
        break;
      case cmd_left:
      case cmd_right:
        home_screen.home_column ^= 1;
        next = bar;
        break;
      case cmd_home:
        home_screen.home_column = 0;
        home_screen.home_row = 0;
        next = bar;
        break;
      case cmd_end:
        home_screen.home_column = 1;
        home_screen.home_row = 15;
        next = bar;
        break;
      case cmd_select:
      case cmd_shift_f2:
        change_system_format(n);
        next = bar;
        break;
      case cmd_enter:
        open_system_editor(n);
        next = information;
        break;
      case cmd_alt: return;
      case cmd_redraw:
        // A hot-key window was on the screen.
        draw_home_frame();
        next = bar;
        break;
      default: break;
    }
  }
}

#include "editors/feature_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editors/data_window.h"
#include "editors/field_text.h"
#include "editors/setting_window.h"
#include "image/image.h"
#include "image/model.h"
#include "state/state.h"
#include "state/window_places.h"
#include "ui/keys.h"
#include "ui/move_window.h"
#include "ui/screen.h"
#include "ui/slots.h"

FeatureOptionState feature_option_state;

namespace {

constexpr int feature_width = 75, feature_height = 15;
constexpr int signalling_width = 33, signalling_height = 10;
constexpr int mode_width = 25, mode_height = 8;

// Window rows and columns of the Feature Option fields.
constexpr int field_count = 22;
constexpr int column_fields = 11;
constexpr int first_line = 3;
constexpr int left_label_col = 2, left_value_col = 25, left_bar_cells = 19;
constexpr int right_label_col = 40, right_value_col = 62, right_bar_cells = 18;
constexpr int divider_col = 38;

enum : int {
  field_tx_inhibit = 5,
  field_aux = 6,
  field_scan = 7,
  field_sys_search = 11,
  field_min_volume = 13,
  field_signalling = 19,
  field_mode = 20,
  field_data = 21,
};

const char number_help[] = "\x18\x19:Move  Enter:Input <-:Down  ->:Up  Tab : <- ->  Alt:Abort  Esc:Main";
const char open_help[] = "\x18\x19:Move  Enter:Open  Tab : <- ->  Alt:Abort  Esc:Main";
const char select_help[] = "\x18\x19:Move  <-,->,Space,F2:Select  Tab : <- ->  Alt:Abort  Esc:Main";
const char sub_select_help[] = "\x18\x19:Move  <-,->,Space,F2:Select  Alt:Abort  Esc:Main";
const char sub_number_help[] = "\x18\x19:Move  Enter:Input <-:Down  ->:Up  Alt:Abort  Esc:Main";
const char shift_select_help[] = "F2:Select";

const char* const left_labels[column_fields] = {
    "T.O.T.(Dispatch)    : [   ] sec", "T.O.T.(TEL)         : [   ] sec", "Drop out delay time : [   ] sec",
    "Dwell time          : [   ] sec", "Transpnd delay time : [   ] sec", "TX inhibit time     : [   ] sec",
    "Aux switch          : [           ]", "Scan switch         : [           ]",
    "Revert sys type     : [         ]", "Free sys ring back  : [   ]", "Clear to talk       : [   ]",
};
const char* const right_labels[column_fields] = {
    "Sys search         : [      ]", "Display character  : [        ]", "Minimum volume     : [  ]",
    "Off hook scan      : [       ]", "Off hook horn alt  : [       ]", "Off hook decode    : [       ]",
    "Access logic sig   : [          ]", "Horn alt logic sig : [          ]", "Option signalling...",
    "Mode...", "Data...",
};

const char* const aux_names[8] = {"Del/Add    ", "Fixed Call ", "ALP/sys.grp", "Auto Tel   ",
                                  "Horn Alert ", "ManualRelay", "Option Sig.", "N/A        "};
constexpr int aux_auto_tel = 3;
constexpr int aux_none = 7;

// ---- number fields ----

// How the stored byte of a number field is shown and typed.
enum class Scale {
  whole,           // the number itself
  quarter_minute,  // (v + 1) x 15 seconds, typed 15-600
  half_second,     // (v + 1) x 0.5 seconds, typed 0.5-8.0
};

struct NumberField {
  int offset;        // of the byte in the image
  Scale scale;
  int high;          // highest stored value; the lowest is 0
  FieldSpec field;
  bool off_at_zero;  // 0 shows "Off"
};

const NumberField tot_dispatch_field{tot_dispatch_at, Scale::quarter_minute, 39, three_digit_field, false};
const NumberField tot_tel_field{tot_tel_at, Scale::quarter_minute, 39, three_digit_field, false};
const NumberField drop_out_field{drop_out_delay_at, Scale::whole, 254, three_digit_field, false};
const NumberField dwell_field{dwell_time_at, Scale::whole, 254, three_digit_field, false};
const NumberField transpond_field{transpond_delay_at, Scale::whole, 254, three_digit_field, false};
const NumberField tx_inhibit_field{tx_inhibit_time_at, Scale::half_second, 15, {3, field_decimal}, false};
const NumberField minimum_volume_field{minimum_volume_at, Scale::whole, 31, {2, field_number}, false};
const NumberField reset_timer_field{reset_timer_at, Scale::whole, 254, three_digit_field, true};

// The number field of a Feature Option field, or nullptr for a selection or sub-window field.
const NumberField* number_field(int field) {
  static const NumberField* const fields[] = {&tot_dispatch_field, &tot_tel_field, &drop_out_field,
                                              &dwell_field,        &transpond_field, &tx_inhibit_field};
  if (field >= 0 && field <= field_tx_inhibit) return fields[field];
  if (field == field_min_volume) return &minimum_volume_field;
  return nullptr;
}

// The text of the stored value, `width` characters. A value whose text does not fit its field (only on an
// erased or corrupt image) shows as blanks rather than running over the frame.
void format_number(const NumberField& f, int v, char* out, int size) {
  if (f.off_at_zero && v == 0)
    std::snprintf(out, static_cast<size_t>(size), "Off");
  else if (f.scale == Scale::quarter_minute)
    std::snprintf(out, static_cast<size_t>(size), "%*d", f.field.width, (v + 1) * 15);
  else if (f.scale == Scale::half_second)
    std::snprintf(out, static_cast<size_t>(size), "%*.1f", f.field.width, 0.5 + 0.5 * v);
  else
    std::snprintf(out, static_cast<size_t>(size), "%*d", f.field.width, v);
  if (static_cast<int>(std::strlen(out)) > f.field.width) {
    std::memset(out, ' ', static_cast<size_t>(f.field.width));
    out[f.field.width] = 0;
  }
}

// A typed number as the byte to store; one beep when it had to be brought into the range.
int typed_value(const NumberField& f, const char* text) {
  if (f.scale == Scale::half_second) {
    double seconds = std::strtod(text, nullptr);
    if (seconds < 0.5 || seconds > 8.0) {
      beep(1);
      seconds = seconds < 0.5 ? 0.5 : 8.0;
    }
    return static_cast<int>(seconds / 0.5 - 1);
  }
  int n = std::atoi(text);
  int low = f.scale == Scale::quarter_minute ? 15 : 0;
  int high = f.scale == Scale::quarter_minute ? 600 : f.high;
  if (n < low || n > high) {
    beep(1);
    n = n < low ? low : high;
  }
  return f.scale == Scale::quarter_minute ? n / 15 - 1 : n;
}

// Edits the field at (col, row) and stores a typed number. A key that does not start typing stays in
// pending_command, for move_window and step_number.
void edit_number(const NumberField& f, int col, int row) {
  char text[16];
  format_number(f, get_byte(f.offset), text, sizeof text);
  if (edit_field(col, row, windows_colour, f.field, text) == 255) return;
  // Ctrl-F10 put the old text back.
  if (pending_command == cmd_ctrl_f10) return;
  if (text_has_blank(text, f.field.width)) {
    beep(1);
    return;
  }
  set_byte(f.offset, static_cast<uint8_t>(typed_value(f, text)));
}

void step_number(const NumberField& f) {
  int v = stepped_value(get_byte(f.offset), f.high);
  if (v >= 0) set_byte(f.offset, static_cast<uint8_t>(v));
}

// ---- selection fields ----

// The option_flags bit of a two-state field, 0 for the others.
uint16_t toggle_bit(int field) {
  switch (field) {
    case 8: return option_revert_last_call_bit;
    case 9: return option_free_sys_ring_back_bit;
    case 10: return option_clear_to_talk_bit;
    case 12: return option_display_sys_grp_bit;
    case 14: return option_off_hook_scan_bit;
    case 15: return option_off_hook_horn_bit;
    case 16: return option_off_hook_decode_bit;
    case 17: return option_access_pulse_bit;
    case 18: return option_horn_pulse_bit;
    default: return 0;
  }
}

void set_option_bit(uint16_t bit, bool on) {
  uint16_t flags = option_flags();
  set_option_flags(static_cast<uint16_t>(on ? flags | bit : flags & ~bit));
}

// Position 0 sets both bits, 1 clears the first and sets the second, 2 clears both.
void write_cycle(uint8_t position, uint16_t first, uint16_t second) {
  set_option_bit(first, position == 0);
  set_option_bit(second, position != 2);
}

// F2 moves a cycle two places on (one back), Shift-F2 one place on.
uint8_t cycle_step(uint8_t position, bool forward) {
  return static_cast<uint8_t>((position + (forward ? 2 : 1)) % 3);
}

void change_selection(int field) {
  bool forward = is_forward_key();
  if (!forward && !is_back_key()) return;
  if (field == field_aux) {
    int v = (aux_switch() + (forward ? 7 : 1)) % 8;
    if (is_400_mhz(model_type) && v == aux_auto_tel) v = forward ? 2 : 4;
    set_aux_switch(v);
  } else if (field == field_scan) {
    feature_option_state.scan_switch_position = cycle_step(feature_option_state.scan_switch_position, forward);
    write_cycle(feature_option_state.scan_switch_position, option_scan_na_bit, option_scan_fixed_bit);
  } else if (field == field_sys_search) {
    feature_option_state.sys_search_position = cycle_step(feature_option_state.sys_search_position, forward);
    write_cycle(feature_option_state.sys_search_position, option_sys_search_none_bit, option_sys_search_manual_bit);
  } else if (uint16_t bit = toggle_bit(field)) {
    set_option_flags(static_cast<uint16_t>(option_flags() ^ bit));
  }
}

// The text of a selection field, padded to its field.
const char* selection_text(int field) {
  uint16_t flags = option_flags();
  bool set = (flags & toggle_bit(field)) != 0;
  switch (field) {
    case field_aux: return aux_names[aux_switch()];
    case field_scan:
      if (flags & option_scan_na_bit) return "N/A        ";
      return flags & option_scan_fixed_bit ? "Fix sys scn" : "Scan list  ";
    case 8: return set ? "Last Call" : "Last Use ";
    case 9:
    case 10: return set ? "No " : "Yes";
    case field_sys_search:
      if (flags & option_sys_search_none_bit) return "None  ";
      return flags & option_sys_search_manual_bit ? "Manual" : "Auto  ";
    case 12: return set ? "Sys Grp " : "Grp Name";
    case 14:
    case 15:
    case 16: return set ? "Disable" : "Enable ";
    case 17: return set ? "Sngl.Pulse" : "Continuous";
    case 18: return set ? "Pulse     " : "Continuous";
    default: return "";
  }
}

// ---- the Feature Option window ----

int field_col(int field) {
  return window_places.feature_window.col + (field < column_fields ? left_value_col : right_value_col);
}
int field_row(int field) { return window_places.feature_window.row + first_line + field % column_fields; }

void set_feature_help(int field) {
  if (field >= field_signalling) {
    // The index of the sub-window: Option Signalling, Mode or Data.
    help_screen = static_cast<uint16_t>(1210 + field - field_signalling);
    help_topic = 1000;
  } else {
    help_screen = 121;
    help_topic = static_cast<uint16_t>(field + 14);
  }
}

void draw_feature_window(int field) {
  // "Auto Tel" is no function of the 400 MHz radios.
  if (is_400_mhz(model_type) && aux_switch() == aux_auto_tel) set_aux_switch(aux_none);
  int c = window_places.feature_window.col;
  int r = window_places.feature_window.row;
  uint8_t a = windows_colour;
  int s = slot::window;
  draw_titled_window(s, slot::window_under, c, r, feature_width, feature_height, "Feature Option");
  put_text_attr(s, c + divider_col, r + 2, a, "\xC2");
  for (int i = 0; i < column_fields; ++i) {
    put_text_attr(s, c + left_label_col, r + first_line + i, a, left_labels[i]);
    put_text_attr(s, c + divider_col, r + first_line + i, a, "\xB3");
    put_text_attr(s, c + right_label_col, r + first_line + i, a, right_labels[i]);
  }
  put_text_attr(s, c + divider_col, r + feature_height - 1, a, "\xCF");
  for (int f = 0; f < field_signalling; ++f) {
    char text[16];
    if (const NumberField* n = number_field(f))
      format_number(*n, get_byte(n->offset), text, sizeof text);
    else
      std::snprintf(text, sizeof text, "%s", selection_text(f));
    put_text_attr(s, field_col(f), field_row(f), a, text);
  }
  if (field < column_fields)
    fill_attr(s, c + left_label_col, field_row(field), feature_highlight_colour, left_bar_cells);
  else
    fill_attr(s, c + right_label_col, field_row(field), feature_highlight_colour, right_bar_cells);
  draw_shadow(s, c, r, feature_width, feature_height);
  if (number_field(field))
    set_help_line(s, number_help, shift_select_help);
  else if (field >= field_signalling)
    set_help_line(s, open_help, "");
  else
    set_help_line(s, select_help, shift_select_help);
  show_slot(s);
}

void offer_feature_move() {
  move_window(slot::window, window_places.feature_window, feature_width, feature_height);
}

// Enter on "Option signalling...", "Mode..." or "Data...". The window stays unless the sub-window was
// left with Esc.
void open_sub_window(int field) {
  if (field == field_signalling)
    edit_option_signalling();
  else if (field == field_mode)
    edit_mode();
  else
    edit_data_window();
  if (pending_command != cmd_esc) pending_command = cmd_window_moved;
}

// ---- the sub-windows ----

struct SwitchLine {
  const char* label;
  bool in_option_flags;   // else signalling_flags
  uint16_t bit;
  const char* clear_text;
  const char* set_text;
};

constexpr int switch_count = 5;
constexpr int timer_line = 5;
const SwitchLine signalling_switches[switch_count] = {
    {"Alert       : [             ]", false, signalling_alert_bit, "Enable", "Disable"},
    {"Transpond   : [             ]", false, signalling_transpond_bit, "Enable", "Disable"},
    {"D.B.D.      : [             ]", false, signalling_dbd_tx_bit, "TX/RX Disable", "TX Disable"},
    {"Decode      : [             ]", true, option_decode_or_bit, "And", "Or"},
    {"Auto Reset  : [             ]", false, signalling_auto_reset_bit, "Enable", "Disable"},
};

constexpr int mode_count = 4;
const SwitchLine mode_switches[mode_count] = {
    {"Dealer    : [       ]", false, mode_dealer_bit, "Disable", "Enable "},
    {"Tuning    : [       ]", false, mode_tuning_bit, "Disable", "Enable "},
    {"Main prog : [       ]", false, mode_main_prog_bit, "Disable", "Enable "},
    {"Clone     : [       ]", false, mode_clone_bit, "Disable", "Enable "},
};

bool switch_is_set(const SwitchLine& s) {
  return ((s.in_option_flags ? option_flags() : signalling_flags()) & s.bit) != 0;
}

void toggle_switch(const SwitchLine& s) {
  if (s.in_option_flags)
    set_option_flags(static_cast<uint16_t>(option_flags() ^ s.bit));
  else
    set_signalling_flags(static_cast<uint16_t>(signalling_flags() ^ s.bit));
}

bool reset_timer_shown() { return (signalling_flags() & signalling_auto_reset_bit) == 0; }

void draw_signalling_window(int line) {
  int c = window_places.signalling_window.col;
  int r = window_places.signalling_window.row;
  uint8_t a = windows_colour;
  int s = slot::inner_window;
  draw_titled_window(s, slot::inner_window_under, c, r, signalling_width, signalling_height, "Option Signalling");
  for (int i = 0; i < switch_count; ++i) {
    const SwitchLine& sw = signalling_switches[i];
    char value[16];
    std::snprintf(value, sizeof value, "%-13s", switch_is_set(sw) ? sw.set_text : sw.clear_text);
    put_text_attr(s, c + 2, r + first_line + i, a, sw.label);
    put_text_attr(s, c + 17, r + first_line + i, a, value);
  }
  if (reset_timer_shown()) {
    char value[16];
    format_number(reset_timer_field, get_byte(reset_timer_at), value, sizeof value);
    put_text_attr(s, c + 2, r + first_line + timer_line, a, "Reset Timer : [   ] sec");
    put_text_attr(s, c + 17, r + first_line + timer_line, a, value);
  }
  fill_attr(s, c + 2, r + first_line + line, feature_highlight_colour, 11);
  if (line != timer_line) fill_attr(s, c + 16, r + first_line + line, feature_highlight_colour, 15);
  draw_shadow(s, c, r, signalling_width, signalling_height);
  set_help_line(s, line == timer_line ? sub_number_help : sub_select_help, shift_select_help);
  show_slot(s);
}

void draw_mode_window(int line) {
  int c = window_places.mode_window.col;
  int r = window_places.mode_window.row;
  uint8_t a = windows_colour;
  int s = slot::inner_window;
  draw_titled_window(s, slot::inner_window_under, c, r, mode_width, mode_height, "Mode");
  for (int i = 0; i < mode_count; ++i) {
    const SwitchLine& sw = mode_switches[i];
    put_text_attr(s, c + 2, r + first_line + i, a, sw.label);
    put_text_attr(s, c + 15, r + first_line + i, a, switch_is_set(sw) ? sw.set_text : sw.clear_text);
  }
  fill_attr(s, c + 2, r + first_line + line, feature_highlight_colour, 9);
  fill_attr(s, c + 14, r + first_line + line, feature_highlight_colour, 9);
  draw_shadow(s, c, r, mode_width, mode_height);
  set_help_line(s, sub_select_help, shift_select_help);
  show_slot(s);
}

// Enter and Down to the next of `count` lines, Up to the previous, wrapping. True when the window closes
// (Esc or Alt, the screen under it shown again).
bool move_line(int& line, int count) {
  switch (pending_command) {
    case cmd_esc:
    case cmd_alt: show_slot(slot::inner_window_under); return true;
    case cmd_enter:
    case cmd_down: line = (line + 1) % count; break;
    case cmd_up: line = (line + count - 1) % count; break;
    default: break;
  }
  if (line >= count) line = 0;
  return false;
}

}  // namespace

void reset_feature_option_state() { feature_option_state = FeatureOptionState{}; }

void edit_feature_options() {
  open_slot(slot::window_under);
  int field = 0;
  for (;;) {
    set_feature_help(field);
    draw_feature_window(field);
    if (const NumberField* n = number_field(field)) {
      edit_number(*n, field_col(field), field_row(field));
      offer_feature_move();
      step_number(*n);
    } else {
      get_command();
      offer_feature_move();
      if (field >= field_signalling) {
        if (pending_command == cmd_enter) open_sub_window(field);
      } else {
        change_selection(field);
      }
    }
    switch (pending_command) {
      case cmd_esc:
      case cmd_alt: show_slot(slot::window_under); return;
      case cmd_enter:
      case cmd_down: field = (field + 1) % field_count; break;
      case cmd_up: field = (field + field_count - 1) % field_count; break;
      case cmd_home: field = 0; break;
      case cmd_end: field = field_count - 1; break;
      case cmd_tab:
      case cmd_shift_tab: field = field < column_fields ? field + column_fields : field - column_fields; break;
      default: break;
    }
  }
}

void edit_option_signalling() {
  open_slot(slot::inner_window_under);
  int line = 0;
  for (;;) {
    help_screen = 1210;
    help_topic = static_cast<uint16_t>(line + 33);
    draw_signalling_window(line);
    if (line == timer_line) {
      const WindowPlace& place = window_places.signalling_window;
      edit_number(reset_timer_field, place.col + 17, place.row + first_line + timer_line);
      move_window(slot::inner_window, window_places.signalling_window, signalling_width, signalling_height);
      step_number(reset_timer_field);
    } else {
      get_command();
      move_window(slot::inner_window, window_places.signalling_window, signalling_width, signalling_height);
      if (is_toggle_key()) toggle_switch(signalling_switches[line]);
    }
    if (move_line(line, reset_timer_shown() ? switch_count + 1 : switch_count)) return;
  }
}

void edit_mode() {
  open_slot(slot::inner_window_under);
  int line = 0;
  for (;;) {
    help_screen = 1211;
    help_topic = static_cast<uint16_t>(line + 39);
    draw_mode_window(line);
    get_command();
    move_window(slot::inner_window, window_places.mode_window, mode_width, mode_height);
    if (is_toggle_key()) toggle_switch(mode_switches[line]);
    if (move_line(line, mode_count)) return;
  }
}

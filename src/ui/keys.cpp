#include "ui/keys.h"

#include <cstring>
#include <string>

#include "pc/pc.h"
#include "state/state.h"
#include "ui/screen.h"
#include "ui/slots.h"

int16_t pending_command = 0;
uint16_t key_char = 0;
uint8_t key_is_letter = 0;
uint8_t shift_state = shift_idle;
uint8_t hot_key_busy = 0;
uint16_t help_screen = 0;
uint16_t help_topic = 0;
uint8_t edit_field_masked = 0;
HotKeyWindows hot_key_windows;

namespace {

constexpr uint8_t held_bits = pc::shift_right | pc::shift_left | pc::shift_ctrl | pc::shift_alt;

// The modifier keys as last read: the wait routines compare against it, because a read of the flags also
// takes the next modifier event.
uint8_t last_held = 0;

// Keys that arrived while Ctrl froze the screen; they are delivered after the release. The BIOS buffer
// holds 15 keys; what comes beyond is dropped as the BIOS would.
constexpr int held_key_room = 15;
uint16_t held_keys[held_key_room];
int held_key_count = 0;

char help_line_text[81];
char help_line_shift_text[81];

uint8_t read_held_keys() {
  last_held = static_cast<uint8_t>(pc::shift_flags() & held_bits);
  return last_held;
}

bool key_available() { return held_key_count > 0 || pc::key_waiting(); }

uint16_t take_key() {
  if (held_key_count == 0) return pc::read_key();
  uint16_t key = held_keys[0];
  --held_key_count;
  std::memmove(held_keys, held_keys + 1, sizeof held_keys[0] * static_cast<size_t>(held_key_count));
  return key;
}

void hold_key() {
  uint16_t key = pc::read_key();
  if (held_key_count < held_key_room) held_keys[held_key_count++] = key;
}

// Sleeps until input may be there or the clock's next second, when nothing is left to look at.
void idle_until_input() {
  if (pc::queued_events() > 0) return;
  pc::LocalTime t = pc::local_time();
  int ms = (100 - t.hundredths) * 10;
  pc::idle(ms > 0 ? ms : 1, true);
}

bool is_letter(unsigned c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(unsigned c) { return c >= '0' && c <= '9'; }

// Scan codes of the letter keys (US layout), and the letters with a code of their own.
bool is_letter_scan(uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}
int16_t named_letter_code(uint8_t scan) {
  static const uint8_t scans[10] = {0x15, 0x31, 0x23, 0x26, 0x13, 0x1E, 0x30, 0x2E, 0x20, 0x18};  // Y N H L R A B C D O
  for (int i = 0; i < 10; ++i)
    if (scans[i] == scan) return static_cast<int16_t>(cmd_letter_y + i);
  return 0;
}

// The command code of a key by its scan code; `ch` is its character (a digit for keypad keys with NumLock).
int16_t translate_key(uint8_t scan, uint8_t ch) {
  if (scan >= 0x3B && scan <= 0x44) return static_cast<int16_t>(cmd_f1 + (scan - 0x3B));
  if (scan >= 0x54 && scan <= 0x5D) return static_cast<int16_t>(cmd_shift_f1 - (scan - 0x54));
  if (scan >= 0x5E && scan <= 0x67) return static_cast<int16_t>(cmd_ctrl_f1 - (scan - 0x5E));
  if (scan >= 0x68 && scan <= 0x71) return static_cast<int16_t>(cmd_alt_f1 - (scan - 0x68));
  if (scan >= 0x02 && scan <= 0x0B) return cmd_digit;
  switch (scan) {
    case 0x01: return cmd_esc;
    case 0x1C: return cmd_enter;
    case 0x48: return ch ? cmd_letter : cmd_up;
    case 0x50: return ch ? cmd_letter : cmd_down;
    case 0x4B: return ch ? cmd_letter : cmd_left;
    case 0x4D: return ch ? cmd_letter : cmd_right;
    case 0x52: return ch ? cmd_letter : cmd_ins;
    case 0x53: return ch ? cmd_dot : cmd_del;
    case 0x49: return cmd_page_up;
    case 0x51: return cmd_page_down;
    case 0x47: return cmd_home;
    case 0x4F: return cmd_end;
    case 0x34: return cmd_dot;
    case 0x0F: return ch == 9 ? cmd_tab : cmd_shift_tab;
    case 0x39: return shift_state == shift_shift_down ? cmd_shift_f2 : cmd_select;
    default: break;
  }
  if (int16_t code = named_letter_code(scan)) return code;
  if (is_letter_scan(scan)) return cmd_letter;
  return is_letter(ch >= 'a' && ch <= 'z' ? ch - 32u : ch) ? cmd_letter : cmd_other;
}

void run_hot_key_window(void (*window)(), int16_t code) {
  static const uint16_t topics[6] = {0, 0, 0, 9, 4, 7};
  hot_key_busy = 1;
  uint16_t saved_screen = help_screen;
  uint16_t saved_topic = help_topic;
  help_screen = 10;
  help_topic = topics[code];
  hot_key_popup = static_cast<uint8_t>(code);
  open_slot(slot::hot_key_help);
  window();
  show_slot(slot::hot_key_help);
  help_screen = saved_screen;
  help_topic = saved_topic;
  hot_key_popup = 0;
  hot_key_busy = 0;
}

}  // namespace

// F1 help, F3 exit, F4 save, F5 print, served on every screen. A window a program does not have is
// delivered as a redraw.
void serve_hot_keys() {
  int16_t code = pending_command;
  if (code != cmd_f1 && code != cmd_f3 && code != cmd_f4 && code != cmd_f5) return;
  if (hot_key_popup != 0 && code != cmd_f1) return;
  if (code == cmd_f1) {
    // Inside help F1 is not served again: the viewer gets it as a redraw and goes up a level.
    if (hot_key_popup != 1 && hot_key_windows.help) {
      // Help opened from inside another hot-key window gives that window its flag back.
      uint8_t outer = hot_key_popup;
      hot_key_popup = 1;
      hot_key_windows.help();
      hot_key_popup = outer;
    }
  } else {
    if (hot_key_busy) return;
    if (code == cmd_f5 && (help_screen == 150 || help_screen == 151)) return;
    void (*window)() = code == cmd_f3   ? hot_key_windows.exit
                       : code == cmd_f4 ? hot_key_windows.save
                                        : hot_key_windows.print;
    if (code == cmd_f3 && is_companion) window = nullptr;
    if (window) run_hot_key_window(window, code);
  }
  if (exit_requested)
    pending_command = cmd_esc;
  else if (pending_command != cmd_esc)
    pending_command = cmd_redraw;
}

namespace {

void wait_for_key_or_shift(bool with_clock) {
  uint8_t first = last_held;
  bool changed = false;
  for (;;) {
    if (with_clock) update_clock(1);
    uint8_t now = read_held_keys();
    if (now != first)
      changed = true;
    else if (changed)
      return;
    if (key_available()) {
      take_key();
      key_char = 0;
      if (changed) shift_state = shift_ended_wait;
      return;
    }
    idle_until_input();
  }
}

}  // namespace

void get_command() {
  update_clock(0);
  key_char = 0;
  for (;;) {
    update_clock(1);
    uint8_t held = read_held_keys();
    if (held & pc::shift_alt) {
      if (shift_state == shift_idle) shift_state = shift_alt_down;
    } else if (held & pc::shift_ctrl) {
      if (shift_state == shift_idle) {
        // The screen is frozen while Ctrl is down: slot 9 keeps it for the release.
        open_slot(slot::ctrl_kept);
        open_slot(slot::ctrl_view);
        show_slot(slot::ctrl_view);
        shift_state = shift_ctrl_down;
      }
    } else if (held & (pc::shift_left | pc::shift_right)) {
      if (shift_state == shift_idle) {
        shift_state = shift_shift_down;
        pending_command = cmd_shift;
        return;
      }
    } else {
      uint8_t was = shift_state;
      shift_state = shift_idle;
      if (was == shift_alt_down) {
        pending_command = cmd_alt;
        return;
      }
      if (was == shift_ctrl_down) {
        show_slot(slot::ctrl_kept);
        pending_command = cmd_ctrl_released;
        return;
      }
      if (was == shift_shift_down) {
        pending_command = cmd_shift;
        return;
      }
    }
    if (shift_state == shift_ctrl_down) {
      // No key is acted on while Ctrl is down; one typed meanwhile comes after the release.
      if (pc::key_waiting())
        hold_key();
      else
        idle_until_input();
      continue;
    }
    if (key_available()) break;
    idle_until_input();
  }

  uint16_t key = take_key();
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  if (ch == 0xE0) ch = 0;  // the grey keys of an enhanced keyboard carry no character
  key_char = ch;
  pending_command = translate_key(scan, ch);
  if (key_char >= 'a' && key_char <= 'z') key_char = static_cast<uint16_t>(key_char - 32);
  if (is_digit(key_char)) pending_command = cmd_digit;
  key_is_letter = is_letter(key_char) ? 1 : 0;
  serve_hot_keys();
}

void wait_key() { wait_for_key_or_shift(true); }
void wait_any_key() { wait_for_key_or_shift(false); }

int no_key_waiting() { return key_available() ? 0 : 1; }

std::string help_line_with_stand_in(const char* text, const std::string& stand_in) {
  std::string line = text ? text : "";
  if (stand_in.empty()) return line;
  // "Shift-F12" as "S-F12": the lines have room for two more characters, not for six.
  std::string name = stand_in.compare(0, 6, "Shift-") == 0 ? "S-" + stand_in.substr(6) : stand_in;
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    bool word_start = i == 0 || line[i - 1] == ' ' || line[i - 1] == ',';
    if (word_start && line.compare(i, 3, "Alt") == 0 && i + 3 < line.size() && (line[i + 3] == ':' || line[i + 3] == ' ')) {
      out += name;
      i += 3;
      // A shorter name keeps the columns after it: the word is padded at its end.
      size_t end = line.find(' ', i + 1);
      if (end == std::string::npos) end = line.size();
      out.append(line, i, end - i);
      if (name.size() < 3) out.append(3 - name.size(), ' ');
      i = end;
      continue;
    }
    out.push_back(line[i++]);
  }
  return out;
}

void set_help_line(int slot, const char* text, const char* shift_text) {
  std::string stand_in = pc::alt_stand_in();
  set_text(help_line_text, static_cast<int>(sizeof help_line_text), help_line_with_stand_in(text, stand_in).c_str());
  set_text(help_line_shift_text, static_cast<int>(sizeof help_line_shift_text),
           help_line_with_stand_in(shift_text, stand_in).c_str());
  redraw_help_line(slot);
}

void redraw_help_line(int slot) {
  fill_attr(slot, 0, 24, screen_border_colour, 80);
  if (shift_state == shift_shift_down && help_line_shift_text[0]) {
    put_char_attr(slot, 0, 24, screen_border_colour, 'S');
    put_char_attr(slot, 1, 24, screen_border_colour, '+');
    put_text_width(slot, 2, 24, 78, help_line_shift_text);
  } else {
    put_text(slot, 0, 24, "  ");
    put_text_width(slot, 2, 24, 78, help_line_text);
  }
}

void reset_keyboard_state() {
  pending_command = 0;
  key_char = 0;
  key_is_letter = 0;
  shift_state = shift_idle;
  hot_key_busy = 0;
  hot_key_popup = 0;
  help_screen = 0;
  help_topic = 0;
  edit_field_masked = 0;
  last_held = 0;
  held_key_count = 0;
  help_line_text[0] = 0;
  help_line_shift_text[0] = 0;
}

// ---- Field input ----

namespace {

// Whether a character may be typed into a field of this type.
bool char_fits_type(int type, unsigned c) {
  bool letter = is_letter(c);
  bool digit = is_digit(c);
  switch (type) {
    case field_number: return digit || c == '.' || c == ' ';
    case field_decimal: return digit || c == ' ';
    case field_phone: return digit || c == ' ' || (c >= 'A' && c <= 'D') || c == '#' || c == '*';
    case field_name: return letter || digit || c == ' ' || (c && std::strchr("@#$%()*+,-/=\\_|", static_cast<int>(c)));
    case field_file_name:
    case field_file_chars: return letter || digit || (c && std::strchr("@!#$%&'()-^_{}~", static_cast<int>(c)));
    case field_path:
    case field_any: return c >= 32 && c < 127;
    case field_tone: return (c >= '1' && c <= '9') || c == 'D' || c == ' ';
    default: return false;
  }
}

struct Field {
  int col, row, width, type;
  uint8_t idle_attr;
  char* buf;
  int len;
};

// The text in `text_attr`, the rest of the field as blanks in the idle attribute; slot 6.
void draw_field(const Field& f, uint8_t text_attr) {
  char shown[40];
  char blanks[40];
  bool masked = f.type == field_any && edit_field_masked;
  for (int i = 0; i < f.len; ++i) shown[i] = masked ? '*' : f.buf[i];
  shown[f.len] = 0;
  std::memset(blanks, ' ', static_cast<size_t>(f.width - f.len));
  blanks[f.width - f.len] = 0;
  if (open_slot(slot::field_redraw) != 0) return;
  put_text_attr(slot::field_redraw, f.col + f.len, f.row, f.idle_attr, blanks);
  put_text_attr(slot::field_redraw, f.col, f.row, text_attr, shown);
  show_slot(slot::field_redraw);
}

void remove_char(Field& f, int at) {
  std::memmove(f.buf + at, f.buf + at + 1, static_cast<size_t>(f.len - at - 1));
  f.buf[--f.len] = 0;
}

// Opens a gap at `pos` for insert mode. Type-3 fields (names) move only within their first 8 positions.
void open_gap(Field& f, int pos) {
  int limit = f.type == field_name && f.width > 8 ? 8 : f.width;
  int last = f.len < limit ? f.len : limit - 1;
  for (int i = last; i > pos; --i) f.buf[i] = f.buf[i - 1];
  f.buf[pos] = 0;
  ++f.len;
}

bool text_has_dot(const Field& f) { return std::memchr(f.buf, '.', static_cast<size_t>(f.len)) != nullptr; }

// Fields where "." is the decimal point of a number or a QT tone: one only, never first, and nothing after
// it survives. In text fields it is a character like any other.
bool decimal_point_field(const Field& f) {
  return f.type == field_decimal || (f.type == field_tone && f.buf[0] != 'D');
}

// The character rules: whether key_char is stored at `pos`.
bool accepts_char(const Field& f, int pos) {
  unsigned c = key_char;
  if (pos >= f.width || c == 0) return false;
  bool tone_dqt = f.type == field_tone && f.buf[0] == 'D';
  if (is_digit(c)) return !tone_dqt || pos == 0 || pos > 4 || (pos <= 3 && c <= '7');
  if (c == '.' && decimal_point_field(f)) return pos > 0 && !text_has_dot(f);
  switch (f.type) {
    case field_number:
    case field_decimal: return c == ' ';
    case field_phone: return char_fits_type(field_phone, c);
    case field_tone: return c == ' ' || (c == 'D' && pos == 0) || ((c == 'N' || c == 'I') && pos == 4 && tone_dqt);
    default: return char_fits_type(f.type, c);
  }
}

}  // namespace

int char_allowed(int type) {
  int16_t code = pending_command;
  if (code == cmd_ins || code == cmd_del || code == cmd_ctrl_f1 || (code == cmd_right && type == field_path)) return 2;
  if (type > field_any) return type;
  if (!char_fits_type(type, key_char)) return 0;
  return type == field_path ? 2 : 1;
}

uint8_t edit_field(int col, int row, uint8_t attr, FieldSpec field, char* buf) {
  int width = field.width, type = field.type;
  if (width > 39) width = 39;
  if (width < 1) width = 1;
  Field f{col, row, width, type, static_cast<uint8_t>((attr & 0xF0) | (feature_highlight_colour >> 4)), buf, 0};
  f.len = static_cast<int>(strnlen(buf, static_cast<size_t>(width)));
  int remembered = f.len;

  set_cursor(col, row);
  draw_field(f, f.idle_attr);
  show_cursor();
  get_command();
  hide_cursor();

  int start = char_allowed(type);
  if (start == 0) return 255;

  char kept[40];
  std::memcpy(kept, buf, static_cast<size_t>(width));
  if (start == 1) {
    std::memset(buf, 0, static_cast<size_t>(width));
    f.len = 0;
  }
  draw_field(f, input_data_colour);
  if (open_slot(slot::field_redraw) == 0) {
    redraw_help_line(slot::field_redraw);
    show_slot(slot::field_redraw);
  }
  set_cursor(col, row);
  show_cursor();
  int pos = 0;
  bool insert = false;

  for (;;) {
    int16_t code = pending_command;
    if (code == cmd_esc || code == cmd_alt || code == cmd_enter || code == cmd_ctrl_f10) {
      int result = f.len;
      if (code == cmd_ctrl_f10) {
        std::memcpy(buf, kept, static_cast<size_t>(width));
        f.len = remembered;
        result = remembered;
      }
      if (type == field_file_name || type == field_path)
        draw_field(f, f.idle_attr);
      else if (code == cmd_ctrl_f10)
        draw_field(f, input_data_colour);
      hide_cursor();
      return static_cast<uint8_t>(result);
    }
    if ((code == cmd_f9 && type == field_file_name) || (code == cmd_select && key_char != ' ' && type == field_tone)) {
      hide_cursor();
      return static_cast<uint8_t>(pos);
    }

    if (code == cmd_left) {
      if (pos > 0) --pos;
      insert = false;
    } else if (code == cmd_right) {
      if (pos < f.len) ++pos;
      insert = false;
    } else if (code == cmd_del) {
      if (pos < f.len) {
        remove_char(f, pos);
        insert = false;
      }
    } else if (key_char == 8) {
      if (pos > 0) {
        remove_char(f, --pos);
        insert = false;
      }
    } else if (code == cmd_ins) {
      insert = !insert;
    } else {
      bool gap = false;
      bool dropped = false;
      if (insert) {
        if (pos < f.len && f.len < width) {
          open_gap(f, pos);
          gap = true;
        } else {
          beep(1);
          insert = false;
          dropped = true;
        }
      }
      bool stored = false;
      if (!dropped && accepts_char(f, pos)) {
        f.buf[pos] = static_cast<char>(key_char);
        if (key_char == '.' && decimal_point_field(f)) {
          // Whatever stood after the new decimal point goes.
          std::memset(f.buf + pos + 1, 0, static_cast<size_t>(width - pos - 1));
          f.len = pos;
        }
        ++pos;
        stored = true;
      }
      if (gap && !stored) remove_char(f, pos);
    }

    if (f.len < pos) f.len = pos;
    draw_field(f, input_data_colour);
    set_cursor(col + pos, row);
    if (insert && f.len >= width) {
      insert = false;
      beep(1);
    }
    if (insert)
      restore_cursor_shape();
    else
      show_cursor();
    get_command();
  }
}

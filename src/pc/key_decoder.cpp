#include "pc/key_decoder.h"

#include <strings.h>

#include <cstring>

#include "pc/cp437.h"

namespace pc {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t any_shift = shift_left | shift_right;
constexpr uint8_t lock_bits = shift_num_lock | shift_caps_lock;

// ---- the BIOS side: which scan code and character a key gives with which modifiers ----

enum class KeyKind : uint8_t { fkey, cursor, keypad, keypad_op, special, text };

// cursor and keypad: index into the tables below; special: Esc, Enter, Tab, Backspace; fkey: 1..12;
// keypad_op and text: the character.
struct Key {
  KeyKind kind;
  uint8_t n;
};

enum : uint8_t { home, up, page_up, left, centre, right, end, down, page_down, ins, del };
enum : uint8_t { sp_esc, sp_enter, sp_tab, sp_backspace };

constexpr uint8_t cursor_scan[11] = {0x47, 0x48, 0x49, 0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
constexpr uint8_t ctrl_cursor_scan[11] = {0x77, 0x8D, 0x84, 0x73, 0x8F, 0x74, 0x75, 0x91, 0x76, 0x92, 0x93};
constexpr uint8_t alt_cursor_scan[11] = {0x97, 0x98, 0x99, 0x9B, 0x00, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
constexpr char keypad_digit[11] = {'7', '8', '9', '4', '5', '6', '1', '2', '3', '0', '.'};
// The keypad's keys by the digit on them (0..9).
constexpr uint8_t keypad_of_digit[10] = {ins, end, down, page_down, left, centre, right, home, up, page_up};

struct Bios {
  bool ok;
  uint8_t scan, ch;
};

Bios bios_fkey(int n, bool shift, bool ctrl, bool alt) {
  if (n >= 1 && n <= 10) {
    int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return {true, static_cast<uint8_t>(base + n - 1), 0};
  }
  if (n == 11) return {true, static_cast<uint8_t>(alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85), 0};
  if (n == 12) return {true, static_cast<uint8_t>(alt ? 0x8C : ctrl ? 0x8A : shift ? 0x88 : 0x86), 0};
  return {false, 0, 0};
}

Bios bios_text(uint8_t ch, bool ctrl, bool alt) {
  if (ch >= 0x80) return {true, 0, ch};
  uint8_t scan = us_scan_of(ch);
  if (scan == 0) return {false, 0, 0};
  if (alt) {
    if (ch == ' ') return {true, scan, ' '};
    // Alt with the keys of the digit row has scan codes of its own (Alt-1 0x78 .. Alt-= 0x83).
    if (scan >= 0x02 && scan <= 0x0D) return {true, static_cast<uint8_t>(scan + 0x76), 0};
    return {true, scan, 0};
  }
  if (ctrl) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return {true, scan, static_cast<uint8_t>(ch & 0x1F)};
    switch (ch) {
      case '[': case '{': return {true, scan, 0x1B};
      case ']': case '}': return {true, scan, 0x1D};
      case '\\': case '|': return {true, scan, 0x1C};
      case '-': case '_': return {true, scan, 0x1F};
      case '6': case '^': return {true, scan, 0x1E};
      case '2': case '@': return {true, scan, 0x00};
      case ' ': return {true, scan, ' '};
      default: return {false, 0, 0};
    }
  }
  return {true, scan, ch};
}

Bios bios_key(Key k, uint8_t mods, uint8_t locks) {
  bool shift = mods & any_shift, ctrl = mods & shift_ctrl, alt = mods & shift_alt;
  switch (k.kind) {
    case KeyKind::fkey:
      return bios_fkey(k.n, shift, ctrl, alt);
    case KeyKind::keypad:
      // NumLock turns the keypad into digits; Shift turns it back, as on the PC.
      if (!ctrl && !alt && ((locks & shift_num_lock) != 0) != shift)
        return {true, cursor_scan[k.n], static_cast<uint8_t>(keypad_digit[k.n])};
      [[fallthrough]];
    case KeyKind::cursor:
      if (alt) return alt_cursor_scan[k.n] ? Bios{true, alt_cursor_scan[k.n], 0} : Bios{false, 0, 0};
      if (ctrl) return {true, ctrl_cursor_scan[k.n], 0};
      return {true, cursor_scan[k.n], 0};
    case KeyKind::keypad_op:
      switch (k.n) {
        case '/': return {true, 0x35, '/'};
        case '*': return {true, 0x37, '*'};
        case '-': return {true, 0x4A, '-'};
        case '+': return {true, 0x4E, '+'};
        default: return bios_text(k.n, false, false);
      }
    case KeyKind::special:
      switch (k.n) {
        case sp_esc: return {true, 0x01, static_cast<uint8_t>(alt ? 0 : 27)};
        case sp_enter: return {true, 0x1C, static_cast<uint8_t>(alt ? 0 : ctrl ? 10 : 13)};
        case sp_tab:
          if (alt) return {true, 0xA5, 0};
          if (ctrl) return {true, 0x94, 0};
          return {true, 0x0F, static_cast<uint8_t>(shift ? 0 : 9)};
        default: return {true, 0x0E, static_cast<uint8_t>(alt ? 0 : ctrl ? 0x7F : 8)};
      }
    case KeyKind::text:
      return bios_text(k.n, ctrl, alt);
  }
  return {false, 0, 0};
}

// ---- events ----

void push(KeyEvents* out, KeyEvent::Kind kind, uint8_t bits) { out->push_back({kind, bits, 0, 0}); }

void release_held(KeyDecoder* d, KeyEvents* out) {
  if (d->held) push(out, KeyEvent::modifier_up, d->held);
  d->held = 0;
  d->held_keys = 0;
}

// Delivers a key. `wrap` are the modifiers the terminal reported with it but no modifier event showed: they are
// pressed before the key and released after it.
void deliver(KeyDecoder* d, Key k, uint8_t mods, uint8_t wrap, KeyEvents* out) {
  bool plain = (mods & (shift_ctrl | shift_alt)) == 0 && ((mods & any_shift) != 0) == d->alt_shifted;
  if (k.kind == KeyKind::fkey && k.n == d->alt_fkey && plain) {
    push(out, KeyEvent::modifier_down, shift_alt);
    push(out, KeyEvent::modifier_up, shift_alt);
    return;
  }
  Bios b = bios_key(k, mods, d->locks);
  if (!b.ok) return;
  if (wrap) push(out, KeyEvent::modifier_down, wrap);
  out->push_back({KeyEvent::key, 0, b.scan, b.ch});
  if (wrap) push(out, KeyEvent::modifier_up, wrap);
}

// The modifiers to synthesise around a key that came with `mods`.
uint8_t wrap_for(const KeyDecoder* d, uint8_t mods) {
  if (d->protocol == KeyProtocol::linux_console) return 0;
  uint8_t wrap = mods & (any_shift | shift_ctrl | shift_alt);
  if (d->held & any_shift) wrap &= static_cast<uint8_t>(~any_shift);
  wrap &= static_cast<uint8_t>(~(d->held & (shift_ctrl | shift_alt)));
  return wrap;
}

// BIOS bits of a terminal's modifier bit field (the parameter minus one).
uint8_t bios_mods(const KeyDecoder* d, int raw) {
  uint8_t m = 0;
  if (raw & 1) m |= shift_left;
  if (raw & 2) m |= shift_alt;
  if (raw & 4) m |= shift_ctrl;
  if (d->protocol != KeyProtocol::kitty && (raw & 8)) m |= shift_alt;  // xterm's Meta
  return m;
}

void toggle_lock(KeyDecoder* d, uint8_t bit, KeyEvents* out) {
  push(out, KeyEvent::toggle, bit);
  d->locks ^= bit;
}

// The kitty protocol reports CapsLock and NumLock with every key: toggles keep the PC's flags in step. A
// terminal that never reports them is left alone (its NumLock is then unknown, not off).
void follow_locks(KeyDecoder* d, int raw, KeyEvents* out) {
  uint8_t reported = static_cast<uint8_t>(((raw & 64) ? shift_caps_lock : 0) | ((raw & 128) ? shift_num_lock : 0));
  if (reported) d->locks_reported = true;
  if (!d->locks_reported) return;
  uint8_t diff = static_cast<uint8_t>((d->locks & lock_bits) ^ reported);
  if (diff) toggle_lock(d, diff, out);
}

// ---- kitty's modifier keys and key codes ----

constexpr int kitty_left_shift = 57441, kitty_right_meta = 57452;
constexpr int kitty_caps_lock = 57358, kitty_scroll_lock = 57359, kitty_num_lock = 57360;
constexpr int kitty_kp_0 = 57399, kitty_kp_begin = 57427;
constexpr int event_press = 1, event_repeat = 2, event_release = 3;

uint8_t bios_bits_of_held(uint16_t keys) {
  uint8_t bits = 0;
  if (keys & 0x01) bits |= shift_left;
  if (keys & 0x08) bits |= shift_right;
  if (keys & (0x02 | 0x10)) bits |= shift_ctrl;
  if (keys & (0x04 | 0x20)) bits |= shift_alt;
  return bits;
}

void modifier_key(KeyDecoder* d, int code, int event, KeyEvents* out) {
  // Left shift, ctrl, alt, super, hyper, meta, then the same on the right; only the PC's three count.
  int index = code - kitty_left_shift;
  int side = index / 6, which = index % 6;
  if (which > 2 || event == event_repeat) return;
  uint16_t bit = static_cast<uint16_t>(1u << (side * 3 + which));
  uint16_t keys = event == event_release ? static_cast<uint16_t>(d->held_keys & ~bit)
                                         : static_cast<uint16_t>(d->held_keys | bit);
  d->held_keys = keys;
  uint8_t now = bios_bits_of_held(keys);
  uint8_t pressed = static_cast<uint8_t>(now & ~d->held), released = static_cast<uint8_t>(d->held & ~now);
  d->held = now;
  if (pressed) push(out, KeyEvent::modifier_down, pressed);
  if (released) push(out, KeyEvent::modifier_up, released);
}

uint8_t us_shifted(uint8_t ch) {
  static const char plain[] = "1234567890-=[]\\;',./`";
  static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
  const char* at = std::strchr(plain, ch);
  return (at && ch) ? static_cast<uint8_t>(shifted[at - plain]) : ch;
}

// A key of the CSI u form: a Unicode code point or one of kitty's numbers for keys without one.
// `shifted`, `base` and `text` are -1 when the terminal did not send them.
void unicode_key(KeyDecoder* d, int code, int shifted, int base, int raw, int event, int text, uint8_t extra,
                 KeyEvents* out) {
  if (d->protocol == KeyProtocol::kitty) follow_locks(d, raw, out);
  if (code >= kitty_left_shift && code <= kitty_right_meta) {
    modifier_key(d, code, event, out);
    return;
  }
  if (event == event_press && (code == kitty_caps_lock || code == kitty_num_lock) && !d->locks_reported)
    toggle_lock(d, code == kitty_caps_lock ? shift_caps_lock : shift_num_lock, out);
  if (event == event_press && code == kitty_scroll_lock) toggle_lock(d, shift_scroll_lock, out);
  if (event == event_release) return;

  uint8_t mods = static_cast<uint8_t>(bios_mods(d, raw) | extra);
  bool shift = mods & any_shift, ctrl = mods & shift_ctrl, alt = mods & shift_alt;
  Key k{KeyKind::text, 0};
  switch (code) {
    case 27: k = {KeyKind::special, sp_esc}; break;
    case 13: k = {KeyKind::special, sp_enter}; break;
    case 9: k = {KeyKind::special, sp_tab}; break;
    case 127: case 8: k = {KeyKind::special, sp_backspace}; break;
    default:
      if (code >= kitty_kp_0 && code <= kitty_kp_begin) {
        static const char ops[] = "./*-+\r=,";
        static const uint8_t moves[11] = {left, right, up, down, page_up, page_down, home, end, ins, del, centre};
        int i = code - kitty_kp_0;
        if (i < 10) k = {KeyKind::keypad, keypad_of_digit[i]};
        else if (i == 10) k = {KeyKind::keypad, del};
        else if (i < 18) k = ops[i - 10] == '\r' ? Key{KeyKind::special, sp_enter}
                                                 : Key{KeyKind::keypad_op, static_cast<uint8_t>(ops[i - 10])};
        else k = {KeyKind::cursor, moves[i - 18]};
        break;
      }
      if (code >= 0xE000 && code <= 0xF8FF) return;  // other keys of kitty's private range (media, F13 ...)
      int ch;
      if (ctrl || alt) {
        // The combination is named by its key: the base layout key where the layout is not Latin.
        ch = code < 0x80 ? code : (base > 0 && base < 0x80 ? base : -1);
        if (ch >= 0 && shift) ch = us_shifted(static_cast<uint8_t>(ch));
      } else if (text > 0) {
        ch = cp437_from_unicode(static_cast<uint32_t>(text));
      } else {
        int cp = shift && shifted > 0 ? shifted : code;
        if (shift && shifted <= 0 && cp < 0x80) cp = us_shifted(static_cast<uint8_t>(cp));
        if ((d->locks & shift_caps_lock) && cp < 0x80 && ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z')) cp ^= 0x20;
        ch = cp437_from_unicode(static_cast<uint32_t>(cp));
      }
      if (ch < 0) return;
      k = {KeyKind::text, static_cast<uint8_t>(ch)};
  }
  deliver(d, k, mods, wrap_for(d, mods), out);
}

// ---- parsing ----

struct Params {
  int v[4][3];   // up to four fields of up to three sub-fields; -1 where absent
  int fields;
};

int param(const Params& p, int field, int sub, int fallback) {
  int v = field < p.fields ? p.v[field][sub] : -1;
  return v < 0 ? fallback : v;
}

bool parse_params(const uint8_t* s, size_t n, Params* p) {
  for (auto& f : p->v) f[0] = f[1] = f[2] = -1;
  p->fields = 1;
  int field = 0, sub = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = s[i];
    if (c >= '0' && c <= '9') {
      int& v = p->v[field][sub];
      if (v < 0) v = 0;
      if (v < 1'000'000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      if (++field >= 4) return false;
      sub = 0;
      p->fields = field + 1;
    } else if (c == ':') {
      if (++sub >= 3) return false;
    } else {
      return false;
    }
  }
  return true;
}

// A key of the forms CSI 1;mods X and CSI n;mods ~, with the modifiers from the sequence (and an ESC prefix).
void modified_key(KeyDecoder* d, Key k, int raw, int event, uint8_t extra, uint8_t polled, KeyEvents* out) {
  if (d->protocol == KeyProtocol::kitty) {
    follow_locks(d, raw, out);
    if (event == event_release) return;
    // Holding the Alt key's stand-in down is still one Alt tap.
    if (event == event_repeat && k.kind == KeyKind::fkey && k.n == d->alt_fkey) return;
  }
  uint8_t mods = static_cast<uint8_t>(bios_mods(d, raw) | extra);
  if (d->protocol == KeyProtocol::linux_console) mods |= polled;
  deliver(d, k, mods, wrap_for(d, mods), out);
}

bool tilde_key(int n, Key* k, uint8_t* implied) {
  *implied = 0;
  switch (n) {
    case 1: case 7: *k = {KeyKind::cursor, home}; return true;
    case 2: *k = {KeyKind::cursor, ins}; return true;
    case 3: *k = {KeyKind::cursor, del}; return true;
    case 4: case 8: *k = {KeyKind::cursor, end}; return true;
    case 5: *k = {KeyKind::cursor, page_up}; return true;
    case 6: *k = {KeyKind::cursor, page_down}; return true;
    case 57427: *k = {KeyKind::cursor, centre}; return true;
  }
  static const int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i)
    if (fkeys[i] == n) {
      *k = {KeyKind::fkey, static_cast<uint8_t>(i + 1)};
      return true;
    }
  // F13..F20 of the Linux console and rxvt are Shift-F3..Shift-F10.
  static const int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (shifted[i] == n) {
      *k = {KeyKind::fkey, static_cast<uint8_t>(i + 3)};
      *implied = shift_left;
      return true;
    }
  return false;
}

void csi(KeyDecoder* d, uint8_t final, const uint8_t* params, size_t n, uint8_t extra, uint8_t polled,
         KeyEvents* out) {
  if (n > 0 && params[0] >= '<' && params[0] <= '?') return;  // replies to queries
  Params p;
  if (!parse_params(params, n, &p)) return;
  int raw = param(p, 1, 0, 1) - 1;
  int event = param(p, 1, 1, event_press);
  switch (final) {
    case 'A': modified_key(d, {KeyKind::cursor, up}, raw, event, extra, polled, out); return;
    case 'B': modified_key(d, {KeyKind::cursor, down}, raw, event, extra, polled, out); return;
    case 'C': modified_key(d, {KeyKind::cursor, right}, raw, event, extra, polled, out); return;
    case 'D': modified_key(d, {KeyKind::cursor, left}, raw, event, extra, polled, out); return;
    case 'E': case 'G': modified_key(d, {KeyKind::cursor, centre}, raw, event, extra, polled, out); return;
    case 'F': modified_key(d, {KeyKind::cursor, end}, raw, event, extra, polled, out); return;
    case 'H': modified_key(d, {KeyKind::cursor, home}, raw, event, extra, polled, out); return;
    case 'P': case 'Q': case 'R': case 'S':
      modified_key(d, {KeyKind::fkey, static_cast<uint8_t>(final - 'P' + 1)}, raw, event, extra, polled, out);
      return;
    case 'Z': modified_key(d, {KeyKind::special, sp_tab}, raw | 1, event, extra, polled, out); return;
    case 'O': release_held(d, out); return;  // the terminal lost the focus: the keys go up there
    case 'u':
      unicode_key(d, param(p, 0, 0, 0), param(p, 0, 1, -1), param(p, 0, 2, -1), raw, event, param(p, 2, 0, -1),
                  extra, out);
      return;
    case '~': case '$': case '^': case '@': {
      int number = param(p, 0, 0, 0);
      if (number == 27 && final == '~') {  // xterm's modifyOtherKeys: CSI 27;mods;code~
        unicode_key(d, param(p, 2, 0, 0), -1, -1, raw, event_press, -1, extra, out);
        return;
      }
      if (number == 200 || number == 201) return;  // bracketed paste marks
      Key k;
      uint8_t implied;
      if (!tilde_key(number, &k, &implied)) return;
      // rxvt says Shift, Ctrl, Ctrl+Shift by the final byte.
      if (final == '$') raw |= 1;
      if (final == '^') raw |= 4;
      if (final == '@') raw |= 5;
      if (implied) raw |= 1;
      // The Linux console's Shift-F1 and Shift-F2 send F11 and F12.
      if (d->protocol == KeyProtocol::linux_console && k.kind == KeyKind::fkey && k.n >= 11 &&
          (polled & any_shift))
        k.n = static_cast<uint8_t>(k.n - 10);
      // rxvt's Shift-F1 and Shift-F2 send the codes of F11 and F12, which the PC's screens have no use for;
      // the Shift functions of F1 and F2 do. A stand-in chosen as F11 or F12 keeps its code.
      if (d->rxvt && final == '~' && raw == 0 && k.kind == KeyKind::fkey && k.n >= 11 &&
          !(k.n == d->alt_fkey && !d->alt_shifted)) {
        k.n = static_cast<uint8_t>(k.n - 10);
        raw |= 1;
      }
      modified_key(d, k, raw, event, extra, polled, out);
      return;
    }
    default:
      return;
  }
}

void ss3(KeyDecoder* d, uint8_t final, int raw, uint8_t extra, uint8_t polled, KeyEvents* out) {
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'H': case 'P': case 'Q': case 'R': case 'S': {
      uint8_t seq[3] = {'1', ';', static_cast<uint8_t>('1' + raw)};
      csi(d, final, seq, raw > 0 && raw < 9 ? 3 : 0, extra, polled, out);
      return;
    }
    case 'M': modified_key(d, {KeyKind::special, sp_enter}, raw, event_press, extra, polled, out); return;
    default: break;
  }
  // The keypad in application mode: SS3 p..y are 0..9.
  if (final >= 'p' && final <= 'y') {
    modified_key(d, {KeyKind::keypad, keypad_of_digit[final - 'p']}, raw, event_press, extra, polled, out);
    return;
  }
  const char* ops = "n.j*k+l,m-o/X=";
  for (int i = 0; ops[i]; i += 2)
    if (ops[i] == final) {
      Key k = ops[i + 1] == '.' ? Key{KeyKind::keypad, del} : Key{KeyKind::keypad_op, static_cast<uint8_t>(ops[i + 1])};
      modified_key(d, k, raw, event_press, extra, polled, out);
      return;
    }
}

int utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

size_t plain_char(KeyDecoder* d, const uint8_t* p, size_t n, uint8_t extra, bool flush, KeyEvents* out);

// Meta sent as the eighth bit: Alt with the character of the low seven bits.
size_t meta_char(KeyDecoder* d, uint8_t c, uint8_t extra, KeyEvents* out) {
  uint8_t low = static_cast<uint8_t>(c & 0x7F);
  plain_char(d, &low, 1, static_cast<uint8_t>(extra | shift_alt), true, out);
  return 1;
}

// One character that is not an escape sequence: a control byte or a (UTF-8) character, with the modifiers an
// ESC prefix gave it. Returns the bytes used, 0 when the character has not come whole (and `flush` is false).
size_t plain_char(KeyDecoder* d, const uint8_t* p, size_t n, uint8_t extra, bool flush, KeyEvents* out) {
  uint8_t c = p[0];
  uint8_t wrap = wrap_for(d, extra);
  switch (c) {
    case '\r': deliver(d, {KeyKind::special, sp_enter}, extra, wrap, out); return 1;
    case '\t': deliver(d, {KeyKind::special, sp_tab}, extra, wrap, out); return 1;
    case 0x7F: case 0x08: deliver(d, {KeyKind::special, sp_backspace}, extra, wrap, out); return 1;
    case 0x00: deliver(d, {KeyKind::text, '2'}, static_cast<uint8_t>(extra | shift_ctrl), wrap, out); return 1;
    default: break;
  }
  if (c < 0x20) {
    // Ctrl with a letter or one of [ \ ] ^ _ (the terminal sent the control code).
    deliver(d, {KeyKind::text, static_cast<uint8_t>(c + 0x40)}, static_cast<uint8_t>(extra | shift_ctrl), wrap, out);
    return 1;
  }
  if (c < 0x80) {
    deliver(d, {KeyKind::text, c}, extra, wrap, out);
    return 1;
  }
  // A byte that starts no UTF-8 character (a continuation byte, the overlong leads C0h and C1h, F5h and
  // above), a lead byte that the time-out or another character cuts short: Meta as the eighth bit.
  int len = utf8_length(c);
  if (len == 0 || c == 0xC0 || c == 0xC1 || c >= 0xF5) return meta_char(d, c, extra, out);
  size_t have = n < static_cast<size_t>(len) ? n : static_cast<size_t>(len);
  for (size_t i = 1; i < have; ++i)
    if ((p[i] & 0xC0) != 0x80) return meta_char(d, c, extra, out);
  if (n < static_cast<size_t>(len)) return flush ? meta_char(d, c, extra, out) : 0;
  uint32_t cp = c & (0x7F >> len);
  for (int i = 1; i < len; ++i) cp = (cp << 6) | (p[i] & 0x3F);
  // The C1 controls are nobody's text: xterm's 8-bit Meta with a control key, in UTF-8.
  if (cp >= 0x80 && cp < 0xA0) {
    meta_char(d, static_cast<uint8_t>(cp), extra, out);
    return static_cast<size_t>(len);
  }
  int ch = cp437_from_unicode(cp);
  if (ch >= 0x80 || (ch >= 0x20 && ch < 0x7F)) deliver(d, {KeyKind::text, static_cast<uint8_t>(ch)}, 0, 0, out);
  return static_cast<size_t>(len);
}

// Where a control sequence that starts at p[i] ends: the index after its final byte, 0 when it has not come
// whole, or -1 when it is no sequence.
long sequence_end(const uint8_t* p, size_t n, size_t i) {
  for (; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= 0x30 && c <= 0x3F) continue;              // parameters
    if (c == '$') return static_cast<long>(i + 1);     // rxvt's Shift
    if (c >= 0x20 && c <= 0x2F) continue;              // intermediates
    if (c >= 0x40 && c <= 0x7E) return static_cast<long>(i + 1);
    return -1;
  }
  return 0;
}

// Decodes one key (or sequence) from the start of p[0..n). Returns the bytes used, 0 when more must come.
// `flush`: nothing more will come in time, so what is there is taken as typed.
size_t parse_one(KeyDecoder* d, const uint8_t* p, size_t n, bool flush, uint8_t polled, KeyEvents* out) {
  if (p[0] != esc) return plain_char(d, p, n, 0, flush, out);
  if (n == 1) {
    if (!flush) return 0;
    deliver(d, {KeyKind::special, sp_esc}, 0, 0, out);
    return 1;
  }
  uint8_t extra = 0;
  size_t at = 1;  // the byte after the ESC
  if (p[1] == esc) {
    // ESC ESC [ ... is Alt with a sequence; ESC ESC otherwise is Esc pressed twice.
    if (n == 2 && !flush) return 0;
    if (n == 2 || (p[2] != '[' && p[2] != 'O')) {
      deliver(d, {KeyKind::special, sp_esc}, 0, 0, out);
      return 1;
    }
    extra = shift_alt;
    at = 2;
  }
  if (p[at] == '[' || p[at] == 'O') {
    bool is_csi = p[at] == '[';
    size_t start = at + 1;
    if (is_csi && start < n && p[start] == '[') {
      // The Linux console's F1..F5: ESC [ [ A..E.
      if (start + 1 >= n) return flush ? n : 0;
      uint8_t f = p[start + 1];
      if (f >= 'A' && f <= 'E') {
        modified_key(d, {KeyKind::fkey, static_cast<uint8_t>(f - 'A' + 1)}, 0, event_press, extra, polled, out);
      }
      return start + 2;
    }
    // A sequence that has not ended within 40 bytes is none, however the bytes were split into reads.
    constexpr size_t longest = 40;
    long end = sequence_end(p, n - start < longest ? n : start + longest, start);
    if (end == 0 && n - start < longest) {
      if (!flush) return 0;
      // Only the introducer came: it was Alt with "[" or "O".
      if (n == start && extra == 0) {
        deliver(d, {KeyKind::text, p[at]}, shift_alt, wrap_for(d, shift_alt), out);
        return n;
      }
      return n;
    }
    if (end <= 0) return start;  // no sequence: the introducer is dropped, the rest read on
    size_t stop = static_cast<size_t>(end);
    uint8_t final = p[stop - 1];
    if (is_csi) {
      csi(d, final, p + start, stop - 1 - start, extra, polled, out);
    } else {
      Params prm;
      int raw = 0;
      if (stop - 1 > start && parse_params(p + start, stop - 1 - start, &prm)) raw = param(prm, 0, 0, 1) - 1;
      ss3(d, final, raw, extra, polled, out);
    }
    return stop;
  }
  // ESC and a character: Alt with that key.
  size_t used = plain_char(d, p + 1, n - 1, shift_alt, flush, out);
  if (used == 0) return flush ? n : 0;
  return used + 1;
}

void run(KeyDecoder* d, bool flush, uint64_t now_us, uint8_t polled, KeyEvents* out) {
  size_t pos = 0;
  while (pos < d->pending_len) {
    size_t used = parse_one(d, d->pending + pos, d->pending_len - pos, flush, polled, out);
    if (used == 0) break;
    pos += used;
  }
  if (pos == 0 && d->pending_len == sizeof d->pending) pos = 1;  // a full buffer that never ends: drop a byte
  std::memmove(d->pending, d->pending + pos, d->pending_len - pos);
  d->pending_len -= pos;
  if (d->pending_len == 0)
    d->pending_since_us = 0;
  else if (pos > 0 || d->pending_since_us == 0)
    d->pending_since_us = now_us;
}

}  // namespace

uint8_t us_scan_of(uint8_t ch) {
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
  if (ch == ' ') return 0x39;
  if (ch == 0 || ch >= 0x80) return 0;
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == ch || shifted[r][i] == ch) return static_cast<uint8_t>(first[r] + i);
  return 0;
}

int function_key_number(const std::string& name) {
  if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return 0;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

void decoder_start(KeyDecoder* d, KeyProtocol protocol, int alt_fkey, uint8_t locks) {
  *d = KeyDecoder{};
  d->protocol = protocol;
  d->alt_fkey = alt_fkey;
  d->locks = static_cast<uint8_t>(locks & (lock_bits | shift_scroll_lock));
}

void decoder_start(KeyDecoder* d, KeyProtocol protocol, const std::string& alt_key, bool rxvt, uint8_t locks) {
  bool shifted = false;
  int n = alt_key_number(alt_key, &shifted);
  decoder_start(d, protocol, n, locks);
  d->alt_shifted = shifted;
  d->rxvt = rxvt && protocol == KeyProtocol::xterm;
}

int alt_key_number(const std::string& name, bool* shifted) {
  *shifted = false;
  for (const char* lead : {"Shift-", "S-"}) {
    size_t len = std::strlen(lead);
    if (name.size() > len && strncasecmp(name.c_str(), lead, len) == 0) {
      *shifted = true;
      return function_key_number(name.substr(len));
    }
  }
  return function_key_number(name);
}

void decode_bytes(KeyDecoder* d, const uint8_t* bytes, size_t len, uint64_t now_us, uint8_t polled,
                  KeyEvents* out) {
  while (len > 0) {
    size_t room = sizeof d->pending - d->pending_len;
    size_t take = len < room ? len : room;
    std::memcpy(d->pending + d->pending_len, bytes, take);
    d->pending_len += take;
    bytes += take;
    len -= take;
    run(d, false, now_us, polled, out);
  }
}

uint64_t decoder_deadline(const KeyDecoder* d) {
  return d->pending_len ? d->pending_since_us + esc_timeout_us : 0;
}

void decoder_expire(KeyDecoder* d, uint64_t now_us, uint8_t polled, KeyEvents* out) {
  if (d->pending_len == 0 || now_us < decoder_deadline(d)) return;
  run(d, true, now_us, polled, out);
}

void decoder_release_all(KeyDecoder* d, KeyEvents* out) {
  release_held(d, out);
  d->pending_len = 0;
  d->pending_since_us = 0;
}

}  // namespace pc

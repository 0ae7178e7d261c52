#include "plan/plan_fields.h"

#include <cstdio>
#include <cstring>

#include "image/channels.h"
#include "image/frequency_fields.h"
#include "image/image.h"
#include "image/model.h"
#include "image/tone_fields.h"
#include "plan/plan.h"

namespace plan {

namespace {

int mask_shift(uint16_t mask) { return mask ? __builtin_ctz(mask) : 0; }
bool two_bit_switch(Kind kind) { return kind == Kind::scan_switch || kind == Kind::sys_search; }

std::string number_text(int shown, int decimals) {
  char text[24];
  if (decimals == 1)
    std::snprintf(text, sizeof text, "%d.%d", shown / 10, shown % 10);
  else
    std::snprintf(text, sizeof text, "%d", shown);
  return text;
}

// A number of the plan in tenths when `decimals` is 1 ("5.0", "5", "5.5"), else a whole number.
bool parse_shown(const std::string& text, int decimals, long* shown) {
  if (decimals == 0) return parse_int(text, shown);
  size_t dot = text.find('.');
  long whole = 0, tenth = 0;
  if (dot == std::string::npos) {
    if (!parse_int(text, &whole)) return false;
  } else {
    std::string fraction = text.substr(dot + 1);
    if (!parse_int(text.substr(0, dot), &whole) || fraction.size() != 1 || fraction[0] < '0' || fraction[0] > '9')
      return false;
    tenth = fraction[0] - '0';
  }
  *shown = whole * 10 + tenth;
  return true;
}

const char* const scan_switch_names[] = {"N/A", "Fix sys scn", "Scan list"};
const uint16_t scan_switch_bits[] = {option_scan_na_bit | option_scan_fixed_bit, option_scan_fixed_bit, 0};
const char* const sys_search_names[] = {"None", "Manual", "Auto"};
const uint16_t sys_search_bits[] = {option_sys_search_none_bit | option_sys_search_manual_bit,
                                    option_sys_search_manual_bit, 0};

std::string choices(const char* const* names, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!names[i]) continue;
    if (!text.empty()) text += ", ";
    text += '"';
    text += names[i];
    text += '"';
  }
  return text;
}

// The characters of a name field: capitals, digits, the blank and @#$%()*+,-/=\_|.
bool name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         (c && std::strchr("@#$%()*+,-/=\\_|", c) != nullptr);
}

struct Band {
  long low_hz;
  long high_hz;
};
Band band_of(int model) {
  switch (model) {
    case 3: return {488000000, 520000000};
    case 4: return {403000000, 430000000};
    case 5: return {403000000, 520000000};
    default: return {450000000, 488000000};
  }
}

std::string hz_text(long hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%04ld", hz / 1000000, (hz % 1000000) / 100);
  return text;
}

bool listed_dqt_code(int code) {
  for (const char* listed : dqt_codes)
    if (((listed[0] - '0') << 6 | (listed[1] - '0') << 3 | (listed[2] - '0')) == code) return true;
  return false;
}

}  // namespace

bool parse_int(const std::string& text, long* value) {
  if (text.empty() || text.size() > 9) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return false;
  long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int field_value(const Field& f, const uint8_t* bytes) {
  uint16_t word = f.width == 2 ? read_le_word(bytes + f.at) : bytes[f.at];
  if (two_bit_switch(f.kind)) return word & f.mask;
  return (word & f.mask) >> mask_shift(f.mask);
}

void set_field_value(const Field& f, uint8_t* bytes, int value) {
  uint16_t word = f.width == 2 ? read_le_word(bytes + f.at) : bytes[f.at];
  uint16_t bits = two_bit_switch(f.kind) ? static_cast<uint16_t>(value)
                                         : static_cast<uint16_t>(value << mask_shift(f.mask));
  word = static_cast<uint16_t>((word & ~f.mask) | (bits & f.mask));
  if (f.width == 2)
    write_le_word(bytes + f.at, word);
  else
    bytes[f.at] = static_cast<uint8_t>(word);
}

bool show_field(const Field& f, int value, std::string* text) {
  switch (f.kind) {
    case Kind::yes_no: *text = value == 0 ? "true" : "false"; return true;
    case Kind::set_true: *text = value ? "true" : "false"; return true;
    case Kind::names:
      if (value < 0 || value >= f.name_count || !f.names[value]) return false;
      *text = f.names[value];
      return true;
    case Kind::number:
      if (f.none >= 0 && value == f.none) {
        *text = "none";
        return true;
      }
      if (value < f.lo || value > f.hi) return false;
      *text = number_text(value * f.scale + f.offset, f.decimals);
      return true;
    case Kind::id:
      if (value == 255) {
        *text = "none";
        return true;
      }
      if (value < f.lo || value > f.hi) return false;
      *text = std::to_string(value);
      return true;
    case Kind::scan_switch:
      *text = (value & option_scan_na_bit) ? "N/A" : (value & option_scan_fixed_bit) ? "Fix sys scn" : "Scan list";
      return true;
    case Kind::sys_search:
      *text = (value & option_sys_search_none_bit) ? "None"
              : (value & option_sys_search_manual_bit) ? "Manual"
                                                       : "Auto";
      return true;
  }
  return false;
}

bool parse_field(const Field& f, const std::string& text, int model, int* value, std::string* why) {
  switch (f.kind) {
    case Kind::yes_no:
    case Kind::set_true: {
      if (text != "true" && text != "false") {
        *why = "true or false expected, not " + quoted(text);
        return false;
      }
      bool yes = text == "true";
      *value = f.kind == Kind::yes_no ? (yes ? 0 : 1) : (yes ? 1 : 0);
      return true;
    }
    case Kind::names:
      for (int i = 0; i < f.name_count; ++i) {
        if (!f.names[i] || text != f.names[i]) continue;
        // The 400 MHz radios have no "Auto Tel" function of the Aux switch.
        if (f.at == aux_switch_at && i == 3 && !has_fcc_channels(model)) {
          *why = "\"Auto Tel\" is not offered on the 400 MHz radios";
          return false;
        }
        *value = i;
        return true;
      }
      *why = "one of " + choices(f.names, f.name_count) + " expected, not " + quoted(text);
      return false;
    case Kind::number: {
      if (f.none >= 0 && text == "none") {
        *value = f.none;
        return true;
      }
      long shown;
      std::string range = number_text(f.lo * f.scale + f.offset, f.decimals) + "-" +
                          number_text(f.hi * f.scale + f.offset, f.decimals) + (f.none >= 0 ? ", or none" : "");
      if (!parse_shown(text, f.decimals, &shown)) {
        *why = (f.decimals ? "a number with at most one decimal (" : "a whole number (") + range +
               ") expected, not " + quoted(text);
        return false;
      }
      long stored = shown - f.offset;
      if (shown < f.lo * f.scale + f.offset || shown > f.hi * f.scale + f.offset) {
        *why = text + " is out of range (" + range + ")";
        return false;
      }
      if (stored % f.scale != 0) {
        *why = text + " is not a step of " + number_text(f.scale, f.decimals) + " (" + range + ")";
        return false;
      }
      *value = static_cast<int>(stored / f.scale);
      return true;
    }
    case Kind::id: {
      if (text == "none") {
        *value = 255;
        return true;
      }
      long n;
      std::string range = std::to_string(f.lo) + "-" + std::to_string(f.hi) + ", or none";
      if (!parse_int(text, &n)) {
        *why = "a number (" + range + ") expected, not " + quoted(text);
        return false;
      }
      if (n < f.lo || n > f.hi) {
        *why = text + " is out of range (" + range + ")";
        return false;
      }
      *value = static_cast<int>(n);
      return true;
    }
    case Kind::scan_switch:
    case Kind::sys_search: {
      const char* const* names = f.kind == Kind::scan_switch ? scan_switch_names : sys_search_names;
      const uint16_t* bits = f.kind == Kind::scan_switch ? scan_switch_bits : sys_search_bits;
      for (int i = 0; i < 3; ++i)
        if (text == names[i]) {
          *value = bits[i];
          return true;
        }
      *why = "one of " + choices(names, 3) + " expected, not " + quoted(text);
      return false;
    }
  }
  return false;
}

bool exact_field(const Field& f, int value, int model, std::string* text) {
  if (!show_field(f, value, text)) return false;
  int back;
  std::string why;
  return parse_field(f, *text, model, &back, &why) && back == value;
}

bool parse_name(const std::string& text, uint8_t* bytes, std::string* why) {
  if (text.size() > static_cast<size_t>(name_size)) {
    *why = quoted(text) + " is longer than 8 characters";
    return false;
  }
  for (char c : text)
    if (!name_character(c)) {
      *why = quoted(text) + " holds " + quoted(std::string(1, c)) +
             ", which the radio cannot show (capitals, digits, blanks and @#$%()*+,-/=\\_|)";
      return false;
    }
  if (text.empty()) {
    std::memset(bytes, blank_byte, name_size);
    return true;
  }
  std::memset(bytes, 0, name_size);
  std::memcpy(bytes, text.data(), text.size());
  return true;
}

bool show_name(const uint8_t* bytes, std::string* text) {
  bool erased = true;
  for (int i = 0; i < name_size; ++i) erased = erased && bytes[i] == blank_byte;
  if (erased) {
    text->clear();
    return true;
  }
  int length = name_size;
  while (length > 0 && bytes[length - 1] == 0) --length;
  text->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  uint8_t back[name_size];
  std::string why;
  return parse_name(*text, back, &why) && std::memcmp(back, bytes, name_size) == 0;
}

bool show_channel(int model, uint16_t word, int* channel, bool* shifted) {
  uint16_t bits = word & frequency_value_bits;
  if (bits == frequency_none) return false;
  *channel = word_to_fcc_channel(model, bits);
  *shifted = model == model_800 && shift_class(bits) == 1;
  uint16_t back;
  std::string why;
  return *channel > 0 && channel_word(model, *channel, *shifted, &back, &why) && back == bits;
}

bool channel_word(int model, int channel, bool shifted, uint16_t* word, std::string* why) {
  int highest = model == model_900 ? fcc_channels_900 : fcc_channels_800;
  uint16_t own = fcc_channel_to_word(model, channel);
  if (own == frequency_none) {
    *why = "channel " + std::to_string(channel) + " is not on the " + (model == model_900 ? "HX-320" : "HX-310") + " (1-" +
           std::to_string(highest) + ")";
    return false;
  }
  if (shifted && shift_class(own) != 0) {
    *why = "channel " + std::to_string(channel) + " has no -12.5 kHz position";
    return false;
  }
  *word = shifted ? static_cast<uint16_t>(own - 1) : own;
  return true;
}

std::string frequency_text(uint16_t steps, bool raster_12k5) {
  return hz_text(300000000L + static_cast<long>(steps) * (raster_12k5 ? 12500 : 10000));
}

bool parse_frequency(const std::string& text, int model, uint16_t* steps, bool* raster_12k5, std::string* why) {
  size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  long mhz;
  bool digits = !fraction.empty() || dot == std::string::npos;
  for (char c : fraction) digits = digits && c >= '0' && c <= '9';
  if (!parse_int(whole, &mhz) || mhz < 0 || !digits || fraction.size() > 7) {
    *why = "a frequency in MHz (such as 451.0125) expected, not " + quoted(text);
    return false;
  }
  long part = 0, weight = 1000000;
  bool below_hz = false;
  for (size_t i = 0; i < fraction.size(); ++i) {
    weight /= 10;
    if (weight == 0)
      below_hz = below_hz || fraction[i] != '0';
    else
      part += (fraction[i] - '0') * weight;
  }
  long hz = mhz * 1000000 + part;
  Band band = band_of(model);
  if (hz < band.low_hz || hz > band.high_hz) {
    *why = text + " MHz is outside the band of the " + ::plan_model_name(model) + " (" + hz_text(band.low_hz) + "-" +
           hz_text(band.high_hz) + " MHz)";
    return false;
  }
  long above = hz - 300000000L;
  if (!below_hz && above % 12500 == 0) {
    *steps = static_cast<uint16_t>(above / 12500);
    *raster_12k5 = true;
  } else if (!below_hz && above % 10000 == 0) {
    // The 10 kHz form the radio also holds (the screens show it, and write 12.5 kHz steps).
    *steps = static_cast<uint16_t>(above / 10000);
    *raster_12k5 = false;
  } else {
    *why = text + " MHz is off the 12.5 kHz raster";
    return false;
  }
  return true;
}

bool show_tone_word(uint16_t word, bool decode, std::string* text) {
  uint16_t read = decode ? static_cast<uint16_t>(word | 0x8000) : word;
  if ((decode && (word & tone_value_bits) == tone_value_bits) || (!decode && word == no_encode_tone)) {
    *text = "none";
    return true;
  }
  char cell[tone_text_size];
  format_tone(read, cell);
  std::string shown = cell;
  size_t first = shown.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  *text = shown.substr(first);
  uint16_t back;
  std::string why;
  if (!parse_tone_text(*text, &back, &why)) return false;
  return decode ? (back & tone_value_bits) == (word & tone_value_bits) : back == word;
}

bool parse_tone_text(const std::string& text, uint16_t* word, std::string* why) {
  if (text == "none") {
    *word = no_encode_tone;
    return true;
  }
  if (!text.empty() && text[0] == 'D') {
    bool form = text.size() == 5 && (text[4] == 'N' || text[4] == 'I');
    for (int i = 1; i <= 3 && form; ++i) form = text[static_cast<size_t>(i)] >= '0' && text[static_cast<size_t>(i)] <= '7';
    if (!form) {
      *why = quoted(text) + " is no DQT code (D, three octal digits, then N or I, such as D023N)";
      return false;
    }
    int code = (text[1] - '0') << 6 | (text[2] - '0') << 3 | (text[3] - '0');
    if (!listed_dqt_code(code)) {
      *why = text + " is not a DQT code of the list";
      return false;
    }
    *word = static_cast<uint16_t>(dqt_code_base + dqt_pattern(code, text[4] == 'I' ? 1 : 0));
    return true;
  }
  long tenths;
  if (!parse_shown(text, 1, &tenths)) {
    *why = quoted(text) + " is no tone (a QT tone in Hz such as 100.0, a DQT code such as D023N, or none)";
    return false;
  }
  if (tenths < 600 || tenths > 3000) {
    *why = "QT tone " + text + " Hz is outside 60.0-300.0 Hz";
    return false;
  }
  *word = static_cast<uint16_t>(qt_tone_base + tenths);
  return true;
}

}  // namespace plan

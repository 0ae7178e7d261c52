// The fields of a plan: how each value of the image is written in a plan and read back from it, in the
// screens' own terms (labels, named values, Yes/No as true/false, IDs as numbers, FCC channels, MHz, tones as
// the pick list shows them). Shared by the YAML plan and the CSV tables.
#pragma once

#include <cstdint>
#include <string>

namespace plan {

constexpr int all_models = 0x3F;
constexpr int fcc_models = 0x03;       // HX-320, HX-310
constexpr int band_400_models = 0x3C;  // HX-210 F1, F2, F3, Sp

enum class Kind {
  yes_no,       // a Yes/No bit: clear is true ("Yes")
  set_true,     // a bit that is true when set
  names,        // named values of a bit field
  number,       // shown = stored x scale + offset (tenths when decimals is 1); `none` a stored value shown "none"
  id,           // 1-250 (or another range), 255 "none"
  scan_switch,  // option_flags bits 0 and 6
  sys_search,   // option_flags bits 3 and 13
};

// One field at byte offset `at` (of the image or of a record), one byte or a little-endian word, the bits
// of `mask`.
struct Field {
  const char* key;
  int at;
  int width;
  uint16_t mask;
  Kind kind;
  const char* const* names = nullptr;
  int name_count = 0;
  int lo = 0;
  int hi = 0;
  int none = -1;
  int scale = 1;
  int offset = 0;
  int decimals = 0;
  int models = all_models;
};

inline bool applies(const Field& f, int model) { return (f.models >> model) & 1; }

// The stored value of the field in `bytes` (its bits shifted down; the masked bits themselves for the
// two-bit switches).
int field_value(const Field& f, const uint8_t* bytes);
void set_field_value(const Field& f, uint8_t* bytes, int value);
// The plan text of a stored value; false when the value is one the plan cannot give (out of its range).
bool show_field(const Field& f, int value, std::string* text);
// A value read from plan text; false with *why (without the key) when the text is no value of the field.
bool parse_field(const Field& f, const std::string& text, int model, int* value, std::string* why);
// Whether the stored value reads back the same from its plan text.
bool exact_field(const Field& f, int value, int model, std::string* text);

// ---- Values of their own ----
// A name of up to 8 characters the radio can show: "" is an erased name (eight 0xFF), else the text padded
// with 0x00 as the screens store it.
bool parse_name(const std::string& text, uint8_t* bytes, std::string* why);
bool show_name(const uint8_t* bytes, std::string* text);   // false when the bytes are no name parse_name makes

// FCC channel and "-12.5 kHz" shift of a channel word (800/900 MHz).
bool show_channel(int model, uint16_t word, int* channel, bool* shifted);
bool channel_word(int model, int channel, bool shifted, uint16_t* word, std::string* why);

// A 400 MHz frequency in MHz ("451.0125"): its 15-bit step count and raster flag (1 = 12.5 kHz).
std::string frequency_text(uint16_t steps, bool raster_12k5);
bool parse_frequency(const std::string& text, int model, uint16_t* steps, bool* raster_12k5, std::string* why);

// Tones: "100.0", "D023N", "D023I" or "none". Encode words whole, Decode words as their 15 low bits.
bool show_tone_word(uint16_t word, bool decode, std::string* text);
bool parse_tone_text(const std::string& text, uint16_t* word, std::string* why);

// Whole numbers of a plan ("17"); false for anything else.
bool parse_int(const std::string& text, long* value);
// A plan string written with double quotes where it needs them.
std::string quoted(const std::string& text);

}  // namespace plan

// Code page 437: the character set of the PC's text mode, and its glyphs as Unicode for the terminal.
#pragma once

#include <cstdint>

namespace pc {

// The glyph the PC's text mode shows for a character (0x00 is a blank, 0x01 the smiley, 0x18 an arrow ...).
uint32_t cp437_to_unicode(uint8_t ch);

// The same glyph as NUL-terminated UTF-8 (one to three bytes).
const char* cp437_utf8(uint8_t ch);
// Its length in bytes.
int cp437_utf8_length(uint8_t ch);

// The character of code page 437 that shows `codepoint`, or -1 when the code page has none. ASCII maps to
// itself; a control code below 32 has no character (the keyboard delivers those as control keys).
int cp437_from_unicode(uint32_t codepoint);

}  // namespace pc

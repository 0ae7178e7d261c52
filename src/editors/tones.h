// QT tones and DQT codes as typed: reading a tone text into a tone word, the tone fields' store and the QT/DQT
// pick list. The tone words, their texts and the standard lists are image/tone_fields.h.
//
// Tone word: 0xFFFF (Encode) or bits 0-14 0x7FFF (Decode) no tone; 0xC000-0xCFFF a QT tone in tenths of a
// hertz in bits 0-11; anything else a DQT code whose bits 0-11 are the code pattern (written as 0xE000 +
// pattern). The Decode word keeps bit 15 for another field and reads as if bit 15 were 1.
#pragma once

#include <cstdint>

#include "image/tone_fields.h"

// Results of reading a tone text besides 0.
enum : int {
  tone_not_code = -1,     // no number and not starting with "D"
  tone_bad_digit = -2,    // one of the three digits is not 0-7
  tone_bad_suffix = -3,   // the fifth character is neither "N" nor "I"
  tone_no_record = -4,    // store_tone: the group does not exist, nothing is written
};

// Reads a typed tone text into a tone word: empty gives 0xFFFF; a number is a QT tone brought into
// 60.0-300.0 Hz (one beep when it changed); else a DQT code "Dooo" completed in place to "DoooN" (so `text`
// holds at least 6 bytes), or "DoooN"/"DoooI". 0, or tone_not_code, tone_bad_digit, tone_bad_suffix.
int read_tone(char* text, uint16_t* word);

// ---- Tone fields of a conventional group (system, group 0-based). first_column 1 is the first of the
// two tone columns of the editor: the Encode tone on the 800/900 MHz screens, the Decode tone on the
// 400 MHz screens. ----

// Stores a typed tone: 0, or one of the negative results above with the word unchanged.
int store_tone(int system, int group, int first_column, char* text);

// The QT/DQT pick list over the editor screen. Leaves pending_command at Enter (the picked cell's five
// characters copied into `text`, its terminating zero kept), at Esc, or at 99 after Alt so that the editor
// below stays open.
void pick_tone(char* text);

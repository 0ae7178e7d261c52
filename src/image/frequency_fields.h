// The fields of the image that hold frequency words: the receive and transmit words of conventional groups,
// test frequencies and repeaters with their raster flags, found by place and shown or stored as typed. The
// conversions themselves are image/channels.h; the editors' field handling (band limits, beeps, the shift
// keys, the status line) is editors/frequency.h. Draws nothing.
//
// Bit 15 of a record's frequency word belongs to another field and is never changed here; a test-frequency
// word carries its own raster flag in bit 15.
#pragma once

#include <cstdint>

// Places of a frequency word (the kind argument).
enum : int { place_conv_group = 0, place_test_frequency = 1, place_repeater = 2 };
// Which word of a place.
enum : int { freq_receive = 0, freq_transmit = 1 };

// Results of store_frequency besides 0 (stored or cleared).
enum : int {
  freq_rejected = -1,    // a blank among the first nine characters
  freq_no_record = -2,   // the group, repeater or test frequency does not exist: nothing is written
};

// Image offset of the record of group `group` (0-based) of conventional system `system`; -1 when the
// system is not conventional or has no such group.
int conventional_group_offset(int system, int group);

// A frequency word and the byte and bit of its raster flag (for a test frequency, bit 15 of the word).
struct FrequencyPlace {
  int word_offset;
  int flag_offset;
  uint8_t flag_mask;
};
// Where the word `which` of the place lies (first, second and kind as below); false when the record does not
// exist.
bool find_frequency_word(int first, int second, int which, int kind, FrequencyPlace* place);
// "%8.4f" of the word at `place` by its raster flag, or eight blanks.
void format_place(const FrequencyPlace& place, char* text);

// ---- Fields of the image. first, second: system and group (kind 0), test frequency number 0-15 and 0
// (kind 1), system and repeater (kind 2), all 0-based. which: freq_receive or freq_transmit. ----

// "%8.4f" of the word's 400 MHz frequency by its raster flag, or eight blanks (no frequency, or no such
// record). `text` holds at least 9 bytes.
void show_frequency(int first, int second, int which, int kind, char* text);
// Stores a typed frequency in 12.5 kHz steps and sets the word's raster flag; an empty text or one that
// reads as zero clears the word. 0 stored or cleared, freq_rejected, freq_no_record.
int store_frequency(int first, int second, int which, int kind, const char* text);

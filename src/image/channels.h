// The frequency and channel words of the image: the 400 MHz frequencies in 10 or 12.5 kHz steps above
// 300 MHz, and the FCC channel numbering of the 800 MHz and 900 MHz radios with its "-12.5 kHz" positions.
// Pure conversions, used by the editors, the report and the simulated radio alike.
#pragma once

#include <cstdint>

constexpr int fcc_channels_800 = 911;
constexpr int fcc_channels_900 = 399;
constexpr uint16_t channel_base_900 = 6720;    // 900 MHz channel n has index n + 6720

// The decimal number at the start of `text`: leading blanks skipped, an optional sign, digits with at most
// one ".", reading stops at the first other character. 0 when there is no number.
double read_decimal(const char* text);

// "%8.4f" of a frequency in MHz into the nine bytes of a frequency text.
void format_mhz(double mhz, char* text);
// "%8.4f" MHz of a 400 MHz frequency value (bits 0-14 of `word`) in 12.5 kHz steps (`raster_12k5` 1) or
// 10 kHz steps (0); eight blanks for no frequency. `text` holds at least 9 bytes.
void format_frequency(uint16_t word, int raster_12k5, char* text);
// The 12.5 kHz step count above 300 MHz of a frequency in MHz, brought down to the raster step below it.
// A frequency below 300 MHz gives step 0, one beyond the 15 bits the highest step 0x7FFE, so that no typed
// value wraps round into another frequency or into "no frequency".
uint16_t frequency_steps(double mhz);

// Channel number to the 15-bit channel word: the 800 MHz model by its channel table, the 900 MHz model
// as channel + 6720. A channel outside 1-911 (800 MHz) or 1-399 (900 MHz), or another model, gives 0x7FFF.
uint16_t fcc_channel_to_word(int model, int channel);
// Bits 0-14 of a channel word to the channel number, over the "-12.5 kHz" positions too; 0 for none.
int word_to_fcc_channel(int model, uint16_t word);
// "-12.5 kHz" shift class of bits 0-14 of a channel word: 0 a channel's own index that has a shifted
// position, 1 that shifted position (one below), 2 no shift possible.
int shift_class(uint16_t word);
// Receive frequency in MHz of bits 0-14 of a channel word of the 900 or 800 MHz model.
double channel_word_mhz(int model, uint16_t word);

// src/editors, the screens that edit the image (system editors, feature options, test frequencies, repeaters,
// system merge) and the tone and frequency fields they share; they use image, files and the toolkit.
//
// Frequency fields: the frequency and FCC channel words of conventional groups, test frequencies and
// repeaters as typed and shown, the band limits of the 400 MHz variants, the "-12.5 kHz" shift keys and
// the frequency status line; the word conversions themselves are image/channels.h.
//
// Bit 15 of a record's frequency word belongs to another field and is never changed here; a test-frequency
// word carries its own raster flag in bit 15.
#pragma once

#include <cstdint>

#include "image/channels.h"
#include "image/frequency_fields.h"
#include "image/image.h"

// Labels of show_frequency_status.
enum : int { status_fcc_group = 0, status_fcc_number = 1, status_number = 2, status_no_label = 3 };

// A typed channel brought into 1-911 (800 MHz) or 1-399 (900 MHz), one beep when it changed; the 400 MHz
// models have no channel numbers and get the number back unchanged.
int clamp_fcc_channel(int model, int channel);
// The "-12.5 kHz Shift" of a channel word set on (`on` 1) or off (0), bit 15 kept: a word already in that
// position stays, a word of class 2 stays with one beep.
uint16_t set_fcc_shift(uint16_t word, int on);
// The "-12.5 kHz Shift" of a channel word toggled by its class (0 on, 1 off, 2 one beep), bit 15 kept.
uint16_t toggle_fcc_shift(uint16_t word);

// The fields of the image that hold frequency words (the places, show_frequency, store_frequency,
// conventional_group_offset) are image/frequency_fields.h.

// Brings a typed frequency into the band of model_type (one beep when it changed) and rewrites `text` (at
// least 9 bytes) as "%8.4f".
void clamp_to_band(char* text);
// The shifts of F6 and Shift-F6.
constexpr double f6_shift_mhz = 5.0;
constexpr double shift_f6_shift_mhz = 3.0;
// The Transmit word of the place becomes the Receive frequency plus `shift_mhz`, brought into the band. The
// result of store_frequency; freq_rejected without a Receive frequency.
int transmit_from_receive(int first, int second, int kind, double shift_mhz);
// F6 (Rx + 5 MHz) or Shift-F6 (Rx + 3 MHz) by pending_command: transmit_from_receive with that shift.
int shift_transmit(int first, int second, int kind);
// Whether pending_command is F6 or Shift-F6, the keys of shift_transmit.
bool is_shift_transmit_key();
// The status text of a channel: a label by `label_type` with the 1-based record `number`, then "No Data" or
// the frequency of `word` by model_type; a frame line when `number` is 0. Written with put_text.
void show_frequency_status(int slot, int col, int row, int label_type, int number, uint16_t word);

// Structure check and summary of a radio data image or of the storage blocks of a source set, on a
// buffer of its own: the system table against the packed order of the records, the counts against the
// records, the group and repeater numbers, and the erased tail of the free area. Every walk stays inside
// the buffer whatever it holds.
#pragma once

#include <cstdint>

#include "image/image.h"

constexpr int check_line_size = 100;
constexpr int check_lines_kept = 64;

// The problems found: the first check_lines_kept lines are kept, `count` counts them all.
struct CheckReport {
  int count;
  char lines[check_lines_kept][check_line_size];
};

// What a used system holds.
struct SystemSummary {
  int number;           // 1-32 in an image, 1-20 in a source set
  SystemFormat format;  // trunking or conventional
  char name[9];         // the 8 name bytes, NUL and 0xFF shown as blanks, other unprintable bytes as "."
  int groups;           // group records
  int repeaters;        // repeater entries; -1 for a conventional system
  int size;             // bytes of its storage block
};

void clear_report(CheckReport* report);

// Checks a 6144-byte image; returns the number of problems.
int check_image(const uint8_t* image, CheckReport* report);
// Checks the storage block of source system `number` (1-20); returns the number of problems.
int check_source_block(int number, const uint8_t* block, long size, uint8_t group_count, CheckReport* report);

// The used systems of an image in ascending order, at most 32; returns how many. Systems whose records
// lie outside the image end the list.
int summarize_image(const uint8_t* image, SystemSummary* out);
// The summary of a source block; false when the block is too short for its system record.
bool summarize_source_block(int number, const uint8_t* block, long size, uint8_t group_count,
                            SystemSummary* out);
// The free bytes of an image's free area by its counts (never below 0).
int image_free_bytes(const uint8_t* image);

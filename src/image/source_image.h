// The source image of the system merge: up to 20 whole systems taken from images, each a storage block
// (system record, repeater entries, group records) with its size and group count, kept in memory for the
// whole run; source files (files/source_file.h) load and save it.
#pragma once

#include <cstdint>

#include "image/image.h"

constexpr int source_slots = 20;
constexpr int merge_data_rows = 32;

extern uint16_t source_size[source_slots];         // bytes of source system 1-20; 0 = Not Used
extern uint8_t source_group_count[source_slots];   // the group_count value that goes with the block
extern uint8_t* source_block[source_slots];        // the block, source_size bytes; nullptr when the size is 0

// The assignment maps of the merge screen, emptied whenever the source image changes as a whole.
extern uint8_t source_for_data[merge_data_rows];   // 0 nothing, 1-20 the source system to copy onto it
extern uint8_t data_for_source[source_slots];      // 0 nothing, 1-32 the data system to copy onto it

// The far heap of the PC is small: the bytes all source blocks together may hold; negative for no limit
// beyond the host's. The tests lower it to provoke "Out Of Memory. Press Any key.".
extern long source_memory_limit;

// Allocates the block of source system s (0-based) with `size` bytes after releasing its old one. Leaves the
// system Not Used (size 0) and tells refusal_notice of Refusal::out_of_memory when no buffer is available.
// Returns the buffer, nullptr for a size of 0 or a failure.
uint8_t* allocate_source_block(int s, uint16_t size);
// Releases the block of source system s; its size and group count become 0.
void release_source_block(int s);

// Empties both assignment maps.
void clear_assignment_maps();
// Empties the source image and the assignment maps; the source file name becomes the model's default.
void clear_source_image();
// Releases every block (program exit); the source image is empty afterwards.
void free_source_image();

// The format of source system s from its block (Not Used when the slot is empty).
SystemFormat source_system_format(int s);
// Copies the 8 name bytes of source system s into `out`; 1 without copying when it is Not Used or its
// block is too short to hold a name, else 0.
int get_source_system_name(int s, uint8_t* out);

// The index lists of the help viewer: what F1 shows for each help_screen number and which topic or index
// each entry opens. help/index.txt holds the same lists for the help text's build; a test keeps them equal.
#pragma once

#include <cstdint>

enum HelpEntryKind : uint8_t {
  help_entry_topic,   // opens the topic window on a topic
  help_entry_sub,     // opens another index list
  help_entry_full,    // opens topic 0 or 1 in the full-screen viewer
};

struct HelpEntry {
  HelpEntryKind kind;
  uint16_t number;    // the topic, or the help_screen number of the index
  const char* text;
};

struct HelpIndex {
  uint16_t number;    // the help_screen value that names it
  const char* title;
  const HelpEntry* entries;
  int entry_count;
};

constexpr int help_index_count = 17;
constexpr int help_index_entry_limit = 50;
extern const HelpIndex help_indexes[help_index_count];

constexpr uint16_t general_index = 1;
constexpr uint16_t help_menu_index = 15;

// The index list named `number`, or nullptr.
const HelpIndex* find_help_index(int number);
// The entry of `index` that opens `kind` `number`, or -1.
int find_help_entry(const HelpIndex* index, HelpEntryKind kind, int number);

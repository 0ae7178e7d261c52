// The directory list of data_dir and its two browsers: a one-column list (ten names) and a four-column
// list (forty names), both picking chosen_name for the File menu's dialogs.
#pragma once

#include <cstdint>

constexpr int max_dir_names = 400;
constexpr int dir_name_size = 13;

// The names of the last scan in ascending byte order.
struct DirectoryList {
  char dir_names[max_dir_names][dir_name_size] = {};
  int dir_count = 0;
};
extern DirectoryList directory_list;

// Collects the data and source files of data_dir (".910", ".810", ".410", ".91S", ".81S", ".41S"), at
// most 400, and sorts them. false after a disk error or "File not found. Press any key.".
bool scan_directory();

// The browsers. Kind 0 Load and 2 Delete confirm and act on the picked name; kind 1 (from Save As) only
// picks it. 1 when a name was picked for Save As, else 0; pending_command tells the caller the rest: Esc
// the dialog ends, anything else back to the field the browser came from.
int browse_list(int kind);
int browse_wide(int kind);

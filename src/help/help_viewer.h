// src/help, the help viewer of both programs: the help file QDX71R.HLP loaded into memory, the index and topic
// windows that F1 opens, the full-screen viewer and help printing.
//
// The help file is a text file (CR LF line ends, Ctrl-Z ends it) of numbered topics: each topic is a NUL
// byte, its title line and its text lines. It is loaded the first time help is asked for, into the help
// buffer allocated at program start, and loaded again when Setup has changed the help path.
#pragma once

#include <cstdint>

constexpr int help_buffer_size = 60000;   // the most of the file that is loaded
constexpr int help_topic_limit = 140;     // topics 0-139; later ones are ignored
constexpr int help_title_limit = 40;      // longer titles are cut
constexpr uint16_t help_index_topic = 1000;   // help_topic 1000: show the index list of help_screen
// The Help menu's help_topic values for topics 0 and 1 in the full-screen viewer (help_screen 15).
constexpr uint16_t general_help_entry = 125;
constexpr uint16_t keyboard_help_entry = 126;

struct HelpTopic {
  char title[help_title_limit + 1];
  const char* text;      // the first text line, in the help buffer
  uint16_t line_count;   // text lines; for topics 0 and 1 also one page separator line per 20 text lines
  uint16_t text_lines;   // text lines only
};

struct HelpIndex;

// Where the index and topic windows stand in the help: the index shown, or the one the topic is listed in.
struct HelpView {
  bool in_topic = false;
  const HelpIndex* index = nullptr;
  int selected = 0, top = 0;      // the index's selected entry and its first shown entry
  int topic = 0, topic_top = 0;   // the topic and its first shown line
};

// The help viewer's working state, kept for the run: the loaded file's topic table and where the windows
// stand. help_screen and help_topic, which every screen sets, are the toolkit's (ui/keys.h).
struct HelpViewerState {
  uint8_t help_loaded = 0;        // 1 once the help file has been loaded
  int help_topics_loaded = 0;     // topics the loaded file holds (at most 140)
  HelpTopic help_topics[help_topic_limit] = {};
  HelpView view;
};
extern HelpViewerState help_viewer;

// The help as at program start: the buffer freed, no file loaded, the windows at their start.
void reset_help_state();

// The help buffer: allocated at program start (install_help_hot_key). It goes with the process at exit
// and at the hand-over's program replacement, and stays when a replacement fails, so help still opens
// then. Without it help silently does not open.
void allocate_help_buffer();
void free_help_buffer();

// Loads the help file from help_path. 0 when loaded; 1 after a failure, which has been reported to the
// user (no buffer: no report).
int load_help_file();
// The help viewer, run by the F1 hot key and the Help menu: the topic help_topic names, or the index list
// help_screen names when help_topic is 1000, or (help_screen 15) topic 0 or 1 in the full-screen viewer.
// help_screen and help_topic are kept. Leaves Esc (0) or Alt (-3) in pending_command.
void open_help();
// The full-screen viewer of a topic, with its pages and F5 to print it. Leaves in pending_command Esc (the
// screen under it is not restored: the caller unwinds), Alt or -99 (F1) with the screen restored.
void show_full_text(int topic);
// Prints a loaded topic, 54 text lines a page after the page header and the title. 1 when it printed, 0 for
// a topic the loaded file does not hold (nothing is printed).
int print_help_topic(int topic);
// The print job of the help text (the print dialog's type 0 and the companion's job 0): loads the help
// file first when it is not loaded, then prints the topic. 1 when it printed.
int print_help_job(int topic);

// Text line k of a loaded topic (up to its line feed), or nullptr when the topic has no such line.
const char* help_text_line(int topic, int k);

// Allocates the help buffer, puts the help viewer behind the F1 hot key and registers the help printing
// with the print dialog.
void install_help_hot_key();

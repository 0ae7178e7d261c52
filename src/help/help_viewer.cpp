#include "help/help_viewer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "help/help_indexes.h"
#include "pc/dos.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/slots.h"

HelpViewerState help_viewer;

namespace {

constexpr uint8_t ctrl_z = 0x1A;
constexpr uint8_t mark_up = 0x1E, mark_down = 0x1F;

// The index window: a box at (22, 8), 34 x 10, eight entries of 28 cells from (24, 9).
constexpr int index_col = 22, index_row = 8, index_width = 34, index_height = 10;
constexpr int index_rows = 8, entry_col = 24, entry_cells = 28, index_mark_col = 54;
// The topic window: a box at (18, 8), 44 x 8, six text rows of 38 cells from (20, 9).
constexpr int topic_col = 18, topic_row = 8, topic_width = 44, topic_height = 8;
constexpr int topic_rows = 6, text_col = 20, text_cells = 38, topic_mark_col = 60;
// The full-screen viewer: rows 1-23, text in 21 rows of 76 cells from (2, 2); a page is 20 text lines and
// the separator line after them.
constexpr int page_lines = 21, full_text_cells = 76;
// A printed page: the header slot and 54 text lines.
constexpr int printed_lines = 54;

const char index_help[] = "Arrows:Move  F1:Help Index  Enter:Select  Alt:Abort  Esc:Main";
const char topic_help[] = "Arrows:Move  F1:Help Index  Alt:Abort  Esc:Main";
const char one_page_help[] = "Arrows:Move  F5:Print  Alt:Abort  Esc:Main";
const char first_page_help[] = "Arrows:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
const char last_page_help[] = "Arrows:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main";
const char middle_page_help[] = "Arrows:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
const char print_model_text[] = "HX-310/320/230";

// One byte more than the file's share, so that the loaded text always ends with a NUL.
char* help_buffer = nullptr;
// The file the loaded text came from: a new help path loads it again.
char loaded_path[dir_size + file_name_size + 2];

void help_file_path(char* path, size_t size) {
  size_t n = strnlen(help_path, sizeof help_path);
  bool separated = n == 0 || help_path[n - 1] == '\\' || help_path[n - 1] == ':';
  std::snprintf(path, size, "%.*s%s%.*s", static_cast<int>(n), help_path, separated ? "" : "\\",
                static_cast<int>(strnlen(help_file_name, sizeof help_file_name)), help_file_name);
}

bool help_is_current() {
  if (!help_viewer.help_loaded) return false;
  char path[sizeof loaded_path];
  help_file_path(path, sizeof path);
  return std::strcmp(path, loaded_path) == 0;
}

// Reads the file as a text file: CR LF becomes LF, Ctrl-Z ends it, at most help_buffer_size bytes are
// kept. Returns the bytes kept, or -1 when a read failed.
long read_text_file(int handle) {
  uint8_t chunk[4096];
  long kept = 0;
  bool carriage_return = false;   // a CR whose LF may come with the next chunk
  for (;;) {
    long got = pc::dos_read(handle, chunk, sizeof chunk);
    if (got < 0) return -1;
    if (got == 0) break;
    for (long i = 0; i < got; ++i) {
      uint8_t c = chunk[i];
      if (carriage_return && c != '\n') {
        if (kept == help_buffer_size) return kept;
        help_buffer[kept++] = '\r';
      }
      carriage_return = false;
      if (c == ctrl_z) return kept;
      if (c == '\r') {
        carriage_return = true;
        continue;
      }
      if (kept == help_buffer_size) return kept;
      help_buffer[kept++] = static_cast<char>(c);
    }
  }
  if (carriage_return && kept < help_buffer_size) help_buffer[kept++] = '\r';
  return kept;
}

// Builds the topic table from the loaded text.
void scan_topics(long size) {
  std::memset(help_viewer.help_topics, 0, sizeof help_viewer.help_topics);
  int topic = -1;
  bool in_title = false;
  int title_length = 0;
  for (long i = 0; i < size; ++i) {
    char c = help_buffer[i];
    if (c == 0) {
      if (topic + 1 == help_topic_limit) break;   // the 141st topic ends the loading
      ++topic;
      help_viewer.help_topics[topic].text = help_buffer + i + 1;
      in_title = true;
      title_length = 0;
      continue;
    }
    if (topic < 0) continue;   // before the first NUL: no topic's
    HelpTopic& t = help_viewer.help_topics[topic];
    if (in_title) {
      if (c == '\n') {
        in_title = false;
        t.text = help_buffer + i + 1;
      } else if (title_length < help_title_limit) {
        t.title[title_length++] = c;
      }
      continue;
    }
    if (c != '\n') continue;
    // Topics 0 and 1 are shown in pages: a separator line follows every 20 text lines.
    if (topic <= 1 && t.line_count % page_lines == page_lines - 1) ++t.line_count;
    ++t.line_count;
    ++t.text_lines;
  }
  help_viewer.help_topics_loaded = topic + 1;
}

int text_line_count(int topic) {
  return topic >= 0 && topic < help_viewer.help_topics_loaded ? help_viewer.help_topics[topic].text_lines : 0;
}

const char* title_of(int topic) {
  return topic >= 0 && topic < help_viewer.help_topics_loaded ? help_viewer.help_topics[topic].title : "";
}

// ---- the index and topic windows ----

HelpView& view = help_viewer.view;

// The first entry shown when an index is reached with `selected` chosen from below (F1): the page of eight
// that holds it, as the long indexes are paged.
int top_for(const HelpIndex* index, int selected) {
  constexpr int feature_option_index = 121, trunking_index = 1231, conventional_index = 1232;
  constexpr int repeater_entry = 24;   // "Repeater" of the Trunking index
  int n = index->entry_count;
  int last_page = n > index_rows ? n - index_rows : 0;
  if (selected < index_rows) return 0;
  if (index->number == trunking_index) {
    if (selected < repeater_entry) return selected / index_rows * index_rows;
    if (selected == repeater_entry) return repeater_entry;
  } else if ((index->number == conventional_index || index->number == feature_option_index) &&
             selected < 2 * index_rows) {
    return index_rows;
  }
  return last_page;
}

void show_index(const HelpIndex* index, int selected) {
  view.in_topic = false;
  view.index = index;
  view.selected = selected;
  view.top = top_for(index, selected);
}

void show_topic(const HelpIndex* listed_in, int topic) {
  view.in_topic = true;
  view.index = listed_in;
  view.topic = topic;
  view.topic_top = 0;
}

// The index that lists `topic`: `preferred` when it does, else the first that does, else the General Index.
const HelpIndex* index_listing(const HelpIndex* preferred, int topic) {
  if (find_help_entry(preferred, help_entry_topic, topic) >= 0) return preferred;
  for (const HelpIndex& index : help_indexes)
    if (find_help_entry(&index, help_entry_topic, topic) >= 0) return &index;
  return find_help_index(general_index);
}

// The view help opens on: help_topic 1000 the index list of help_screen (the General Index for a number
// that names none), else the topic window of help_topic.
void start_view() {
  const HelpIndex* index = find_help_index(help_screen);
  if (help_topic == help_index_topic) {
    show_index(index ? index : find_help_index(general_index), 0);
    return;
  }
  show_topic(index_listing(index, help_topic), help_topic);
}

void put_box_line(int slot, int col, int row, uint8_t attr, int inner, char left, char fill, const char* right) {
  char line[82];
  int n = 0;
  line[n++] = left;
  for (int i = 0; i < inner && n < 78; ++i) line[n++] = fill;
  for (const char* p = right; *p && n < 81; ++p) line[n++] = *p;
  line[n] = 0;
  put_text_attr(slot, col, row, attr, line);
}

// A double box with a single divider before its last inner column: the index and topic windows.
void draw_divided_box(int slot, int col, int row, int width, int height) {
  uint8_t a = help_window_colour;
  int inner = width - 4;
  put_box_line(slot, col, row, a, inner, '\xC9', '\xCD', "\xD1\xCD\xBB");
  for (int r = row + 1; r < row + height - 1; ++r) put_box_line(slot, col, r, a, inner, '\xBA', ' ', "\xB3 \xBA");
  put_box_line(slot, col, row + height - 1, a, inner, '\xC8', '\xCD', "\xCF\xCD\xBC");
  draw_shadow(slot, col, row, width, height);
}

void draw_index_window() {
  const HelpIndex* index = view.index;
  open_slot(slot::help_index_window);
  copy_slot(slot::help_index_window, slot::help_under);
  draw_divided_box(slot::help_index_window, index_col, index_row, index_width, index_height);
  put_text(slot::help_index_window, entry_col, index_row, index->title);
  for (int r = 0; r < index_rows; ++r) {
    int e = view.top + r;
    put_text_width(slot::help_index_window, entry_col, index_row + 1 + r, entry_cells,
                   e < index->entry_count ? index->entries[e].text : "");
  }
  fill_attr(slot::help_index_window, entry_col, index_row + 1 + view.selected - view.top, feature_highlight_colour,
            entry_cells);
  uint8_t a = help_window_colour;
  put_char_attr(slot::help_index_window, index_mark_col, index_row + 1, a, view.top > 0 ? mark_up : ' ');
  put_char_attr(slot::help_index_window, index_mark_col, index_row + index_rows, a,
                view.top + index_rows < index->entry_count ? mark_down : ' ');
  set_help_line(slot::help_index_window, index_help, "");
  show_slot(slot::help_index_window);
}

void draw_topic_window() {
  int lines = text_line_count(view.topic);
  open_slot(slot::help_topic_window);
  copy_slot(slot::help_topic_window, slot::help_under);
  draw_divided_box(slot::help_topic_window, topic_col, topic_row, topic_width, topic_height);
  char title[help_title_limit + 8];
  std::snprintf(title, sizeof title, "< %s >", title_of(view.topic));
  put_text(slot::help_topic_window, text_col, topic_row, title);
  for (int r = 0; r < topic_rows; ++r) {
    const char* line = help_text_line(view.topic, view.topic_top + r);
    put_text_width(slot::help_topic_window, text_col, topic_row + 1 + r, text_cells, line ? line : "");
  }
  uint8_t a = help_window_colour;
  put_char_attr(slot::help_topic_window, topic_mark_col, topic_row + 1, a, view.topic_top > 0 ? mark_up : ' ');
  put_char_attr(slot::help_topic_window, topic_mark_col, topic_row + topic_rows, a,
                view.topic_top + topic_rows < lines ? mark_down : ' ');
  set_help_line(slot::help_topic_window, topic_help, "");
  show_slot(slot::help_topic_window);
}

// A key in the index window; true when help ends.
bool index_key(int code) {
  const HelpIndex* index = view.index;
  int n = index->entry_count;
  switch (code) {
    case cmd_up:
    case cmd_left:
      if (view.selected > 0) --view.selected;
      if (view.selected < view.top) view.top = view.selected;
      break;
    case cmd_down:
    case cmd_right:
      if (view.selected < n - 1) ++view.selected;
      if (view.selected >= view.top + index_rows) view.top = view.selected - index_rows + 1;
      break;
    case cmd_home:
      view.selected = 0;
      view.top = 0;
      break;
    case cmd_end:
      view.selected = n - 1;
      view.top = n > index_rows ? n - index_rows : 0;
      break;
    case cmd_enter: {
      const HelpEntry& e = index->entries[view.selected];
      if (e.kind == help_entry_full) {
        show_full_text(e.number);
        return pending_command == cmd_esc || pending_command == cmd_alt;
      }
      if (e.kind == help_entry_topic) {
        show_topic(index, e.number);
      } else if (const HelpIndex* sub = find_help_index(e.number)) {
        view.index = sub;
        view.selected = 0;
        view.top = 0;
      }
      break;
    }
    case cmd_redraw:
      // F1: up to the index that lists this one, with this one's entry selected.
      for (const HelpIndex& parent : help_indexes) {
        int entry = find_help_entry(&parent, help_entry_sub, index->number);
        if (entry >= 0) {
          show_index(&parent, entry);
          break;
        }
      }
      break;
    default: break;
  }
  return false;
}

void topic_key(int code) {
  int lines = text_line_count(view.topic);
  switch (code) {
    case cmd_up:
    case cmd_left:
      if (view.topic_top > 0) --view.topic_top;
      break;
    case cmd_down:
    case cmd_right:
      if (view.topic_top + topic_rows < lines) ++view.topic_top;
      break;
    case cmd_home: view.topic_top = 0; break;
    case cmd_end: view.topic_top = lines > topic_rows ? lines - topic_rows : 0; break;
    case cmd_redraw: {
      // F1: the index that lists the topic, with its entry selected.
      const HelpIndex* index = index_listing(view.index, view.topic);
      int entry = find_help_entry(index, help_entry_topic, view.topic);
      show_index(index, entry < 0 ? 0 : entry);
      break;
    }
    default: break;
  }
}

// ---- the full-screen viewer ----

// Display lines of a topic in pages: the loader's count, which for topics 0 and 1 (the ones shown in pages)
// holds a separator after every 20 text lines.
int display_line_count(int topic) {
  return topic >= 0 && topic < help_viewer.help_topics_loaded ? help_viewer.help_topics[topic].line_count : 0;
}

void draw_full_text(int topic, int top, int count, int last) {
  uint8_t a = help_window_colour;
  open_slot(slot::full_help);
  draw_box(slot::full_help, 0, 1, 80, 23, a);
  char title[help_title_limit + 8];
  std::snprintf(title, sizeof title, "< %s >", title_of(topic));
  put_text(slot::full_help, 4, 1, title);
  for (int r = 0; r < page_lines; ++r) {
    int d = top + r;
    if (d >= count) {
      put_text_width(slot::full_help, 2, 2 + r, full_text_cells, "");
    } else if (d % page_lines == page_lines - 1) {
      // 34 dashes, the page number, dashes to the end of the line.
      char separator[full_text_cells + 1];
      std::memset(separator, '-', full_text_cells);
      separator[full_text_cells] = 0;
      char number[16];
      int n = std::snprintf(number, sizeof number, "< %d >", d / page_lines + 1);
      std::memcpy(separator + 34, number, static_cast<size_t>(n));
      put_text_width(slot::full_help, 2, 2 + r, full_text_cells, separator);
    } else {
      const char* line = help_text_line(topic, d - d / page_lines);
      put_text_width(slot::full_help, 2, 2 + r, full_text_cells, line ? line : "");
    }
  }
  const char* help = count < page_lines ? one_page_help
                     : top == 0        ? first_page_help
                     : top >= last     ? last_page_help
                                       : middle_page_help;
  set_help_line(slot::full_help, help, "");
  show_slot(slot::full_help);
}

void restore_help_context(uint16_t screen, uint16_t topic) {
  help_screen = screen;
  help_topic = topic;
}

}  // namespace

// ---- the help buffer and the file ----

void allocate_help_buffer() {
  if (!help_buffer) help_buffer = new (std::nothrow) char[help_buffer_size + 1];
}

void free_help_buffer() {
  delete[] help_buffer;
  help_buffer = nullptr;
  help_viewer.help_loaded = 0;
  help_viewer.help_topics_loaded = 0;
  std::memset(help_viewer.help_topics, 0, sizeof help_viewer.help_topics);
}

void reset_help_state() {
  free_help_buffer();
  help_viewer = HelpViewerState{};
}

int load_help_file() {
  if (!help_buffer) return 1;
  help_viewer.help_loaded = 0;
  help_viewer.help_topics_loaded = 0;
  char path[sizeof loaded_path];
  help_file_path(path, sizeof path);
  disk_error = 0;
  int handle = pc::dos_open(path, pc::OpenMode::read);
  if (disk_error) {
    if (handle >= 0) pc::dos_close(handle);
    report_disk_error();
    return 1;
  }
  if (handle < 0) {
    error_help_file_not_found();
    wait_key();
    return 1;
  }
  long size = read_text_file(handle);
  pc::dos_close(handle);
  if (size < 0 || disk_error) {
    report_disk_error();
    return 1;
  }
  if (size == 0) {
    error_help_file_not_found();
    wait_key();
    return 1;
  }
  help_buffer[size] = 0;
  scan_topics(size);
  std::memcpy(loaded_path, path, sizeof loaded_path);
  help_viewer.help_loaded = 1;
  return 0;
}

const char* help_text_line(int topic, int k) {
  if (k < 0 || k >= text_line_count(topic)) return nullptr;
  const char* p = help_viewer.help_topics[topic].text;
  for (int i = 0; i < k; ++i) {
    while (*p && *p != '\n') ++p;
    if (*p != '\n') return nullptr;
    ++p;
  }
  return p;
}

// ---- the viewer ----

void open_help() {
  if (!help_buffer) return;
  uint16_t saved_screen = help_screen, saved_topic = help_topic;
  // F1 inside help goes up a level instead of opening help again.
  uint8_t saved_popup = hot_key_popup;
  hot_key_popup = 1;
  if (!help_is_current()) {
    open_slot(slot::help_loading);
    show_wait_box("Please wait for loading", "the Help file from disk.");
    int failed = load_help_file();
    show_slot(slot::help_loading);
    if (failed) {
      hot_key_popup = saved_popup;
      return;
    }
  }
  if (help_screen == help_menu_index && (help_topic == general_help_entry || help_topic == keyboard_help_entry)) {
    int entry = help_topic - general_help_entry;
    show_full_text(entry);
    if (pending_command == cmd_esc || pending_command == cmd_alt) {
      restore_help_context(saved_screen, saved_topic);
      hot_key_popup = saved_popup;
      return;
    }
    show_index(find_help_index(help_menu_index), entry);
  } else {
    start_view();
  }
  open_slot(slot::help_under);
  for (;;) {
    help_screen = view.index->number;
    help_topic = view.in_topic ? static_cast<uint16_t>(view.topic) : help_index_topic;
    if (view.in_topic)
      draw_topic_window();
    else
      draw_index_window();
    get_command();
    int code = pending_command;
    if (code == cmd_esc || code == cmd_alt) break;
    if (view.in_topic) {
      topic_key(code);
    } else if (index_key(code)) {
      break;
    }
  }
  restore_help_context(saved_screen, saved_topic);
  hot_key_popup = saved_popup;
  show_slot(slot::help_under);
}

void show_full_text(int topic) {
  int count = display_line_count(topic);
  int last = count / page_lines * page_lines;
  int top = 0;
  open_slot(slot::full_help_under);
  for (;;) {
    draw_full_text(topic, top, count, last);
    get_command();
    switch (pending_command) {
      case cmd_up:
      case cmd_left:
        if (top > 0) --top;
        break;
      case cmd_down:
      case cmd_right:
        if (top < last) ++top;
        break;
      case cmd_page_up:
        if (top % page_lines != 0)
          top -= top % page_lines;
        else if (top > 0)
          top -= page_lines;
        break;
      case cmd_page_down:
        if (top < last) top = top / page_lines * page_lines + page_lines;
        break;
      case cmd_home: top = 0; break;
      case cmd_end: top = last; break;
      case cmd_f5:
        print_dialog(slot::help_print, print_job_help_text, topic);
        if (pending_command == cmd_esc) {
          discard_slot(slot::full_help_under);
          return;
        }
        break;
      case cmd_esc:
        // The caller unwinds and redraws: the screen under the viewer is not put back.
        discard_slot(slot::full_help_under);
        return;
      case cmd_alt:
      case cmd_redraw:
        show_slot(slot::full_help_under);
        return;
      default: break;
    }
  }
}

// ---- printing ----

int print_help_topic(int topic) {
  if (!help_viewer.help_loaded || topic < 0 || topic >= help_viewer.help_topics_loaded) return 0;
  const HelpTopic& t = help_viewer.help_topics[topic];
  const char* line = t.text;
  int printed = 0;
  int page = 1;
  // Every page: the header, the title and an empty line, then up to 54 text lines and a form feed.
  do {
    print_page_header(page++, print_model_text);
    print_text(1, 8, t.title);
    print_newline();
    for (int slot = 0; slot < printed_lines && printed < t.text_lines; ++slot, ++printed)
      line = print_text(1, 0, line);
    print_form_feed();
  } while (printed < t.text_lines);
  return 1;
}

int print_help_job(int topic) {
  if (!help_buffer) return 0;
  if (!help_is_current() && load_help_file() != 0) return 0;
  return print_help_topic(topic);
}

void install_help_hot_key() {
  allocate_help_buffer();
  hot_key_windows.help = open_help;
  print_jobs.help_text = print_help_job;
}

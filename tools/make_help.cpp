// make_help: builds the help file QDX71R.HLP from its readable source and checks the source against the
// help viewer's index lists (help/index.txt).
//
//   make_help --index INDEX SOURCE OUTPUT    check, then write OUTPUT
//   make_help --index INDEX --check SOURCE   check only
//
// The source is plain ASCII. Lines starting with "#" and empty lines before the first topic are comments.
// "@topic N TITLE" starts topic N (0-139); the lines up to the next "@topic" are its text, with trailing
// empty lines dropped. Any other line starting with "@" is an error. Topics 0 and 1 are shown by the
// full-screen viewer (76 columns), every other topic by the topic window (38 columns).
//
// The help file: for each topic in number order a NUL byte, the title line and the text lines, each line
// ended by CR LF. A topic's number is its place in the file, so an unused number gets an empty topic (NUL
// and an empty title line). The program loads at most 60000 bytes and 140 topics.
//
// Exit status: 0 done, 1 problems found (each reported as FILE:LINE: message), 2 a file could not be read
// or written, 64 wrong arguments.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int exit_problems = 1;
constexpr int exit_file = 2;
constexpr int exit_usage = 64;

constexpr int topic_limit = 140;          // topics 0-139; the loader stops at the 141st NUL
constexpr long file_limit = 60000;        // the loader's help buffer
constexpr size_t title_limit = 40;        // the loader keeps the first 40 characters of a title
constexpr size_t full_width = 76;         // text area of the full-screen viewer (topics 0 and 1)
constexpr size_t window_width = 38;       // text area of the topic window
constexpr size_t entry_limit = 29;        // an index entry's text
constexpr size_t entries_per_index = 50;

enum class EntryKind { topic, sub, full };

struct Entry {
  EntryKind kind;
  int number;
  std::string text;
  int line;
};

struct Index {
  int number;
  std::string title;
  int line;
  std::vector<Entry> entries;
};

struct Topic {
  bool present = false;
  std::string title;
  int line = 0;                    // the "@topic" line
  std::vector<std::string> text;
  std::vector<int> text_lines;     // source line of each text line
};

int problem_count = 0;

void report(const std::string& file, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
  ++problem_count;
}

std::string trim_right(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The word starting at `start` and what follows it after its blanks.
void split_word(const std::string& line, size_t start, std::string* word, std::string* rest) {
  size_t blank = line.find(' ', start);
  if (blank == std::string::npos) {
    *word = line.substr(start);
    rest->clear();
    return;
  }
  *word = line.substr(start, blank - start);
  size_t next = line.find_first_not_of(' ', blank);
  *rest = next == std::string::npos ? "" : line.substr(next);
}

bool read_lines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();   // a source saved with CR LF ends
    lines->push_back(line);
  }
  return !in.bad();
}

// A decimal number filling the whole word; -1 when it is not one.
long parse_number(const std::string& word) {
  if (word.empty() || word.size() > 6) return -1;
  long v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The first character that is not printable ASCII, or npos.
size_t bad_character(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c > 0x7E) return i;
  }
  return std::string::npos;
}

std::string character_problem(const std::string& s, size_t at) {
  static const char hex[] = "0123456789ABCDEF";
  unsigned char c = static_cast<unsigned char>(s[at]);
  std::string message = "character 0x";
  message += hex[c >> 4];
  message += hex[c & 15];
  message += " in column " + std::to_string(at + 1) + ": only printable ASCII is allowed";
  if (c == '\t') message += " (write blanks for a tab)";
  return message;
}

// ---- the index lists ----

// Splits `rest` into a number and a quoted text; false with `why` set when it does not have that form.
bool number_and_text(const std::string& rest, int* number, std::string* text, std::string* why) {
  std::string word, after;
  split_word(rest, 0, &word, &after);
  long n = parse_number(word);
  if (n < 0) {
    *why = "a number is expected";
    return false;
  }
  if (after.empty() || after[0] != '"') {
    *why = "a text in double quotes is expected after the number";
    return false;
  }
  size_t close = after.find('"', 1);
  if (close == std::string::npos) {
    *why = "the text has no closing double quote";
    return false;
  }
  if (after.find_first_not_of(' ', close + 1) != std::string::npos) {
    *why = "nothing may follow the closing double quote";
    return false;
  }
  *number = static_cast<int>(n);
  *text = after.substr(1, close - 1);
  return true;
}

bool load_index(const std::string& path, std::vector<Index>* indexes) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    std::fprintf(stderr, "make_help: cannot read %s\n", path.c_str());
    return false;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    int at = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    size_t bad = bad_character(line);
    if (bad != std::string::npos) {
      report(path, at, character_problem(line, bad));
      continue;
    }
    std::string word, rest;
    split_word(line, start, &word, &rest);
    int number = 0;
    std::string text, why;
    if (start == 0) {
      if (word != "index") {
        report(path, at, "an index starts with: index NUMBER \"TITLE\" (its entries are indented)");
        continue;
      }
      if (!number_and_text(rest, &number, &text, &why)) {
        report(path, at, why);
        continue;
      }
      for (const Index& other : *indexes)
        if (other.number == number)
          report(path, at, "index " + std::to_string(number) + " is already listed on line " +
                               std::to_string(other.line));
      indexes->push_back(Index{number, text, at, {}});
      continue;
    }
    EntryKind kind;
    if (word == "topic") {
      kind = EntryKind::topic;
    } else if (word == "sub") {
      kind = EntryKind::sub;
    } else if (word == "full") {
      kind = EntryKind::full;
    } else {
      report(path, at, "an entry is \"topic\", \"sub\" or \"full\", then a number and a text in double quotes");
      continue;
    }
    if (indexes->empty()) {
      report(path, at, "an entry before the first index");
      continue;
    }
    if (!number_and_text(rest, &number, &text, &why)) {
      report(path, at, why);
      continue;
    }
    Index& index = indexes->back();
    if (text.size() > entry_limit)
      report(path, at, "the entry text is " + std::to_string(text.size()) + " characters, an index window shows " +
                           std::to_string(entry_limit));
    if (kind != EntryKind::sub && number >= topic_limit)
      report(path, at, "topic " + std::to_string(number) + " is past the last topic the viewer loads (" +
                           std::to_string(topic_limit - 1) + ")");
    if (kind == EntryKind::full && number > 1)
      report(path, at, "only topics 0 and 1 are shown by the full-screen viewer");
    if (index.entries.size() == entries_per_index)
      report(path, at, "an index list holds at most " + std::to_string(entries_per_index) + " entries");
    index.entries.push_back(Entry{kind, number, text, at});
  }
  // Every sub-index named is listed, and one topic is named by one text.
  for (const Index& index : *indexes) {
    if (index.entries.empty())
      report(path, index.line, "index " + std::to_string(index.number) + " has no entries");
    for (const Entry& e : index.entries) {
      if (e.kind == EntryKind::sub) {
        bool found = false;
        for (const Index& other : *indexes) found = found || other.number == e.number;
        if (!found) report(path, e.line, "index " + std::to_string(e.number) + " is not listed in this file");
        continue;
      }
      for (const Index& other : *indexes)
        for (const Entry& o : other.entries)
          if (o.kind != EntryKind::sub && o.number == e.number && o.line < e.line &&
              trim_right(o.text) != trim_right(e.text))
            report(path, e.line, "topic " + std::to_string(e.number) + " is named " + quoted(o.text) +
                                     " on line " + std::to_string(o.line));
    }
  }
  return true;
}

// ---- the help text source ----

bool load_source(const std::string& path, std::vector<Topic>* topics) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    std::fprintf(stderr, "make_help: cannot read %s\n", path.c_str());
    return false;
  }
  topics->assign(topic_limit, Topic{});
  Topic* current = nullptr;   // the topic whose text is being read; none after a wrong "@topic" line
  bool in_topics = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    int at = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    size_t bad = bad_character(line);
    if (bad != std::string::npos) {
      report(path, at, character_problem(line, bad));
      continue;
    }
    std::string word, title;
    if (!line.empty() && line[0] == '@') split_word(line, 0, &word, &title);
    if (word == "@topic") {
      in_topics = true;
      current = nullptr;
      std::string number_word;
      split_word(title, 0, &number_word, &title);
      long n = parse_number(number_word);
      if (n < 0) {
        report(path, at, "\"@topic NUMBER TITLE\" is expected");
        continue;
      }
      if (n >= topic_limit) {
        report(path, at, "topic " + std::to_string(n) + " is past the last topic the help viewer loads (" +
                             std::to_string(topic_limit - 1) + "): the file may hold at most " +
                             std::to_string(topic_limit) + " topics");
        continue;
      }
      Topic& t = (*topics)[n];
      if (t.present) {
        report(path, at, "topic " + std::to_string(n) + " is already given on line " + std::to_string(t.line));
        continue;
      }
      if (title.size() > title_limit)
        report(path, at, "the title is " + std::to_string(title.size()) + " characters, the viewer keeps " +
                             std::to_string(title_limit));
      t.present = true;
      t.title = title;
      t.line = at;
      current = &t;
      continue;
    }
    if (!word.empty()) {
      report(path, at, "unknown directive " + quoted(word) + ", a topic starts with \"@topic NUMBER TITLE\"");
      continue;
    }
    if (!in_topics) {
      if (!line.empty() && line[0] != '#') report(path, at, "text before the first topic");
      continue;
    }
    if (!current) continue;   // the text of a topic whose "@topic" line was refused
    current->text.push_back(line);
    current->text_lines.push_back(at);
  }
  for (int n = 0; n < topic_limit; ++n) {
    Topic& t = (*topics)[n];
    while (!t.text.empty() && t.text.back().empty()) {
      t.text.pop_back();
      t.text_lines.pop_back();
    }
    size_t width = n <= 1 ? full_width : window_width;
    for (size_t k = 0; k < t.text.size(); ++k) {
      if (t.text[k].size() > width)
        report(path, t.text_lines[k], "line is " + std::to_string(t.text[k].size()) + " characters wide, " +
                                          (n <= 1 ? "the full-screen viewer" : "the topic window") + " shows " +
                                          std::to_string(width));
    }
  }
  return true;
}

// ---- the source against the index lists ----

void check_against_index(const std::string& index_path, const std::vector<Index>& indexes,
                         const std::string& source_path, const std::vector<Topic>& topics) {
  std::vector<bool> missing_reported(topic_limit, false);
  for (const Index& index : indexes)
    for (const Entry& e : index.entries) {
      if (e.kind == EntryKind::sub || e.number >= topic_limit) continue;
      const Topic& t = topics[e.number];
      if (!t.present) {
        if (!missing_reported[e.number])
          report(index_path, e.line, "topic " + std::to_string(e.number) + " " + quoted(e.text) +
                                         " is named here but missing from " + source_path);
        missing_reported[e.number] = true;
        continue;
      }
      if (trim_right(t.title) != trim_right(e.text))
        report(source_path, t.line, "topic " + std::to_string(e.number) + " is titled " + quoted(t.title) +
                                        ", but its index entry (" + index_path + ":" + std::to_string(e.line) +
                                        ") reads " + quoted(e.text));
    }
}

// ---- the help file ----

void append_line(std::string* out, const std::string& line) {
  *out += line;
  *out += "\r\n";
}

// The file's bytes, topics 0 to the last one given; reports the line at which it passes the size limit.
std::string build_help_file(const std::string& source_path, const std::vector<Topic>& topics) {
  int last = -1;
  for (int n = 0; n < topic_limit; ++n)
    if (topics[n].present) last = n;
  std::string out;
  bool too_big = false;
  int last_line = 0;   // the source line of the last byte written; an unused number has none of its own
  auto check_size = [&](int line) {
    if (line > 0) last_line = line;
    if (too_big || static_cast<long>(out.size()) <= file_limit) return;
    too_big = true;
    report(source_path, last_line, "the help file passes " + std::to_string(file_limit) +
                                  " bytes here, the program loads no more than that");
  };
  for (int n = 0; n <= last; ++n) {
    const Topic& t = topics[n];
    out += '\0';
    append_line(&out, t.title);   // empty for a number the source does not use
    check_size(t.line);
    for (size_t k = 0; k < t.text.size(); ++k) {
      append_line(&out, t.text[k]);
      check_size(t.text_lines[k]);
    }
  }
  return out;
}

// Writes the file under a temporary name and renames it into place, so a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

const char usage[] =
    "usage: make_help --index INDEX SOURCE OUTPUT    check SOURCE against INDEX, then write the help file OUTPUT\n"
    "       make_help --index INDEX --check SOURCE   check only\n";

}  // namespace

int main(int argc, char** argv) {
  std::string index_path, source_path, output_path;
  bool check_only = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--index" && i + 1 < argc) {
      index_path = argv[++i];
    } else if (a == "--check") {
      check_only = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fputs(usage, stderr);
      return exit_usage;
    } else {
      files.push_back(a);
    }
  }
  if (index_path.empty() || files.size() != (check_only ? 1u : 2u)) {
    std::fputs(usage, stderr);
    return exit_usage;
  }
  source_path = files[0];
  if (!check_only) output_path = files[1];

  std::vector<Index> indexes;
  std::vector<Topic> topics;
  if (!load_index(index_path, &indexes) || !load_source(source_path, &topics)) return exit_file;
  check_against_index(index_path, indexes, source_path, topics);
  std::string bytes = build_help_file(source_path, topics);
  if (problem_count > 0) {
    std::fprintf(stderr, "make_help: %d problem%s found%s\n", problem_count,
                 problem_count == 1 ? "" : "s", check_only ? "" : ", no help file written");
    return exit_problems;
  }
  int count = 0;
  for (const Topic& t : topics) count += t.present ? 1 : 0;
  if (check_only) {
    std::printf("%s: %d topics, %zu bytes as a help file, agrees with %s\n", source_path.c_str(), count,
                bytes.size(), index_path.c_str());
    return 0;
  }
  if (!write_file(output_path, bytes)) {
    std::fprintf(stderr, "make_help: cannot write %s\n", output_path.c_str());
    return exit_file;
  }
  return 0;
}

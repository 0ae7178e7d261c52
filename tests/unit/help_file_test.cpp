// The help file the build makes (QDX71R.HLP from help/qdx71r_help.txt) and the viewer's index lists: the
// lists are those of help/index.txt, the file loads with every topic they name, and every entry of every
// list opens, in the viewer, a topic with its title and a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_indexes.h"
#include "help/help_viewer.h"
#include "pc/dos.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
using testpc::ScriptedPc;

std::string trim_right(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

struct ListedEntry {
  std::string kind;
  int number;
  std::string text;
};
struct ListedIndex {
  int number;
  std::string title;
  std::vector<ListedEntry> entries;
};

// help/index.txt: "index N "TITLE"" lines with their indented "topic|sub|full N "TEXT"" entries.
std::vector<ListedIndex> read_index_file(const std::string& path) {
  std::vector<ListedIndex> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string kind;
    int number = -1;
    words >> kind >> number;
    size_t open = line.find('"'), close = line.rfind('"');
    std::string text = open < close ? line.substr(open + 1, close - open - 1) : "";
    if (start == 0 && kind == "index")
      out.push_back({number, text, {}});
    else if (!out.empty())
      out.back().entries.push_back({kind, number, text});
  }
  return out;
}

const char* kind_name(HelpEntryKind k) {
  return k == help_entry_topic ? "topic" : k == help_entry_sub ? "sub" : "full";
}

TEST(HelpIndexes, AreTheListsOfHelpIndexTxt) {
  std::vector<ListedIndex> listed = read_index_file(std::string(QDX_SOURCE_DIR) + "/help/index.txt");
  ASSERT_EQ(listed.size(), static_cast<size_t>(help_index_count));
  for (const ListedIndex& l : listed) {
    SCOPED_TRACE(l.number);
    const HelpIndex* index = find_help_index(l.number);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->title, l.title);
    ASSERT_EQ(index->entry_count, static_cast<int>(l.entries.size()));
    for (int i = 0; i < index->entry_count; ++i) {
      const HelpEntry& e = index->entries[i];
      EXPECT_EQ(kind_name(e.kind), l.entries[static_cast<size_t>(i)].kind) << i;
      EXPECT_EQ(e.number, l.entries[static_cast<size_t>(i)].number) << i;
      EXPECT_EQ(e.text, l.entries[static_cast<size_t>(i)].text) << i;
    }
  }
}

// A sub-index is numbered after its parent and its place there (the Repeater Index is the one exception),
// and each index but the General Index has one parent: F1 climbs a tree.
TEST(HelpIndexes, FormATreeNumberedByPlace) {
  for (const HelpIndex& index : help_indexes) {
    SCOPED_TRACE(index.number);
    EXPECT_LE(index.entry_count, help_index_entry_limit);
    int parents = 0;
    for (const HelpIndex& other : help_indexes)
      for (int i = 0; i < other.entry_count; ++i)
        if (other.entries[i].kind == help_entry_sub && other.entries[i].number == index.number) {
          ++parents;
          if (index.number != 12310) {
            EXPECT_EQ(index.number, other.number * 10 + i);
          }
        }
    EXPECT_EQ(parents, index.number == general_index ? 0 : 1);
  }
}

// The built help file in the help folder of a scripted PC, the viewer as the programs start it.
class ShippedHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    testpc::reset_all_state();
    pc::set_critical_error_handler(testpc::record_disk_error);
    install_help_hot_key();
    std::string folder = pc.drive_folder('A') + "/QDX71R";
    fs::create_directories(folder);
    fs::copy_file(std::string(QDX_BINARY_DIR) + "/QDX71R.HLP", folder + "/QDX71R.HLP");
    set_text(help_path, "A:\\QDX71R");
    set_text(help_file_name, "QDX71R.HLP");
  }
  void TearDown() override {
    pc::set_critical_error_handler(nullptr);
    testpc::reset_all_state();
  }
  ScriptedPc pc;
};

TEST_F(ShippedHelp, LoadsWithEveryTopicTheIndexesName) {
  ASSERT_LE(fs::file_size(std::string(QDX_BINARY_DIR) + "/QDX71R.HLP"), static_cast<uintmax_t>(help_buffer_size));
  ASSERT_EQ(load_help_file(), 0);
  // Every topic of the source, up to its highest number.
  int highest = -1;
  std::ifstream source(std::string(QDX_SOURCE_DIR) + "/help/qdx71r_help.txt");
  for (std::string line; std::getline(source, line);)
    if (line.rfind("@topic ", 0) == 0) highest = std::max(highest, std::atoi(line.c_str() + 7));
  EXPECT_GE(highest, 124);
  EXPECT_EQ(help_viewer.help_topics_loaded, highest + 1);
  for (const HelpIndex& index : help_indexes)
    for (int i = 0; i < index.entry_count; ++i) {
      const HelpEntry& e = index.entries[i];
      if (e.kind == help_entry_sub) continue;
      SCOPED_TRACE(testing::Message() << "topic " << e.number << " of index " << index.number);
      ASSERT_LT(e.number, help_viewer.help_topics_loaded);
      EXPECT_EQ(std::string(help_viewer.help_topics[e.number].title), trim_right(e.text));
      EXPECT_GT(help_viewer.help_topics[e.number].text_lines, 0);
    }
}

TEST_F(ShippedHelp, EveryLineFitsTheWindowThatShowsIt) {
  ASSERT_EQ(load_help_file(), 0);
  for (int t = 0; t < help_viewer.help_topics_loaded; ++t)
    for (int k = 0; k < help_viewer.help_topics[t].text_lines; ++k) {
      const char* line = help_text_line(t, k);
      ASSERT_NE(line, nullptr);
      size_t width = std::string(line).find('\n');
      EXPECT_LE(width, t <= 1 ? 76u : 38u) << "topic " << t << " line " << k;
    }
}

// Each entry of each index, chosen with the arrows and Enter as a user does, shows its topic's title and
// a first line with text.
TEST_F(ShippedHelp, EveryIndexEntryOpensATopicWithText) {
  for (const HelpIndex& index : help_indexes)
    for (int i = 0; i < index.entry_count; ++i) {
      const HelpEntry& e = index.entries[i];
      if (e.kind == help_entry_sub) continue;
      SCOPED_TRACE(testing::Message() << "entry " << i << " of index " << index.number);
      reset_screen_state();
      reset_keyboard_state();
      help_screen = index.number;
      help_topic = help_index_topic;
      pc.fkey(1);
      for (int k = 0; k < i; ++k) pc.down_arrow();
      pc.enter();
      testpc::commands_until_script_ends();
      std::string title = "< " + trim_right(e.text) + " >";
      if (e.kind == help_entry_full) {
        EXPECT_EQ(ScriptedPc::text_at(4, 1, static_cast<int>(title.size())), title);
        EXPECT_NE(trim_right(ScriptedPc::text_at(2, 2, 76)), "") << ScriptedPc::screen_dump();
      } else {
        EXPECT_EQ(ScriptedPc::text_at(20, 8, static_cast<int>(title.size())), title) << ScriptedPc::screen_dump();
        EXPECT_NE(trim_right(ScriptedPc::text_at(20, 9, 38)), "") << ScriptedPc::screen_dump();
      }
    }
}

}  // namespace

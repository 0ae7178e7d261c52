// The file operations of files/ without their screens: each outcome is the operation's FileResult, with
// nothing drawn, no beep and no key taken, so that qdxtool could use them as they are; the boxes are the
// screens' (file_screens/file_operations.h, shown by the data and source file tests).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/source_file.h"
#include "image/model.h"
#include "support/scripted_pc.h"
#include "unit/file_test_support.h"

using namespace filetest;

namespace {

class FileResultTest : public DataFolderTest {
 public:
  std::string in_data(const std::string& name) const { return data_folder() + "/" + name; }

 protected:
  // Runs `operation` with a key waiting: it must leave the screen, the beeps and the key as they were.
  FileResult quietly(const std::function<FileResult()>& operation) {
    pc.key(testpc::scan::enter, 13);
    pc.reset_beeps();
    std::string screen = testpc::ScriptedPc::screen_dump();
    FileResult result = operation();
    EXPECT_EQ(testpc::ScriptedPc::screen_dump(), screen) << "a file operation draws nothing";
    EXPECT_EQ(pc.script_left(), 1u) << "a file operation waits for no key";
    EXPECT_EQ(pc.beeps(), 0);
    return result;
  }

  // A source file of one conventional system of two groups, with the 8-character `identifier`.
  static Bytes source_file(const char* identifier) {
    Bytes block = system_block(false, 0, 2, 9);
    Bytes file(identifier, identifier + 8);
    Bytes table(60, 0);
    table[0] = static_cast<uint8_t>(block.size());
    table[40] = 2;
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), block.begin(), block.end());
    return file;
  }
};

struct DataCase {
  const char* what;
  std::function<void(FileResultTest&)> before;   // puts the files in place
  std::function<FileResult()> operation;
  FileResult expected;
};

TEST_F(FileResultTest, DataFileOutcomesAreResultsWithNothingShown) {
  const std::vector<DataCase> cases = {
      {"a file that is not there", [](FileResultTest&) {},
       [] { return read_data_file("NONE.810", name_in_data_dir); }, FileResult::not_opened},
      {"a file shorter than its form",
       [](FileResultTest& t) { write_host(t.in_data("SHORT.810"), data_file_of("QDX71-81", Bytes(100, 1))); },
       [] { return read_data_file("SHORT.810", name_in_data_dir); }, FileResult::invalid_data},
      {"a whole file",
       [](FileResultTest& t) { write_host(t.in_data("OK.810"), data_file_of("QDX71-81", Bytes(image_size, 3))); },
       [] { return read_data_file("OK.810", name_in_data_dir); }, FileResult::done},
      {"a delete of a file that is not there", [](FileResultTest&) {},
       [] { return remove_data_file("NONE.810", name_in_data_dir); }, FileResult::not_opened},
      {"a save", [](FileResultTest&) {}, [] { return write_data_file("NEW.810", name_in_data_dir); },
       FileResult::done},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_state(1);
    set_text(data_dir, "A:\\DATA");
    c.before(*this);
    EXPECT_EQ(quietly(c.operation), c.expected);
    pc.clear_script();
  }
  EXPECT_EQ(read_host(in_data("NEW.810")).size(), static_cast<size_t>(data_file_bytes));
  EXPECT_STREQ(data_file_name, "NEW.810");
}

TEST_F(FileResultTest, AWriteProtectedDiskIsADiskErrorLeftForTheBox) {
  ReadOnlyFolder read_only(data_folder());
  if (!read_only.works()) GTEST_SKIP() << "this machine lets every write through";
  EXPECT_EQ(quietly([] { return write_data_file("NEW.810", name_in_data_dir); }), FileResult::disk_error);
  EXPECT_EQ(disk_error, 1) << "write protected, kept for the box that shows it";
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_FALSE(host_exists(in_data("NEW.810")));
}

TEST_F(FileResultTest, ASourceFileOfAnotherModelAsksTheCallerWhetherTheDataMayBeCleared) {
  // An F3 library under the 800 MHz extension: only its identifier names the other model, so the File
  // dialog has not asked.
  write_host(in_data("LIB.81S"), source_file("QDX71-43"));
  struct Answer {
    bool clear;
    FileResult expected;
    int model_after;
  };
  for (Answer a : {Answer{false, FileResult::kept, model_800}, Answer{true, FileResult::done, model_400_f3}}) {
    SCOPED_TRACE(a.clear ? "cleared" : "kept");
    fresh_state(model_800);
    set_text(data_dir, "A:\\DATA");
    radio_image[0x300] = 0x77;
    static int asked;
    static bool answer;
    asked = 0;
    answer = a.clear;
    FileResult result = quietly([] {
      return read_source_file("LIB.81S", name_in_data_dir, [] {
        ++asked;
        return answer;
      });
    });
    EXPECT_EQ(result, a.expected);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model_type, a.model_after);
    EXPECT_EQ(source_size[0], a.clear ? 52 : 0);
    EXPECT_EQ(radio_image[0x300], 0x77) << "clearing is the caller's answer, not the file operation's";
    pc.clear_script();
  }
}

TEST_F(FileResultTest, ASourceFileThatIsNotWholeSystemsIsInvalidData) {
  Bytes file = source_file("QDX71-81");
  ASSERT_GT(file.size(), 5u);
  file.erase(file.end() - 5, file.end());   // not resize: g++ 12 under the sanitizers warns falsely of its fill
  write_host(in_data("CUT.81S"), file);
  EXPECT_EQ(quietly([] { return read_source_file("CUT.81S", name_in_data_dir, nullptr); }),
            FileResult::invalid_data);
  EXPECT_EQ(source_size[0], 0);
  EXPECT_EQ(disk_error, 0);
}

}  // namespace

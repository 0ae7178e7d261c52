// The File menu's dialogs on a temporary drive: the Drive & Path field, the Save As name field with F9,
// the file-type box, the Ok/Cancel confirmation with its warnings and free-space checks, the wait boxes,
// and the load, save and delete of data and source files; F4 and the File menu entries that open them.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "file_dialogs_fixture.h"
#include "shell/menu_bar.h"

namespace {

using filetest::FileDialogTest;
using testpc::run_script;
namespace scan = testpc::scan;

constexpr uint8_t ctrl_f1 = scan::ctrl_f1;

// The tests here drive one chain of calls: ask_drive_and_path leads to the browser or the name
// field, then ask_file_type when saving, then confirm_file_action. A test may enter the chain at a
// later step by filling in the globals that the earlier steps would have left.
class FileDialogScreen : public FileDialogTest {
 protected:
  // The lines of an Ok/Cancel box: one line on row 10, or two on rows 9 and 11.
  static std::string ok_cancel_line(int row) { return text_at(24, row, 34); }
  // The path box puts its message on row 11 and the error box on row 12, with the same column and
  // width. Which of the two readers finds the text therefore tells which box is showing.
  static std::string path_box_message() { return text_at(21, 11, 38); }
  static std::string wait_line(int row) { return text_at(22, row, 38); }
  // Returns a copy, so a test can take the image before a dialog runs and compare it after
  // radio_image has been overwritten.
  std::vector<uint8_t> image_now() const { return std::vector<uint8_t>(radio_image, radio_image + image_size); }
  // Stands in for the name field or the browser, so that ask_file_type and confirm_file_action can
  // be run without the steps before them.
  void set_chosen(const char* name) { set_text(file_dialog.chosen_name, name); }
};

// ---- Drive & Path ----

TEST_F(FileDialogScreen, ThePathBoxShowsDataDirInItsField) {
  // run_script returns true when the keys run out while the dialog still waits for one, which
  // leaves its screen up to be read. It returns false when the called function has returned by
  // itself. With no keys queued, the run stops at the first prompt.
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(text_at(18, 5, 14), "Drive & Path :");
  // The field is 28 cells wide: the 7 characters of the path and 21 blanks.
  EXPECT_EQ(text_at(33, 5, 28), "A:\\DATA" + std::string(21, ' '));
  // The two corners pin the frame: top left at column 13, row 3, and bottom right at column 65,
  // row 7.
  EXPECT_EQ(utf8_at(13, 3, 2), "╔═");
  EXPECT_EQ(utf8_at(64, 7, 2), "═╝");
  EXPECT_EQ(text_at(0, 24, 34), "  Enter:Input  Alt:Abort  Esc:Main");
  // The field lies on the window in the highlight's background colour.
  EXPECT_EQ(attr_at(33, 5), (windows_colour & 0xF0) | (feature_highlight_colour >> 4));
  EXPECT_EQ(attr_at(18, 5), windows_colour);
}

// accepted selects the branch of the test. When it is set, refusal stays null; when it is null,
// refusal and error_box say which message to expect and in which box.
struct PathCase {
  // The name becomes part of the test's name, so within one suite it must be unique and use just
  // letters, digits and underscores.
  const char* name;
  const char* typed;
  const char* accepted;   // the data_dir the dialog goes on with; nullptr when refused
  const char* refusal;    // the refusal's message
  bool error_box;         // shown in the error box rather than the path box
  // googletest finds PrintTo by argument lookup and uses it in failure messages. Without it the
  // struct would be printed as raw bytes.
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

class DrivePathTest : public FileDialogScreen, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DrivePathTest, TheTypedPathIsCheckedBeforeTheBrowserOpens) {
  const PathCase& c = GetParam();
  make_file("IN_DATA.810");
  // The root and A:\DATA hold differently named files, so the first name the browser lists shows
  // which directory was really opened.
  std::ofstream(pc.drive_folder('A') + "/IN_ROOT.810").put('x');
  // An empty data_dir gives the typed text an empty field to start in, and lets the refused cases
  // show that data_dir was left alone.
  set_text(data_dir, "");
  pc.text(c.typed).enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  if (c.accepted) {
    EXPECT_STREQ(data_dir, c.accepted);
    // The field is redrawn in the accepted form, not as typed. "A:" becomes "A:\", 3 characters
    // followed by 25 blanks.
    EXPECT_EQ(text_at(33, 5, 28), c.accepted + std::string(28 - std::strlen(c.accepted), ' ')) << dump();
    // An accepted path of length 3 is the root "A:\", while "A:\DATA" has 7 characters. The
    // trailing blank pads the 11-character file name to the 12 cells that are read.
    const char* listed = std::strlen(c.accepted) == 3 ? "IN_ROOT.810 " : "IN_DATA.810 ";
    EXPECT_EQ(text_at(59, 9, 12), listed) << dump();
  } else {
    EXPECT_STREQ(data_dir, "");
    EXPECT_EQ(c.error_box ? error_box_message() : path_box_message(), centred(c.refusal, 38)) << dump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DrivePathTest,
    ::testing::Values(PathCase{"BareDriveIsItsRoot", "A:", "A:\\", nullptr, false},
                      PathCase{"RootWithBackslash", "A:\\", "A:\\", nullptr, false},
                      PathCase{"TrailingBackslashGoes", "A:\\DATA\\", "A:\\DATA", nullptr, false},
                      PathCase{"TypedLettersAreUpperCase", "a:\\data", "A:\\DATA", nullptr, false},
                      PathCase{"CutAtTheFirstBlank", "A:\\DATA X", "A:\\DATA", nullptr, false},
                      PathCase{"NoDriveIsRefused", "DATA", nullptr, "Drive or Path not found.", false},
                      PathCase{"MissingFolderIsRefused", "A:\\NOPE", nullptr, "Drive or Path not found.", false},
                      PathCase{"MissingDriveIsADiskError", "Q:\\", nullptr, "Disk not inserted. Press any key.", true}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(FileDialogScreen, ARefusedPathStaysInTheFieldToBeCorrected) {
  set_text(data_dir, "");
  // The "x" is the key that clears the refusal. It must be used up by the message and not reach
  // the field, which is why the field is expected to read "DATA" followed by blanks.
  pc.text("DATA").enter().text("x");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(text_at(33, 5, 6), "DATA  ") << dump();
  EXPECT_NE(path_box_message(), centred("Drive or Path not found.", 38)) << dump();
  EXPECT_STREQ(data_dir, "");
}

TEST_F(FileDialogScreen, EscEndsAndAltBringsBackTheScreenUnderThePathBox) {
  // Row 5 from column 15 lies inside the path box's frame, so the box covers this text and it can
  // be read again afterwards only if the saved screen was put back.
  put_text_direct(15, 5, "UNDER THE BOX");
  pc.alt_tap();
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_delete); }));
  EXPECT_EQ(pending_command, cmd_alt);
  EXPECT_EQ(text_at(15, 5, 13), "UNDER THE BOX") << dump();

  pc.esc();
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_delete); }));
  EXPECT_EQ(pending_command, cmd_esc);
}

TEST_F(FileDialogScreen, AltInTheBrowserGoesBackToThePathField) {
  make_file("ONE.810");
  // Enter accepts the preset A:\DATA and opens the browser; Alt then closes just the browser. The
  // dialog goes on waiting at its path field, so run_script returns true.
  pc.enter().alt_tap();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(text_at(18, 5, 14), "Drive & Path :") << dump();
  // The cells that held the first listed name must be blank again, which shows that the browser's
  // window was taken off the screen.
  EXPECT_EQ(text_at(59, 9, 12), std::string(12, ' ')) << dump();
}

TEST_F(FileDialogScreen, AnEmptyDirectoryGoesBackToThePathField) {
  // The fixture creates the data directory without files, so accepting the path leads straight to
  // the error box. This run stops there to read the message; the second one adds the key that
  // closes it.
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(error_box_message(), centred("File not found. Press any key.", 38)) << dump();

  // The first run stopped with its windows still open. Their slots and screen contents have to be
  // cleared, or the second run would start on top of them.
  fresh_screen();
  pc.enter().text("x");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(text_at(18, 5, 14), "Drive & Path :") << dump();
  EXPECT_NE(error_box_message(), centred("File not found. Press any key.", 38)) << dump();
}

// ---- Save As ----

TEST_F(FileDialogScreen, SaveAsOpensTheNameFieldWithTheDataFileName) {
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(text_at(31, 8, 16), "Save File Name :") << dump();
  // The name is offered without its extension, in 8 cells: "QDX71R" and two blanks. The extension
  // is added later, from the model and the chosen file type.
  EXPECT_EQ(text_at(48, 8, 8), "QDX71R  ");
  EXPECT_EQ(utf8_at(27, 6, 2), "╔═");
  EXPECT_EQ(utf8_at(59, 10, 2), "═╝");
  EXPECT_EQ(text_at(0, 24, 48), "  Enter:Input  F9:Directory  Alt:Abort  Esc:Main");
}

TEST_F(FileDialogScreen, SaveAsWritesANewDataFileAndEndsTheDialog) {
  set_image_defaults();
  radio_image[0x200] = 0x5A;
  // The keys in order: Enter accepts the path, the typed name replaces the offered one, Enter
  // accepts it, Enter takes the highlighted "Data File", and "O" answers Ok.
  pc.enter().text("NEWONE").enter().enter().text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_save_as); }));
  // A finished save leaves the same command as Esc, so callers cannot tell the two apart by
  // pending_command. The file on the drive has to be checked.
  EXPECT_EQ(pending_command, cmd_esc);
  std::vector<uint8_t> bytes = file_bytes("NEWONE.810");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(data_file_bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QDX71-81");
  // The identifier takes the first 8 bytes of the file, and the image follows it unchanged.
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.end(), radio_image));
  EXPECT_STREQ(data_file_name, "NEWONE.810");
  EXPECT_EQ(pc.beeps(), 1);   // the question's own beep only: nothing is overwritten
}

TEST_F(FileDialogScreen, TheFileTypeBoxOffersDataAndSourceFiles) {
  set_chosen("NEWONE");
  pc.key(scan::down);
  ASSERT_TRUE(run_script([] { ask_file_type(kind_save_as); }));
  EXPECT_EQ(text_at(21, 11, 43), "Which type of file do you want to save as ?") << dump();
  EXPECT_EQ(utf8_at(20, 12, 3), "╟──");
  EXPECT_EQ(text_at(31, 13, 24), "[ Data File            ]");
  EXPECT_EQ(text_at(31, 14, 24), "[ Source File of Merge ]");
  // The highlight covers columns 31 to 54, the 24 cells of the entry with its brackets. The cell
  // at column 30 and the other entry keep the window's colour.
  for (int c = 31; c < 55; ++c) {
    EXPECT_EQ(attr_at(c, 14), feature_highlight_colour) << "col " << c;
    EXPECT_EQ(attr_at(c, 13), windows_colour) << "col " << c;
  }
  EXPECT_EQ(attr_at(30, 14), windows_colour);
  EXPECT_EQ(text_at(0, 24, 34), "  Enter:Input  Alt:Abort  Esc:Main");
}

TEST_F(FileDialogScreen, SaveAsASourceFileWritesTheSourceSet) {
  // Right moves the highlight to the second entry just as Down does in the test above.
  pc.enter().text("LIB").enter().key(scan::right).enter().text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_save_as); }));
  std::vector<uint8_t> bytes = file_bytes("LIB.81S");
  // The fixture has cleared the source set, so the file consists of the 8-byte identifier and the
  // table, with no system blocks behind it.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(8 + source_table_size));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QDX71-81");
  EXPECT_STREQ(source_file_name, "LIB.81S");
  EXPECT_FALSE(exists("LIB.810"));
}

TEST_F(FileDialogScreen, F9PicksANameFromTheDirectoryWithoutItsExtension) {
  make_file("OLD.810");
  make_file("OTHER.810");
  // F9 opens the browser from the name field, Down goes from OLD to OTHER, and Enter brings that
  // name back without ".810", ready for the extension to be added again.
  pc.enter().fkey(9).key(scan::down).enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(text_at(48, 8, 8), "OTHER   ") << dump();
  EXPECT_EQ(text_at(63, 12, 10), std::string(10, ' ')) << dump();
}

TEST_F(FileDialogScreen, EscInTheF9BrowserEndsSaveAs) {
  make_file("OLD.810");
  pc.enter().fkey(9).esc();
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(pending_command, cmd_esc);
  // Esc in the browser ends the whole dialog instead of returning to the name field, and the name
  // offered there must not have been saved on the way out.
  EXPECT_FALSE(exists("QDX71R.810"));
}

TEST_F(FileDialogScreen, AltInTheTypeBoxBringsBackTheNameFieldWithTheDataFileName) {
  pc.enter().text("XYZ").enter().alt_tap();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  // Going back fills the field from data_file_name again; the typed "XYZ" is dropped.
  EXPECT_EQ(text_at(48, 8, 8), "QDX71R  ") << dump();
  EXPECT_NE(text_at(21, 11, 10), "Which type") << dump();
}

TEST_F(FileDialogScreen, AnEmptyNameIsRefusedWithABeep) {
  pc.enter();
  // Six deletes remove the six letters of "QDX71R" that the field opens with.
  for (int i = 0; i < 6; ++i) pc.key(scan::del);
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(text_at(48, 8, 8), std::string(8, ' ')) << dump();
  EXPECT_NE(text_at(21, 11, 10), "Which type") << dump();
  // The one beep belongs to the refusal, since the type box and the question with its own beep are
  // not reached.
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_FALSE(exists(".810"));
}

struct TypeBoxStaysCase {
  const char* name;
  long long free_bytes;
  const char* answer;   // keys for the question, "" when none comes
  const char* message;  // the error box that comes instead, "" for none
  friend void PrintTo(const TypeBoxStaysCase& c, std::ostream* out) { *out << c.name; }
};

class TypeBoxStaysTest : public FileDialogScreen, public ::testing::WithParamInterface<TypeBoxStaysCase> {};

TEST_P(TypeBoxStaysTest, ASaveThatDidNotHappenKeepsTheTypeBoxForAnotherTry) {
  const TypeBoxStaysCase& c = GetParam();
  // Queues the keys up to the outcome under test: path, name "NEW", "Data File", then the answer
  // if the case has one. It is called again for each run because a run starts the dialog from its
  // beginning.
  auto up_to_the_answer = [&] {
    pc::free_space_override = c.free_bytes;
    pc.enter().text("NEW").enter().enter().text(c.answer);
  };
  if (c.message[0]) {
    up_to_the_answer();
    ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
    EXPECT_EQ(error_box_message(), centred(c.message, 38)) << dump();
    fresh_screen();
  }

  up_to_the_answer();
  // The error box waits for a key before the type box is back. The cancelled case needs no such
  // key, because its "C" has already closed the question.
  if (c.message[0]) pc.text("x");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(text_at(21, 11, 43), "Which type of file do you want to save as ?") << dump();
  EXPECT_EQ(text_at(31, 13, 24), "[ Data File            ]") << dump();
  EXPECT_FALSE(exists("NEW.810"));

  // Enter again tries the same name, its extension not doubled (a doubled one is no file name at all).
  fresh_screen();
  up_to_the_answer();
  if (c.message[0]) pc.text("x");
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  if (c.message[0])
    EXPECT_EQ(error_box_message(), centred(c.message, 38)) << dump();
  else
    EXPECT_EQ(ok_cancel_line(10), centred("Save file name : NEW.810", 34)) << dump();
}

// With 100 bytes free the data file does not fit, so the error box comes in place of the question
// and the case has no answer to give.
INSTANTIATE_TEST_SUITE_P(Outcomes, TypeBoxStaysTest,
                         ::testing::Values(TypeBoxStaysCase{"Cancelled", 1 << 20, "C", ""},
                                           TypeBoxStaysCase{"DiskFull", 100, "", "Disk Full. Press any key."}),
                         [](const ::testing::TestParamInfo<TypeBoxStaysCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(FileDialogScreen, EscInTheTypeBoxEndsSaveAsWithNothingSaved) {
  pc.enter().text("NEW").enter().esc();
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_EQ(pending_command, cmd_esc);
  // The folder started empty, so this rules out a file under a wrong name or extension as well as
  // NEW.810.
  EXPECT_TRUE(std::filesystem::is_empty(data_folder()));
}

// ---- the confirmation ----

struct OverwriteCase {
  const char* name;
  bool exists;
  const char* line1;
  const char* line2;   // "" for a one-line box
  int beeps;
  friend void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }
};

class SaveOverwriteTest : public FileDialogScreen, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(SaveOverwriteTest, SavingOverAFileWarnsAndBeeps) {
  const OverwriteCase& c = GetParam();
  if (c.exists) make_data_file("RADIO1.810", "QDX71-81", 0x33);
  set_chosen("RADIO1.810");
  ASSERT_TRUE(run_script([] { confirm_file_action(kind_save_as); }));
  // The warning has its own colour; a plain question keeps that of the windows.
  uint8_t attr = c.exists ? general_message_colour : windows_colour;
  if (c.line2[0]) {
    EXPECT_EQ(ok_cancel_line(9), centred(c.line1, 34)) << dump();
    EXPECT_EQ(ok_cancel_line(11), centred(c.line2, 34)) << dump();
  } else {
    EXPECT_EQ(ok_cancel_line(10), centred(c.line1, 34)) << dump();
  }
  // The colour is read on the first text line, which is row 9 in a two-line box and row 10 in a
  // one-line box.
  EXPECT_EQ(attr_at(24, c.line2[0] ? 9 : 10), attr);
  EXPECT_EQ(pc.beeps(), c.beeps);
}

// A new file gives just the question's beep. Over an existing file the warning adds a second one.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveOverwriteTest,
    ::testing::Values(OverwriteCase{"NewFile", false, "Save file name : RADIO1.810", "", 1},
                      OverwriteCase{"ExistingFile", true, "Warning Over Write !!", "Save file name : RADIO1.810", 2}),
    [](const ::testing::TestParamInfo<OverwriteCase>& info) { return std::string(info.param.name); });

TEST_F(FileDialogScreen, OkOverwritesTheFileAndCancelKeepsIt) {
  make_data_file("RADIO1.810", "QDX71-81", 0x33);
  set_chosen("RADIO1.810");
  pc.text("C");
  int result = -1;
  EXPECT_FALSE(run_script([&] { result = confirm_file_action(kind_save_as); }));
  // The result tells the caller whether to go on: 1 after Cancel, a full disk or a missing file,
  // so that the user can try again, and 0 once the action is done or Esc was pressed.
  EXPECT_EQ(result, 1);
  // Cancel takes the extension off the name. The type box can then add one on the next try without
  // doubling it, and this is why the test sets the full name again before its second run.
  EXPECT_STREQ(file_dialog.chosen_name, "RADIO1");
  // Byte 8 is the first one after the identifier, so it still shows the old file's fill value.
  EXPECT_EQ(file_bytes("RADIO1.810")[8], 0x33);

  set_chosen("RADIO1.810");
  pc.text("O");
  EXPECT_FALSE(run_script([&] { result = confirm_file_action(kind_save_as); }));
  EXPECT_EQ(result, 0);
  std::vector<uint8_t> bytes = file_bytes("RADIO1.810");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(data_file_bytes));
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.end(), radio_image));
}

struct SpaceCase {
  const char* name;
  bool source;
  long long free_bytes;
  bool full;
  friend void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.name; }
};

class SaveSpaceTest : public FileDialogScreen, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SaveSpaceTest, ANewFileNeedsItsRoomOnTheDataDrive) {
  const SpaceCase& c = GetParam();
  save_as_source = c.source ? 1 : 0;
  // One source system of 100 bytes: the source file needs 60 + 100.
  ASSERT_NE(allocate_source_block(0, 100), nullptr);
  pc::free_space_override = c.free_bytes;
  set_chosen(c.source ? "NEW.81S" : "NEW.810");
  // In the full cases this key closes the error box and the function returns. The question does
  // not take "x" as an answer, so in the other cases it stays open.
  pc.text("x");
  int result = -1;
  bool waited = run_script([&] { result = confirm_file_action(kind_save_as); });
  if (c.full) {
    EXPECT_FALSE(waited);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(error_box_message(), centred("Disk Full. Press any key.", 38)) << dump();
  } else {
    EXPECT_TRUE(waited);   // the question waits for its answer
    EXPECT_EQ(ok_cancel_line(10), centred(std::string("Save file name : ") + file_dialog.chosen_name, 34)) << dump();
  }
  EXPECT_FALSE(exists(file_dialog.chosen_name));
}

// Each pair sits on both sides of the limit: 6142 free bytes are too few for a data file and 6143
// are enough, as are 159 and 160 for the source file. Free space equal to the need is accepted.
INSTANTIATE_TEST_SUITE_P(Space, SaveSpaceTest,
                         ::testing::Values(SpaceCase{"DataFileShort", false, 6142, true},
                                           SpaceCase{"DataFileEnough", false, 6143, false},
                                           SpaceCase{"SourceFileShort", true, 159, true},
                                           SpaceCase{"SourceFileEnough", true, 160, false}),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

TEST_F(FileDialogScreen, OverwritingNeedsNoFreeSpaceCheck) {
  make_data_file("RADIO1.810");
  // No free space at all, yet the overwrite question still comes, because the room is checked just
  // for a file that does not exist yet.
  pc::free_space_override = 0;
  set_chosen("RADIO1.810");
  ASSERT_TRUE(run_script([] { confirm_file_action(kind_save_as); }));
  EXPECT_EQ(ok_cancel_line(9), centred("Warning Over Write !!", 34)) << dump();
}

struct WaitCase {
  const char* name;
  int kind;
  const char* line1;
  const char* line2;
  friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class FileWaitBoxTest : public FileDialogScreen, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FileWaitBoxTest, TheActionRunsBehindItsWaitBox) {
  const WaitCase& c = GetParam();
  // The file has to exist for all three actions: load and delete act on it, and save as overwrites
  // it.
  make_data_file("RADIO1.810");
  set_chosen("RADIO1.810");
  pc.text("O");
  int result = -1;
  EXPECT_FALSE(run_script([&] { result = confirm_file_action(c.kind); }));
  EXPECT_EQ(result, 0);
  // The wait box is still in video memory after confirm_file_action returns, so its text can be
  // read once the run is over.
  EXPECT_EQ(wait_line(10), centred(c.line1, 38)) << dump();
  EXPECT_EQ(wait_line(11), centred(c.line2, 38)) << dump();
  // In a text-mode attribute bit 0x80 makes the character blink; the remaining bits are the
  // window's colour.
  EXPECT_EQ(attr_at(22, 10), windows_colour | 0x80);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FileWaitBoxTest,
    ::testing::Values(WaitCase{"Load", kind_load, "Please wait for loading", "the data from disk."},
                      WaitCase{"SaveAs", kind_save_as, "Please wait for saving", "the data to disk."},
                      WaitCase{"Delete", kind_delete, "Please wait for deleting", "the data from disk."}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST_F(FileDialogScreen, EscInTheQuestionDoesNothingAndLeavesForTheMainScreen) {
  make_data_file("RADIO1.810");
  for (int kind : {kind_load, kind_delete, kind_save_as}) {
    set_chosen("RADIO1.810");
    pc.esc();
    int result = -1;
    EXPECT_FALSE(run_script([&] { result = confirm_file_action(kind); }));
    // Esc gives 0 just as a completed action does, so pending_command and the untouched file are
    // what show that nothing was done.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pending_command, cmd_esc);
    EXPECT_TRUE(exists("RADIO1.810"));
  }
  // make_data_file filled the image with 0x11, so this value shows that the save as round did not
  // write the file.
  EXPECT_EQ(file_bytes("RADIO1.810")[8], 0x11);
}

TEST_F(FileDialogScreen, ANameThatVanishedIsNotFound) {
  // The name is set with no such file on the drive, as if the file had gone after the browser
  // listed it.
  set_chosen("GONE.810");
  pc.text("x");
  int result = -1;
  EXPECT_FALSE(run_script([&] { result = confirm_file_action(kind_load); }));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(error_box_message(), centred("File not found. Press any key.", 38)) << dump();
}

// ---- Load ----

TEST_F(FileDialogScreen, LoadReadsTheDataFileAndEndsTheDialog) {
  make_data_file("RADIO1.910", "QDX71-91", 0x22);
  // Enter accepts the path, the second Enter takes the first file listed, and "O" confirms the
  // load.
  pc.enter().enter().text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(image_now(), std::vector<uint8_t>(image_size, 0x22));
  EXPECT_STREQ(data_file_name, "RADIO1.910");
  // The fixture starts with the 800 MHz model, so the load must have switched the model to suit
  // the file.
  EXPECT_EQ(model_type, model_900);
}

TEST_F(FileDialogScreen, ADataFileThatDoesNotLoadKeepsTheBrowserOpen) {
  // 100 bytes are too few for a data file, so the load has to fail without changing the image.
  make_file("SHORT.810", std::vector<uint8_t>(100, 0x44));
  std::vector<uint8_t> before = image_now();
  pc.enter().enter().text("O").text("x");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(image_now(), before);
  EXPECT_EQ(text_at(59, 9, 12), "SHORT.810   ") << dump();
}

class SourceLoadTest : public FileDialogScreen {
 protected:
  // googletest calls SetUp after the fixture's constructor, so these settings replace the 800 MHz
  // state made there.
  void SetUp() override {
    // A 900 MHz image is loaded.
    model_type = model_900;
    set_image_defaults();
    set_test_frequency_defaults_900();
    set_text(data_file_name, "QDX71R.910");
    set_default_source_name();
    // A marker byte: if it is still there after a load, the image was kept, and if it is gone, the
    // data was cleared.
    radio_image[0x300] = 0x77;
    // The sizes follow from the repeater counts. LIB.81S has none, which gives 64 bytes, and
    // LIB9.91S has one, which gives 64 + 5 = 69. LIB.81S is listed first, so reaching LIB9.91S
    // takes one Down.
    make_source_file("LIB.81S", "QDX71-81", 0);
    make_source_file("LIB9.91S", "QDX71-91", 1);
  }
};

TEST_F(SourceLoadTest, ASourceFileOfAnotherModelAsksFirst) {
  // "O" answers the ordinary load question. The second question follows because the file is for
  // the 800 MHz model while a 900 MHz image is loaded.
  pc.enter().enter().text("O");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(ok_cancel_line(9), centred("Warning !!", 34)) << dump();
  EXPECT_EQ(ok_cancel_line(11), centred("All data will be cleared.", 34)) << dump();
  EXPECT_EQ(attr_at(24, 9), general_message_colour);
  // The source set must stay empty until the second question has been answered.
  EXPECT_EQ(source_size[0], 0);
}

TEST_F(SourceLoadTest, OkClearsTheDataAndLoadsTheSourceSet) {
  pc.enter().enter().text("O").text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(source_size[0], 64);
  EXPECT_EQ(source_group_count[0], 3);
  EXPECT_STREQ(source_file_name, "LIB.81S");
  EXPECT_EQ(model_type, model_800);
  // Clearing the data also gives it the default name of the new model, so ".910" turns into
  // ".810".
  EXPECT_STREQ(data_file_name, "QDX71R.810");
  EXPECT_NE(radio_image[0x300], 0x77);
}

TEST_F(SourceLoadTest, CancelLoadsNothingAndKeepsTheData) {
  pc.enter().enter().text("O").text("C");
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(source_size[0], 0);
  EXPECT_EQ(model_type, model_900);
  EXPECT_EQ(radio_image[0x300], 0x77);
  // Still the default name that SetUp gave the source set for the 900 MHz model.
  EXPECT_STREQ(source_file_name, "QDX71R.91S");
  // The browser is still open on the same name.
  EXPECT_EQ(text_at(59, 9, 12), "LIB.81S     ") << dump();
}

TEST_F(SourceLoadTest, ASourceFileOfTheSameModelLoadsWithoutAsking) {
  pc.enter().key(scan::down).enter().text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_load); }));
  EXPECT_EQ(source_size[0], 69);
  EXPECT_STREQ(source_file_name, "LIB9.91S");
  EXPECT_EQ(radio_image[0x300], 0x77);
  EXPECT_EQ(pc.beeps(), 1);   // only the Load question
}

// ---- Delete ----

TEST_F(FileDialogScreen, DeletingTheOnlyFileEndsTheDialog) {
  make_file("ONE.810");
  pc.enter().enter().text("O");
  // With the last file gone the dialog ends by itself. No key is queued for a "File not found"
  // box, so if one appeared the run would stop waiting and return true.
  EXPECT_FALSE(run_script([] { ask_drive_and_path(kind_delete); }));
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_FALSE(exists("ONE.810"));
}

TEST_F(FileDialogScreen, TheDeleteQuestionNamesTheFile) {
  make_file("ONE.810");
  pc.enter().enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_delete); }));
  EXPECT_EQ(ok_cancel_line(10), centred("Delete file name : ONE.810", 34)) << dump();
}

// ---- Save and F4 ----

TEST_F(FileDialogScreen, F4SavesTheCurrentDataFileAndTheScreenComesBack) {
  // F4 does nothing here until its handler is installed. The fixture's destructor clears
  // hot_key_windows, so the handler does not carry over into the next test.
  install_file_hot_keys();
  put_text_direct(2, 2, "THE SCREEN UNDER");
  pc.fkey(4).enter().text("O");
  EXPECT_FALSE(run_script([] { get_command(); }));
  // The hot key is handled inside get_command, which then hands its caller a redraw command
  // instead of a key.
  EXPECT_EQ(pending_command, cmd_redraw);
  EXPECT_EQ(file_bytes("QDX71R.810").size(), static_cast<size_t>(data_file_bytes));
  EXPECT_EQ(text_at(2, 2, 16), "THE SCREEN UNDER") << dump();
  EXPECT_STREQ(data_file_name, "QDX71R.810");
}

class F4InQuestionTest : public FileDialogScreen, public ::testing::WithParamInterface<int> {};

// The save by F4 runs nested inside an open question. If it left its own name in the shared dialog
// state, the outer Ok would load or delete QDX71R.810 instead of ONE.810.
TEST_P(F4InQuestionTest, F4DuringTheQuestionSavesAndTheQuestionActsOnItsOwnFile) {
  install_file_hot_keys();
  make_data_file("ONE.810", "QDX71-81", 0x22);
  std::vector<uint8_t> before = image_now();
  // F4 while "... file name : ONE.810" is asked: the current data saved as QDX71R.810, then Ok.
  pc.enter().enter().fkey(4).enter().text("O").text("O");
  EXPECT_FALSE(run_script([] { ask_drive_and_path(GetParam()); }));
  std::vector<uint8_t> saved = file_bytes("QDX71R.810");
  ASSERT_EQ(saved.size(), static_cast<size_t>(data_file_bytes));
  // The saved image is compared with the copy taken beforehand, because in the load case the outer
  // Ok has replaced radio_image by now.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), saved.begin() + 8));
  if (GetParam() == kind_load) {
    EXPECT_EQ(image_now(), std::vector<uint8_t>(image_size, 0x22));
    EXPECT_STREQ(data_file_name, "ONE.810");
  } else {
    EXPECT_FALSE(exists("ONE.810"));
  }
}

INSTANTIATE_TEST_SUITE_P(Questions, F4InQuestionTest, ::testing::Values(int{kind_load}, int{kind_delete}),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == kind_load ? "Load" : "Delete");
                         });

TEST_F(FileDialogScreen, F4WhileTypingASaveAsNameKeepsTheTypedName) {
  install_file_hot_keys();
  pc.enter().text("NEW").fkey(4).enter().text("O");
  // These keys go to the name field again: the first Enter accepts the typed "NEW", which must
  // have survived the nested save, and the second takes "Data File".
  pc.enter().enter();
  ASSERT_TRUE(run_script([] { ask_drive_and_path(kind_save_as); }));
  EXPECT_TRUE(exists("QDX71R.810"));
  EXPECT_EQ(ok_cancel_line(10), centred("Save file name : NEW.810", 34)) << dump();
}

TEST_F(FileDialogScreen, SaveUsesTheSourceFileNameForASourceFile) {
  make_file("QDX71R.81S");
  // Makes the type box open on the source entry, so Enter takes it without an arrow key.
  save_as_source = 1;
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_file_type(kind_save); }));
  EXPECT_EQ(ok_cancel_line(9), centred("Warning Over Write !!", 34)) << dump();
  EXPECT_EQ(ok_cancel_line(11), centred("Save file name : QDX71R.81S", 34)) << dump();
}

TEST_F(FileDialogScreen, SaveTakesTheExtensionOfTheModel) {
  // A 900 MHz image still named after an 800 MHz file is saved as ".910".
  model_type = model_900;
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_file_type(kind_save); }));
  EXPECT_EQ(ok_cancel_line(10), centred("Save file name : QDX71R.910", 34)) << dump();
}

TEST_F(FileDialogScreen, F4InsideTheTypeBoxOpensNoSecondOne) {
  install_file_hot_keys();
  set_chosen("ABC");
  // F4 must be ignored here. Enter and "O" then answer this box, so ABC.810 is written; a nested
  // save would have used them up and written QDX71R.810.
  pc.fkey(4).enter().text("O");
  int result = -1;
  EXPECT_FALSE(run_script([&] { result = ask_file_type(kind_save_as); }));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(exists("ABC.810"));
  EXPECT_FALSE(exists("QDX71R.810"));
}

struct UnsafeCase {
  const char* name;
  const char* data_file;
  friend void PrintTo(const UnsafeCase& c, std::ostream* out) { *out << c.name; }
};

class UnsafeNameTest : public FileDialogScreen, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeNameTest, ANameWithAPathInItIsNotSaved) {
  // The subfolder must exist, or a save into it would fail for want of a folder and the test would
  // prove nothing about the check of the name.
  std::filesystem::create_directories(data_path("SUB"));
  set_text(data_file_name, GetParam().data_file);
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_file_type(kind_save); }));
  EXPECT_EQ(path_box_message(), centred("Drive or Path not found.", 38)) << dump();
  EXPECT_TRUE(std::filesystem::is_empty(data_path("SUB")));
  int files = 0;
  // The search starts at the drive's root and not at A:\DATA, because "..\UP.810" would land one
  // level above the data directory.
  for (const auto& e : std::filesystem::recursive_directory_iterator(pc.drive_folder('A')))
    if (e.is_regular_file()) ++files;
  EXPECT_EQ(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeNameTest,
                         ::testing::Values(UnsafeCase{"Subfolder", "SUB\\X.810"}, UnsafeCase{"Parent", "..\\UP.810"},
                                           UnsafeCase{"Slash", "SUB/X.810"}),
                         [](const ::testing::TestParamInfo<UnsafeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(FileDialogScreen, TheTypeBoxMovesAndStaysMoved) {
  set_chosen("ABC");
  // After the two control keys the arrows move the box: three Rights take its text from column 21
  // to 24, and two Downs from row 11 to 13.
  pc.key(scan::ctrl_f10).key(ctrl_f1).key(scan::right).key(scan::right).key(scan::right).key(scan::down).key(scan::down);
  pc.enter();
  ASSERT_TRUE(run_script([] { ask_file_type(kind_save_as); }));
  EXPECT_EQ(text_at(24, 13, 43), "Which type of file do you want to save as ?") << dump();
  EXPECT_EQ(text_at(21, 11, 43), std::string(43, ' ')) << dump();

  fresh_screen();
  // Esc closes the first of the two boxes opened below, and the second one waits. Its entry is
  // expected at column 31 + 3 = 34 and row 13 + 2 = 15, so the new place outlasts both closing and
  // a fresh screen.
  pc.esc();
  ASSERT_TRUE(run_script([] {
    ask_file_type(kind_save_as);
    ask_file_type(kind_save_as);
  }));
  EXPECT_EQ(text_at(34, 15, 24), "[ Data File            ]") << dump();
}

// ---- the File menu ----

struct MenuCase {
  const char* name;
  const char* hot_letter;
  int col, row;
  const char* shown;
  friend void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }
};

class FileMenuTest : public FileDialogScreen, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(FileMenuTest, TheEntryOpensItsDialog) {
  const MenuCase& c = GetParam();
  // The menu bar's state is global, so the open menu and the selections are set back in case an
  // earlier test moved them.
  menu_bar.current_menu = 0;
  for (uint8_t& s : menu_bar.menu_selection) s = 0;
  pc.text(c.hot_letter);
  ASSERT_TRUE(run_script([] {
    open_slot(0);
    run_menu_bar();
  }));
  EXPECT_EQ(text_at(c.col, c.row, static_cast<int>(std::strlen(c.shown))), c.shown) << dump();
}

// Save goes straight to the type box because its directory and name are already known from the
// current data; the other three first ask for a path.
INSTANTIATE_TEST_SUITE_P(
    Entries, FileMenuTest,
    ::testing::Values(MenuCase{"Load", "L", 18, 5, "Drive & Path :"}, MenuCase{"SaveAs", "A", 18, 5, "Drive & Path :"},
                      MenuCase{"Delete", "D", 18, 5, "Drive & Path :"},
                      MenuCase{"Save", "S", 21, 11, "Which type of file do you want to save as ?"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace

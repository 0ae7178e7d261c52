// The Exit dialog, from the File menu and through F3 on any screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "image/source_image.h"
#include "pc/config.h"
#include "shell/exit_dialog.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/slots.h"

namespace {

using testpc::ScriptedPc;
namespace fs = std::filesystem;

class ExitDialogTest : public testpc::ScreenFixture {
 protected:
  ExitDialogTest() {
    install_exit_hot_key();
    open_slot(0);
    fill_slot_chars(0, '.');
    fill_slot_attrs(0, 0x1F);
    put_text(0, 0, 0, "home screen");
    show_slot(0);
    for (const char* name : {"qdx.tmp", "qdxs.tmp"}) std::ofstream(temporary(name)) << "state";
  }
  ~ExitDialogTest() override { free_source_image(); }

  std::string temporary(const char* name) const { return pc.drive_folder('A') + "/" + name; }
  bool temporaries_there() const { return fs::exists(temporary("qdx.tmp")) && fs::exists(temporary("qdxs.tmp")); }
  bool temporaries_gone() const { return !fs::exists(temporary("qdx.tmp")) && !fs::exists(temporary("qdxs.tmp")); }

  // A screen of the program waiting for its next key.
  bool screen_waits() {
    return testpc::run_script([] { get_command(); });
  }
};

TEST_F(ExitDialogTest, F3OnAScreenOpensReturnToDos) {
  help_screen = 123;
  pc.fkey(3);
  ASSERT_TRUE(screen_waits());
  EXPECT_EQ(ScriptedPc::text_at(23, 8, 31), "\xC9" + std::string(29, '\xCD') + "\xBB") << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::text_at(23, 10, 31), "\xBA       Return to DOS !       \xBA");
  EXPECT_EQ(ScriptedPc::text_at(23, 12, 31), "\xBA    [ Ok ]    [ Cancel ]     \xBA");
  EXPECT_EQ(ScriptedPc::text_at(23, 14, 31), "\xC8" + std::string(29, '\xCD') + "\xBC");
  EXPECT_EQ(ScriptedPc::char_at(23, 15), '.');
  for (int c = 29; c < 33; ++c) EXPECT_EQ(ScriptedPc::attr_at(c, 12), feature_highlight_colour) << "Ok first";
  EXPECT_EQ(ScriptedPc::attr_at(40, 12), 0x7E) << "hot C";
  EXPECT_EQ(ScriptedPc::attr_at(28, 12), windows_colour);
  EXPECT_EQ(ScriptedPc::attr_at(24, 15), shadow_colour);
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 34), "  Arrows:Move  Alt:Abort  Esc:Main");
  EXPECT_EQ(help_screen, 10);
  EXPECT_EQ(help_topic, 9);
  EXPECT_EQ(hot_key_popup, 3);
}

TEST_F(ExitDialogTest, RightMovesTheBarToCancel) {
  pc.fkey(3).right_arrow();
  ASSERT_TRUE(screen_waits());
  EXPECT_EQ(ScriptedPc::attr_at(29, 12), windows_colour);
  for (int c = 39; c < 47; ++c) EXPECT_EQ(ScriptedPc::attr_at(c, 12), feature_highlight_colour) << c;
}

struct AnswerCase {
  const char* name;
  std::function<void(ScriptedPc&)> keys;   // after F3
  bool exits;
  int delivered;   // what the screen under the dialog gets from get_command
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class ExitAnswerTest : public ExitDialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ExitAnswerTest, OkEndsTheProgramAndDeletesTheTemporaryFiles) {
  const AnswerCase& c = GetParam();
  pc.fkey(3);
  c.keys(pc);
  ASSERT_FALSE(screen_waits());
  EXPECT_EQ(exit_requested, c.exits ? 1 : 0);
  EXPECT_EQ(pending_command, c.delivered);
  EXPECT_EQ(c.exits ? temporaries_gone() : temporaries_there(), true);
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 11), "home screen");
  EXPECT_EQ(ScriptedPc::char_at(23, 8), '.') << "the screen under the dialog is back";
  EXPECT_EQ(hot_key_popup, 0);
  EXPECT_EQ(hot_key_busy, 0);
  EXPECT_FALSE(slot_is_open(slot::exit_box));
  EXPECT_FALSE(slot_is_open(slot::exit_kept));
  EXPECT_EQ(pc.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExitAnswerTest,
    ::testing::Values(AnswerCase{"EnterOnOk", [](ScriptedPc& p) { p.enter(); }, true, 0},
                      AnswerCase{"HotO", [](ScriptedPc& p) { p.right_arrow().text("o"); }, true, 0},
                      AnswerCase{"HotC", [](ScriptedPc& p) { p.text("c"); }, false, -99},
                      AnswerCase{"RightThenEnter", [](ScriptedPc& p) { p.right_arrow().enter(); }, false, -99},
                      AnswerCase{"LeftRightThenEnter",
                                 [](ScriptedPc& p) { p.left_arrow().right_arrow().enter(); }, true, 0},
                      AnswerCase{"OtherKeysIgnored", [](ScriptedPc& p) { p.text("x1").up_arrow().text("c"); },
                                 false, -99},
                      AnswerCase{"AltLeavesNothingChanged", [](ScriptedPc& p) { p.alt_tap(); }, false, -99},
                      AnswerCase{"EscGoesToTheHomeScreen", [](ScriptedPc& p) { p.esc(); }, false, 0}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(ExitDialogTest, MissingTemporaryFilesAreNoError) {
  fs::remove(temporary("qdx.tmp"));
  fs::remove(temporary("qdxs.tmp"));
  pc.fkey(3).enter();
  ASSERT_FALSE(screen_waits());
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(ScriptedPc::text_at(0, 0, 11), "home screen");
}

TEST_F(ExitDialogTest, FromTheFileMenuTheDialogLeavesEsc) {
  pc.text("c");
  exit_dialog();
  EXPECT_EQ(exit_requested, 0);
  EXPECT_EQ(pending_command, 0);
  EXPECT_TRUE(temporaries_there());
  EXPECT_EQ(ScriptedPc::text_at(31, 10, 15), "Return to DOS !") << "the dialog stays until the menus redraw";

  pc.enter();
  exit_dialog();
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pending_command, 0);
  EXPECT_EQ(key_char, 0);
  EXPECT_TRUE(temporaries_gone());
}

TEST_F(ExitDialogTest, ADiskErrorWhileDeletingIsShownThenTheDialogCoversIt) {
  std::string drive_a = pc::machine.drives[0];
  pc::machine.drives[0] = drive_a + "/not-there";   // drive A: stops answering
  pc.enter().text("k");                              // Ok, then the key the error box waits for
  exit_dialog();
  pc::machine.drives[0] = drive_a;
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pc.beeps(), 2) << "the error box was shown";
  EXPECT_EQ(pc.script_left(), 0u) << "and waited for its key";
  EXPECT_EQ(disk_error, 0);
  EXPECT_EQ(ScriptedPc::text_at(23, 10, 31), "\xBA       Return to DOS !       \xBA") << ScriptedPc::screen_dump();
  EXPECT_EQ(ScriptedPc::char_at(20, 8), '.') << "nothing of the error box is left";
  EXPECT_EQ(ScriptedPc::char_at(59, 14), '.');
}

TEST_F(ExitDialogTest, ExitThroughF3ReleasesTheMergeSourceOnlyWhenConfirmed) {
  ASSERT_NE(allocate_source_block(0, 16), nullptr);
  pc.fkey(3).text("c");
  screen_waits();
  EXPECT_NE(source_block[0], nullptr) << "Cancel keeps the merge source to work on";
  pc.fkey(3).text("o");
  screen_waits();
  EXPECT_EQ(source_block[0], nullptr);
  EXPECT_EQ(exit_requested, 1);
}

TEST_F(ExitDialogTest, F3InsideATypedFieldEndsTheFieldWithEsc) {
  char text[9] = "NAME";
  pc.text("AB").fkey(3).enter();
  uint8_t result = 0;
  ASSERT_FALSE(testpc::run_script([&] { result = edit_field(10, 5, 0x7F, name_field, text); }));
  EXPECT_EQ(exit_requested, 1);
  EXPECT_EQ(pending_command, 0);
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(temporaries_gone());
}

TEST_F(ExitDialogTest, CompanionF3OpensNoExitDialog) {
  is_companion = 1;
  pc.fkey(3);
  ASSERT_FALSE(screen_waits());
  EXPECT_EQ(pending_command, -99);
  EXPECT_EQ(exit_requested, 0);
  EXPECT_EQ(ScriptedPc::char_at(23, 8), '.');
  EXPECT_TRUE(temporaries_there());
}

}  // namespace

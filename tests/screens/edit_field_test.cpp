// The line editor of typed fields: what the user types, what the field shows and what it hands back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "pc/pc.h"
#include "support/screen_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using testpc::ScriptedPc;
namespace scan = testpc::scan;

constexpr int field_col = 10, field_row = 5;
constexpr uint8_t field_attr = 0x7F;
constexpr uint8_t idle_attr = 0x75;   // the field's background with the highlight's background as foreground

class EditFieldTest : public testpc::ScreenFixture {
 protected:
  char buf[41];
  uint8_t result = 0;
  bool ended = false;

  void edit(int type, int width, const char* initial) {
    std::memset(buf, 0, sizeof buf);
    std::strncpy(buf, initial, sizeof buf - 1);
    FieldSpec field{width, static_cast<FieldType>(type)};
    ended = testpc::run_script([&] { result = edit_field(field_col, field_row, field_attr, field, buf); });
  }
  static std::string shown(int width) { return ScriptedPc::text_at(field_col, field_row, width); }
  static uint8_t attr(int offset) { return ScriptedPc::attr_at(field_col + offset, field_row); }
};

// ---- Typing ----

struct TypingCase {
  const char* name;
  FieldType type;
  int width;
  const char* initial;
  std::function<void(ScriptedPc&)> keys;   // Enter follows
  const char* text;
  int result;
  int beeps;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class TypingTest : public EditFieldTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, FieldHoldsWhatWasTyped) {
  const TypingCase& c = GetParam();
  c.keys(pc);
  pc.enter();
  edit(c.type, c.width, c.initial);
  ASSERT_FALSE(ended) << "the field ended with Enter";
  EXPECT_STREQ(buf, c.text);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(pending_command, 20);
  EXPECT_EQ(pc.beeps(), c.beeps);
  EXPECT_EQ(shown(c.width), std::string(c.text) + std::string(static_cast<size_t>(c.width) - std::strlen(c.text), ' '));
}

auto typed(const char* s) {
  return [s](ScriptedPc& p) { p.text(s); };
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypingTest,
    ::testing::Values(
        TypingCase{"DecimalIsReplacedAndTakesOnePoint", field_decimal, 8, "12.5", typed("3.7."), "3.7", 3, 0},
        TypingCase{"PointClearsWhatFollowsIt", field_decimal, 8, "",
                   [](ScriptedPc& p) { p.text("123").left_arrow().left_arrow().text("."); }, "1.", 2, 0},
        TypingCase{"DecimalPointNeverFirst", field_decimal, 8, "", [](ScriptedPc& p) { p.text("1").left_arrow().text(".2"); },
                   "2", 1, 0},
        TypingCase{"DqtToneCode", field_tone, 5, "", typed("D023N"), "D023N", 5, 0},
        TypingCase{"DqtDigitsAreOctal", field_tone, 5, "", typed("D8023N"), "D023N", 5, 0},
        TypingCase{"DqtPolarityOnlyAtPosition4", field_tone, 5, "", typed("DN02N3I"), "D023I", 5, 0},
        TypingCase{"QtToneTakesAPoint", field_tone, 5, "", typed("67.0"), "67.0", 4, 0},
        TypingCase{"CharacterAtTheWidthIsIgnored", field_decimal, 3, "", typed("1234"), "123", 3, 0},
        TypingCase{"TelephoneDigits", field_phone, 8, "", typed("12A#*E D"), "12A#* D", 7, 0},
        TypingCase{"FileNameCharacters", field_file_name, 8, "", typed("AB!~ C."), "AB!~C", 5, 0},
        TypingCase{"NameCharacters", field_name, 8, "", typed("a-b !c"), "A-B C", 5, 0},
        TypingCase{"AnyTextTypedOverTheOld", field_path, 8, "HELLO", typed("j"), "JELLO", 5, 0},
        TypingCase{"PathTakesPoints", field_path, 12, "", typed("..\\QDX.V2"), "..\\QDX.V2", 9, 0},
        TypingCase{"PointInATextKeepsWhatFollows", field_path, 12, "A:\\DATA", typed("x."), "X.\\DATA", 7, 0},
        TypingCase{"PasswordTakesPoints", field_any, 10, "", typed("a.b.c"), "A.B.C", 5, 0},
        TypingCase{"PointStartsNoNumber", field_number, 8, "12", typed(".5"), "5", 1, 0},
        TypingCase{"InsertInTheMiddle", field_name, 8, "AB", [](ScriptedPc& p) { p.key(scan::ins).text("X"); }, "XAB", 3, 0},
        TypingCase{"InsertAtTheEndBeepsAndDropsTheKey", field_name, 8, "AB",
                   [](ScriptedPc& p) { p.key(scan::ins).right_arrow().right_arrow().key(scan::ins).text("XY"); },
                   "ABY", 3, 1},
        TypingCase{"InsertFillingTheFieldBeepsAndOverwritesAfter", field_name, 4, "ABC",
                   [](ScriptedPc& p) { p.key(scan::ins).text("XY"); }, "XYBC", 4, 1},
        TypingCase{"ArrowsEndInsertMode", field_name, 8, "ABC",
                   [](ScriptedPc& p) { p.key(scan::ins).right_arrow().text("X"); }, "AXC", 3, 0},
        TypingCase{"Backspace", field_name, 8, "ABC",
                   [](ScriptedPc& p) { p.key(scan::ins).right_arrow().right_arrow().key(scan::backspace, 8); },
                   "AC", 2, 0},
        TypingCase{"Del", field_name, 8, "ABC", [](ScriptedPc& p) { p.key(scan::del).key(scan::del); }, "C", 1, 0},
        TypingCase{"OtherKeysChangeNothing", field_name, 8, "",
                   [](ScriptedPc& p) { p.text("AB").up_arrow().key(scan::page_down).key(scan::tab, 9).fkey(7); },
                   "AB", 2, 0}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// ---- Entering and leaving ----

TEST_F(EditFieldTest, AKeyNotForTheFieldLeavesItUntouched) {
  struct {
    FieldType type;
    std::function<void(ScriptedPc&)> key;
    int code;
  } cases[] = {
      {field_decimal, [](ScriptedPc& p) { p.up_arrow(); }, 41},
      {field_decimal, [](ScriptedPc& p) { p.text("A"); }, 65},
      {field_tone, [](ScriptedPc& p) { p.text("0"); }, 98},
      {field_name, [](ScriptedPc& p) { p.key(scan::backspace, 8); }, -100},
      {field_name, [](ScriptedPc& p) { p.right_arrow(); }, 44},
  };
  for (auto& c : cases) {
    c.key(pc);
    edit(c.type, 6, "12.5");
    EXPECT_FALSE(ended);
    EXPECT_EQ(result, 255);
    EXPECT_EQ(pending_command, c.code);
    EXPECT_STREQ(buf, "12.5");
  }
}

TEST_F(EditFieldTest, WaitingFieldShowsItsTextInTheIdleColours) {
  edit(field_decimal, 8, "12.5");
  ASSERT_TRUE(ended);
  EXPECT_EQ(shown(8), "12.5    ");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(attr(i), idle_attr) << i;
  EXPECT_EQ(ScriptedPc::attr_at(field_col + 8, field_row), 7) << "nothing beyond the width";
}

TEST_F(EditFieldTest, TypedTextShowsInTheInputColourWithTheCursorAfterIt) {
  pc.text("3");
  edit(field_decimal, 8, "12.5");
  ASSERT_TRUE(ended);
  EXPECT_EQ(shown(8), "3       ");
  EXPECT_EQ(attr(0), input_data_colour);
  EXPECT_EQ(attr(1), idle_attr);
  int col, row;
  pc::get_cursor_position(&col, &row);
  EXPECT_EQ(col, field_col + 1);
  EXPECT_EQ(row, field_row);
  uint8_t start, end;
  pc::get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
}

TEST_F(EditFieldTest, InsertModeShowsTheStartUpCursor) {
  pc::set_cursor_shape(11, 12);
  save_cursor_shape();
  pc.key(scan::ins).text("X");
  edit(field_name, 8, "AB");
  ASSERT_TRUE(ended);
  EXPECT_EQ(shown(4), "XAB ");
  uint8_t start, end;
  pc::get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
}

TEST_F(EditFieldTest, CtrlF10RestoresTheTextTheFieldHadAtTheStart) {
  pc.text("AB").down(pc::shift_ctrl).key(scan::ctrl_f10).up(pc::shift_ctrl);
  edit(field_name, 8, "HELLO");
  ASSERT_FALSE(ended);
  EXPECT_STREQ(buf, "HELLO");
  EXPECT_EQ(result, 5);
  EXPECT_EQ(pending_command, -30);
  EXPECT_EQ(shown(8), "HELLO   ");
}

TEST_F(EditFieldTest, EscAndAltKeepWhatWasTypedAndLeaveTheKey) {
  pc.text("AB").esc();
  edit(field_name, 8, "HELLO");
  EXPECT_STREQ(buf, "AB");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(pending_command, 0);

  pc.text("XYZ").alt_tap();
  edit(field_name, 8, "HELLO");
  EXPECT_STREQ(buf, "XYZ");
  EXPECT_EQ(result, 3);
  EXPECT_EQ(pending_command, -3);
}

TEST_F(EditFieldTest, FileAndTextFieldsGoBackToTheIdleColoursWhenLeft) {
  for (FieldType type : {field_file_name, field_path}) {
    pc.text("AB").enter();
    edit(type, 8, "");
    EXPECT_EQ(attr(0), idle_attr) << type;
  }
  pc.text("AB").enter();
  edit(field_name, 8, "");
  EXPECT_EQ(attr(0), input_data_colour) << "other fields stay as typed until the screen redraws";
}

TEST_F(EditFieldTest, TypeSpecificKeysReturnTheCursorPosition) {
  pc.text("XY").fkey(9);
  edit(field_file_name, 8, "");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(pending_command, 9);

  pc.text("D0").fkey(2);
  edit(field_tone, 5, "");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(pending_command, 2);

  pc.text("1 2").enter();
  edit(field_tone, 5, "");
  EXPECT_STREQ(buf, "1 2") << "Space in a tone field is a blank, not the tone list";
}

TEST_F(EditFieldTest, PasswordFieldShowsStars) {
  edit_field_masked = 1;
  pc.text("abc");
  edit(field_any, 10, "");
  EXPECT_STREQ(buf, "ABC");
  EXPECT_EQ(shown(10), "***       ");

  pc.text("abc");
  edit(field_name, 10, "");
  EXPECT_EQ(shown(10), "ABC       ") << "only type-8 fields are masked";

  edit_field_masked = 0;
  pc.text("abc");
  edit(field_any, 10, "");
  EXPECT_EQ(shown(10), "ABC       ");
}

TEST_F(EditFieldTest, WidthIsLimitedTo39) {
  pc.text(std::string(45, '7')).enter();
  edit(field_any, 60, "");
  EXPECT_EQ(result, 39);
  EXPECT_EQ(std::strlen(buf), 39u);
  EXPECT_EQ(attr(38), input_data_colour);
  EXPECT_EQ(attr(39), 7) << "nothing drawn beyond 39 cells";
}

}  // namespace

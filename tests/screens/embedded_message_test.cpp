// The embedded message: the window, the two lines typed and stored as the image keeps them (the rest of a
// short line 0xFF, a line of blanks empty), the lines switched, and a round trip through a data file.
#include <cstdint>
#include <string>
#include <vector>

#include "feature_options_fixture.h"

namespace {

using namespace featuretest;

class EmbeddedMessageTest : public FeatureTest {
 protected:
  static std::vector<uint8_t> line_bytes(int line) {
    const uint8_t* at = radio_image + (line == 0 ? message_line1_at : message_line2_at);
    return std::vector<uint8_t>(at, at + message_line_size);
  }
  // `text` followed by 0xFF up to 32 bytes.
  static std::vector<uint8_t> stored(const std::string& text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.resize(message_line_size, 0xFF);
    return out;
  }
  static void put_line(int line, const std::vector<uint8_t>& bytes) {
    uint8_t* at = radio_image + (line == 0 ? message_line1_at : message_line2_at);
    for (int i = 0; i < message_line_size; ++i) at[i] = bytes[static_cast<size_t>(i)];
  }
  static std::string shown(int line) { return ScriptedPc::text_at(22, 10 + line, 32); }
};

TEST_F(EmbeddedMessageTest, WindowShowsBothLinesWithEmptyPositionsBlank) {
  std::vector<uint8_t> second = stored("LINE TWO");
  second[12] = 0x00;
  second[14] = 'X';
  put_line(1, second);
  EXPECT_TRUE(run_message());
  SCOPED_TRACE(dump());
  EXPECT_EQ(screen_utf8(18, 7, 40), "╔" + repeat("═", 38) + "╗");
  EXPECT_EQ(ScriptedPc::text_at(19, 8, 38), centred("Embedded message", 38));
  EXPECT_EQ(screen_utf8(18, 9, 40), "╟" + repeat("─", 38) + "╢");
  EXPECT_EQ(ScriptedPc::text_at(21, 10, 1), "[");
  EXPECT_EQ(ScriptedPc::text_at(54, 10, 1), "]");
  EXPECT_EQ(ScriptedPc::text_at(21, 11, 34), "[LINE TWO      X                 ]");
  EXPECT_EQ(screen_utf8(18, 12, 40), "╚" + repeat("═", 38) + "╝");
  EXPECT_TRUE(cells_have_attr(19, 13, 40, shadow_colour));
  EXPECT_EQ(ScriptedPc::text_at(0, 24, 47), "  Arrows:Move  Enter:Input  Alt:Abort  Esc:Main");
  EXPECT_EQ(help_topic, 47);
}

TEST_F(EmbeddedMessageTest, TypedLinesAreStoredPaddedWithErasedBytesAndReadBackFromAFile) {
  std::vector<uint8_t> before = image_bytes();
  pc.text("HELLO WORLD").enter();
  pc.text("0123456789ABCDEFGHIJKLMNOPQRSTUV").enter();
  pc.esc();
  EXPECT_FALSE(run_message());
  EXPECT_EQ(pending_command, cmd_esc);
  EXPECT_EQ(line_bytes(0), stored("HELLO WORLD"));
  EXPECT_EQ(line_bytes(1), stored("0123456789ABCDEFGHIJKLMNOPQRSTUV"));
  std::vector<uint8_t> expected = before;
  for (int i = 0; i < message_line_size; ++i) {
    expected[static_cast<size_t>(message_line1_at + i)] = line_bytes(0)[static_cast<size_t>(i)];
    expected[static_cast<size_t>(message_line2_at + i)] = line_bytes(1)[static_cast<size_t>(i)];
  }
  EXPECT_EQ(image_bytes(), expected);

  save_and_reload("MSG.810");
  EXPECT_EQ(line_bytes(0), stored("HELLO WORLD"));
  EXPECT_EQ(line_bytes(1), stored("0123456789ABCDEFGHIJKLMNOPQRSTUV"));
  pc.down_arrow();
  EXPECT_TRUE(run_message());
  EXPECT_EQ(shown(0), "HELLO WORLD" + std::string(21, ' ')) << dump();
}

TEST_F(EmbeddedMessageTest, LineTypedAsBlanksBecomesEmptyWithABeep) {
  put_line(0, stored("OLD TEXT"));
  pc.text("   ").enter();
  EXPECT_TRUE(run_message());
  EXPECT_EQ(line_bytes(0), std::vector<uint8_t>(32, 0xFF));
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(shown(0), std::string(32, ' ')) << dump();
}

TEST_F(EmbeddedMessageTest, LinesSwitchWithoutTouchingTheirBytes) {
  std::vector<uint8_t> first = stored("FIRST");
  first[20] = 0x00;   // as a radio may hold it
  put_line(0, first);
  std::vector<uint8_t> before = image_bytes();
  pc.down_arrow().up_arrow().enter().right_arrow();
  EXPECT_TRUE(run_message());
  EXPECT_EQ(image_bytes(), before);
  // Three switches: the second line is the current one, Esc would close.
  pc.down_arrow().up_arrow().enter().text("SECOND").enter().alt_tap();
  EXPECT_FALSE(run_message());
  EXPECT_EQ(pending_command, cmd_alt);
  EXPECT_EQ(line_bytes(0), first);
  EXPECT_EQ(line_bytes(1), stored("SECOND"));
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(EmbeddedMessageTest, CtrlF10WhileTypingKeepsTheLine) {
  put_line(0, stored("KEEP ME"));
  pc.text("GONE").key(scan::ctrl_f10).down_arrow();
  EXPECT_TRUE(run_message());
  EXPECT_EQ(line_bytes(0), stored("KEEP ME"));
  EXPECT_EQ(shown(0), "KEEP ME" + std::string(25, ' ')) << dump();
}

TEST_F(EmbeddedMessageTest, EscAfterTypingStoresTheLineAndCloses) {
  pc.text("LAST WORDS").esc();
  EXPECT_FALSE(run_message());
  EXPECT_EQ(line_bytes(0), stored("LAST WORDS"));
  EXPECT_EQ(dump().find("Embedded message"), std::string::npos) << dump();
}

TEST_F(EmbeddedMessageTest, EditMenuEntryOpensTheWindow) {
  menu_bar.current_menu = 2;
  pc.text("E");
  run_menus();
  EXPECT_EQ(ScriptedPc::text_at(19, 8, 38), centred("Embedded message", 38)) << dump();
  EXPECT_EQ(help_topic, 47);
}

}  // namespace

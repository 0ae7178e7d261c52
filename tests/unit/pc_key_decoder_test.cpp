// The keyboard decoders: terminal bytes in, the PC keyboard's events out (modifier press and release, lock
// toggles, keys as scan code and character).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/key_decoder.h"

namespace {

using pc::KeyEvent;

// Events as short words, so that a whole sequence compares at once: "down 02", "key 55 00", "up 02",
// "toggle 20".
std::string word(const KeyEvent& e) {
  char buf[24];
  switch (e.kind) {
    case KeyEvent::modifier_down: std::snprintf(buf, sizeof buf, "down %02X", e.bits); break;
    case KeyEvent::modifier_up: std::snprintf(buf, sizeof buf, "up %02X", e.bits); break;
    case KeyEvent::toggle: std::snprintf(buf, sizeof buf, "toggle %02X", e.bits); break;
    case KeyEvent::key: std::snprintf(buf, sizeof buf, "key %02X %02X", e.scan, e.ch); break;
  }
  return buf;
}

using Words = std::vector<std::string>;

class Decoder : public ::testing::Test {
 protected:
  void start(pc::KeyProtocol protocol, int alt_fkey = 12, uint8_t locks = pc::shift_num_lock) {
    pc::decoder_start(&d, protocol, alt_fkey, locks);
  }
  Words feed(const std::string& bytes, uint64_t at_us = 0, uint8_t polled = 0) {
    pc::KeyEvents out;
    pc::decode_bytes(&d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at_us, polled, &out);
    return words(out);
  }
  Words expire(uint64_t at_us) {
    pc::KeyEvents out;
    pc::decoder_expire(&d, at_us, 0, &out);
    return words(out);
  }
  static Words words(const pc::KeyEvents& events) {
    Words w;
    for (const KeyEvent& e : events) w.push_back(word(e));
    return w;
  }
  pc::KeyDecoder d;
};

struct Case {
  const char* what;
  const char* bytes;
  Words events;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// ---- xterm style ----

class XtermKeys : public Decoder, public ::testing::WithParamInterface<Case> {};

TEST_P(XtermKeys, GiveTheBiosKeysWithSyntheticModifiers) {
  start(pc::KeyProtocol::xterm);
  EXPECT_EQ(feed(GetParam().bytes), GetParam().events) << GetParam().what;
  EXPECT_EQ(pc::decoder_deadline(&d), 0u) << "nothing may be left waiting";
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, XtermKeys,
    ::testing::Values(
        Case{"Shift-F2", "\x1b[1;2Q", {"down 02", "key 55 00", "up 02"}},
        Case{"Ctrl-F10", "\x1b[21;5~", {"down 04", "key 67 00", "up 04"}},
        Case{"Alt-F5", "\x1b[15;3~", {"down 08", "key 6C 00", "up 08"}},
        Case{"F12 is Alt alone", "\x1b[24~", {"down 08", "up 08"}},
        Case{"Shift-F12 is a key", "\x1b[24;2~", {"down 02", "key 88 00", "up 02"}},
        Case{"Alt-a", "\x1b" "a", {"down 08", "key 1E 00", "up 08"}},
        Case{"Alt-x", "\x1bx", {"down 08", "key 2D 00", "up 08"}},
        Case{"Alt-1 has its own scan code", "\x1b" "1", {"down 08", "key 78 00", "up 08"}},
        Case{"Alt-Up, ESC-prefixed", "\x1b\x1b[A", {"down 08", "key 98 00", "up 08"}},
        Case{"Alt-Up, parameter", "\x1b[1;3A", {"down 08", "key 98 00", "up 08"}},
        Case{"Ctrl-Left", "\x1b[1;5D", {"down 04", "key 73 00", "up 04"}},
        Case{"Shift-Tab", "\x1b[Z", {"down 02", "key 0F 00", "up 02"}},
        Case{"F1 (SS3)", "\x1bOP", {"key 3B 00"}},
        Case{"F3 (CSI 13~)", "\x1b[13~", {"key 3D 00"}},
        Case{"F5", "\x1b[15~", {"key 3F 00"}},
        Case{"F10", "\x1b[21~", {"key 44 00"}},
        Case{"F11", "\x1b[23~", {"key 85 00"}},
        Case{"Shift-F3 as rxvt's F13", "\x1b[25~", {"down 02", "key 56 00", "up 02"}},
        Case{"Up", "\x1b[A", {"key 48 00"}},
        Case{"Up in application mode", "\x1bOA", {"key 48 00"}},
        Case{"Down", "\x1b[B", {"key 50 00"}},
        Case{"Right", "\x1b[C", {"key 4D 00"}},
        Case{"Left", "\x1b[D", {"key 4B 00"}},
        Case{"Home", "\x1b[H", {"key 47 00"}},
        Case{"End", "\x1b[F", {"key 4F 00"}},
        Case{"Home (CSI 1~)", "\x1b[1~", {"key 47 00"}},
        Case{"End (CSI 4~)", "\x1b[4~", {"key 4F 00"}},
        Case{"PgUp", "\x1b[5~", {"key 49 00"}},
        Case{"PgDn", "\x1b[6~", {"key 51 00"}},
        Case{"Ins", "\x1b[2~", {"key 52 00"}},
        Case{"Del", "\x1b[3~", {"key 53 00"}},
        Case{"keypad 7 with NumLock", "\x1bOw", {"key 47 37"}},
        Case{"keypad . with NumLock", "\x1bOn", {"key 53 2E"}},
        Case{"keypad Enter", "\x1bOM", {"key 1C 0D"}},
        Case{"keypad 5 without NumLock", "\x1b[E", {"key 4C 00"}},
        Case{"Enter", "\r", {"key 1C 0D"}},
        Case{"Tab", "\t", {"key 0F 09"}},
        Case{"Backspace DEL", "\x7f", {"key 0E 08"}},
        Case{"Backspace BS", "\x08", {"key 0E 08"}},
        Case{"Ctrl-C", "\x03", {"key 2E 03"}},
        Case{"Ctrl-Y", "\x19", {"key 15 19"}},
        Case{"lower-case letter", "y", {"key 15 79"}},
        // Shifted characters come with their key and no Shift events: a Shift press is a command.
        Case{"upper-case letter", "A", {"key 1E 41"}},
        Case{"shifted symbol", "!", {"key 02 21"}},
        Case{"digits and space", "7 ", {"key 08 37", "key 39 20"}},
        Case{"UTF-8 character of the code page", "\xc3\xa9", {"key 00 82"}},
        Case{"replies to queries are no keys", "\x1b[?62;22c\x1b[?0u", {}},
        Case{"several keys in one read", "ab\x1b[A", {"key 1E 61", "key 30 62", "key 48 00"}}));

TEST_F(Decoder, LoneEscIsEscOnlyAfterTheTimeOut) {
  start(pc::KeyProtocol::xterm);
  EXPECT_EQ(feed("\x1b", 1'000'000), Words{});
  EXPECT_EQ(pc::decoder_deadline(&d), 1'000'000 + pc::esc_timeout_us);
  EXPECT_EQ(expire(1'000'000 + pc::esc_timeout_us - 1), Words{});
  EXPECT_EQ(expire(1'000'000 + pc::esc_timeout_us), Words{"key 01 1B"});
  EXPECT_EQ(pc::decoder_deadline(&d), 0u);
}

TEST_F(Decoder, SequenceSplitOverTwoReadsIsOneKey) {
  start(pc::KeyProtocol::xterm);
  EXPECT_EQ(feed("\x1b[1;", 1'000'000), Words{});
  EXPECT_EQ(feed("2Q", 1'010'000), (Words{"down 02", "key 55 00", "up 02"}));
  EXPECT_EQ(feed("\x1b", 2'000'000), Words{});
  EXPECT_EQ(feed("[15~", 2'020'000), Words{"key 3F 00"});
}

TEST_F(Decoder, EscPressedTwiceIsTwoEscKeys) {
  start(pc::KeyProtocol::xterm);
  EXPECT_EQ(feed("\x1b\x1b", 0), Words{});
  EXPECT_EQ(expire(pc::esc_timeout_us), (Words{"key 01 1B", "key 01 1B"}));
}

TEST_F(Decoder, EscFollowedLateByTextIsEscThenTheText) {
  start(pc::KeyProtocol::xterm);
  feed("\x1b", 0);
  EXPECT_EQ(expire(pc::esc_timeout_us), Words{"key 01 1B"});
  EXPECT_EQ(feed("x", pc::esc_timeout_us + 5), Words{"key 2D 78"});
}

TEST_F(Decoder, AltKeyIsASetting) {
  start(pc::KeyProtocol::xterm, pc::function_key_number("F11"));
  EXPECT_EQ(feed("\x1b[23~"), (Words{"down 08", "up 08"}));
  EXPECT_EQ(feed("\x1b[24~"), Words{"key 86 00"});
  start(pc::KeyProtocol::xterm, pc::function_key_number("none"));
  EXPECT_EQ(feed("\x1b[24~"), Words{"key 86 00"});
}

// ---- rxvt: its Shift-F1 and Shift-F2 send the codes of F11 and F12 ----

// The keys of rxvt-unicode, decoded as on a terminal whose TERM names rxvt with its default Alt stand-in.
class RxvtKeys : public Decoder, public ::testing::WithParamInterface<Case> {};

TEST_P(RxvtKeys, AreThePcKeysTheyArePressedAs) {
  pc::decoder_start(&d, pc::KeyProtocol::xterm, "Shift-F12", true, pc::shift_num_lock);
  EXPECT_EQ(feed(GetParam().bytes), GetParam().events) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RxvtKeys,
    ::testing::Values(
        Case{"Shift-F1 (the code of F11)", "\x1b[23~", {"down 02", "key 54 00", "up 02"}},
        Case{"Shift-F2 (the code of F12) is no Alt", "\x1b[24~", {"down 02", "key 55 00", "up 02"}},
        Case{"Shift-F3", "\x1b[25~", {"down 02", "key 56 00", "up 02"}},
        Case{"Shift-F10", "\x1b[34~", {"down 02", "key 5D 00", "up 02"}},
        Case{"Shift-F12 is Alt alone", "\x1b[24$", {"down 08", "up 08"}},
        Case{"Shift-F11", "\x1b[23$", {"down 02", "key 87 00", "up 02"}},
        Case{"F1", "\x1b[11~", {"key 3B 00"}},
        Case{"F10", "\x1b[21~", {"key 44 00"}},
        Case{"Ctrl-F2", "\x1b[12^", {"down 04", "key 5F 00", "up 04"}},
        Case{"Alt-F2", "\x1b\x1b[12~", {"down 08", "key 69 00", "up 08"}}));

TEST_F(Decoder, RxvtCodesOfF11AndF12AreTheirsOnlyOnRxvt) {
  // Elsewhere the codes are F11 and F12 (and F12 the stand-in).
  pc::decoder_start(&d, pc::KeyProtocol::xterm, "F12", false, pc::shift_num_lock);
  EXPECT_EQ(feed("\x1b[23~"), Words{"key 85 00"});
  EXPECT_EQ(feed("\x1b[24~"), (Words{"down 08", "up 08"}));
  // On rxvt a stand-in chosen as F12 keeps the code; Shift-F1 is still Shift-F1.
  pc::decoder_start(&d, pc::KeyProtocol::xterm, "F12", true, pc::shift_num_lock);
  EXPECT_EQ(feed("\x1b[24~"), (Words{"down 08", "up 08"}));
  EXPECT_EQ(feed("\x1b[23~"), (Words{"down 02", "key 54 00", "up 02"}));
  // The Linux console has its own rule (the polled Shift), whatever TERM said.
  pc::decoder_start(&d, pc::KeyProtocol::linux_console, "Shift-F12", true, pc::shift_num_lock);
  EXPECT_EQ(feed("\x1b[23~"), Words{"key 85 00"});
}

TEST(AltKeyNumber, NamesOfTheStandIn) {
  bool shifted = true;
  EXPECT_EQ(pc::alt_key_number("F12", &shifted), 12);
  EXPECT_FALSE(shifted);
  EXPECT_EQ(pc::alt_key_number("Shift-F12", &shifted), 12);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(pc::alt_key_number("s-f9", &shifted), 9);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(pc::alt_key_number("Shift-", &shifted), 0);
  EXPECT_EQ(pc::alt_key_number("Ctrl-F12", &shifted), 0);
}

// ---- Meta as the eighth bit (xterm and mlterm without metaSendsEscape) ----

struct MetaCase {
  const char* what;
  const char* bytes;
  Words events;   // after the Esc time-out has passed
};

void PrintTo(const MetaCase& c, std::ostream* os) { *os << c.what; }

class EightBitMeta : public Decoder, public ::testing::WithParamInterface<MetaCase> {};

TEST_P(EightBitMeta, IsAltWhereItCannotBeText) {
  start(pc::KeyProtocol::xterm);
  Words got = feed(GetParam().bytes, 1'000'000);
  Words later = expire(1'000'000 + pc::esc_timeout_us);
  got.insert(got.end(), later.begin(), later.end());
  EXPECT_EQ(got, GetParam().events) << GetParam().what;
  EXPECT_EQ(pc::decoder_deadline(&d), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, EightBitMeta,
    ::testing::Values(
        // 0xE1 is 'a' with the eighth bit: it starts a three-byte UTF-8 character that never comes.
        MetaCase{"Meta-a alone", "\xe1", {"down 08", "key 1E 00", "up 08"}},
        MetaCase{"Meta-a and then x", "\xe1x", {"down 08", "key 1E 00", "up 08", "key 2D 78"}},
        MetaCase{"Meta-C and then x", "\xc3x", {"down 08", "key 2E 00", "up 08", "key 2D 78"}},
        MetaCase{"Meta-1 (a lone continuation byte)", "\xb1", {"down 08", "key 78 00", "up 08"}},
        MetaCase{"Meta-A (the lead C1h of no character)", "\xc1", {"down 08", "key 1E 00", "up 08"}},
        MetaCase{"Meta-Backspace", "\xff", {"down 08", "key 0E 00", "up 08"}},
        MetaCase{"Meta-a Meta-b", "\xe1\xe2", {"down 08", "key 1E 00", "up 08", "down 08", "key 30 00", "up 08"}},
        // xterm in UTF-8 sends the eighth bit as a character: the C1 controls are Meta with a control key
        // (which, like Ctrl-A itself, comes without a Ctrl press around it).
        MetaCase{"Meta-Ctrl-A in UTF-8", "\xc2\x81", {"down 08", "key 1E 00", "up 08"}},
        // Latin-1 letters are typed text (a Spanish or French keyboard sends them).
        MetaCase{"a-acute stays a letter", "\xc3\xa1", {"key 00 A0"}},
        MetaCase{"box drawing stays a character", "\xe2\x94\x80", {"key 00 C4"}},
        MetaCase{"a lead byte the time-out cuts short is Meta", "\xc3", {"down 08", "key 2E 00", "up 08"}}));

TEST_F(Decoder, AUtf8CharacterSplitOverTwoReadsIsOneCharacter) {
  start(pc::KeyProtocol::xterm);
  EXPECT_EQ(feed("\xc3", 1'000'000), Words{});
  EXPECT_EQ(feed("\xa9", 1'010'000), Words{"key 00 82"});
}

TEST(FunctionKeyNumber, NamesOfFunctionKeys) {
  EXPECT_EQ(pc::function_key_number("F12"), 12);
  EXPECT_EQ(pc::function_key_number("f1"), 1);
  EXPECT_EQ(pc::function_key_number("F13"), 0);
  EXPECT_EQ(pc::function_key_number("F0"), 0);
  EXPECT_EQ(pc::function_key_number("Esc"), 0);
  EXPECT_EQ(pc::function_key_number(""), 0);
}

TEST_F(Decoder, KeypadFollowsNumLock) {
  start(pc::KeyProtocol::xterm, 12, 0);
  EXPECT_EQ(feed("\x1bOw"), Words{"key 47 00"});  // Home
  EXPECT_EQ(feed("\x1bOn"), Words{"key 53 00"});  // Del
}

TEST_F(Decoder, ReleaseAllDropsAHalfSequence) {
  start(pc::KeyProtocol::xterm);
  feed("\x1b[1", 0);
  pc::KeyEvents out;
  pc::decoder_release_all(&d, &out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(pc::decoder_deadline(&d), 0u);
  EXPECT_EQ(feed("a", 10), Words{"key 1E 61"});
}

// ---- kitty keyboard protocol ----

class KittyKeys : public Decoder, public ::testing::WithParamInterface<Case> {};

TEST_P(KittyKeys, GiveRealModifierEventsAndBiosKeys) {
  start(pc::KeyProtocol::kitty);
  EXPECT_EQ(feed(GetParam().bytes), GetParam().events) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KittyKeys,
    ::testing::Values(
        Case{"Alt pressed", "\x1b[57443;3u", {"down 08"}},
        Case{"Alt pressed and released", "\x1b[57443;3u\x1b[57443;1:3u", {"down 08", "up 08"}},
        Case{"right Alt", "\x1b[57449;3u\x1b[57449;1:3u", {"down 08", "up 08"}},
        Case{"left Shift", "\x1b[57441;2u\x1b[57441;1:3u", {"down 02", "up 02"}},
        Case{"right Shift", "\x1b[57447;2u\x1b[57447;1:3u", {"down 01", "up 01"}},
        Case{"F5 with Alt held",
             "\x1b[57443;3u\x1b[15;3~\x1b[15;3:3~\x1b[57443;1:3u",
             {"down 08", "key 6C 00", "up 08"}},
        Case{"a with Shift held",
             "\x1b[57441;2u\x1b[97;2u\x1b[97;2:3u\x1b[57441;1:3u",
             {"down 02", "key 1E 41", "up 02"}},
        Case{"a with Shift, alternate key and text", "\x1b[57441;2u\x1b[97:65;2;65u", {"down 02", "key 1E 41"}},
        Case{"Shift-F2", "\x1b[57441;2u\x1b[1;2Q\x1b[57441;1:3u", {"down 02", "key 55 00", "up 02"}},
        Case{"Ctrl-F10",
             "\x1b[57442;5u\x1b[21;5~\x1b[21;5:3~\x1b[57442;1:3u",
             {"down 04", "key 67 00", "up 04"}},
        Case{"Ctrl-Shift-F2 (Ctrl wins)", "\x1b[1;6Q", {"down 06", "key 5F 00", "up 06"}},
        Case{"one Ctrl of two let go", "\x1b[57442;5u\x1b[57448;5u\x1b[57442;5:3u", {"down 04"}},
        Case{"modifier not reported as a key", "\x1b[1;2Q", {"down 02", "key 55 00", "up 02"}},
        Case{"Esc needs no time-out", "\x1b[27u", {"key 01 1B"}},
        Case{"Enter", "\x1b[13u", {"key 1C 0D"}},
        Case{"Tab", "\x1b[9u", {"key 0F 09"}},
        Case{"Backspace", "\x1b[127u", {"key 0E 08"}},
        Case{"key repeat is a key", "\x1b[97u\x1b[97;1:2u", {"key 1E 61", "key 1E 61"}},
        Case{"key release is nothing", "\x1b[97;1:3u", {}},
        Case{"F12 is Alt alone, also repeated", "\x1b[24~\x1b[24;1:2~\x1b[24;1:3~", {"down 08", "up 08"}},
        Case{"Up", "\x1b[A", {"key 48 00"}},
        Case{"keypad 7 with NumLock", "\x1b[57406;129u", {"key 47 37"}},
        Case{"keypad Home", "\x1b[57423u", {"key 47 00"}},
        Case{"keypad Enter", "\x1b[57414u", {"key 1C 0D"}},
        Case{"keypad minus", "\x1b[57412;129u", {"key 4A 2D"}},
        // A terminal that reports CapsLock and not NumLock has NumLock off.
        Case{"CapsLock on, NumLock off", "\x1b[97;65u", {"toggle 60", "key 1E 41"}},
        Case{"focus lost lets the keys go", "\x1b[57443;3u\x1b[O", {"down 08", "up 08"}}));

TEST_F(Decoder, KittyLockStatesBecomeToggles) {
  start(pc::KeyProtocol::kitty);
  // NumLock on as the PC starts: no toggle while the terminal agrees.
  EXPECT_EQ(feed("\x1b[57406;129u"), Words{"key 47 37"});
  // The NumLock key switches it off: the release reports it off.
  EXPECT_EQ(feed("\x1b[57360;129u\x1b[57360;1:3u"), Words{"toggle 20"});
  // Now keypad 7 is Home.
  EXPECT_EQ(feed("\x1b[57406u"), Words{"key 47 00"});
  // CapsLock on: letters come in upper case.
  EXPECT_EQ(feed("\x1b[97;65u"), (Words{"toggle 40", "key 1E 41"}));
}

TEST_F(Decoder, KittyWithoutLockReportsLeavesNumLockAlone) {
  start(pc::KeyProtocol::kitty);
  EXPECT_EQ(feed("\x1b[97u\x1b[57406u"), (Words{"key 1E 61", "key 47 37"}));
}

// ---- the Linux console ----

TEST_F(Decoder, LinuxConsoleTakesTheModifiersFromThePolledState) {
  start(pc::KeyProtocol::linux_console);
  EXPECT_EQ(feed("\x1b[[B", 0, 0), Words{"key 3C 00"});                  // F2
  EXPECT_EQ(feed("\x1b[[B", 0, pc::shift_left), Words{"key 55 00"});     // Shift-F2
  EXPECT_EQ(feed("\x1b[24~", 0, pc::shift_left), Words{"key 55 00"});    // the console's Shift-F2
  EXPECT_EQ(feed("\x1b[23~", 0, pc::shift_right), Words{"key 54 00"});   // and Shift-F1
  EXPECT_EQ(feed("\x1b[21~", 0, pc::shift_ctrl), Words{"key 67 00"});    // Ctrl-F10
  EXPECT_EQ(feed("\x1b[D", 0, pc::shift_ctrl), Words{"key 73 00"});      // Ctrl-Left
  EXPECT_EQ(feed("\x1b" "a", 0, pc::shift_alt), Words{"key 1E 00"});     // Alt-a
  EXPECT_EQ(feed("\x1b[25~", 0, pc::shift_left), Words{"key 56 00"});    // Shift-F3
  EXPECT_EQ(feed("\x1b[G"), Words{"key 4C 00"});                         // keypad 5
}

TEST_F(Decoder, LinuxConsoleAltStandInIsAPressAndRelease) {
  start(pc::KeyProtocol::linux_console);
  EXPECT_EQ(feed("\x1b[24~"), (Words{"down 08", "up 08"}));
}

TEST(UsScanCodes, OfCharacters) {
  EXPECT_EQ(pc::us_scan_of('a'), 0x1E);
  EXPECT_EQ(pc::us_scan_of('A'), 0x1E);
  EXPECT_EQ(pc::us_scan_of('1'), 0x02);
  EXPECT_EQ(pc::us_scan_of('!'), 0x02);
  EXPECT_EQ(pc::us_scan_of('0'), 0x0B);
  EXPECT_EQ(pc::us_scan_of('='), 0x0D);
  EXPECT_EQ(pc::us_scan_of('.'), 0x34);
  EXPECT_EQ(pc::us_scan_of('/'), 0x35);
  EXPECT_EQ(pc::us_scan_of(' '), 0x39);
  EXPECT_EQ(pc::us_scan_of('\\'), 0x2B);
  EXPECT_EQ(pc::us_scan_of(0x82), 0);
}

// A sequence that has not ended within 40 bytes is none: its introducer is dropped and the rest read as
// typed, the same whether the bytes came in one read or one at a time.
TEST_F(Decoder, OverlongSequenceIsNoneInOneReadAsByteByByte) {
  const std::string bytes = "\x1b[" + std::string(45, '1') + "~";
  start(pc::KeyProtocol::xterm);
  Words whole = feed(bytes);
  start(pc::KeyProtocol::xterm);
  Words split;
  for (char c : bytes) {
    Words w = feed(std::string(1, c));
    split.insert(split.end(), w.begin(), w.end());
  }
  EXPECT_EQ(split, whole);
  ASSERT_EQ(whole.size(), 46u);
  EXPECT_EQ(whole.front(), "key 02 31");
  EXPECT_EQ(pc::decoder_deadline(&d), 0u) << "nothing may be left waiting";
}

}  // namespace

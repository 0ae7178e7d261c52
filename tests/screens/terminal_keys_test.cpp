// What a user at a real terminal gets: the bytes each kind of terminal sends, through its key decoder and
// the stand-in PC's keyboard, into the command codes the screens act on.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/key_decoder.h"
#include "support/screen_fixture.h"

namespace {

using testpc::Command;

// The user's input as it reaches the terminal back end: byte strings, and for the Linux console the
// modifier state the back end polls between them.
struct Input {
  std::string bytes;
  int polled = -1;     // >= 0: the console's modifier state from this moment on
  bool pause = false;  // the user pauses after it: a lone Esc counts as typed
};

// A scripted PC whose key waits hand the program the events that the decoder makes of the next input.
class TerminalPc : public testpc::ScriptedPc {
 public:
  TerminalPc(pc::KeyProtocol protocol, std::vector<Input> inputs) : inputs_(inputs.begin(), inputs.end()) {
    pc::decoder_start(&decoder_, protocol, 12, pc::shift_num_lock);
    console_ = protocol == pc::KeyProtocol::linux_console;
  }
  int direct_shift_flags() override { return console_ ? polled_ : -1; }
  void wait(uint64_t deadline_us, bool for_keys) override {
    if (!for_keys) return ScriptedPc::wait(deadline_us, for_keys);
    // Input arrives while the program sleeps, not while it only looks.
    if (pc::queued_events() > 0 || deadline_us <= now_us()) return;
    if (inputs_.empty()) throw testpc::ScriptEnded{};
    Input in = inputs_.front();
    inputs_.pop_front();
    if (in.polled >= 0) polled_ = static_cast<uint8_t>(in.polled);
    pc::KeyEvents events;
    pc::decode_bytes(&decoder_, reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size(), now_us(),
                     polled_, &events);
    if (in.pause) {
      advance_ms(esc_pause_ms);
      pc::decoder_expire(&decoder_, now_us(), polled_, &events);
    }
    for (const pc::KeyEvent& e : events) pc::push_event(e);
  }

 private:
  static constexpr uint64_t esc_pause_ms = pc::esc_timeout_us / 1000 + 1;
  std::deque<Input> inputs_;
  pc::KeyDecoder decoder_{};
  bool console_ = false;
  uint8_t polled_ = 0;
};

struct Case {
  const char* name;
  std::vector<Input> inputs;
  std::vector<Command> expected;
};

std::vector<Command> commands_of(pc::KeyProtocol protocol, const std::vector<Input>& inputs) {
  TerminalPc pc(protocol, inputs);
  testpc::reset_toolkit();
  std::vector<Command> out = testpc::commands_until_script_ends();
  testpc::reset_toolkit();
  return out;
}

void expect_cases(pc::KeyProtocol protocol, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(commands_of(protocol, c.inputs), c.expected) << c.name;
}

TEST(TerminalKeys, XtermStyle) {
  expect_cases(pc::KeyProtocol::xterm,
               {
                   {"F12 stands for Alt alone", {{"\x1b[24~"}}, {{-3, 0}}},
                   {"Alt held with F5", {{"\x1b[15;3~"}}, {{-35, 0}, {-3, 0}}},
                   {"Alt-letter as an Esc prefix", {{"\x1bx"}}, {{99, 0}, {-3, 0}}},
                   {"Shift, Shift-F2, Shift release", {{"\x1b[1;2Q"}}, {{-10, 0}, {-12, 0}, {-10, 0}}},
                   {"Ctrl held with F10", {{"\x1b[21;5~"}}, {{-5, 0}, {-30, 0}}},
                   {"a, A, y", {{"a"}, {"A"}, {"y"}}, {{65, 'A'}, {65, 'A'}, {60, 'Y'}}},
                   {"lone Esc", {{"\x1b", -1, true}}, {{0, 27}}},
                   {"Backspace, Tab", {{"\x7f"}, {"\t"}}, {{-100, 8}, {-6, 9}}},
                   {"Shift-Tab", {{"\x1b[Z"}}, {{-10, 0}, {-7, 0}, {-10, 0}}},
                   {"a sequence split over two reads", {{"\x1b[2"}, {"1~"}}, {{10, 0}}},
               });
}

TEST(TerminalKeys, KittyProtocol) {
  expect_cases(pc::KeyProtocol::kitty,
               {
                   {"Alt pressed and released alone", {{"\x1b[57443;3u"}, {"\x1b[57443;1:3u"}}, {{-3, 0}}},
                   {"Alt held with F5",
                    {{"\x1b[57443;3u"}, {"\x1b[15;3~"}, {"\x1b[15;3:3~"}, {"\x1b[57443;1:3u"}},
                    {{-35, 0}, {-3, 0}}},
                   {"Shift, Shift-F2, Shift release",
                    {{"\x1b[57441;2u"}, {"\x1b[1;2Q"}, {"\x1b[1;2:3Q"}, {"\x1b[57441;1:3u"}},
                    {{-10, 0}, {-12, 0}, {-10, 0}}},
                   {"Ctrl held with F10",
                    {{"\x1b[57442;5u"}, {"\x1b[21;5~"}, {"\x1b[21;5:3~"}, {"\x1b[57442;1:3u"}},
                    {{-5, 0}, {-30, 0}}},
                   {"keypad 7 with NumLock, then without",
                    {{"\x1b[57406;129u"}, {"\x1b[57406u"}},
                    {{98, '7'}, {47, 0}}},
                   {"y", {{"\x1b[121u"}}, {{60, 'Y'}}},
               });
}

TEST(TerminalKeys, LinuxConsole) {
  const int shift = pc::shift_left, ctrl = pc::shift_ctrl, alt = pc::shift_alt;
  expect_cases(pc::KeyProtocol::linux_console,
               {
                   {"Alt pressed and released alone", {{"", alt}, {"", 0}}, {{-3, 0}}},
                   {"Shift, Shift-F2, Shift release",
                    {{"", shift}, {"\x1b[[B"}, {"", 0}},
                    {{-10, 0}, {-12, 0}, {-10, 0}}},
                   {"Ctrl held with F10", {{"", ctrl}, {"\x1b[21~"}, {"", 0}}, {{-5, 0}, {-30, 0}}},
                   {"Alt-letter", {{"", alt}, {"\x1b" "a"}, {"", 0}}, {{65, 0}, {-3, 0}}},
                   {"keypad 7 with NumLock", {{"7"}}, {{98, '7'}}},
               });
}

}  // namespace

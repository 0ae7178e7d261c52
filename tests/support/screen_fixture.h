// A fixture for screen tests of the toolkit and the screens built on it: a fresh scripted PC, the
// toolkit's state as at program start (no slot open, no shift key, colour defaults, no hot-key window),
// and a critical-error handler that records disk_error as the main program's does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/scripted_pc.h"

namespace testpc {

// Records a DOS critical error the way the main program's handler does: DI 0 write protected (1), DI 2
// drive not ready (2), anything else (3); only the first error is kept until disk_error is cleared.
int record_disk_error(uint16_t ax, uint16_t di);

// Resets the toolkit's and the working state's globals that screens leave behind; the image's refusals show
// their boxes, as in the programs.
void reset_toolkit();

// `s` with blanks up to `width` cells (the screen rows of plain ASCII texts).
inline std::string padded(const std::string& s, size_t width = 80) { return s + std::string(width - s.size(), ' '); }

// `s` without the blanks around it (a centred text).
inline std::string trimmed(const std::string& s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// `s` `n` times (the lines of a frame).
inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Runs `body` until the script runs out; true when it ended that way (the program waited for a key).
template <class Body>
bool run_script(Body&& body) {
  try {
    body();
  } catch (const ScriptEnded&) {
    return true;
  }
  return false;
}

struct Command {
  int code;
  unsigned ch;
  bool operator==(const Command& o) const { return code == o.code && ch == o.ch; }
};
std::ostream& operator<<(std::ostream& out, const Command& c);

// Every command get_command delivers until the script runs out.
std::vector<Command> commands_until_script_ends();

class ScreenFixture : public ::testing::Test {
 protected:
  explicit ScreenFixture(const std::string& drives = "C");
  ~ScreenFixture() override;

  // Every command get_command delivers until the script runs out.
  std::vector<Command> commands();
  // The codes only.
  std::vector<int> codes();

  ScriptedPc pc;
};

}  // namespace testpc

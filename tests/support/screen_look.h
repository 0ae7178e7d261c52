// The screen of the scripted PC as it was at one moment of a run (at a key wait, through when_left): its
// text and the attribute of every cell.
#pragma once

#include <cstdint>
#include <string>

#include "support/scripted_pc.h"

namespace testpc {

struct ScreenLook {
  std::string dump;          // ScriptedPc::screen_dump(), for messages
  std::string rows[25];
  uint8_t attrs[25][80] = {};

  void take() {
    dump = ScriptedPc::screen_dump();
    for (int r = 0; r < 25; ++r) {
      rows[r] = ScriptedPc::row_text(r);
      for (int c = 0; c < 80; ++c) attrs[r][c] = ScriptedPc::attr_at(c, r);
    }
  }
  const std::string& row(int r) const { return rows[r]; }
  std::string at(int col, int r, int len) const {
    return rows[r].substr(static_cast<size_t>(col), static_cast<size_t>(len));
  }
  uint8_t attr(int col, int r) const { return attrs[r][col]; }
  bool shows(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace testpc

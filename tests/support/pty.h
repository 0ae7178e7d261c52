// Pseudo-terminals for tests of the terminal back end and its hand-over: one of 80 x 25, and a comparison
// of terminal modes.
#pragma once

#include <pty.h>
#include <termios.h>

#include <cstring>

namespace testpc {

// Opens a pseudo-terminal of 80 x 25; false when none could be had.
inline bool open_pty_80x25(int* master, int* slave) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  return openpty(master, slave, nullptr, nullptr, &ws) == 0;
}

// The modes a program must give back: the flags and the control characters.
inline bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace testpc

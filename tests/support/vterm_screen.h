// A terminal emulator (libvterm) of 80 x 25 that is fed the renderer's bytes, and the comparison of what it
// shows with a frame of video memory: every cell's character, colours and attributes as the renderer's
// colour mode shows the PC attribute.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/render.h"

namespace testpc {

class VtermScreen {
 public:
  VtermScreen();
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // As the terminal back end takes the terminal: line wrapping off.
  void feed(const std::string& bytes);
  // Whether every cell shows what `frame` holds, as `colours` shows it; the first cells that differ.
  ::testing::AssertionResult shows(const pc::Frame& frame, pc::Colours colours) const;

 private:
  struct Impl;
  Impl* impl_;
};

// A renderer over a VtermScreen: each frame is rendered as the terminal back end does and fed to the screen.
struct RenderedScreen {
  pc::RenderOptions options;
  pc::Shown shown;
  VtermScreen screen;
  size_t bytes = 0;        // all bytes fed
  int scrolls = 0;         // frames whose bytes set a scroll region or scrolled
  int margin_scrolls = 0;  // frames whose bytes set left and right margins (and the whole width again)

  void render(const pc::Frame& frame);
  ::testing::AssertionResult shows(const pc::Frame& frame) const { return screen.shows(frame, options.colours); }
};

}  // namespace testpc

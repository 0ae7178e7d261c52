#include "support/screen_fixture.h"

#include <ostream>

#include "pc/dos.h"
#include "support/state_reset.h"
#include "state/state.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/printer.h"
#include "ui/screen.h"

namespace testpc {

int record_disk_error(uint16_t /*ax*/, uint16_t di) {
  if (disk_error == 0) disk_error = di == 0 ? 1 : di == 2 ? 2 : 3;
  return 0;
}

void reset_toolkit() {
  reset_screen_state();
  reset_keyboard_state();
  set_colour_defaults();
  hot_key_windows = HotKeyWindows{};
  print_jobs = PrintJobs{};
  install_refusal_boxes();
  is_companion = 0;
  exit_requested = 0;
  disk_error = 0;
  mono_display = 0;
  save_cursor_shape();
}

std::ostream& operator<<(std::ostream& out, const Command& c) { return out << "{" << c.code << ", " << c.ch << "}"; }

ScreenFixture::ScreenFixture(const std::string& drives) : pc(drives) {
  reset_all_state();
  pc::set_critical_error_handler(record_disk_error);
}

ScreenFixture::~ScreenFixture() {
  pc::set_critical_error_handler(nullptr);
  reset_all_state();
}

std::vector<Command> commands_until_script_ends() {
  std::vector<Command> out;
  run_script([&] {
    for (;;) {
      get_command();
      out.push_back({pending_command, key_char});
    }
  });
  return out;
}

std::vector<Command> ScreenFixture::commands() { return commands_until_script_ends(); }

std::vector<int> ScreenFixture::codes() {
  std::vector<int> out;
  for (const Command& c : commands()) out.push_back(c.code);
  return out;
}

}  // namespace testpc

// The settings file "QDX71R.BK" of any content and length, read at start: the working state it leaves has
// terminated texts and the ports and colour modes there are, and what is read is what is saved again.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "shell/main_program.h"
#include "state/state.h"
#include "ui/screen.h"

namespace {

struct Settings {
  uint8_t colours[10];
  uint8_t colour_mode, com_port;
  char data_dir[dir_size], help_path[dir_size];

  static Settings now() {
    Settings s;
    std::memcpy(s.colours, colour_block, sizeof s.colours);
    s.colour_mode = ::colour_mode;
    s.com_port = ::com_port;
    std::memcpy(s.data_dir, ::data_dir, dir_size);
    std::memcpy(s.help_path, ::help_path, dir_size);
    return s;
  }
  bool operator==(const Settings& o) const {
    return std::memcmp(colours, o.colours, sizeof colours) == 0 && colour_mode == o.colour_mode &&
           com_port == o.com_port && std::memcmp(data_dir, o.data_dir, dir_size) == 0 &&
           std::memcmp(help_path, o.help_path, dir_size) == 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::fresh_state(1);
  set_text(data_dir, "A:\\QDX71R\\DATA");
  set_text(help_path, "A:\\QDX71R");
  colour_mode = 1;
  size_t length = 0;
  const uint8_t* file = in.take(in.left(), &length);
  std::string path = fuzz::current_folder() + "/" + settings_file_name;
  if (!fuzz::write_host_file(path, file, length)) fuzz::finding("cannot write the input file");

  load_settings();
  if (!std::memchr(data_dir, 0, dir_size) || !std::memchr(help_path, 0, dir_size))
    fuzz::finding("a folder without its terminator");
  Settings loaded = Settings::now();
  fuzz::script_enters(2);
  save_settings();
  fuzz::machine().clear_script();
  load_settings();
  if (!(Settings::now() == loaded)) fuzz::finding("the settings saved read back differently");
  return 0;
}

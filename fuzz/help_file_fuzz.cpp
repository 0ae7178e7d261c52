// The help file QDX71R.HLP of any content and length (up to beyond what the help buffer holds), loaded as
// F1 loads it, then every topic's lines read, printed, and one topic shown in the full-screen viewer driven
// by a key script: the topics found lie in the loaded text, their titles are terminated, and nothing reads
// or writes outside the help buffer (the sanitizers watch).
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "help/help_viewer.h"
#include "pc/printer.h"
#include "state/state.h"
#include "ui/screen.h"

namespace {

int viewed_topic = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t how = in.byte();
  fuzz::fresh_state(1);
  set_text(help_path, "A:\\QDX71R");
  set_text(help_file_name, "QDX71R.HLP");
  // The file: either as many bytes as the next word says (a first byte 0), or that byte times 8 bytes
  // repeated up to 4 times the next word's count of bytes, so that a short input can make a file the buffer
  // cannot hold. The rest of the input is the key script of the viewer.
  size_t pattern_length = in.byte() * 8u;
  std::vector<uint8_t> file;
  if (pattern_length == 0) {
    size_t got = 0;
    const uint8_t* bytes = in.take(in.word(), &got);
    file.assign(bytes, bytes + got);
  } else {
    size_t length = static_cast<size_t>(in.word()) * 4 % (help_buffer_size + 8192);
    size_t got = 0;
    const uint8_t* pattern = in.take(pattern_length, &got);
    if (got > 0)
      for (size_t i = 0; i < length; ++i) file.push_back(pattern[i % got]);
  }
  static const bool folder_made = std::filesystem::create_directories(fuzz::current_folder() + "/QDX71R");
  (void)folder_made;
  if (!fuzz::write_host_file(fuzz::current_folder() + "/QDX71R/QDX71R.HLP", file.data(), file.size()))
    fuzz::finding("cannot write the input file");

  allocate_help_buffer();
  fuzz::script_enters(2);   // for "Help file not found. Press any key."
  int result = load_help_file();
  fuzz::machine().clear_script();
  if (result != 0) return 0;
  if (help_viewer.help_topics_loaded < 0 || help_viewer.help_topics_loaded > help_topic_limit) fuzz::finding("topic count out of range");
  std::string printed;
  pc::printer_capture = &printed;
  for (int t = 0; t < help_topic_limit; ++t) {
    if (!std::memchr(help_viewer.help_topics[t].title, 0, sizeof help_viewer.help_topics[t].title)) fuzz::finding("a title without its end");
    int lines = 0;
    while (help_text_line(t, lines)) {
      if (++lines > help_buffer_size) fuzz::finding("a topic with more lines than the buffer holds");
    }
    if (t < 3 || t == how % help_topic_limit) print_help_topic(t);
  }
  pc::printer_reset();

  viewed_topic = how % (help_viewer.help_topics_loaded > 0 ? help_viewer.help_topics_loaded : 1);
  fuzz::script_keys(in, 200);
  reset_screen_state();
  fuzz::run_screen([] { show_full_text(viewed_topic); });
  return 0;
}

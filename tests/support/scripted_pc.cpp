#include "support/scripted_pc.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "pc/config.h"
#include "pc/dos.h"
#include "pc/key_decoder.h"

namespace testpc {

namespace fs = std::filesystem;

uint8_t scan_of(char c) {
  if (c == '\r' || c == '\n') return scan::enter;
  if (c == '\t') return scan::tab;
  if (c == 8) return scan::backspace;
  if (c == 27) return scan::esc;
  return pc::us_scan_of(static_cast<uint8_t>(c));
}

ScriptedPc::ScriptedPc(const std::string& extra_drives) {
  std::tm base{};
  base.tm_year = 126;  // 2026-12-22 10:15:00
  base.tm_mon = 11;
  base.tm_mday = 22;
  base.tm_hour = 10;
  base.tm_min = 15;
  base.tm_sec = 0;
  time_base_s_ = static_cast<int64_t>(timegm(&base)) - static_cast<int64_t>(now_us_ / 1'000'000);

  root_ = scratch_.path().empty() ? "/tmp" : scratch_.path();
  pc::machine = pc::MachineConfig{};
  pc::machine.drives[0] = root_ + "/A";
  fs::create_directories(pc::machine.drives[0]);
  for (char letter : extra_drives) {
    if (letter < 'A' || letter > 'Z') continue;
    std::string folder = root_ + "/" + letter;
    fs::create_directories(folder);
    pc::machine.drives[letter - 'A'] = folder;
  }
  pc::machine.adapter = pc::Adapter::colour;
  pc::free_space_override = -1;
  // The programs built beside the tests are not this machine's: none is there until a test puts one.
  pc::program_folder_override = root_;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
  if (chdir(pc::machine.drives[0].c_str()) != 0) old_cwd_.clear();
  pc::set_backend(this);
  pc::reset_core();
}

ScriptedPc::~ScriptedPc() {
  if (pc::backend() == this) pc::set_backend(nullptr);
  if (!old_cwd_.empty()) (void)!chdir(old_cwd_.c_str());
  pc::machine = pc::MachineConfig{};
  pc::program_folder_override.clear();
}

ScriptedPc& ScriptedPc::key(uint8_t scan_code, uint8_t ch) {
  script_.push_back({Step::event, {pc::KeyEvent::key, 0, scan_code, ch}, 0});
  return *this;
}

ScriptedPc& ScriptedPc::text(const std::string& chars) {
  for (char c : chars) key(scan_of(c), static_cast<uint8_t>(c));
  return *this;
}

ScriptedPc& ScriptedPc::down(uint8_t bits) {
  script_.push_back({Step::event, {pc::KeyEvent::modifier_down, bits, 0, 0}, 0});
  return *this;
}

ScriptedPc& ScriptedPc::up(uint8_t bits) {
  script_.push_back({Step::event, {pc::KeyEvent::modifier_up, bits, 0, 0}, 0});
  return *this;
}

ScriptedPc& ScriptedPc::toggle(uint8_t bits) {
  script_.push_back({Step::event, {pc::KeyEvent::toggle, bits, 0, 0}, 0});
  return *this;
}

ScriptedPc& ScriptedPc::alt_tap() { return down(pc::shift_alt).up(pc::shift_alt); }

ScriptedPc& ScriptedPc::wait_ms(uint64_t ms) {
  script_.push_back({Step::pause, {}, ms});
  return *this;
}

std::string ScriptedPc::text_at(int col, int row, int len) {
  std::string out;
  for (int i = 0; i < len && col + i < 80; ++i) {
    uint8_t c = pc::video_memory[row * 160 + (col + i) * 2];
    out.push_back(c == 0 ? ' ' : static_cast<char>(c));
  }
  return out;
}

uint8_t ScriptedPc::char_at(int col, int row) { return pc::video_memory[row * 160 + col * 2]; }
uint8_t ScriptedPc::attr_at(int col, int row) { return pc::video_memory[row * 160 + col * 2 + 1]; }

std::string ScriptedPc::screen_dump() {
  std::string out;
  for (int r = 0; r < 25; ++r) out += row_text(r) + "\n";
  return out;
}

std::string ScriptedPc::drive_folder(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  return pc::machine.drives[letter - 'A'];
}

void ScriptedPc::set_local_time(const pc::LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  time_base_s_ = static_cast<int64_t>(timegm(&tm)) - static_cast<int64_t>(now_us_ / 1'000'000);
}

pc::LocalTime ScriptedPc::local_time() {
  int64_t seconds = time_base_s_ + static_cast<int64_t>(now_us_ / 1'000'000);
  time_t tt = static_cast<time_t>(seconds);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>((now_us_ / 10'000) % 100)};
}

ScriptedPc& ScriptedPc::when_left(size_t steps_left, std::function<void()> action) {
  actions_.emplace_back(steps_left, std::move(action));
  return *this;
}

void ScriptedPc::wait(uint64_t deadline_us, bool for_keys) {
  if (!for_keys) {
    if (deadline_us > now_us_) now_us_ = deadline_us;
    return;
  }
  if (pc::queued_events() > 0) return;
  // Each action once, in the order given.
  for (size_t i = 0; i < actions_.size();) {
    if (actions_[i].first != script_.size()) {
      ++i;
      continue;
    }
    std::function<void()> action = std::move(actions_[i].second);
    actions_.erase(actions_.begin() + static_cast<long>(i));
    action();
  }
  if (!script_.empty()) {
    Step step = script_.front();
    script_.pop_front();
    if (step.kind == Step::pause)
      now_us_ += step.ms * 1000;
    else
      pc::push_event(step.ev);
    return;
  }
  // A look at the keyboard that would not wait does not end the script; a real wait for a key does.
  if (deadline_us <= now_us_) return;
  ++key_waits_;
  throw ScriptEnded{};
}

int ScriptedPc::run_shell() {
  ++shell_runs;
  screen_at_shell = screen_dump();
  pc::get_cursor_position(&shell_cursor_col, &shell_cursor_row);
  pc::get_cursor_shape(&shell_cursor_start, &shell_cursor_end);
  if (in_shell) in_shell();
  return shell_result;
}

int ScriptedPc::exec_program(const char* path) {
  execs.emplace_back(path);
  return exec_result;
}

}  // namespace testpc

#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/data_file.h"
#include "files/image_check.h"
#include "image/image.h"
#include "image/model.h"
#include "image/source_image.h"
#include "image/storage.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/screen_fixture.h"
#include "support/state_reset.h"
#include "support/working_state.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace fuzz {

namespace {

using namespace testpc::scan;

struct ScriptStep {
  enum Kind : uint8_t { key, down, up, alt, pause } kind;
  uint8_t scan;
  uint8_t ch;
};

// The keys a user of the screens presses; an input byte picks one (modulo the table's length).
constexpr ScriptStep steps[] = {
    {ScriptStep::key, esc, 27},        {ScriptStep::key, enter, 13},     {ScriptStep::key, tab, 9},
    {ScriptStep::key, backspace, 8},   {ScriptStep::key, space, ' '},    {ScriptStep::key, up, 0},
    {ScriptStep::key, down, 0},        {ScriptStep::key, left, 0},       {ScriptStep::key, right, 0},
    {ScriptStep::key, home, 0},        {ScriptStep::key, end, 0},        {ScriptStep::key, page_up, 0},
    {ScriptStep::key, page_down, 0},   {ScriptStep::key, ins, 0},        {ScriptStep::key, del, 0},
    {ScriptStep::key, f1, 0},          {ScriptStep::key, f2, 0},         {ScriptStep::key, f3, 0},
    {ScriptStep::key, f4, 0},          {ScriptStep::key, f5, 0},         {ScriptStep::key, f6, 0},
    {ScriptStep::key, f7, 0},          {ScriptStep::key, f8, 0},         {ScriptStep::key, f9, 0},
    {ScriptStep::key, f10, 0},         {ScriptStep::key, shift_f1, 0},   {ScriptStep::key, shift_f1 + 1, 0},
    {ScriptStep::key, shift_f1 + 2, 0}, {ScriptStep::key, shift_f1 + 5, 0}, {ScriptStep::key, shift_f1 + 9, 0},
    {ScriptStep::key, ctrl_f1, 0},     {ScriptStep::key, ctrl_f1 + 9, 0}, {ScriptStep::key, alt_f1 + 4, 0},
    {ScriptStep::alt, 0, 0},           {ScriptStep::down, pc::shift_left, 0}, {ScriptStep::up, pc::shift_left, 0},
    {ScriptStep::down, pc::shift_ctrl, 0}, {ScriptStep::up, pc::shift_ctrl, 0}, {ScriptStep::pause, 0, 0},
    {ScriptStep::key, 0x0F, 0},        // Shift-Tab as the BIOS gives it
    {ScriptStep::key, 0x0C, '-'},      {ScriptStep::key, 0x34, '.'},     {ScriptStep::key, 0x33, ','},
    {ScriptStep::key, 0x0D, '+'},      {ScriptStep::key, 0x35, '/'},     {ScriptStep::key, 0x2B, '\\'},
    {ScriptStep::key, 0x0B, '0'},      {ScriptStep::key, 0x02, '1'},     {ScriptStep::key, 0x03, '2'},
    {ScriptStep::key, 0x04, '3'},      {ScriptStep::key, 0x05, '4'},     {ScriptStep::key, 0x06, '5'},
    {ScriptStep::key, 0x07, '6'},      {ScriptStep::key, 0x08, '7'},     {ScriptStep::key, 0x09, '8'},
    {ScriptStep::key, 0x0A, '9'},      {ScriptStep::key, 0x15, 'Y'},     {ScriptStep::key, 0x31, 'N'},
    {ScriptStep::key, 0x2E, 'C'},      {ScriptStep::key, 0x13, 'R'},     {ScriptStep::key, 0x18, 'O'},
    {ScriptStep::key, 0x1E, 'a'},      {ScriptStep::key, 0x12, 'E'},     {ScriptStep::key, 0x2C, 'z'},
    {ScriptStep::key, 0x1F, 'S'},      {ScriptStep::key, 0x23, 'H'},     {ScriptStep::key, 0x26, 'L'},
    {ScriptStep::key, 0x10, 'Q'},      {ScriptStep::key, 0x1E, 0x01},    // Ctrl-A
    {ScriptStep::key, 0, 0xE0},        // a character without a key (code page 437)
};
constexpr size_t step_count = sizeof steps / sizeof steps[0];

void fill_guard(uint8_t* bytes) {
  for (int i = 0; i < image_size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
}

// A system of the defaults image made as the home screen and the editors make it.
void make_system(int n, int format, int groups, int repeaters, uint8_t first_group) {
  set_system_format(n, format);
  if (system_format(n) == format_not_used) {
    remove_from_scan_lists(n);
    return;
  }
  add_to_scan_lists(n);
  if (system_format(n) == format_trunking) {
    init_trunking_system(n);
    for (int r = 0; r < repeaters; ++r) add_repeater(n, (r * 3 + first_group) % max_repeater_count);
  }
  for (int g = 0; g < groups; ++g) add_group(n, (first_group + g * 7) % max_group_count);
}

}  // namespace

void FuzzPc::wait(uint64_t deadline_us, bool for_keys) {
  if (for_keys && deadline_us > now_us() && pc::queued_events() == 0) {
    std::memcpy(screens[screens_seen++ % kept_screens], pc::video_memory, sizeof screens[0]);
    static const bool show = std::getenv("QDX_FUZZ_SCREENS") != nullptr;
    if (show) std::fprintf(stderr, "%s(%zu keys left)\n", testpc::ScriptedPc::screen_dump().c_str(), script_left());
  }
  // Also at a mere look at the keyboard: a message may be gone before the program really waits.
  if (for_keys && on_key_wait) on_key_wait();
  PatientUserPc::wait(deadline_us, for_keys);
}

FuzzPc& machine() {
  static FuzzPc* pc = [] {
    auto* made = new FuzzPc();
    std::filesystem::create_directories(made->drive_folder('A') + "/DATA");
    // The folder goes with the process (libFuzzer ends with exit()).
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(machine().root(), ec);
    });
    return made;
  }();
  return *pc;
}

std::string data_folder() { return machine().drive_folder('A') + "/DATA"; }
std::string current_folder() { return machine().drive_folder('A'); }

void fresh_state(int model) {
  FuzzPc& pc = machine();
  pc.on_key_wait = nullptr;
  pc.screens_seen = 0;
  pc.clear_script();
  pc::clear_events();
  free_all_slots();
  testpc::reset_all_state();
  pc::set_critical_error_handler(testpc::record_disk_error);
  pc::free_space_override = -1;
  testpc::start_working_state(model % 6);
  com_port = 0;
  set_text(data_dir, "A:\\DATA");
  hot_key_busy = 0;
  pending_command = 0;
  free_area_count = static_cast<uint16_t>(free_area_bytes());
}

void script_key(uint8_t code) {
  FuzzPc& pc = machine();
  const ScriptStep& s = steps[code % step_count];
  switch (s.kind) {
    case ScriptStep::key: pc.key(s.scan, s.ch); break;
    case ScriptStep::down: pc.down(s.scan); break;
    case ScriptStep::up: pc.up(s.scan); break;
    case ScriptStep::alt: pc.alt_tap(); break;
    case ScriptStep::pause: pc.wait_ms(700); break;
  }
}

void script_keys(Input& in, size_t max_keys) {
  for (size_t i = 0; i < max_keys && !in.empty(); ++i) script_key(in.byte());
}

void script_enters(int count) {
  for (int i = 0; i < count; ++i) machine().enter();
}

void run_screen(void (*screen)()) {
  try {
    screen();
  } catch (const testpc::ScriptEnded&) {
  }
  // For whoever writes a seed: the screen the keys led to.
  if (std::getenv("QDX_FUZZ_SCREEN")) std::fprintf(stderr, "%s\n", testpc::ScriptedPc::screen_dump().c_str());
  free_all_slots();
  machine().clear_script();
  pc::clear_events();
}

bool make_image(Input& in) {
  uint8_t how = in.byte();
  if (how & 1) {
    size_t got = 0;
    const uint8_t* bytes = in.take(image_size, &got);
    std::memcpy(radio_image, bytes, got);
    std::memset(radio_image + got, 0xFF, image_size - got);
    free_area_count = static_cast<uint16_t>(free_area_bytes());
    return false;
  }
  // Up to 7 systems, each: number, format, groups, repeaters, first group number.
  int systems = (how >> 1) & 7;
  for (int i = 0; i < systems; ++i) {
    int n = in.byte() % system_slots;
    int format = in.byte() % 3;
    int groups = in.byte() % 40;
    int repeaters = in.byte() % (max_repeater_count + 1);
    make_system(n, format, groups, repeaters, in.byte());
  }
  free_area_count = static_cast<uint16_t>(free_area_bytes());
  return true;
}

bool image_consistent() {
  static CheckReport report;
  clear_report(&report);
  return check_image(radio_image, &report) == 0;
}

void guard_transfer_image() { fill_guard(transfer_image); }

bool transfer_image_untouched() {
  static uint8_t expected[image_size];
  fill_guard(expected);
  return std::memcmp(expected, transfer_image, image_size) == 0;
}

bool write_host_file(const std::string& path, const uint8_t* bytes, size_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<bool>(out);
}

void finding(const char* what) {
  FuzzPc& pc = machine();
  int first = pc.screens_seen > FuzzPc::kept_screens ? pc.screens_seen - FuzzPc::kept_screens : 0;
  for (int i = first; i < pc.screens_seen; ++i) {
    std::fprintf(stderr, "---- screen %d the user was asked on:\n", i + 1);
    for (int row = 0; row < 25; ++row) {
      char line[81];
      for (int col = 0; col < 80; ++col) {
        uint8_t c = pc.screens[i % FuzzPc::kept_screens][row * 160 + col * 2];
        line[col] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : (c == 0 ? ' ' : '#');
      }
      line[80] = 0;
      std::fprintf(stderr, "%s\n", line);
    }
  }
  std::fprintf(stderr, "\n==== finding: %s\n%s\n", what, testpc::ScriptedPc::screen_dump().c_str());
  static CheckReport report;
  clear_report(&report);
  int problems = check_image(radio_image, &report);
  for (int i = 0; i < problems && i < check_lines_kept; ++i) std::fprintf(stderr, "  image: %s\n", report.lines[i]);
  std::abort();
}

void finding(const std::string& what) { finding(what.c_str()); }

}  // namespace fuzz

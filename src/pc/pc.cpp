#include "pc/pc.h"

#include "pc/dos.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

namespace pc {

uint8_t video_memory[video_page_bytes];

namespace {

Backend* current_backend = nullptr;

int cursor_col = 0;
int cursor_row = 0;
uint8_t cursor_start = 6;
uint8_t cursor_end = 7;
bool blink = true;

std::deque<KeyEvent> events;
uint8_t flags = shift_num_lock;

TickHandler handler = nullptr;
uint64_t ticks_serviced = 0;   // tick number (since the back end's epoch) up to which the handler has run

uint64_t ticks_at(uint64_t us) { return static_cast<uint64_t>(static_cast<double>(us) * ticks_per_second / 1e6); }

Backend& be() {
  // A program must set its back end before the first call; a missing one is a programming error.
  if (!current_backend) {
    static const char message[] = "stand-in PC used without a back end\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(70);
  }
  return *current_backend;
}

void apply(const KeyEvent& e) {
  switch (e.kind) {
    case KeyEvent::modifier_down: flags |= e.bits; break;
    case KeyEvent::modifier_up: flags &= static_cast<uint8_t>(~e.bits); break;
    case KeyEvent::toggle: flags ^= e.bits; break;
    case KeyEvent::key: break;
  }
}

// Applies every modifier event that stands before the next key, so that a key read without reading the
// flags first still sees the flags of its moment.
void apply_modifiers_before_key() {
  while (!events.empty() && events.front().kind != KeyEvent::key) {
    apply(events.front());
    events.pop_front();
  }
}

// The Linux console reports the modifier state itself; the toggles stay ours.
uint8_t effective_flags() {
  int direct = be().direct_shift_flags();
  if (direct < 0) return flags;
  constexpr uint8_t held = shift_right | shift_left | shift_ctrl | shift_alt;
  return static_cast<uint8_t>((flags & ~held) | (direct & held));
}

volatile sig_atomic_t pending_stop = 0;
const StopAction* volatile current_stop_action = nullptr;
bool running_way_out = false;

void pump(bool for_keys) {
  // Collect input that has already arrived, without sleeping.
  be().wait(0, for_keys);
}

}  // namespace

uint64_t HostBackend::now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

LocalTime HostBackend::local_time() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(ts.tv_nsec / 10'000'000)};
}

void HostBackend::wait(uint64_t deadline_us, bool /*for_keys*/) {
  if (deadline_us <= now_us()) return;
  timespec ts{static_cast<time_t>(deadline_us / 1'000'000), static_cast<long>((deadline_us % 1'000'000) * 1000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

void set_backend(Backend* backend) {
  current_backend = backend;
  ticks_serviced = backend ? ticks_at(backend->now_us()) : 0;
}
Backend* backend() { return current_backend; }

std::string alt_stand_in() { return current_backend ? current_backend->alt_stand_in() : std::string(); }

void reset_core() {
  std::memset(video_memory, 0, sizeof video_memory);
  for (int i = 1; i < video_page_bytes; i += 2) video_memory[i] = 7;
  cursor_col = cursor_row = 0;
  cursor_start = 6;
  cursor_end = 7;
  blink = true;
  events.clear();
  flags = shift_num_lock;
  handler = nullptr;
  ticks_serviced = current_backend ? ticks_at(current_backend->now_us()) : 0;
}

void set_cursor_position(int col, int row) {
  cursor_col = col < 0 ? 0 : (col > 79 ? 79 : col);
  cursor_row = row < 0 ? 0 : (row > 24 ? 24 : row);
}
void get_cursor_position(int* col, int* row) {
  *col = cursor_col;
  *row = cursor_row;
}
void set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  cursor_start = start_line;
  cursor_end = end_line;
}
void get_cursor_shape(uint8_t* start_line, uint8_t* end_line) {
  *start_line = cursor_start;
  *end_line = cursor_end;
}

void set_blink(bool on) { blink = on; }
bool blink_enabled() { return blink; }

void bell() { be().bell(); }

void write_stdout_text(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      cursor_col = 0;
      if (cursor_row < 24) ++cursor_row;
      continue;
    }
    if (*p == '\r') {
      cursor_col = 0;
      continue;
    }
    int at = cursor_row * 160 + cursor_col * 2;
    video_memory[at] = static_cast<uint8_t>(*p);
    video_memory[at + 1] = 7;
    if (++cursor_col == 80) {
      cursor_col = 0;
      if (cursor_row < 24) ++cursor_row;
    }
  }
}

void push_event(const KeyEvent& event) { events.push_back(event); }
void push_key(uint8_t scan, uint8_t ch) { events.push_back({KeyEvent::key, 0, scan, ch}); }
void clear_events() { events.clear(); }
size_t queued_events() { return events.size(); }

uint8_t shift_flags() {
  check_stop();
  service_timer();
  if (events.empty()) pump(true);
  if (!events.empty() && events.front().kind != KeyEvent::key) {
    apply(events.front());
    events.pop_front();
  }
  return effective_flags();
}

bool key_waiting() {
  check_stop();
  service_timer();
  if (events.empty()) pump(true);
  return !events.empty() && events.front().kind == KeyEvent::key;
}

uint16_t read_key() {
  for (;;) {
    check_stop();
    service_timer();
    if (events.empty()) pump(true);
    apply_modifiers_before_key();
    if (!events.empty()) {
      KeyEvent e = events.front();
      events.pop_front();
      return static_cast<uint16_t>((e.scan << 8) | e.ch);
    }
    idle(1000, true);
  }
}

void flush_keyboard() {
  check_stop();
  service_timer();
  pump(true);
  // Keys go; the modifier changes still apply, so the shift flags stay true to the keyboard.
  std::deque<KeyEvent> kept;
  for (const KeyEvent& e : events)
    if (e.kind != KeyEvent::key) kept.push_back(e);
  events.swap(kept);
}

void set_tick_handler(TickHandler h) {
  if (current_backend) ticks_serviced = ticks_at(current_backend->now_us());
  handler = h;
}
TickHandler tick_handler() { return handler; }

void service_timer() {
  if (!current_backend) return;
  uint64_t now = ticks_at(current_backend->now_us());
  if (now <= ticks_serviced) return;
  uint64_t due = now - ticks_serviced;
  ticks_serviced = now;
  if (!handler) return;
  if (due > 65536) due = 65536 + (due % 65536);  // a 16-bit counter cannot tell more apart
  for (uint64_t i = 0; i < due; ++i) handler();
}

LocalTime local_time() { return be().local_time(); }

void idle(int max_ms, bool for_keys) {
  service_timer();
  Backend& b = be();
  b.present();
  uint64_t deadline = b.now_us() + static_cast<uint64_t>(max_ms < 0 ? 0 : max_ms) * 1000u;
  b.wait(deadline, for_keys);
  service_timer();
}

void present_screen() {
  if (current_backend) current_backend->present();
}

void idle_until_next_tick() {
  service_timer();
  Backend& b = be();
  uint64_t now = b.now_us();
  uint64_t next_tick = ticks_at(now) + 1;
  uint64_t deadline = static_cast<uint64_t>(static_cast<double>(next_tick) * 1e6 / ticks_per_second) + 1;
  while (b.now_us() < deadline) {
    b.present();
    b.wait(deadline, false);
  }
  service_timer();
}

void set_stop_action(const StopAction* action) {
  current_stop_action = action;
  // A stop asked for while the part ran ends the program now that it is over.
  if (!action && pending_stop && !running_way_out) end_by_signal(pending_stop);
}
const StopAction* stop_action() { return current_stop_action; }
int stop_pending() { return pending_stop; }

bool request_stop(int sig) {
  const StopAction* action = current_stop_action;
  if (!action || pending_stop) return false;
  pending_stop = sig;
  if (action->at_signal) action->at_signal(sig);
  alarm(stop_grace_seconds);   // the bound of the way out
  return true;
}

void check_stop() {
  int sig = pending_stop;
  if (!sig || running_way_out) return;
  running_way_out = true;
  const StopAction* action = current_stop_action;
  if (action && action->way_out) action->way_out(sig);
  end_by_signal(sig);
}

void end_by_signal(int sig) {
  running_way_out = true;
  if (current_backend) current_backend->suspend();
  remove_own_temporary_files();
  die_by(sig);
  _exit(128 + sig);
}

void die_by(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

std::string program_folder_override;

std::string executable_folder() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

namespace {
std::string beside_executable(const char* program) {
  // "qdxprn.exe" is the companion program "qdxprn" found beside the running executable.
  std::string name(program);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  if (!program_folder_override.empty()) return program_folder_override + "/" + name;
  std::string dir = executable_folder();
  return dir.empty() ? name : dir + "/" + name;
}
}  // namespace

bool program_exists(const char* program) { return access(beside_executable(program).c_str(), X_OK) == 0; }

int exec_program(const char* program) {
  std::string path = beside_executable(program);
  be().present();
  // The working folder's lock goes on to the program that comes; nothing else does.
  hand_on_folder_lock(true);
  int failed = be().exec_program(path.c_str());
  hand_on_folder_lock(false);
  return failed;
}

int run_dos_shell() {
  // The shell starts in the program's folder; whatever it does there, the program comes back to it.
  char folder[PATH_MAX];
  bool known = getcwd(folder, sizeof folder) != nullptr;
  int result = be().run_shell();
  if (known) (void)!chdir(folder);
  return result;
}

}  // namespace pc

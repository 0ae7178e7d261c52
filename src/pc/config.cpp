#include "pc/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/dos.h"
#include "pc/key_decoder.h"
#include "pc/pc.h"

namespace pc {

// Filled by load_machine_config at start; until then no drive is there.
MachineConfig machine;

namespace {

constexpr long max_config_bytes = 64 * 1024;   // far beyond any machine.ini; stops a device being read forever

std::string env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

std::string home_folder() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  struct passwd* pw = getpwuid(getuid());
  return (pw && pw->pw_dir) ? pw->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback below the home folder.
std::string xdg_folder(const char* variable, const char* below_home) {
  std::string value = env(variable);
  if (!value.empty() && value[0] == '/') return value;
  std::string home = home_folder();
  return home.empty() ? std::string() : home + "/" + below_home;
}

std::string expand_home(const std::string& value) {
  if (value.empty() || value[0] != '~' || (value.size() > 1 && value[1] != '/')) return value;
  return home_folder() + value.substr(1);
}

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A line without its comment: '#' or ';' at its start or after a blank (so "/dev/pts/3#" stays a path).
std::string without_comment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if ((line[i] == '#' || line[i] == ';') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

void add_problem(std::string* problems, int line, const std::string& text) {
  if (problems) *problems += "line " + std::to_string(line) + ": " + text + "\n";
}

enum class Section { none, drives, serial, printer, display, keyboard, program, backups, unknown };

Section section_named(const std::string& name) {
  static const struct {
    const char* name;
    Section section;
  } sections[] = {{"drives", Section::drives},     {"serial", Section::serial},
                  {"printer", Section::printer},   {"display", Section::display},
                  {"keyboard", Section::keyboard}, {"program", Section::program},
                  {"backups", Section::backups}};
  for (const auto& s : sections)
    if (lower(name) == s.name) return s.section;
  return Section::unknown;
}

// Applies one "key = value" of a known section; false for a key the section does not have. An unusable
// value leaves `problem` set and the configuration as it was.
bool apply_setting(Section section, const std::string& key, const std::string& value, MachineConfig* config,
                   std::string* problem) {
  std::string k = lower(key);
  switch (section) {
    case Section::drives: {
      if (k.size() != 1 || k[0] < 'a' || k[0] > 'z') return false;
      std::string folder = expand_home(value);
      if (!folder.empty() && folder[0] != '/')
        *problem = "a drive's folder must be an absolute path";
      else
        config->drives[k[0] - 'a'] = folder;
      return true;
    }
    case Section::serial:
      if (k == "com1" || k == "com2") {
        config->com[k[3] - '1'] = expand_home(value);
      } else if (k == "trace") {
        config->serial_trace = expand_home(value);
      } else {
        return false;
      }
      return true;
    case Section::printer:
      if (k == "lpt1") {
        config->lpt1 = (!value.empty() && value[0] == '|') ? value : expand_home(value);
      } else if (k == "paper") {
        std::string v = lower(value);
        if (v == "letter")
          config->paper = Paper::letter;
        else if (v == "a4")
          config->paper = Paper::a4;
        else
          *problem = "the paper is letter or a4";
      } else if (k == "timeout") {
        bool digits = !value.empty() && value.size() <= 5;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        int seconds = digits ? std::atoi(value.c_str()) : 0;
        if (seconds >= 1 && seconds <= 3600)
          config->printer_timeout = seconds;
        else
          *problem = "the time-out is 1 to 3600 seconds";
      } else {
        return false;
      }
      return true;
    case Section::display: {
      if (k != "adapter") return false;
      std::string v = lower(value);
      if (v == "auto")
        config->adapter = Adapter::automatic;
      else if (v == "colour" || v == "color")
        config->adapter = Adapter::colour;
      else if (v == "mono")
        config->adapter = Adapter::mono;
      else
        *problem = "the adapter is auto, colour or mono";
      return true;
    }
    case Section::keyboard: {
      if (k != "alt") return false;
      bool shifted = false;
      int n = alt_key_number(value, &shifted);
      // Appended, not "F" + ...: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal put before a string.
      if (n != 0 && value[value.size() - (n < 10 ? 1 : 2) - 1] != '0') {  // "F01" is no key name
        config->alt_key = std::string(shifted ? "Shift-F" : "F").append(std::to_string(n));
        config->alt_key_given = true;
      } else {
        *problem = "the Alt key is one of F1 to F12, or Shift- and one of them";
      }
      return true;
    }
    case Section::backups: {
      if (k != "folder") return false;
      std::string folder = expand_home(value);
      if (lower(folder) == "none")
        config->backups.clear();
      else if (folder.empty() || folder[0] != '/')
        *problem = "the backups folder is an absolute path or none";
      else
        config->backups = folder;
      return true;
    }
    case Section::program: {
      if (k != "access_code") return false;
      bool usable = value.size() == 8;
      for (char c : value)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) usable = false;
      if (usable)
        config->access_code = value;
      else
        *problem = "the access code is 8 characters without blanks";
      return true;
    }
    case Section::none:
    case Section::unknown:
      break;
  }
  return false;
}

constexpr int not_regular = -1;

// Reads a whole (small) file; 0, the errno of the failure, or not_regular for a FIFO, a device or a folder
// (opened without waiting for a writer, and not read).
int read_text(const std::string& path, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return not_regular;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buf[4096];
  int err = 0;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    if (static_cast<long>(text->size()) + n > max_config_bytes) {
      err = EFBIG;
      break;
    }
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return err;
}

// Each line of `lines` with `prefix` before it, appended to `out`.
void append_prefixed(const std::string& prefix, const std::string& lines, std::string* out) {
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    *out += prefix + lines.substr(at, end - at) + "\n";
    at = end + 1;
  }
}

void make_folder(const char* dos_path) {
  std::string host = host_path(dos_path);
  if (!host.empty()) mkdir(host.c_str(), 0777);   // the umask decides; an existing folder is fine
}

// Writes the help file: a copy of `installed` when it can be read, else an empty file.
void write_help_file(const char* dos_path, const std::string& installed) {
  int out = dos_open(dos_path, OpenMode::write);
  if (out < 0) return;
  int in = installed.empty() ? -1 : open(installed.c_str(), O_RDONLY | O_CLOEXEC);
  char buf[4096];
  bool whole = true;
  while (in >= 0) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    if (dos_write(out, buf, n) != n) {
      whole = false;
      break;
    }
  }
  if (in >= 0) close(in);
  if (whole)
    dos_close(out);
  else
    dos_abandon(out);
}

}  // namespace

MachineConfig default_machine_config() {
  MachineConfig config;
  std::string data = xdg_folder("XDG_DATA_HOME", ".local/share");
  if (!data.empty()) config.drives[0] = data + "/qdx71r/A";
  if (!data.empty()) config.backups = data + "/qdx71r/backups";
  config.drives[2] = std::string("/");   // a literal assigned here trips the same false -Wrestrict
  return config;
}

MachineConfig parse_machine_config(const std::string& text, const MachineConfig& base, std::string* problems) {
  MachineConfig config = base;
  Section section = Section::none;
  size_t at = 0;
  for (int line_no = 1; at <= text.size(); ++line_no) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(without_comment(text.substr(at, end - at)));
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        add_problem(problems, line_no, "\"" + line + "\" is not a section heading");
        section = Section::unknown;
        continue;
      }
      std::string name = trim(line.substr(1, line.size() - 2));
      section = section_named(name);
      if (section == Section::unknown) add_problem(problems, line_no, "unknown section [" + name + "]");
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      add_problem(problems, line_no, "\"" + line + "\" is not a \"key = value\" line");
      continue;
    }
    if (section == Section::unknown) continue;   // reported once at its heading
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (section == Section::none) {
      add_problem(problems, line_no, "\"" + key + "\" stands before any section");
      continue;
    }
    std::string problem;
    if (!apply_setting(section, key, value, &config, &problem))
      add_problem(problems, line_no, "unknown key \"" + key + "\"");
    else if (!problem.empty())
      add_problem(problems, line_no, "\"" + key + " = " + value + "\" not used: " + problem);
  }
  return config;
}

bool load_machine_config(std::string* problems) {
  machine = default_machine_config();
  std::string named = env("QDX71R_MACHINE");
  std::string path = named;
  if (path.empty()) {
    std::string config_home = xdg_folder("XDG_CONFIG_HOME", ".config");
    if (config_home.empty()) return true;
    path = config_home + "/qdx71r/machine.ini";
  }
  std::string text;
  int err = read_text(path, &text);
  if (err == ENOENT && named.empty()) return true;   // no file of one's own: the defaults
  if (err != 0) {
    std::string why = err == not_regular ? std::string(" is not a regular file") : std::string(": ") + strerror(err);
    if (problems) *problems += path + why + "; the built-in machine is used\n";
    return false;
  }
  std::string found;
  machine = parse_machine_config(text, machine, &found);
  machine.source = path;
  if (problems) append_prefixed(path + ": ", found, problems);
  return true;
}

bool display_is_mono() {
  if (machine.adapter != Adapter::automatic) return machine.adapter == Adapter::mono;
  std::string term = env("TERM");
  return !env("NO_COLOR").empty() || term.empty() || term == "dumb";
}

std::string installed_help_file() {
  std::string dir = executable_folder();
  if (dir.empty()) return "";
  for (const char* below : {"/QDX71R.HLP", "/../share/qdx71r/QDX71R.HLP"}) {
    std::string candidate = dir + below;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return "";
}

void prepare_first_start() { prepare_first_start(installed_help_file()); }

void prepare_first_start(const std::string& installed_help) {
  if (machine.drives[0].empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(machine.drives[0], ec);
  make_folder("A:\\QDX71R");
  make_folder("A:\\QDX71R\\DATA");
  if (!dos_exists("A:\\QDX71R\\QDX71R.HLP")) write_help_file("A:\\QDX71R\\QDX71R.HLP", installed_help);
}

uint16_t equipment_word() {
  unsigned word = 0x0001;                              // floppy drives present: A: always
  word |= (display_is_mono() ? 3u : 2u) << 4;          // 80x25 monochrome or colour
  unsigned floppies = machine.drives[1].empty() ? 1 : 2;
  word |= (floppies - 1) << 6;
  // The BIOS counts the ports up to the last one there: a COM2 device that exists makes two ports, so the
  // program offers COM2 whenever the configuration names a COM2 that is there.
  auto present = [](const std::string& device) { return !device.empty() && access(device.c_str(), F_OK) == 0; };
  unsigned ports = present(machine.com[1]) ? 2 : present(machine.com[0]) ? 1 : 0;
  word |= ports << 9;
  return static_cast<uint16_t>(word);
}

std::string alt_key_for_terminal(const char* term) {
  if (machine.alt_key_given) return machine.alt_key;
  // rxvt's F11 and F12 are its Shift-F1 and Shift-F2; its Shift-F12 comes as a code of its own.
  if (term && std::strncmp(term, "rxvt", 4) == 0) return "Shift-F12";
  return machine.alt_key;
}

}  // namespace pc

// radiosim: a radio on a pseudo-terminal (or a serial device), for demonstrations, training, checking a
// cable set-up and the tests of the programs.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/demo_radio.h"
#include "sim/radio_sim.h"
#include "sim/sim_line.h"

namespace {

const char usage[] =
    "Usage: radiosim [OPTION]...\n"
    "A two-way radio on the programming cable: answers the programs' Read, Write, test mode and\n"
    "tuning as an HX-310, HX-320 or HX-210 radio does.\n"
    "\n"
    "Without --device it opens a pseudo-terminal and prints the path of its slave end on the first\n"
    "line of standard output; give that path to the program as its COM1 (machine.ini, [serial] COM1 = PATH).\n"
    "\n"
    "  --model CODE       model code the radio answers with: M310B or M330B (800 MHz), M320B or M340B\n"
    "                     (900 MHz), M210B, M230B, M220B or M240B (400 MHz); default M310B, or the model\n"
    "                     named by the --image file\n"
    "  --band DIGIT       band digit of the model reply: 1, 2 or 3 (default 1)\n"
    "  --password TEXT    read password kept in the radio (up to 10 characters; letters are kept in\n"
    "                     capitals, as the programs send them)\n"
    "  --image FILE       radio memory: a data file (.810, .910, .410, with or without its model name),\n"
    "                     loaded at start and saved back after every Write; a file that does not exist\n"
    "                     yet is created by the first Write\n"
    "  --demo             start with the memory of a demonstration radio: trunked systems CITY and\n"
    "                     COUNTY with repeaters and groups, conventional system SIMPLEX (not with an\n"
    "                     --image file that exists)\n"
    "  --tuning-block N   length of the 400 MHz radio's tuning data block, 16 or 17 (default 17)\n"
    "  --tuning FILE      alignment values (squelch, RF power, deviations ..., the volume and the test\n"
    "                     channel and signal) as \"name = value\" lines: loaded at start and saved whenever\n"
    "                     test mode changes them; default with --image: the image file's name + .tuning\n"
    "  --link PATH        also make PATH a symbolic link to the pseudo-terminal (removed at exit)\n"
    "  --radios N         serve N radios (1-32), each on a pseudo-terminal of its own and with its own\n"
    "                     memory, all with the other options; their paths are printed one a line, the\n"
    "                     links are PATH-1 .. PATH-N and the memory files FILE-1 .. FILE-N (the number\n"
    "                     before the extension: RADIO-1.810); not with --device\n"
    "  --device PATH      serve this serial device instead (a null-modem cable to the PC)\n"
    "  --wire             pace every byte as a real line at the baud rate in force would\n"
    "  --log FILE         log the exchange to FILE (- for standard error): every command in order, with\n"
    "                     the transmitter switched on and off and the values stepped and stored\n"
    "  --silent-after N   fault: fall silent after N blocks (0-48; 48 is the end command) as if the cable\n"
    "                     were pulled; the radio hears the line again once the PC has been quiet for a second\n"
    "  --wrong-byte N     fault: the answer to block N (0-47) carries a wrong byte, once\n"
    "  --lose-block N     fault: a write of block N (0-47) is acknowledged but not stored, once\n"
    "  --refuse-password  fault: refuse every password\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "Stop it with Ctrl-C. Example:\n"
    "  radiosim --model M210B --band 2 --image RADIO1.410 --link /tmp/radio\n"
    "  radiosim --demo --link /tmp/radio\n";

int stop_pipe[2] = {-1, -1};

void on_signal(int) {
  char c = 1;
  (void)!write(stop_pipe[1], &c, 1);
}

struct Setup {
  const char* image_path = nullptr;
  char identifier[9] = "";   // empty: the file has the old form, without one
  std::string tuning_path;   // empty: the alignment values are not kept
};

void save_after_tuning(sim::Radio& radio, void* context) {
  Setup* setup = static_cast<Setup*>(context);
  if (setup->tuning_path.empty()) return;
  char error[160];
  if (sim::save_tuning_file(setup->tuning_path.c_str(), radio, error) != 0) fprintf(stderr, "radiosim: %s\n", error);
}

void save_after_write(sim::Radio& radio, void* context) {
  Setup* setup = static_cast<Setup*>(context);
  radio.memory_written = false;
  if (!setup->image_path) {
    fprintf(stderr, "radiosim: the radio was written (give --image FILE to keep its memory)\n");
    return;
  }
  // The written memory may be of another variant than the file held: its name follows what was written.
  if (setup->identifier[0])
    sim::identifier_of_model(radio.config.model_code, radio.config.band_digit, radio.memory[0x6A],
                             setup->identifier);
  char error[160];
  if (sim::save_memory_file(setup->image_path, radio, setup->identifier, error) != 0)
    fprintf(stderr, "radiosim: %s\n", error);
  else
    fprintf(stderr, "radiosim: the radio was written; memory saved to %s\n", setup->image_path);
}

bool parse_number(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (!text[0] || *end || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// One radio of the simulator with its line.
struct Served {
  std::unique_ptr<sim::Radio> radio = std::make_unique<sim::Radio>();
  Setup setup;
  std::string image;       // its memory file
  char code[6] = "";
  char band = '1';
  FILE* log = nullptr;
  sim::Pty pty;
  int fd = -1;
  std::string where;
  std::string link;
  int result = 0;
};

// The name of radio k's file when several are served: PATH-k, the number before the extension when
// `before_extension` and the name has one (RADIO-2.810); PATH itself for one radio.
std::string numbered(const char* path, int k, int count, bool before_extension = true) {
  if (!path) return "";
  std::string p = path;
  if (count == 1) return p;
  size_t slash = p.rfind('/');
  size_t dot = p.rfind('.');
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "-" + a string.
  std::string number = "-";
  number += std::to_string(k);
  if (before_extension && dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
    return p.substr(0, dot) + number + p.substr(dot);
  return p + number;
}

int fail(const char* message, const char* detail = "") {
  fprintf(stderr, "radiosim: %s%s\nTry 'radiosim --help'.\n", message, detail);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sim::RadioConfig config;
  const char* setup_image = nullptr;
  const char* model = nullptr;
  const char* band = nullptr;
  const char* password = nullptr;
  const char* link_path = nullptr;
  const char* device = nullptr;
  const char* log_path = nullptr;
  const char* tuning_path = nullptr;
  bool wire = false;
  bool demo = false;
  int radio_count = 1;

  // Options that take a text, and options that take a number in a range.
  const struct {
    const char* name;
    const char** out;
    const char* missing;
  } texts[] = {
      {"--model", &model, "--model needs a model code"}, {"--band", &band, "--band needs a digit"},
      {"--password", &password, "--password needs a text"}, {"--image", &setup_image, "--image needs a file"},
      {"--link", &link_path, "--link needs a path"},        {"--device", &device, "--device needs a path"},
      {"--log", &log_path, "--log needs a file"},          {"--tuning", &tuning_path, "--tuning needs a file"},
  };
  const struct {
    const char* name;
    int low, high;
    int* out;
    const char* wrong;
  } numbers[] = {
      {"--tuning-block", 16, 17, &config.tuning_block, "--tuning-block takes 16 or 17"},
      {"--silent-after", 0, 48, &config.silent_after_block, "--silent-after takes a block count 0-48"},
      {"--wrong-byte", 0, 47, &config.wrong_byte_block, "--wrong-byte takes a block number 0-47"},
      {"--lose-block", 0, 47, &config.lose_block, "--lose-block takes a block number 0-47"},
      {"--radios", 1, 32, &radio_count, "--radios takes a number of radios 1-32"},
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    bool known = false;
    for (const auto& t : texts) {
      if (a != t.name) continue;
      if (!next) return fail(t.missing);
      *t.out = argv[++i];
      known = true;
    }
    for (const auto& n : numbers) {
      if (a != n.name) continue;
      if (!next || !parse_number(next, n.low, n.high, n.out)) return fail(n.wrong);
      ++i;
      known = true;
    }
    if (known) continue;
    if (a == "--help" || a == "-h") {
      fputs(usage, stdout);
      return 0;
    } else if (a == "--version") {
      // QDX_VERSION is the project's version, given by the build.
      fputs("radiosim (QDX-71R) " QDX_VERSION "\n", stdout);
      return 0;
    } else if (a == "--demo") {
      demo = true;
    } else if (a == "--wire") {
      wire = true;
    } else if (a == "--refuse-password") {
      config.refuse_password = true;
    } else {
      return fail("unknown option ", argv[i]);
    }
  }
  if (link_path && device) return fail("--link names a pseudo-terminal; it does not go with --device");
  if (radio_count > 1 && device) return fail("--radios serves pseudo-terminals; it does not go with --device");
  if (model && !sim::find_model_code(model)) return fail("unknown model code ", model);
  if (band && (std::strlen(band) != 1 || band[0] < '1' || band[0] > '3')) return fail("--band takes 1, 2 or 3");
  if (password && std::strlen(password) > 10) return fail("a password has at most 10 characters");
  // The programs send typed letters in capitals; the radio holds the password as they sent it.
  std::string password_held = password ? password : "";
  for (char& ch : password_held)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');

  // Every radio with its memory, its alignment values, its log and its line.
  std::vector<std::unique_ptr<Served>> radios;
  char error[160];
  for (int k = 1; k <= radio_count; ++k) {
    auto served = std::make_unique<Served>();
    Served& s = *served;
    s.image = numbered(setup_image, k, radio_count);
    s.setup.image_path = setup_image ? s.image.c_str() : nullptr;
    sim::Radio& radio = *s.radio;
    bool loaded = false;
    if (s.setup.image_path) {
      if (access(s.setup.image_path, F_OK) == 0) {
        if (sim::load_memory_file(s.setup.image_path, radio, s.setup.identifier, error) != 0) return fail(error);
        loaded = true;
      } else {
        fprintf(stderr, "radiosim: %s does not exist yet: the radio starts with %s; a Write creates it\n",
                s.setup.image_path, demo ? "the demonstration memory (CITY, COUNTY, SIMPLEX)" : "erased memory");
      }
    }
    uint8_t memory[sim::memory_size];
    std::memcpy(memory, radio.memory, sizeof memory);

    // The memory's file may name the model.
    char code[6] = "M310B";
    char band_digit = '1';
    if (s.setup.identifier[0]) sim::model_of_identifier(s.setup.identifier, code, &band_digit);
    if (model) snprintf(code, sizeof code, "%s", model);
    if (band) band_digit = band[0];
    sim::RadioConfig own = config;
    std::memcpy(own.model_code, code, sizeof own.model_code);
    own.band_digit = band_digit;

    // The alignment values: their own file, or beside the memory.
    if (tuning_path)
      s.setup.tuning_path = numbered(tuning_path, k, radio_count);
    else if (s.setup.image_path)
      s.setup.tuning_path = s.image + ".tuning";
    if (!s.setup.tuning_path.empty() && access(s.setup.tuning_path.c_str(), F_OK) == 0 &&
        sim::load_tuning_file(s.setup.tuning_path.c_str(), own, error) != 0)
      return fail(error);

    if (log_path) {
      std::string path = std::strcmp(log_path, "-") == 0 ? "-" : numbered(log_path, k, radio_count);
      s.log = path == "-" ? stderr : fopen(path.c_str(), "a");
      if (!s.log) return fail("cannot open the log file ", path.c_str());
    }
    radio.log = s.log;
    sim::radio_init(radio, own);
    if (loaded) std::memcpy(radio.memory, memory, sizeof memory);
    if (demo && loaded) return fail("--demo makes a new memory; ", "it does not go with an --image file that exists");
    if (demo) sim::build_demo_memory(radio);
    if (password) sim::radio_set_password(radio, password_held.c_str());
    if (s.setup.image_path && !s.setup.identifier[0] && !loaded)
      sim::identifier_of_model(code, band_digit, radio.memory[0x6A], s.setup.identifier);
    std::memcpy(s.code, code, sizeof code);
    s.band = band_digit;
    radios.push_back(std::move(served));
  }

  if (pipe(stop_pipe) != 0) return fail("cannot make a pipe");
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  for (int k = 1; k <= radio_count; ++k) {
    Served& s = *radios[static_cast<size_t>(k - 1)];
    if (device) {
      s.fd = sim::open_line_device(device, error);
      if (s.fd < 0) return fail(error);
      s.where = device;
    } else {
      if (sim::open_pty(s.pty, error) != 0) return fail(error);
      s.fd = s.pty.master;
      s.where = s.pty.path;
      if (link_path) {
        s.link = numbered(link_path, k, radio_count, false);
        unlink(s.link.c_str());
        if (symlink(s.pty.path, s.link.c_str()) != 0) {
          fprintf(stderr, "radiosim: cannot link %s to %s: %s\n", s.link.c_str(), s.pty.path, strerror(errno));
          s.link.clear();
        }
      }
      printf("%s\n", s.pty.path);
    }
  }
  fflush(stdout);
  for (auto& served : radios) {
    Served& s = *served;
    fprintf(stderr, "radiosim: radio %s band %c%s on %s%s%s%s; Ctrl-C stops it\n", s.code, s.band,
            sim::radio_has_password(*s.radio) ? " with a read password" : "", s.where.c_str(),
            s.link.empty() ? "" : " (", s.link.c_str(), s.link.empty() ? "" : ")");
    if (!s.setup.tuning_path.empty())
      fprintf(stderr, "radiosim: alignment values kept in %s\n", s.setup.tuning_path.c_str());
    sim::radio_log(*s.radio, sim::monotonic_us(), "radio %s band %c on %s", s.code, s.band, s.where.c_str());
  }

  // Each radio serves its own line with its own pacing; the stop signal ends them all.
  auto serve = [&](Served& s) {
    sim::LineOptions options;
    options.wire = wire;
    options.pty = device == nullptr;
    options.stop_fd = stop_pipe[0];
    options.written = save_after_write;
    options.tuned = save_after_tuning;
    options.context = &s.setup;
    s.result = sim::serve_line(s.fd, *s.radio, options);
    if (s.result != 0) fprintf(stderr, "radiosim: the line to %s failed: %s\n", s.where.c_str(), strerror(errno));
  };
  if (radios.size() == 1) {
    serve(*radios[0]);
  } else {
    std::vector<std::thread> lines;
    for (auto& served : radios) lines.emplace_back(serve, std::ref(*served));
    for (std::thread& t : lines) t.join();
  }

  int result = 0;
  for (auto& served : radios) {
    Served& s = *served;
    if (!s.link.empty()) unlink(s.link.c_str());
    if (device) close(s.fd);
    close_pty(s.pty);
    if (s.log && s.log != stderr) fclose(s.log);
    if (s.result != 0) result = 1;
  }
  return result;
}

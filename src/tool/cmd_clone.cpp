// qdxtool clone FILE: a data file to one radio after another, each read back to verify it; on several
// cables at once, each cable in a process of its own (tool/cable_runner.h).
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "pc/pc.h"
#include "radio/radio_exchange.h"
#include "state/state.h"
#include "tool/cable_runner.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool clone [--port DEVICE]... [--ports GLOB] [--count N] [--backup] [--log FILE]\n"
    "                     [--password-file FILE] [--quiet] FILE\n"
    "Writes the data file FILE to one radio after another and reads each back to verify it (as write\n"
    "--verify does). After each radio it asks on the terminal to connect the next one and press Enter\n"
    "(q and Enter, or Ctrl-D, ends), and stops after N radios when --count is given. Without a terminal\n"
    "on standard input --count is needed: it then waits until the radio is taken off the cable and the\n"
    "next one answers. A summary on standard output closes the run: radios written, verified and\n"
    "failed, with why.\n"
    "FILE may also be a plan (.yaml, qdxtool export), as for write.\n"
    "Several cables (--port given more than once, or --ports): the radios on all of them are programmed\n"
    "at the same time, each cable going on to its next radio once its radio is taken off and the next\n"
    "one answers, with its own timing; a fault on one cable does not stop the others. --count is needed\n"
    "and counts the radios of each cable. On a terminal each cable has a line of its own (port, radio\n"
    "number, model, phase, progress, result); otherwise plain lines start with the port. The summary\n"
    "has a row per cable.\n"
    "  --count N             stop after N radios (1-9999); with several cables, N on each cable\n"
    "  --port DEVICE         a programming cable; give it once for each cable\n"
    "  --ports GLOB          every device that matches GLOB is a cable (quote it: '/dev/ttyUSB*')\n"
    QDXTOOL_LOG_HELP QDXTOOL_RADIO_OPTIONS_HELP QDXTOOL_BACKUPS_HELP
    "Ctrl-C ends the radio in hand on every cable at the next block (with the end command) and the run,\n"
    "with the summary.\n"
    "FILE is checked first as qdxtool check does; a file check refuses is not written to any radio.\n"
    "Exit status: 0 every radio written and verified, 1 a radio refused, failed or differs, 2 FILE cannot\n"
    "be read or check refuses it, 64 wrong arguments, 130 interrupted.\n";

// Clone with a terminal: the next radio is connected when the user presses Enter; false to stop.
bool next_radio_by_enter(int n) {
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "qdxtool: connect radio %d and press Enter (q and Enter to stop): ", n);
  char typed[16];
  int length = 0;
  if (!read_terminal_line(prompt, typed, sizeof typed, true, &length)) {
    std::fputc('\n', stderr);
    return false;
  }
  return !(length == 1 && (typed[0] == 'q' || typed[0] == 'Q'));
}

// Clone without a terminal: waits until the radio no longer answers (it was taken off the cable); false
// when a stop signal came first. `failed`: why radio n failed, empty when it was written and verified.
bool radio_taken_off(int n, const std::string& failed) {
  if (failed.empty())
    note("radio " + std::to_string(n) + " done: waiting for it to be taken off the cable");
  else
    note("radio " + std::to_string(n) + " failed: " + failed + "; take it off the cable");
  if (cable_reporter) cable_reporter->phase("take off");
  while (!exchange_stop_requested) {
    if (!radio_answers()) return true;
    pc::idle(1000, false);
  }
  return false;
}

struct CloneRun {
  std::vector<RadioOutcome> radios;
  bool interrupted = false;
};

// The radios of one cable, one after another, on the line open_line opened.
void clone_radios(const RadioOptions& o, bool terminal, CloneRun* run) {
  bool ask = false;   // with a terminal: the next radio is announced with Enter
  while (o.radios == 0 || static_cast<int>(run->radios.size()) < o.radios) {
    int n = static_cast<int>(run->radios.size()) + 1;
    if (terminal && ask && !next_radio_by_enter(n)) {
      run->interrupted = exchange_stop_requested != 0;
      break;
    }
    if (!terminal && n > 1 &&
        !radio_taken_off(n - 1, run->radios.back().verified ? "" : run->radios.back().why)) {
      run->interrupted = true;
      break;
    }
    ask = true;
    if (cable_reporter) cable_reporter->radio(n);
    note("writing " + radio_run.file.name + " to radio " + std::to_string(n) + " on " + radio_run.device +
         (terminal ? "" : " (waiting for it to answer)"));
    RadioOutcome out;
    int status = program_radio(true, o.backup, radio_run.device, &out);
    if (status == exit_interrupted) {
      // A radio written in part is counted too: the summary tells what it holds.
      if (out.written || radio_run.blocks_written > 0) run->radios.push_back(out);
      if (cable_reporter) cable_reporter->radio_result(false, out.why);
      run->interrupted = true;
      break;
    }
    if (terminal && status && exchange_fault.step == step_wake_up) {
      // Nothing answered: no radio was there to count.
      note("no radio answered the wake-up: " + fault_text());
      continue;
    }
    note("radio " + std::to_string(n) + ": " + (out.verified ? "written and verified" : out.why));
    if (cable_reporter) cable_reporter->radio_result(out.verified, out.verified ? "written and verified" : out.why);
    run->radios.push_back(out);
  }
}

int one_cable(const RadioOptions& o) {
  bool terminal = isatty(0) != 0;
  if (!terminal && o.radios == 0)
    return fail(exit_usage, "clone: standard input is not a terminal, so no Enter can announce the next radio: "
                            "give --count N");
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = take_backup_options(o, config)) return status;
  if (int status = open_line(o, config)) return status;
  radio_run.wait_for_radio = !terminal;

  CloneRun run;
  clone_radios(o, terminal, &run);
  int written = 0, verified = 0;
  for (const RadioOutcome& r : run.radios) {
    written += r.written;
    verified += r.verified;
  }
  int failed = static_cast<int>(run.radios.size()) - verified;
  std::printf("Clone of %s: %zu radios, %d written, %d verified, %d failed%s\n", o.file.c_str(), run.radios.size(),
              written, verified, failed, run.interrupted ? " (interrupted)" : "");
  for (size_t i = 0; i < run.radios.size(); ++i) {
    const RadioOutcome& r = run.radios[i];
    if (r.verified)
      std::printf("  radio %zu: written and verified (%s)\n", i + 1, r.radio.c_str());
    else
      std::printf("  radio %zu: failed: %s\n", i + 1, r.why.c_str());
  }
  if (run.interrupted) return exit_interrupted;
  return (failed > 0 || run.radios.empty()) ? exit_problems : 0;
}

// ---- several cables ----

// What every cable's process starts from: the run's options and machine configuration, the file loaded.
RadioOptions cable_options;
pc::MachineConfig cable_config;

// Why `port` is no serial line to program on; empty when it is one.
std::string serial_device_problem(const std::string& port) {
  if (access(port.c_str(), F_OK) != 0) return "no device " + port;
  int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return port + ": " + std::strerror(errno);
  bool tty = isatty(fd) != 0;
  close(fd);
  return tty ? "" : port + " is not a serial line";
}

// The body of one cable's process.
int clone_on_cable(const std::string& port) {
  RadioOptions o = cable_options;
  o.port = port;
  o.port_given = true;
  // A cable that is not there, or no serial line, is that cable's fault: the others go on.
  std::string missing = serial_device_problem(port);
  if (!missing.empty()) {
    cable_reporter->radio(1);
    cable_reporter->radio_result(false, missing);
    return exit_problems;
  }
  if (int status = open_line(o, cable_config)) return status;
  radio_run.wait_for_radio = true;
  // What happens goes to the parent as messages; errors still come as notes.
  radio_run.quiet = true;
  CloneRun run;
  clone_radios(o, false, &run);
  std::fflush(stderr);
  if (run.interrupted) return exit_interrupted;
  int verified = 0;
  for (const RadioOutcome& r : run.radios) verified += r.verified;
  return verified == o.radios ? 0 : exit_problems;
}

// The cables: every --port in order, then every device that matches --ports, each once.
std::vector<std::string> cable_ports(const RadioOptions& o) {
  std::vector<std::string> ports;
  auto add = [&ports](const std::string& p) {
    if (std::find(ports.begin(), ports.end(), p) == ports.end()) ports.push_back(p);
  };
  for (const std::string& p : o.ports) add(p);
  if (o.ports_glob_given) {
    glob_t g{};
    if (glob(o.ports_glob.c_str(), 0, nullptr, &g) == 0)
      for (size_t i = 0; i < g.gl_pathc; ++i) add(g.gl_pathv[i]);
    globfree(&g);
  }
  return ports;
}

int many_cables(const RadioOptions& o) {
  if (o.radios == 0)
    throw UsageError("several cables: give --count N, the number of radios to write on each cable");
  std::vector<std::string> ports = cable_ports(o);
  if (ports.empty()) return fail(exit_problems, "--ports " + o.ports_glob + ": no device matches");
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = take_backup_options(o, config)) return status;
  cable_options = o;
  cable_config = config;

  CableDisplay how;
  how.live = isatty(2) != 0 && !o.quiet;
  how.quiet = o.quiet;
  CableRun run = run_cables(ports, clone_on_cable, how);

  int radios = 0, verified = 0, failed = 0;
  bool all = true;
  for (const CableStatus& c : run.cables) {
    radios += c.succeeded + c.failed;
    verified += c.succeeded;
    failed += c.failed;
    if (c.succeeded != o.radios || c.exit_status != 0) all = false;
  }
  std::printf("Clone of %s on %zu cables, %d %s each: %d radios, %d written and verified, %d failed%s\n",
              o.file.c_str(), ports.size(), o.radios, o.radios == 1 ? "radio" : "radios", radios, verified, failed,
              run.interrupted ? " (interrupted)" : "");
  size_t width = 4;
  for (const CableStatus& c : run.cables) width = std::max(width, c.port.size());
  std::printf("  %-*s  Radios  Verified  Failed\n", static_cast<int>(width), "Port");
  for (const CableStatus& c : run.cables) {
    std::printf("  %-*s  %6d  %8d  %6d%s\n", static_cast<int>(width), c.port.c_str(), c.succeeded + c.failed,
                c.succeeded, c.failed, c.exit_status == exit_interrupted ? "  (interrupted)" : "");
    for (const std::string& why : c.failures) std::printf("  %-*s    %s\n", static_cast<int>(width), "", why.c_str());
  }
  std::fflush(stdout);
  if (run.interrupted) return exit_interrupted;
  return all ? 0 : exit_problems;
}

int command_clone(const RadioOptions& o) {
  if (o.ports.size() > 1 || o.ports_glob_given) return many_cables(o);
  return one_cable(o);
}

// The number of radios of --count: 1-9999; 0 without --count.
int radio_count(const RadioOptions& o) {
  if (!o.count_given) return 0;
  const char* text = o.count.c_str();
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (!text[0] || *end || n < 1 || n > 9999) throw UsageError("--count takes a number of radios, 1-9999");
  return static_cast<int>(n);
}

}  // namespace

void register_clone(CLI::App& app) {
  static RadioOptions o;
  o.many_ports = true;
  CLI::App* command =
      add_command(app, "clone", "clone [--port DEVICE]... FILE [--count N]  write a data file to radio after radio",
                  usage);
  add_radio_options(command, &o);
  command->add_option("--count", o.count)->each([](const std::string&) { o.count_given = true; });
  command->add_option("--ports", o.ports_glob)->each([](const std::string&) { o.ports_glob_given = true; });
  command->add_flag("--backup", o.backup);
  command->add_option("--log", o.log)->each([](const std::string&) { o.log_given = true; });
  refuse_option(command, "--verify", "clone verifies every radio anyway", false);
  on_run(command, [] {
    o.radios = radio_count(o);
    if (o.ports_glob_given && o.ports_glob.empty()) throw UsageError("--ports needs a pattern");
    return run_radio_command(&o, command_clone);
  });
}

}  // namespace tool

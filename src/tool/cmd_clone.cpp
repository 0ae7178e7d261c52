// qdxtool clone FILE: a data file to one radio after another, each read back to verify it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "link/radio_exchange.h"
#include "pc/pc.h"
#include "state/state.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool clone [--port DEVICE] [--count N] [--password-file FILE] [--quiet] FILE\n"
    "Writes the data file FILE to one radio after another and reads each back to verify it (as write\n"
    "--verify does). After each radio it asks on the terminal to connect the next one and press Enter\n"
    "(q and Enter, or Ctrl-D, ends), and stops after N radios when --count is given. Without a terminal\n"
    "on standard input --count is needed: it then waits until the radio is taken off the cable and the\n"
    "next one answers. A summary on standard output closes the run: radios written, verified and\n"
    "failed, with why.\n"
    "  --count N             stop after N radios (1-9999)\n" QDXTOOL_RADIO_OPTIONS_HELP
    "Ctrl-C ends the radio in hand at the next block (with the end command) and the run, with the summary.\n"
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
  while (!exchange_stop_requested) {
    if (!radio_answers()) return true;
    pc::idle(1000, false);
  }
  return false;
}

int command_clone(const RadioOptions& o) {
  bool terminal = isatty(0) != 0;
  if (!terminal && o.radios == 0)
    return fail(exit_usage, "clone: standard input is not a terminal, so no Enter can announce the next radio: "
                            "give --count N");
  pc::MachineConfig config = machine_config(o.quiet);
  if (int status = load_write_file(o)) return status;
  if (int status = open_line(o, config)) return status;
  radio_run.wait_for_radio = !terminal;

  struct Outcome {
    bool written;
    bool verified;
    std::string radio;
    std::string why;
  };
  std::vector<Outcome> radios;
  bool interrupted = false;
  bool ask = false;   // with a terminal: the next radio is announced with Enter
  while (o.radios == 0 || static_cast<int>(radios.size()) < o.radios) {
    int n = static_cast<int>(radios.size()) + 1;
    if (terminal && ask && !next_radio_by_enter(n)) {
      interrupted = exchange_stop_requested != 0;
      break;
    }
    if (!terminal && n > 1 && !radio_taken_off(n - 1, radios.back().verified ? "" : radios.back().why)) {
      interrupted = true;
      break;
    }
    ask = true;
    note("writing " + radio_run.file.name + " to radio " + std::to_string(n) + " on " + radio_run.device +
         (terminal ? "" : " (waiting for it to answer)"));
    Outcome out{};
    int status = write_radio(true, &out.written, &out.why);
    if (status == exit_interrupted) {
      // A radio written in part is counted too: the summary tells what it holds.
      if (out.written || radio_run.blocks_written > 0)
        radios.push_back({out.written, false, radio_text(last_model_reply), out.why});
      interrupted = true;
      break;
    }
    if (terminal && status && exchange_fault.step == step_wake_up) {
      // Nothing answered: no radio was there to count.
      note("no radio answered the wake-up: " + fault_text());
      continue;
    }
    out.verified = status == 0;
    out.radio = radio_text(last_model_reply);
    note("radio " + std::to_string(n) + ": " + (out.verified ? "written and verified" : out.why));
    radios.push_back(out);
  }

  int written = 0, verified = 0;
  for (const Outcome& r : radios) {
    written += r.written;
    verified += r.verified;
  }
  int failed = static_cast<int>(radios.size()) - verified;
  std::printf("Clone of %s: %zu radios, %d written, %d verified, %d failed%s\n", o.file.c_str(), radios.size(), written,
              verified, failed, interrupted ? " (interrupted)" : "");
  for (size_t i = 0; i < radios.size(); ++i) {
    const Outcome& r = radios[i];
    if (r.verified)
      std::printf("  radio %zu: written and verified (%s)\n", i + 1, r.radio.c_str());
    else
      std::printf("  radio %zu: failed: %s\n", i + 1, r.why.c_str());
  }
  if (interrupted) return exit_interrupted;
  return (failed > 0 || radios.empty()) ? exit_problems : 0;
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
  CLI::App* command =
      add_command(app, "clone", "clone [--port DEVICE] FILE [--count N]  write a data file to radio after radio", usage);
  add_radio_options(command, &o);
  command->add_option("--count", o.count)->each([](const std::string&) { o.count_given = true; });
  refuse_option(command, "--verify", "clone verifies every radio anyway", false);
  on_run(command, [] {
    o.radios = radio_count(o);
    return run_radio_command(&o, command_clone);
  });
}

}  // namespace tool

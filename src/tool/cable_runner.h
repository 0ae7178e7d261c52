// Many programming cables at once: one child process per cable, each with the cable's device as its COM1
// and the radio exchange as one cable runs it, so every cable keeps its own byte pacing and time-outs and
// none waits for another. The child tells the parent what it does through a pipe, one line a message; the
// parent draws one line per cable (live on a terminal, plain lines with the port otherwise), passes a stop
// signal on to every cable and collects what each cable did.
#pragma once

#include <string>
#include <vector>

namespace tool {

// What the parent knows of one cable.
struct CableStatus {
  std::string port;
  int radio = 0;               // the radio in hand on this cable, from 1; 0 before the first
  std::string model;           // the radio's model as the screens name it, empty until it answered
  std::string phase;           // "waiting", "backup", "writing", "verifying", "done", ...
  int blocks = 0;              // blocks of the phase that went through
  std::string last;            // the last radio's result, or the last note
  int succeeded = 0;           // radios that came through whole
  int failed = 0;
  std::vector<std::string> failures;   // "radio 2: why", one for each failed radio
  std::string answer;          // the cable's one-line answer (detect)
  bool ended = false;
  int exit_status = -1;        // of the cable's process; 130 when a stop signal ended it
};

// The messages a cable's process sends (used inside the child).
class CableReporter {
 public:
  explicit CableReporter(int fd) : fd_(fd) {}
  void radio(int n);
  void model(const std::string& text);
  void phase(const std::string& text);
  void blocks(int done);
  void radio_result(bool succeeded, const std::string& text);
  void note(const std::string& text);
  void answer(const std::string& text);

 private:
  void send(char kind, const std::string& text);
  int fd_;
};

// Inside a cable's process: its reporter; nullptr in a program that runs one cable itself.
extern CableReporter* cable_reporter;

struct CableRun {
  std::vector<CableStatus> cables;
  bool interrupted = false;    // a stop signal came
};

struct CableDisplay {
  bool live = false;           // redraw one line per cable in place (standard error is a terminal)
  bool quiet = false;          // nothing but the answers and the results
};

// Starts one process per port, which runs body(port) with cable_reporter set and ends with its result as
// exit status; shows their progress on standard error until every one has ended. SIGINT, SIGTERM and SIGHUP
// are passed on to every cable still running (the first ends each cable's exchange with the end command,
// a second gives up at once).
CableRun run_cables(const std::vector<std::string>& ports, int (*body)(const std::string& port),
                    const CableDisplay& display);

// The line a cable shows: port (padded to `port_width`), radio number, model, phase, bar and blocks, the
// radios done and failed, the last result; at most `width` columns.
std::string cable_line(const CableStatus& c, int width, int port_width);

}  // namespace tool

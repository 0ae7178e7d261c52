// qdxtool detect [--port DEVICE]...: what radio is on each cable, without reading or writing it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/pc.h"
#include "radio/radio_exchange.h"
#include "radio/serial_line.h"
#include "tool/cable_runner.h"
#include "tool/commands.h"
#include "tool/tool_common.h"
#include "tool/tool_radio.h"

namespace tool {
namespace {

const char usage[] =
    "usage: qdxtool detect [--port DEVICE]...\n"
    "Asks the radio on each port for its model: the wake-up, the model query and the end command, nothing\n"
    "read or written. All ports are asked at the same time. One line per port, in the order given: the\n"
    "port, the model and band as the main program names them (HX-310[800MHz], HX-210[400MHz F2] ...; a\n"
    "400 MHz radio of band 1 is F1 or Sp, which only its memory tells), the model code, and whether a\n"
    "read password is set; or \"no radio answered\".\n"
    "  --port DEVICE         a serial device to ask; give it once for each (default: COM1 and COM2 of the\n"
    "                        machine configuration, [serial] in machine.ini)\n"
    "Exit status: 0 every port answered, 1 a port did not, 64 wrong arguments, 130 interrupted.\n";

constexpr int exit_no_answer = exit_problems;

pc::MachineConfig detect_config;

// The model reply in words, with the end command sent: the answer of the port's line.
std::string ask_model() {
  if (send_program_command() != 0) return "no radio answered";
  serial_open(true);
  exchange_user = nullptr;
  ModelCheck model = check_model(0);
  if (model == model_check_no_exchange) {
    send_end_command();
    return "no radio answered the model query (it answered the wake-up)";
  }
  uint8_t reply[model_reply_size];
  for (int i = 0; i < model_reply_size; ++i) reply[i] = last_model_reply[i];
  if (model == model_check_unknown_radio) {
    serial_send(&radio_nak, 1, false);
    send_end_command();
    std::string text;
    for (uint8_t b : reply) text += (b >= 32 && b < 127) ? static_cast<char>(b) : '?';
    return "a radio answered \"" + text + "\", not a model this program knows";
  }
  // The radio waits for the ACK of its reply before it takes the end command.
  wait_tick();
  serial_send(&radio_ack, 1, false);
  uint8_t ignored;
  serial_receive(&ignored, 1);
  wait_tick();
  bool ended = send_end_command() == 0;
  std::string text = screen_model_text(reply) + ", " + std::string(reinterpret_cast<const char*>(reply), 5) +
                     " band " + static_cast<char>(reply[5]) + ", " +
                     (reply[6] == 'Y' ? "read password set" : "no read password");
  if (!ended) text += " (it did not take the end command: switch it off and on)";
  return text;
}

int detect_on_port(const std::string& port) {
  if (access(port.c_str(), F_OK) != 0) {
    cable_reporter->answer("no radio answered (there is no such device)");
    return exit_no_answer;
  }
  RadioOptions o;
  o.port = port;
  o.port_given = true;
  open_line(o, detect_config);
  radio_run.quiet = true;
  if (serial_open(false) == -1) {
    cable_reporter->answer("no radio answered (the device cannot be opened as a serial port)");
    return exit_no_answer;
  }
  std::string answer = ask_model();
  cable_reporter->answer(answer);
  if (exchange_stop_requested) return exit_interrupted;
  return answer.compare(0, 2, "HX") == 0 ? 0 : exit_no_answer;
}

std::vector<std::string> detect_ports;

int command_detect() {
  detect_config = machine_config(false);
  std::vector<std::string> ports = detect_ports;
  if (ports.empty())
    for (const std::string& com : detect_config.com)
      if (!com.empty()) ports.push_back(com);
  if (ports.empty()) throw UsageError("no serial port: give --port DEVICE, or COM1 in the machine configuration");
  for (const std::string& p : ports)
    if (p.empty()) throw UsageError("--port needs a device");
  CableDisplay how;
  how.quiet = true;
  CableRun run = run_cables(ports, detect_on_port, how);
  bool all = true;
  for (const CableStatus& c : run.cables) {
    std::string answer = c.answer.empty() ? "no radio answered" : c.answer;
    if (c.exit_status == exit_interrupted) answer += " (interrupted)";
    std::printf("%s: %s\n", c.port.c_str(), answer.c_str());
    if (c.exit_status != 0) all = false;
  }
  std::fflush(stdout);
  if (run.interrupted) return exit_interrupted;
  return all ? 0 : exit_no_answer;
}

}  // namespace

void register_detect(CLI::App& app) {
  CLI::App* command =
      add_command(app, "detect", "detect [--port DEVICE]...      tell the model of the radio on each port", usage);
  command->add_option("--port", detect_ports);
  on_run(command, [] { return command_detect(); });
}

}  // namespace tool

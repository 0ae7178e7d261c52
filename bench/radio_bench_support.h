// What the radio benchmarks share: the least time a whole Read or Write of the radio exchange takes on
// an ideal line, the programs built beside the benchmark (radiosim, qdxtool) and the CPU time used.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "bench_files.h"
#include "pc/pc.h"
#include "radio/radio_exchange.h"

namespace bench {

// The least time of a transfer on an ideal line: the bytes at 11 bits each (start, 8 data, 2 stop) at
// their baud rate, and every wait_tick of the exchange waiting for the next tick boundary; starting at
// `phase` (0-1) of a tick.
inline double least_time_s(int direction, double phase) {
  const double tick = 1.0 / pc::ticks_per_second;
  double t = phase * tick;
  auto bytes = [&](int count, double baud) { t += count * 11.0 / baud; };
  auto wait_tick = [&] { t = (std::floor(t / tick + 1e-9) + 1) * tick; };
  bytes(7 + 1, 1200);                 // "PROGRAM", ACK
  wait_tick();
  wait_tick();
  bytes(1 + model_reply_size, 9600);  // model query and reply
  wait_tick();
  bytes(2, 9600);                     // ACK and its answer
  wait_tick();
  for (int block = 0; block < radio_block_count; ++block) {
    bytes(direction == 0 ? 4 + 4 + radio_block_length + 2 : 4 + radio_block_length + 1, 9600);
    wait_tick();
  }
  bytes(2, 9600);                     // end command and ACK
  return t - phase * tick;
}

// The least over the moments within a tick the transfer may start at.
inline double least_time_s(int direction) {
  double least = least_time_s(direction, 0);
  for (int i = 1; i < 100; ++i) least = std::min(least, least_time_s(direction, i / 100.0));
  return least;
}

// In a forked child: replaces it by the program built beside the benchmark, with `args`.
[[noreturn]] inline void exec_beside(const char* program, const std::vector<std::string>& args) {
  std::string path = beside_me(program);
  std::vector<std::string> copy = args;
  std::vector<char*> argv{path.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

// Runs a program built beside the benchmark to its end, with `args`, its input and output on /dev/null and
// QDX71R_MACHINE set to `machine` when that is not empty; its exit status, -1 when it did not exit.
inline int run_beside(const char* program, const std::vector<std::string>& args, const std::string& machine = "") {
  pid_t pid = fork();
  if (pid == 0) {
    if (!machine.empty()) setenv("QDX71R_MACHINE", machine.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    exec_beside(program, args);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// radiosim with `args` on a new pseudo-terminal; returns its pid and the path of the pty.
inline pid_t start_radiosim(const std::vector<std::string>& args, std::string* path) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    exec_beside("radiosim", args);
  }
  close(out[1]);
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') *path += c;
  close(out[0]);
  return pid;
}

inline double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace bench

/*
 * Carries bytes between a terminal line and a simulated radio in one single-threaded loop.
 * serve_line waits with ppoll, feeds what it reads to radio_hear, runs the save callbacks and then
 * writes the queued answers. On a pseudo-terminal the rate is read from the line's settings; on a
 * real device the loop holds the rate itself and switches it once the answers are out. Wire pacing
 * rests on time marks in microseconds, all taken from monotonic_us.
 */
#include "sim/sim_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace sim {

namespace {

speed_t speed_of(uint32_t baud) { return baud == 9600 ? B9600 : B1200; }

// Zero VMIN and VTIME let a read return at once, and CLOCAL ignores the modem lines, which a plain
// cable may not drive. TCSADRAIN lets bytes already written leave at the old rate first.
bool set_raw(int fd, uint32_t baud) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | CRTSCTS));
  t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed_of(baud));
  cfsetospeed(&t, speed_of(baud));
  return tcsetattr(fd, TCSADRAIN, &t) == 0;
}

timespec span(uint64_t us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1'000'000);
  ts.tv_nsec = static_cast<long>((us % 1'000'000) * 1000);
  return ts;
}

}  // namespace

uint64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Rounds up, so pacing never runs faster than the line: 9167 us at 1200 baud, 1146 us at 9600. An
// unknown rate (0) costs no time instead of dividing by zero.
uint64_t byte_time_us(uint32_t baud) { return baud ? (11'000'000u + baud - 1) / baud : 0; }

// On Linux the master end reports the settings of the slave, which is how the loop sees the rate
// the PC's program has set.
uint32_t line_baud(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return 0;
  // The radio's UART takes 8 data bits without parity; any other frame arrives as garbage.
  if ((t.c_cflag & CSIZE) != CS8 || (t.c_cflag & PARENB)) return 0;
  switch (cfgetispeed(&t)) {
    case B110: return 110;
    case B150: return 150;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    default: return 0;
  }
}

int open_pty(Pty& pty, char* error) {
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
    // The message is built before close_pty runs, as closing may change errno.
    snprintf(error, 160, "cannot open a pseudo-terminal: %s", strerror(errno));
    close_pty(pty);
    return 1;
  }
  const char* name = ptsname(pty.master);
  if (!name) {
    snprintf(error, 160, "cannot name the pseudo-terminal: %s", strerror(errno));
    close_pty(pty);
    return 1;
  }
  snprintf(pty.path, sizeof pty.path, "%s", name);
  pty.slave = open(pty.path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0 || !set_raw(pty.slave, 1200)) {
    snprintf(error, 160, "cannot set up %s: %s", pty.path, strerror(errno));
    close_pty(pty);
    return 1;
  }
  // With a full buffer a write then fails with EAGAIN instead of blocking the loop, and the byte
  // stays queued.
  fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  return 0;
}

// Also serves a half-opened pair, and the -1 makes a second call harmless.
void close_pty(Pty& pty) {
  if (pty.slave >= 0) close(pty.slave);
  if (pty.master >= 0) close(pty.master);
  pty.slave = pty.master = -1;
}

int open_line_device(const char* path, char* error) {
  // O_NONBLOCK also keeps the open from waiting for a carrier signal.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    snprintf(error, 160, "cannot open %s: %s", path, strerror(errno));
    return -1;
  }
  if (!isatty(fd) || !set_raw(fd, 1200)) {
    snprintf(error, 160, "%s is not a serial line", path);
    close(fd);
    return -1;
  }
  tcflush(fd, TCIOFLUSH);
  return fd;
}

int serve_line(int fd, Radio& radio, const LineOptions& options) {
  uint32_t own_baud = 1200;       // a real device: the rate the radio has set
  uint64_t rx_free = 0;           // wire: when the last byte from the PC has fully arrived
  uint64_t tx_free = 0;           // wire: when the last answer byte has fully gone out
  uint64_t eligible = 0;          // answers may start once the command that asked for them has arrived
  uint8_t buffer[512];
  uint32_t baud = 0;
  // Wire: when the next answer byte has fully gone out.
  auto next_answer_done = [&] { return std::max(tx_free, eligible) + byte_time_us(baud); };
  for (;;) {
    uint64_t now = monotonic_us();
    baud = options.pty ? line_baud(fd) : own_baud;
    bool pending = radio_pending(radio) > 0;
    uint64_t due = 0;
    if (pending && options.wire) due = next_answer_done();

    pollfd fds[2] = {{fd, POLLIN, 0}, {options.stop_fd, POLLIN, 0}};
    // A line can nearly always take output, so asking for POLLOUT with nothing due would make
    // ppoll return at once, round after round.
    if (pending && (!options.wire || now >= due)) fds[0].events |= POLLOUT;
    timespec wait_for = span(due > now ? due - now : 0);
    bool timed = pending && options.wire && due > now;
    int n = ppoll(fds, options.stop_fd >= 0 ? 2 : 1, timed ? &wait_for : nullptr, nullptr);
    if (n < 0 && errno != EINTR) return 1;
    if (options.stop_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) return 0;
    now = monotonic_us();

    if (fds[0].revents & POLLIN) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno != EAGAIN && errno != EINTR) return 1;
      // Read again, because the PC may have changed the rate while ppoll was waiting.
      baud = options.pty ? line_baud(fd) : own_baud;
      for (ssize_t i = 0; i < got; ++i) {
        uint64_t heard = now;
        if (options.wire) {
          // Bytes read together are spread out as a line would deliver them: three at 1200 baud on
          // a quiet line are heard 9167, 18334 and 27501 us from now.
          rx_free = (rx_free > now ? rx_free : now) + byte_time_us(baud);
          heard = rx_free;
        }
        radio_hear(radio, buffer[i], baud, heard);
        eligible = heard;
      }
      if (radio.ended) {
        // Cleared before the callback, so each ended session is reported once. Answers queued by
        // the bytes just read go out only after the callbacks return.
        radio.ended = false;
        if (options.written) options.written(radio, options.context);
      }
      if (radio.tuning_changed) {
        radio.tuning_changed = false;
        if (options.tuned) options.tuned(radio, options.context);
      }
    } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      // Reached only when there is no input to read, so bytes sent before a hang-up are still
      // heard.
      return 1;
    }

    // Answers go out: all at once, or on the wire one byte when its time has come.
    now = monotonic_us();
    while (radio_pending(radio) > 0) {
      if (options.wire) {
        uint64_t at = next_answer_done();
        if (now < at) break;
        tx_free = at;
      }
      // Only looked at here; radio_take removes it after a successful write, so a full line loses
      // no answer.
      uint8_t b = static_cast<uint8_t>(radio.out[radio.out_head]);
      ssize_t w = write(fd, &b, 1);
      if (w != 1) {
        if (w < 0 && errno != EAGAIN && errno != EINTR) return 1;
        break;
      }
      radio_take(radio);
      if (options.wire) break;
    }
    // A real radio changes its own rate once its answer is out.
    if (!options.pty && radio_pending(radio) == 0 && radio_listen_baud(radio) != own_baud) {
      // Changing the rate while the last answer byte is still going out would garble it.
      tcdrain(fd);
      own_baud = radio_listen_baud(radio);
      set_raw(fd, own_baud);
    }
  }
}

}  // namespace sim

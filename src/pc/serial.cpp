#include "pc/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/config.h"
#include "pc/pc.h"

namespace pc {

namespace {

// A termios device: a serial port, a USB cable or the slave end of a pseudo-terminal.
class TtyDevice : public SerialDevice {
 public:
  explicit TtyDevice(int fd) : fd_(fd) {}
  ~TtyDevice() override {
    // The exclusive mode belongs to the terminal, not to this descriptor: a pseudo-terminal whose other side
    // stays open would keep it after the close.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
  }

  bool set_line(const LineSettings& line) override {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS));
    t.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[line.data_bits - 5];
    if (line.parity) t.c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
    if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t speed = speed_of(line.baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Bytes still going out keep the old rate, as a UART finishes its character before it is reprogrammed.
    return tcsetattr(fd_, TCSADRAIN, &t) == 0;
  }

  bool send(uint8_t byte) override {
    ssize_t n = write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) gone_ = true;
    return false;
  }

  int receive() override {
    if (head_ == tail_) {
      ssize_t n = read(fd_, buffer_, sizeof buffer_);
      if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EINTR) gone_ = true;
        return -1;
      }
      head_ = 0;
      tail_ = static_cast<int>(n);
    }
    return buffer_[head_++];
  }

  void wait(uint64_t deadline_us, bool for_send) override {
    uint64_t now = backend()->now_us();
    if (now >= deadline_us || gone_) return;
    pollfd p{fd_, static_cast<short>(for_send ? POLLOUT : POLLIN), 0};
    int ms = static_cast<int>((deadline_us - now + 999) / 1000);
    poll(&p, 1, ms);
  }

  void set_modem_control(uint8_t mcr) override {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return;  // a pseudo-terminal has no modem lines
    bits = (mcr & mcr_dtr) ? (bits | TIOCM_DTR) : (bits & ~TIOCM_DTR);
    bits = (mcr & mcr_rts) ? (bits | TIOCM_RTS) : (bits & ~TIOCM_RTS);
    ioctl(fd_, TIOCMSET, &bits);
  }

  bool gone() const { return gone_; }

 private:
  static speed_t speed_of(uint32_t baud) {
    switch (baud) {
      case 110: return B110;
      case 150: return B150;
      case 300: return B300;
      case 600: return B600;
      case 1200: return B1200;
      case 2400: return B2400;
      case 4800: return B4800;
      default: return B9600;
    }
  }

  int fd_;
  bool gone_ = false;
  uint8_t buffer_[64];
  int head_ = 0;
  int tail_ = 0;
};

struct Port {
  SerialDevice* attached = nullptr;
  TtyDevice* own = nullptr;
  int pending = -1;        // a byte taken from the device to answer "data ready" at initialisation
  uint8_t mcr = 0;
  uint8_t settings = 0;
  uint32_t baud = 0;
};

Port ports[2];
PortFault faults[2];
SerialOpenFunction open_function = nullptr;
FILE* trace = nullptr;
uint64_t trace_start_us = 0;

void close_own(Port& p) {
  delete p.own;
  p.own = nullptr;
}

uint8_t problem_of_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO: return port_missing;
    case EACCES:
    case EPERM:
    case EROFS: return port_no_permission;
    case EBUSY:
    case EWOULDBLOCK: return port_in_use;
    case EISDIR:
    case ENOTTY: return port_not_a_terminal;
    default: return port_failed;
  }
}

// Opens `path` as a serial port held by this program alone: the descriptor, or -1 with `fault` saying why.
int open_exclusively(const std::string& path, PortFault* fault) {
  *fault = PortFault{port_ok, 0};
  if (path.empty()) {
    fault->problem = port_not_configured;
    return -1;
  }
  // Without blocking: a FIFO or a modem line without carrier must not hang the program.
  const int flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = open_function ? open_function(path.c_str(), flags) : open(path.c_str(), flags);
  if (fd < 0) {
    *fault = PortFault{problem_of_errno(errno), errno};
    return -1;
  }
  int error = 0;
  if (!isatty(fd))
    error = ENOTTY;
  else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    error = errno;
  else if (ioctl(fd, TIOCEXCL) != 0)
    error = errno;
  if (error) {
    close(fd);
    *fault = PortFault{problem_of_errno(error), error};
    return -1;
  }
  return fd;
}

// The device a port is joined to, opening the configured one when needed; nullptr when there is none.
SerialDevice* device(int port) {
  Port& p = ports[port];
  if (p.attached) return p.attached;
  if (p.own && p.own->gone()) close_own(p);
  if (!p.own) {
    int fd = open_exclusively(machine.com[port], &faults[port]);
    if (fd < 0) return nullptr;
    tcflush(fd, TCIFLUSH);  // a UART holds nothing from before the program started
    p.own = new TtyDevice(fd);
    p.mcr = mcr_dtr | mcr_rts;  // opening a tty raises both
    p.pending = -1;
  }
  return p.own;
}

bool valid(int port) { return port == 0 || port == 1; }

// The port whose modem control register is at I/O port `io`; -1 for any other I/O port.
int port_of_register(uint16_t io) { return io == 0x3FC ? 0 : io == 0x2FC ? 1 : -1; }

void write_trace(int port, const char* what, int byte) {
  if (machine.serial_trace.empty()) return;
  uint64_t now = backend() ? backend()->now_us() : 0;
  if (!trace) {
    trace = fopen(machine.serial_trace.c_str(), "a");
    if (!trace) return;
    trace_start_us = now;
    LocalTime t = backend() ? backend()->local_time() : LocalTime{};
    fprintf(trace, "# serial trace %04d-%02d-%02d %02d:%02d:%02d: seconds, port, baud, direction, byte\n", t.year,
            t.month, t.day, t.hour, t.minute, t.second);
  }
  double seconds = static_cast<double>(now - trace_start_us) / 1e6;
  const Port& p = ports[port];
  if (byte < 0) {
    fprintf(trace, "%10.4f COM%d %4u %s %02X\n", seconds, port + 1, p.baud, what, p.settings);
  } else {
    char shown = (byte >= 32 && byte < 127) ? static_cast<char>(byte) : '.';
    fprintf(trace, "%10.4f COM%d %4u %s %02X %c\n", seconds, port + 1, p.baud, what, byte, shown);
  }
  fflush(trace);
}

void set_mcr(int port, uint8_t mcr) {
  Port& p = ports[port];
  if (p.mcr == mcr) return;
  p.mcr = mcr;
  if (SerialDevice* d = device(port)) d->set_modem_control(mcr);
}

// The BIOS's own time-out for one attempt: the next timer tick.
uint64_t next_tick_us() {
  uint64_t now = backend()->now_us();
  uint64_t tick = static_cast<uint64_t>(static_cast<double>(now) * ticks_per_second / 1e6) + 1;
  return static_cast<uint64_t>(static_cast<double>(tick) * 1e6 / ticks_per_second) + 1;
}

// Sleeps on the device (and lets the back end's clock move) until `ready` holds or the next tick passes.
template <typename Ready>
bool wait_until_tick(SerialDevice* d, bool for_send, Ready ready) {
  uint64_t deadline = next_tick_us();
  backend()->present();
  bool done = false;
  for (;;) {
    if ((done = ready())) break;
    if (backend()->now_us() >= deadline) break;
    if (d) d->wait(deadline, for_send);
    if ((done = ready())) break;
    backend()->wait(deadline, false);
  }
  // Ticks that passed while waiting count before the caller resets its time-out.
  service_timer();
  return done;
}

}  // namespace

LineSettings decode_line_settings(uint8_t al) {
  static const uint32_t rates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  static const uint8_t parities[] = {0, 1, 0, 2};
  return {rates[al >> 5], static_cast<uint8_t>(5 + (al & 3)), parities[(al >> 3) & 3],
          static_cast<uint8_t>((al & 4) ? 2 : 1)};
}

PortFault serial_port_fault(int port) { return valid(port) ? faults[port] : PortFault{port_not_configured, 0}; }

const char* describe_port_fault(int port, const PortFault& fault, int width, char* out, int size) {
  const size_t n = static_cast<size_t>(size);
  out[0] = 0;
  if (fault.problem == port_ok) return out;
  const std::string device = valid(port) ? machine.com[port] : std::string();
  const int com = port + 1;
  // The whole sentence after "COMx (DEVICE)", and the one without the device for a narrow box.
  char whole[200], narrow[80];
  switch (fault.problem) {
    case port_not_configured:
      std::snprintf(out, n, "COM%d has no device in the machine configuration ([serial] COM%d =)", com, com);
      if (width > 0) std::snprintf(out, n, "COM%d has no device set up", com);
      return out;
    case port_missing:
      std::snprintf(whole, sizeof whole, " does not exist");
      std::snprintf(narrow, sizeof narrow, ": the device does not exist");
      break;
    case port_not_a_terminal:
      std::snprintf(whole, sizeof whole, " is not a serial port (not a terminal device)");
      std::snprintf(narrow, sizeof narrow, " is not a serial port");
      break;
    case port_no_permission:
      std::snprintf(whole, sizeof whole,
                    ": permission denied; serial ports are for the dialout group: sudo usermod -aG dialout $USER,"
                    " then log in again");
      std::snprintf(narrow, sizeof narrow, ": permission denied (dialout group)");
      break;
    case port_in_use:
      std::snprintf(whole, sizeof whole, " is in use by another program");
      std::snprintf(narrow, sizeof narrow, " is in use by another program");
      break;
    default:
      std::snprintf(whole, sizeof whole, ": %s", std::strerror(fault.error));
      std::snprintf(narrow, sizeof narrow, ": %s", std::strerror(fault.error));
      break;
  }
  int length = std::snprintf(out, n, "COM%d (%s)%s", com, device.c_str(), whole);
  if (width > 0 && length > width) {
    // The short form with the device where it fits, else without it.
    length = std::snprintf(out, n, "COM%d (%s)%s", com, device.c_str(), narrow);
    if (length > width) length = std::snprintf(out, n, "COM%d%s", com, narrow);
    if (length > width && width < size) out[width] = 0;
  }
  return out;
}

void set_serial_open_function(SerialOpenFunction f) { open_function = f; }

void attach_serial_device(int port, SerialDevice* dev) {
  if (!valid(port)) return;
  Port& p = ports[port];
  close_own(p);
  p.attached = dev;
  p.pending = -1;
  faults[port] = PortFault{};
}

uint8_t bios_serial_init(int port, uint8_t settings) {
  if (!valid(port)) return line_timeout;
  service_timer();
  Port& p = ports[port];
  SerialDevice* d = device(port);
  if (!d) return line_timeout;
  LineSettings line = decode_line_settings(settings);
  if (!d->set_line(line)) return line_timeout;
  p.settings = settings;
  p.baud = line.baud;
  write_trace(port, "init", -1);
  if (p.pending < 0) p.pending = d->receive();
  uint8_t status = line_thr_empty | line_tsr_empty;
  if (p.pending >= 0) status |= line_data_ready;
  return status;
}

uint8_t bios_serial_send(int port, uint8_t byte) {
  if (!valid(port)) return line_timeout;
  service_timer();
  // The BIOS raises DTR and RTS before it sends.
  set_mcr(port, static_cast<uint8_t>(ports[port].mcr | mcr_dtr | mcr_rts));
  SerialDevice* d = device(port);
  bool sent = wait_until_tick(d, true, [&] { return d && d->send(byte); });
  if (!sent) return line_timeout | line_thr_empty | line_tsr_empty;
  write_trace(port, "TX", byte);
  return line_thr_empty | line_tsr_empty;
}

uint16_t bios_serial_receive(int port) {
  if (!valid(port)) return static_cast<uint16_t>(line_timeout << 8);
  service_timer();
  Port& p = ports[port];
  // The BIOS raises DTR and drops RTS before it receives.
  set_mcr(port, static_cast<uint8_t>((p.mcr & ~(mcr_dtr | mcr_rts)) | mcr_dtr));
  SerialDevice* d = device(port);
  int byte = -1;
  bool got = wait_until_tick(d, false, [&] {
    if (p.pending >= 0) {
      byte = p.pending;
      p.pending = -1;
    } else if (d) {
      byte = d->receive();
    }
    return byte >= 0;
  });
  if (!got) return static_cast<uint16_t>(line_timeout << 8);
  write_trace(port, "RX", byte);
  return static_cast<uint16_t>(((line_thr_empty | line_tsr_empty) << 8) | byte);
}

void bios_serial_extended(int /*port*/, uint8_t /*al*/) {}

uint8_t io_read(uint16_t io) {
  int port = port_of_register(io);
  if (port < 0 || !device(port)) return 0xFF;  // nothing answers on the bus
  return ports[port].mcr;
}

void io_write(uint16_t io, uint8_t value) {
  int port = port_of_register(io);
  if (port < 0 || !device(port)) return;
  set_mcr(port, value);
}

void serial_reset() {
  for (Port& p : ports) {
    close_own(p);
    p = Port{};
  }
  for (PortFault& f : faults) f = PortFault{};
  if (trace) fclose(trace);
  trace = nullptr;
}

}  // namespace pc

// The serial line: the ports of the stand-in PC (termios, modem control, trace) and the byte-at-a-time
// driver with its tick-based time-outs, on the scripted PC's virtual clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/serial.h"
#include "radio/radio_exchange.h"
#include "radio/serial_line.h"
#include "sim/sim_line.h"
#include "state/state.h"
#include "support/scripted_pc.h"
#include "ui/keys.h"

namespace {

// Runs the byte-at-a-time serial driver against recording devices and checks what reached the line
// and how much virtual time passed. A test attaches a device to a port, may queue bytes with due
// times, calls the driver and then compares the device's records with the driver's return value
// and count. The driver also reads global switches for the port, the companion role, the short
// time-out and the abort, so the fixture sets them back around each test. Device times and the
// fixture's clock readings share one virtual time line; the pseudo-terminal test instead exchanges
// its bytes through the real kernel.
constexpr double tick_ms = 1000.0 / pc::ticks_per_second;

// A device that records what the PC does and delivers bytes at set moments of the virtual clock.
class TestDevice : public pc::SerialDevice {
 public:
  // The port exists as long as this object does: construction attaches it, destruction detaches
  // it. Port 0 is COM1 and port 1 is COM2. Loops build a new device in each pass, which also gives
  // them empty records.
  explicit TestDevice(int port) : port_(port) { pc::attach_serial_device(port, this); }
  ~TestDevice() override { pc::attach_serial_device(port_, nullptr); }

  bool takes_bytes = true;
  std::vector<pc::LineSettings> lines;
  std::vector<uint8_t> sent;
  // Runs parallel to `sent`: entry i is the time of byte i. A refused byte enters neither list.
  std::vector<uint64_t> sent_at_ms;
  // -1 means that no modem control write has reached the device; a written register value is 0 to
  // 255.
  int modem_control = -1;
  // Only the front entry is looked at, so queue bytes in order of time. An early byte behind a
  // late one stays hidden until the late one is due.
  std::deque<std::pair<uint64_t, uint8_t>> arriving;   // (virtual ms, byte)
  // SIZE_MAX is a count that `sent` does not reach, so a device does not pause unless a test asks
  // for it.
  size_t pause_after = SIZE_MAX;
  uint64_t pause_ms = 0;
  uint64_t paused_at_ms = 0;

  void deliver(uint64_t at_ms, uint8_t byte) { arriving.push_back({at_ms, byte}); }

  bool set_line(const pc::LineSettings& line) override {
    lines.push_back(line);
    return true;
  }
  // False means "not taken", and the caller has to offer the same byte again. The pause starts at
  // the first refused offer, not when the previous byte went out: with `pause_ms` 500 and a first
  // refusal at 1000 ms, the byte is taken from 1500 ms on. The count then moves past
  // `pause_after`, so there is no second pause.
  bool send(uint8_t byte) override {
    if (!takes_bytes) return false;
    // A line that stops taking bytes for a while after `pause_after` of them (the radio's buffer is full).
    if (sent.size() == pause_after) {
      uint64_t now_ms = pc::backend()->now_us() / 1000;
      if (!paused_at_ms) paused_at_ms = now_ms;
      if (now_ms < paused_at_ms + pause_ms) return false;
    }
    sent.push_back(byte);
    sent_at_ms.push_back(pc::backend()->now_us() / 1000);
    return true;
  }
  int receive() override {
    // Due times are in ms and the clock is in us: a byte due at 80 ms can be read from 80000 us
    // on. -1 means nothing is there yet.
    if (arriving.empty() || arriving.front().first * 1000 > pc::backend()->now_us()) return -1;
    uint8_t b = arriving.front().second;
    arriving.pop_front();
    return b;
  }
  // Neither blocks nor moves the clock itself, so a long time-out costs the test no real waiting
  // in the device.
  void wait(uint64_t, bool) override {}
  void set_modem_control(uint8_t mcr) override { modem_control = mcr; }

 private:
  int port_;
};

// `byte` arrives now and is the next byte received.
void expect_next_byte(TestDevice& device, uint8_t byte) {
  // Time 0 is never in the future, so the byte is due at once. It still queues behind bytes that
  // were not read.
  device.deliver(0, byte);
  uint8_t b = 0;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(serial_receive(&b, 1), 0);
  EXPECT_EQ(b, byte);
}

class SerialLine : public ::testing::Test {
 protected:
  // The globals outlive a test, so each one starts from COM1, not the companion, with the long
  // time-out.
  void SetUp() override {
    pc::serial_reset();
    com_port = 0;
    is_companion = 0;
    serial_short_timeout = 0;
  }
  void TearDown() override {
    pc::serial_reset();
    // Cleared here as well as in the abort test, because a failed ASSERT could leave a test early
    // and a set flag would cut short the waits of the next one.
    serial_abort = 0;
    is_companion = 0;
    serial_short_timeout = 0;
  }
  double elapsed_ticks(uint64_t since_ms) const { return static_cast<double>(pc.now_ms() - since_ms) / tick_ms; }

  // Shares its name with the namespace: `pc.` is this member, while `pc::` still finds the
  // namespace.
  testpc::ScriptedPc pc;
};

TEST_F(SerialLine, SettingsBytesDecodeAsTheBiosTakesThem) {
  // The byte packs baud in bits 7-5, parity in 4-3, stop bits in 2 and word length in 1-0. 0xBA is
  // 101 11 0 10: 2400 baud, even parity (2), one stop bit, 7 data bits. 0x4C is 010 01 1 00: 300
  // baud, odd parity (1), two stop bits, 5 data bits.
  struct Case {
    uint8_t al;
    uint32_t baud;
    uint8_t data_bits, parity, stop_bits;
  } cases[] = {
      {line_slow, 1200, 8, 0, 2}, {line_fast, 9600, 8, 0, 2}, {0x03, 110, 8, 0, 1},
      {0xBA, 2400, 7, 2, 1},      {0x4C, 300, 5, 1, 2},
  };
  for (const Case& c : cases) {
    pc::LineSettings s = pc::decode_line_settings(c.al);
    // The cast makes the stream print a number; a uint8_t would come out as a character.
    EXPECT_EQ(s.baud, c.baud) << std::hex << int(c.al);
    EXPECT_EQ(s.data_bits, c.data_bits) << std::hex << int(c.al);
    EXPECT_EQ(s.parity, c.parity) << std::hex << int(c.al);
    EXPECT_EQ(s.stop_bits, c.stop_bits) << std::hex << int(c.al);
  }
}

TEST_F(SerialLine, OpenSetsTheSelectedPortSlowOrFast) {
  TestDevice com1(0), com2(1);
  com_port = 1;
  EXPECT_EQ(serial_open(false), 0);
  EXPECT_EQ(serial_open(true), 0);
  ASSERT_EQ(com2.lines.size(), 2u);
  EXPECT_TRUE(com1.lines.empty());
  EXPECT_EQ(com2.lines[0].baud, 1200u);
  EXPECT_EQ(com2.lines[1].baud, 9600u);
  for (const pc::LineSettings& l : com2.lines) {
    EXPECT_EQ(l.data_bits, 8);
    EXPECT_EQ(l.parity, 0);
    EXPECT_EQ(l.stop_bits, 2);
  }
}

TEST_F(SerialLine, PseudoTerminalIsRawEightBitsTwoStopBits) {
  sim::Pty pty;
  char error[160];
  ASSERT_EQ(sim::open_pty(pty, error), 0) << error;
  pc::machine.com[0] = pty.path;

  // The second pass opens a port that is already open, so the speed has to change on a live line
  // too.
  for (bool fast : {false, true}) {
    ASSERT_EQ(serial_open(fast), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), fast ? B9600 : B1200);
    EXPECT_EQ(cfgetispeed(&t), fast ? B9600 : B1200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(sim::line_baud(pty.master), fast ? 9600u : 1200u);
  }

  // Bytes go through both ways, unchanged (no CR/LF translation in raw mode).
  const uint8_t out[] = {'R', 0x0D, 0x0A, 0xFF, 0x00};
  ASSERT_EQ(serial_send(out, sizeof out, false), 0);
  uint8_t seen[8] = {};
  ssize_t n = 0;
  // The virtual clock does not drive the kernel, so this polls in real time, up to 100 tries with
  // 1 ms sleeps. A read may bring only part of the bytes; each one appends at `n`.
  for (int tries = 0; tries < 100 && n < static_cast<ssize_t>(sizeof out); ++tries) {
    ssize_t got = read(pty.master, seen + n, sizeof seen - static_cast<size_t>(n));
    if (got > 0) n += got;
    else usleep(1000);
  }
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof out));
  EXPECT_EQ(std::memcmp(seen, out, sizeof out), 0);
  // Bytes a cooked terminal would alter: 0x0D could turn into 0x0A, and 0x11 (XON) could be
  // swallowed by flow control.
  const uint8_t answer[] = {0x06, 0x0D, 0x11};
  ASSERT_EQ(write(pty.master, answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
  uint8_t in[3] = {};
  ASSERT_EQ(serial_receive(in, 3), 0);
  EXPECT_EQ(std::memcmp(in, answer, 3), 0);
  pc::serial_reset();
  sim::close_pty(pty);
}

TEST_F(SerialLine, OpenClearsDtrAndRtsOfTheSecondPortWhicheverPortIsSelected) {
  for (int selected : {0, 1}) {
    pc::serial_reset();
    TestDevice com1(0), com2(1);
    // 0x2FC is the modem control register of COM2 and 0x3FC that of COM1. Clearing bits 0 and 1
    // (DTR, RTS) turns 0x0B into 0x08, which leaves OUT2 up.
    pc::io_write(0x2FC, 0x0B);  // DTR, RTS and OUT2 up
    pc::io_write(0x3FC, 0x0B);
    com_port = static_cast<uint8_t>(selected);
    ASSERT_EQ(serial_open(true), 0);
    EXPECT_EQ(pc::io_read(0x2FC), 0x08) << "COM" << selected + 1 << " selected";
    EXPECT_EQ(com2.modem_control, 0x08);
    EXPECT_EQ(pc::io_read(0x3FC), 0x0B) << "the first port keeps its lines";
  }
}

TEST_F(SerialLine, CompanionLeavesTheModemControlAlone) {
  TestDevice com1(0), com2(1);
  pc::io_write(0x2FC, 0x03);
  is_companion = 1;
  ASSERT_EQ(serial_open(false), 0);
  EXPECT_EQ(pc::io_read(0x2FC), 0x03);
}

TEST_F(SerialLine, MissingPortReadsAsFloatingBusAndDoesNotAnswer) {
  TestDevice com1(0);
  EXPECT_EQ(pc::io_read(0x2FC), 0xFF);
  EXPECT_EQ(serial_open(true), 0) << "COM1 is there; the missing COM2 only ignores the write";
  com_port = 1;
  EXPECT_EQ(serial_open(true), -1);
}

TEST_F(SerialLine, ByteLeftBeforeOpenIsThrownAway) {
  TestDevice com1(0);
  // Already due when the port opens. If the open kept it, the helper below would receive 0x55
  // instead of 0x06.
  com1.deliver(0, 0x55);
  ASSERT_EQ(serial_open(true), 0);
  expect_next_byte(com1, 0x06);
}

TEST_F(SerialLine, SendWithNothingConnectedTimesOutAfter85Ticks) {
  TestDevice com1(0);
  com1.takes_bytes = false;
  const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  uint64_t start = pc.now_ms();
  EXPECT_EQ(serial_send(wake_up, 7, false), 1);
  EXPECT_EQ(serial_count, 0);
  // The lower bound proves the full wait; the three ticks above it leave room for the driver's
  // polling.
  EXPECT_GE(elapsed_ticks(start), 85.0);
  EXPECT_LE(elapsed_ticks(start), 88.0);
  EXPECT_EQ(pc.waits_for_keys(), 0) << "the wait never asks for a key";
}

// A stop that cannot wait for a time-out (set from a signal handler) ends every wait of the line at once.
TEST_F(SerialLine, AbortEndsSendReceiveAndDiscardAtOnce) {
  TestDevice com1(0);
  com1.takes_bytes = false;
  serial_abort = 1;
  const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  uint64_t start = pc.now_ms();
  EXPECT_EQ(serial_send(wake_up, 7, false), 1);
  EXPECT_LE(elapsed_ticks(start), 2.0) << "send";
  uint8_t buffer[4];
  start = pc.now_ms();
  EXPECT_EQ(serial_receive(buffer, 4), 1);
  EXPECT_LE(elapsed_ticks(start), 2.0) << "receive";
  // A radio that keeps talking for some 36 ticks.
  for (int i = 0; i < 200; ++i) com1.deliver(start + static_cast<uint64_t>(i * 10), 0x55);
  // The last byte is due 1990 ms after the first, so a discard that ignored the flag would go on
  // far beyond the two ticks allowed.
  start = pc.now_ms();
  serial_discard_input();
  EXPECT_LE(elapsed_ticks(start), 2.0) << "discard";
  serial_abort = 0;
}

TEST_F(SerialLine, SendTriesAByteAgainUntilTheLineTakesItOrTheTimeOutComes) {
  // The pauses lie on both sides of the 85-tick limit. After 30 or 84 ticks the fourth byte still
  // goes out and the other three follow; at 100 ticks the driver gives up with result 1 and a
  // count of 3.
  struct Case {
    double pause_ticks;
    int result;
    size_t sent;
  } cases[] = {{30, 0, 7}, {84, 0, 7}, {100, 1, 3}};
  const uint8_t wake_up[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause_ticks);
    TestDevice com1(0);
    com1.pause_after = 3;
    com1.pause_ms = static_cast<uint64_t>(c.pause_ticks * tick_ms);
    uint64_t start = pc.now_ms();
    EXPECT_EQ(serial_send(wake_up, 7, false), c.result);
    EXPECT_EQ(serial_count, c.sent);
    ASSERT_EQ(com1.sent.size(), c.sent);
    EXPECT_EQ(std::string(com1.sent.begin(), com1.sent.end()), std::string("PROGRAM").substr(0, c.sent))
        << "every byte once, in order";
    double waited = elapsed_ticks(start);
    if (c.result == 0) {
      EXPECT_GE(waited, c.pause_ticks);
    } else {
      EXPECT_GE(waited, 85.0);
      EXPECT_LE(waited, 88.0);
    }
  }
}

TEST_F(SerialLine, ReceiveTimeOutIsLongUnlessTheCompanionSwitchesTheShortOneOn) {
  // The four combinations of the two flags: only both together give 12 ticks, so the short switch
  // alone has no effect outside the companion.
  struct Case {
    uint8_t companion, short_on;
    double ticks;
  } cases[] = {{0, 0, 85}, {0, 1, 85}, {1, 0, 85}, {1, 1, 12}};
  for (const Case& c : cases) {
    TestDevice com1(0);
    is_companion = c.companion;
    serial_short_timeout = c.short_on;
    uint8_t buffer[4];
    uint64_t start = pc.now_ms();
    EXPECT_EQ(serial_receive(buffer, 4), 1);
    EXPECT_GE(elapsed_ticks(start), c.ticks) << int(c.companion) << int(c.short_on);
    EXPECT_LE(elapsed_ticks(start), c.ticks + 3) << int(c.companion) << int(c.short_on);
  }
}

TEST_F(SerialLine, TimeOutCountsFromTheLastByteThatWentThrough) {
  TestDevice com1(0);
  uint64_t start = pc.now_ms();
  // A byte every 80 ticks: slow, but never 85 ticks without one.
  for (int i = 1; i <= 5; ++i) com1.deliver(start + static_cast<uint64_t>(i * 80 * tick_ms), static_cast<uint8_t>(i));
  uint8_t buffer[6] = {};
  // The five bytes take 400 ticks in total, far over 85, so this passes only if each byte restarts
  // the time-out. The bound below is 399 because the due times are cut to whole milliseconds.
  EXPECT_EQ(serial_receive(buffer, 5), 0);
  EXPECT_GE(elapsed_ticks(start), 399.0);
  EXPECT_EQ(buffer[4], 5);

  // Sixteen bytes of seventeen: the count tells how far it came.
  for (int i = 0; i < 16; ++i) com1.deliver(0, static_cast<uint8_t>(i));
  uint8_t block[17];
  // The seventeenth byte never comes: the result is 1, but the sixteen received bytes stay in the
  // buffer and are counted.
  EXPECT_EQ(serial_receive(block, 17), 1);
  EXPECT_EQ(serial_count, 16);
  EXPECT_EQ(block[15], 15);
}

TEST_F(SerialLine, PacedSendWaitsTwoTicksAfterEveryByte) {
  TestDevice com1(0);
  const uint8_t bytes[] = {0x1D, 0x0C, 0x05};
  ASSERT_EQ(serial_send(bytes, 3, true), 0);
  ASSERT_EQ(com1.sent_at_ms.size(), 3u);
  for (int i = 1; i < 3; ++i) {
    // Two timer ticks counted from somewhere inside a tick last between one and two full periods,
    // hence 0.9 to 2.1 with a little room for millisecond rounding.
    double gap = static_cast<double>(com1.sent_at_ms[i] - com1.sent_at_ms[i - 1]) / tick_ms;
    EXPECT_GE(gap, 0.9) << i;
    EXPECT_LE(gap, 2.1) << i;
  }
  uint64_t before = pc.now_ms();
  ASSERT_EQ(serial_send(bytes, 3, false), 0);
  EXPECT_EQ(pc.now_ms(), before) << "an unpaced send does not wait";
}

TEST_F(SerialLine, WaitTickReturnsAtTheNextTimerTick) {
  // The number of whole ticks since the clock's zero; it goes up by one exactly at a tick
  // boundary.
  auto tick_number = [&] { return static_cast<uint64_t>(static_cast<double>(pc.now_us()) * pc::ticks_per_second / 1e6); };
  pc.advance_ms(20);  // somewhere inside a tick
  for (int i = 0; i < 5; ++i) {
    uint64_t before = tick_number();
    uint64_t start_us = pc.now_us();
    wait_tick();
    EXPECT_EQ(tick_number(), before + 1);
    EXPECT_LE(static_cast<double>(pc.now_us() - start_us) / 1000.0, tick_ms + 0.01);
    // Moves on by 0, 7, 14, 21 and 28 ms, so the waits start at different places in a tick. The 0
    // makes the second wait start right at a boundary, where it must still last a whole tick.
    pc.advance_ms(static_cast<uint64_t>(i * 7));
  }
}

TEST_F(SerialLine, DiscardThrowsAwayWhatIsLeftUntilTheLineIsQuiet) {
  TestDevice com1(0);
  for (int i = 0; i < 10; ++i) com1.deliver(0, static_cast<uint8_t>(0x80 + i));
  uint64_t start = pc.now_ms();
  EXPECT_EQ(serial_discard_input(), 10);
  EXPECT_LE(elapsed_ticks(start), 3.1);
  expect_next_byte(com1, 0x06);
}

TEST_F(SerialLine, TraceFileHoldsEveryByteWithDirectionTimeAndBaudRate) {
  std::string path = pc.root() + "/trace.txt";
  TestDevice com1(0);
  // Set before the first open, since the trace has to contain that initialisation.
  pc::machine.serial_trace = path;
  ASSERT_EQ(serial_open(false), 0);
  const uint8_t p = 'P';
  ASSERT_EQ(serial_send(&p, 1, false), 0);
  ASSERT_EQ(serial_open(true), 0);
  com1.deliver(0, 0x06);
  uint8_t b;
  ASSERT_EQ(serial_receive(&b, 1), 0);
  pc::serial_reset();

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << "header, two initialisations, one byte each way";
  EXPECT_EQ(lines[0].rfind("# serial trace", 0), 0u);
  // 87 and E7 are the settings bytes in hex. They differ only in the top three bits, 100 for 1200
  // baud and 111 for 9600.
  EXPECT_NE(lines[1].find("COM1 1200 init 87"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("COM1 1200 TX 50 P"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("COM1 9600 init E7"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("COM1 9600 RX 06"), std::string::npos) << lines[4];
  double seconds = -1;
  // Each traced line starts with its time in seconds, so reading a number from the front must
  // succeed.
  EXPECT_TRUE(std::istringstream(lines[4]) >> seconds) << lines[4];
  EXPECT_GE(seconds, 0.0);
}

// What open(2) gives a user outside the port's group; the tests run as root, whom the mode bits do not stop.
int refuse_permission(const char*, int) {
  errno = EACCES;
  return -1;
}

bool line_is_quiet(int master) {
  pollfd p{master, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

TEST_F(SerialLine, PortThatCannotBeOpenedSaysWhyWithItsDevice) {
  sim::Pty pty;
  char error[160];
  ASSERT_EQ(sim::open_pty(pty, error), 0) << error;
  const std::string tty = pty.path;
  const std::string root = pc.root();
  testpc::put_file(root + "/notes.txt", "not a port");
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  // Another program that holds the port.
  int other = open(pty.path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  struct Case {
    const char* name;
    std::string device;
    pc::SerialOpenFunction open;
    pc::PortProblem problem;
    std::string whole;    // standard error, qdxtool
    std::string narrow;   // a box line of 40 columns
  } cases[] = {
      {"missing", root + "/ttyUSB7", nullptr, pc::port_missing, "COM1 (" + root + "/ttyUSB7) does not exist",
       "COM1: the device does not exist"},
      {"short missing path", "/dev/ttyUSB7", nullptr, pc::port_missing, "COM1 (/dev/ttyUSB7) does not exist",
       "COM1 (/dev/ttyUSB7) does not exist"},
      {"a file", root + "/notes.txt", nullptr, pc::port_not_a_terminal,
       "COM1 (" + root + "/notes.txt) is not a serial port (not a terminal device)", "COM1 is not a serial port"},
      {"a FIFO, which must not hang", root + "/fifo", nullptr, pc::port_not_a_terminal,
       "COM1 (" + root + "/fifo) is not a serial port (not a terminal device)", "COM1 is not a serial port"},
      {"a folder", root, nullptr, pc::port_not_a_terminal,
       "COM1 (" + root + ") is not a serial port (not a terminal device)", "COM1 is not a serial port"},
      {"no permission", tty, refuse_permission, pc::port_no_permission,
       "COM1 (" + tty +
           "): permission denied; serial ports are for the dialout group: sudo usermod -aG dialout $USER, then log "
           "in again",
       "COM1: permission denied (dialout group)"},
      {"in use", tty, nullptr, pc::port_in_use, "COM1 (" + tty + ") is in use by another program",
       "COM1 is in use by another program"},
      {"not configured", "", nullptr, pc::port_not_configured,
       "COM1 has no device in the machine configuration ([serial] COM1 =)", "COM1 has no device set up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::serial_reset();
    pc::machine.com[0] = c.device;
    pc::set_serial_open_function(c.open);
    EXPECT_EQ(serial_open(false), -1);
    pc::PortFault fault = pc::serial_port_fault(0);
    EXPECT_EQ(fault.problem, c.problem);
    char text[200];
    EXPECT_EQ(std::string(pc::describe_port_fault(0, fault, 0, text, sizeof text)), c.whole);
    EXPECT_EQ(std::string(pc::describe_port_fault(0, fault, 40, text, sizeof text)), c.narrow);

    // The exchange fails at its first step with the reason, and nothing reaches the line.
    EXPECT_EQ(send_program_command(), 1);
    EXPECT_TRUE(exchange_fault.not_sent);
    EXPECT_EQ(std::string(describe_exchange_fault(exchange_fault, text, sizeof text)), "wake-up: " + c.whole);
    EXPECT_TRUE(line_is_quiet(pty.master));
    // What the main program says at its end.
    char* said = nullptr;
    size_t said_size = 0;
    std::FILE* to = open_memstream(&said, &said_size);
    EXPECT_TRUE(report_port_problem(to, "qdx71r"));
    std::fclose(to);
    EXPECT_EQ(std::string(said), "qdx71r: " + c.whole + "\n");
    std::free(said);
    pc::set_serial_open_function(nullptr);
  }

  // Once the other program lets go, the port opens, and now this program holds it: the lock, and the
  // terminal's exclusive mode for programs that do not lock.
  close(other);
  pc::serial_reset();
  pc::machine.com[0] = tty;
  ASSERT_EQ(serial_open(false), 0);
  EXPECT_EQ(pc::serial_port_fault(0).problem, pc::port_ok);
  int second = open(pty.path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(second, 0);
  EXPECT_NE(flock(second, LOCK_EX | LOCK_NB), 0);
  int exclusive = 0;
  ASSERT_EQ(ioctl(second, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  EXPECT_FALSE(report_port_problem(stderr, "qdx71r")) << "nothing to say when the port opened";

  // Closed, it is free again and not left exclusive.
  pc::serial_reset();
  EXPECT_EQ(flock(second, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(ioctl(second, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  close(second);
  sim::close_pty(pty);
}

}  // namespace

// qdxtool read, write and clone against radiosim processes on pseudo-terminals, in real time: the files
// they leave, what the radio was sent (its log and its saved memory), the exit statuses and messages, the
// password, the progress on a terminal and Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <pty.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"
#include "radio/radio_exchange.h"
#include "support/host.h"
#include "support/radiosim_process.h"
#include "support/sim_port.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

using testpc::content_of;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A program of the project in the background: standard input from /dev/null or a pseudo-terminal,
// standard output and standard error into files (standard error onto the terminal instead, if asked),
// the machine configuration $QDX71R_MACHINE of the folder.
class Program {
 public:
  struct Options {
    bool terminal_in;
    bool terminal_err;
  };

  Program(const std::string& name, const std::vector<std::string>& args, const std::string& folder,
          const Options& options = {false, false})
      : out_path_(folder + "/" + name + "-" + std::to_string(++runs_) + ".out"),
        err_path_(folder + "/" + name + "-" + std::to_string(runs_) + ".err") {
    std::string slave;
    if (options.terminal_in || options.terminal_err) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
      slave = ptsname(master_);
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    std::string program = testpc::built_program(name);
    std::string machine = folder + "/machine.ini";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("QDX71R_MACHINE", machine.c_str(), 1);
      // The backups folder of a machine configuration without [backups]: in the test's folder.
      setenv("XDG_DATA_HOME", folder.c_str(), 1);
      int terminal = slave.empty() ? -1 : open(slave.c_str(), O_RDWR);
      int null_in = open("/dev/null", O_RDONLY);
      int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(options.terminal_in ? terminal : null_in, 0);
      dup2(out, 1);
      dup2(options.terminal_err ? terminal : err, 2);
      std::vector<std::string> copy = args;
      std::vector<char*> argv{program.data()};
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  std::string out() const { return content_of(out_path_); }
  std::string err() const { return content_of(err_path_); }
  // All the program wrote onto its terminal so far.
  const std::string& terminal() {
    drain();
    return terminal_;
  }

  // Waits until `text` shows in standard error (or on the terminal); false after the deadline.
  bool wait_for(const std::string& text, int timeout_ms = 30000) {
    return testpc::eventually(
        [&] { return err().find(text) != std::string::npos || terminal().find(text) != std::string::npos; },
        timeout_ms);
  }
  // Waits for the end: the exit status, -1 when it did not end before the deadline (it is killed then).
  int wait_exit(int timeout_ms = 60000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int status = 0;
      drain();
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void type(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  void signal(int sig) { kill(pid_, sig); }

 private:
  void drain() {
    if (master_ < 0) return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) terminal_.append(buffer, static_cast<size_t>(n));
  }

  static inline int runs_ = 0;
  std::string out_path_, err_path_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string terminal_;
};

// radiosim on its own pseudo-terminal, reached through the link `link`; its log in `log`.
class Radiosim {
 public:
  Radiosim(const std::string& folder, const std::string& link, const std::vector<std::string>& args)
      : log_(folder + "/radio-" + std::to_string(++count_) + ".log") {
    std::vector<std::string> all = {"--link", link, "--log", log_};
    all.insert(all.end(), args.begin(), args.end());
    process_ = std::make_unique<testpc::RadiosimProcess>(all, log_ + ".out");
    // radiosim removes its link when it ends, so the link is this one's.
    testpc::RadiosimProcess::wait_for_path(link);
  }
  // Ends radiosim; it has saved its memory (--image) by the time this returns.
  void stop() { process_.reset(); }
  std::string log() const { return content_of(log_); }
  // What radiosim printed (standard output and error).
  std::string output() const { return content_of(log_ + ".out"); }
  int lines_with(const std::string& text) const {
    std::string all = log();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

 private:
  static inline int count_ = 0;
  std::string log_;
  std::unique_ptr<testpc::RadiosimProcess> process_;
};

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A data file of the new form: the identifier, then `memory`.
std::string data_file(const char* identifier, const Bytes& memory) { return std::string(identifier, 8) + text_of(memory); }

Bytes pattern(int seed) {
  Bytes memory(image_size);
  testpc::fill_pattern(memory.data(), seed);
  memory[aux_switch_at] = 0xF2;   // not "Auto Tel": a Read takes it as it is
  return memory;
}

// A pattern that qdxtool check finds consistent, as a file to write: every system unused, the free area
// erased, the feature fields, test frequencies and messages from the pattern, no password.
Bytes writable(int seed) {
  Bytes memory = pattern(seed);
  std::memset(memory.data() + system_table_at, 0xFF, system_count_at - system_table_at);
  memory[system_count_at] = 0xFF;
  std::memset(memory.data() + group_count_at, 0xFF, system_slots);
  std::memset(memory.data() + header_size, 0xFF, free_area_size);
  return memory;
}

class QdxtoolRadio : public testpc::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(fs::exists(testpc::built_program("qdxtool"))) << "build qdxtool first";
    ASSERT_TRUE(fs::exists(testpc::built_program("radiosim"))) << "build radiosim first";
    put(at("machine.ini"), "");
  }
  std::string at(const std::string& name) const { return root + "/" + name; }
  std::string link() const { return at("radio"); }

  struct Run {
    int status;
    std::string out, err;
  };
  // qdxtool to its end, with standard input from /dev/null.
  Run tool(const std::vector<std::string>& args, int timeout_ms = 60000) {
    Program p("qdxtool", args, root);
    int status = p.wait_exit(timeout_ms);
    return {status, p.out(), p.err()};
  }
};

TEST_F(QdxtoolRadio, ReadNamesTheFileAfterTheRadiosModelAsTheMainProgramSavesIt) {
  struct Case {
    const char* identifier;   // the radio's memory file, which also gives its model code and band
    const char* name;
    bool sp_marked;
    uint8_t aux;              // aux_switch byte in the radio
    uint8_t aux_read;         // in the file read
  } cases[] = {
      {"QDX71-81", "OUT.810", false, 0xF2, 0xF2},
      {"QDX71-91", "out.910", false, 0xF3, 0xF3},
      {"QDX71-42", "OUT.410", false, 0xF3, 0xF7},   // "Auto Tel" on a 400 MHz radio is read as "N/A"
      {"QDX71-4S", "OUT.410", true, 0xF2, 0xF2},    // band digit 1 and the Sp mark of the data read
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    Bytes memory = pattern(++n);
    memory[option_flags_at] = static_cast<uint8_t>(c.sp_marked ? memory[option_flags_at] & 0x7F
                                                               : memory[option_flags_at] | 0x80);
    memory[aux_switch_at] = c.aux;
    std::string radio_file = at("RADIO" + std::to_string(n) + ".DAT");
    put(radio_file, data_file(c.identifier, memory));
    Radiosim sim(root, link(), {"--image", radio_file});
    Run r = tool({"read", "--port", link(), at(c.name)});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes expected = memory;
    expected[aux_switch_at] = c.aux_read;
    EXPECT_EQ(content_of(at(c.name)), data_file(c.identifier, expected));
    EXPECT_NE(r.out.find(at(c.name) + ": read from the radio"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the radio answers M"), std::string::npos) << r.err;
    EXPECT_NE(sim.log().find("end command: ACK"), std::string::npos);
    fs::remove(at(c.name));
  }
}

TEST_F(QdxtoolRadio, ReadIntoANameOfAnotherModelIsRefusedBeforeTheFirstBlock) {
  Radiosim sim(root, link(), {"--model", "M320B"});
  Run r = tool({"read", "--port", link(), at("OUT.810")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("OUT.810 does not fit the radio: it is M320B band 1 (HX-320, 900 MHz), whose data files end "
                       "in .910; nothing was read"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(at("OUT.810")));
  EXPECT_EQ(sim.lines_with("read block"), 0);
  EXPECT_EQ(sim.lines_with("end command: ACK"), 1) << sim.log();

  r = tool({"read", "--port", link(), at("OUT.TXT")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("a data file's name ends in .810, .910 or .410"), std::string::npos) << r.err;
  EXPECT_EQ(sim.lines_with("PROGRAM"), 1) << "a name no radio fits is refused before the radio is woken";
}

TEST_F(QdxtoolRadio, RadioFallingSilentInAMiddleBlockLeavesTheFileAsItWas) {
  put(at("OUT.810"), "the file from before");
  Radiosim sim(root, link(), {"--silent-after", "20"});
  Run r = tool({"read", "--port", link(), at("OUT.810")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("block 20 (radio address F000): no answer from the radio"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("OUT.810 was not written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("may still be in programming mode"), std::string::npos) << r.err;
  EXPECT_EQ(content_of(at("OUT.810")), "the file from before");
  for (const auto& entry : fs::directory_iterator(root))
    EXPECT_EQ(entry.path().filename().string().find(".OUT.810"), std::string::npos) << "no temporary file is left";
}

TEST_F(QdxtoolRadio, WrongByteIsTriedAgainFromTheModelQueryAsTheMainProgramDoes) {
  Bytes memory = pattern(3);
  put(at("RADIO.810"), data_file("QDX71-81", memory));
  {
    Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--wrong-byte", "20"});
    Run r = tool({"read", "--port", link(), at("OUT.810")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(content_of(at("OUT.810")), data_file("QDX71-81", memory));
    EXPECT_NE(r.err.find("block 20 (radio address F000): the radio answered 57 F0 80 80, not 57 F0 00 80; trying "
                         "again from the model query"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(sim.lines_with("PROGRAM at 1200 baud"), 1) << "no new wake-up";
    EXPECT_EQ(sim.lines_with("model query"), 2);
  }
  Bytes written = writable(4);
  put(at("NEW.810"), data_file("QDX71-81", written));
  Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--wrong-byte", "10"});
  Run r = tool({"write", "--port", link(), at("NEW.810")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("block 10 (radio address EB00): the radio answered 15h (NAK), not 06h (ACK); trying again"),
            std::string::npos)
      << r.err;
  sim.stop();
  EXPECT_EQ(content_of(at("RADIO.810")), data_file("QDX71-81", written));
}

TEST_F(QdxtoolRadio, WriteSendsTheFileAndVerifyReadsItBack) {
  put(at("RADIO.810"), data_file("QDX71-81", pattern(1)));
  Bytes image = writable(2);
  // A file with a password: the read-back needs it, and gets it from the file just written.
  std::memcpy(image.data() + radio_password_at, "K9\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", radio_password_size);
  put(at("NEW.810"), data_file("QDX71-81", image));
  Radiosim sim(root, link(), {"--image", at("RADIO.810")});
  Run r = tool({"write", "--port", link(), at("NEW.810")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, at("NEW.810") + ": written to the radio, M310B band 1 (HX-310, 800 MHz)\n");
  EXPECT_EQ(sim.lines_with("PROGRAM at 1200 baud"), 1);

  r = tool({"write", "--verify", "--port", link(), at("NEW.810")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, at("NEW.810") + ": written to the radio, M310B band 1 (HX-310, 800 MHz), and verified\n");
  EXPECT_EQ(sim.lines_with("PROGRAM at 1200 baud"), 3) << "the write, then a read of its own";
  EXPECT_EQ(sim.lines_with("password accepted"), 1);
  EXPECT_EQ(sim.lines_with("read block"), radio_block_count);
  sim.stop();
  EXPECT_EQ(content_of(at("RADIO.810")), data_file("QDX71-81", image));
}

TEST_F(QdxtoolRadio, VerifyFindsABlockTheRadioDidNotStore) {
  Bytes old_memory = pattern(1);
  put(at("RADIO.810"), data_file("QDX71-81", old_memory));
  Bytes image = writable(2);
  put(at("NEW.810"), data_file("QDX71-81", image));
  Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--lose-block", "5"});
  Run r = tool({"write", "--verify", "--port", link(), at("NEW.810")});
  EXPECT_EQ(r.status, 1);
  int differ = 0;
  for (int i = 5 * 128; i < 6 * 128; ++i) differ += image[i] != old_memory[i];
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "NEW.810: written to the radio, but the radio read back differs in %d bytes, the first at image "
                "offset 0x0280 (radio address E880): the radio holds %02X, the file %02X",
                differ, old_memory[0x280], image[0x280]);
  EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(QdxtoolRadio, WriteToARadioOfAnotherModelIsRefusedBeforeTheFirstBlock) {
  struct Case {
    const char* identifier;
    const char* name;
    const char* model;
    const char* band;
    const char* message;
  } cases[] = {
      {"QDX71-81", "NEW.810", "M320B", "1",
       "NEW.810: not written: NEW.810 holds data for the 800 (HX-310[800MHz]), the radio is M320B band 1 "
       "(HX-320, 900 MHz): nothing was sent to it"},
      {"QDX71-42", "NEW.410", "M210B", "3",
       "NEW.410: not written: NEW.410 holds data for the 400-F2 (HX-210[400MHz F2]), the radio is M210B band 3 "
       "(HX-210, 400 MHz): nothing was sent to it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(at(c.name), data_file(c.identifier, writable(7)));
    Radiosim sim(root, link(), {"--model", c.model, "--band", c.band});
    Run r = tool({"write", "--port", link(), at(c.name)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(sim.lines_with("write block"), 0);
    EXPECT_EQ(sim.lines_with("end command: ACK"), 1) << sim.log();
  }
}

TEST_F(QdxtoolRadio, FilesThatDoNotSayTheirModelOrAreNoDataFilesAreNotWritten) {
  Bytes image = pattern(1);
  put(at("OLD.410"), text_of(image));
  put(at("ODD.410"), data_file("QDX71-4X", image));
  put(at("LIB.81S"), data_file("QDX71-81", Bytes(60, 0)));
  put(at("SHORT.810"), data_file("QDX71-81", Bytes(100, 0)));
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"OLD.410", "the file does not name its model"}, {"ODD.410", "the file does not name its model"},
      {"LIB.81S", "not a data file"},                 {"SHORT.810", "shorter than its form"},
      {"MISSING.810", "MISSING.810"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run r = tool({"write", "--port", link(), at(c.name)});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(QdxtoolRadio, WriteAndCloneRefuseAFileThatCheckRefusesBeforeWakingTheRadio) {
  Bytes old_memory = pattern(1);
  put(at("RADIO.810"), data_file("QDX71-81", old_memory));
  struct Case {
    const char* what;
    void (*damage)(Bytes& image);
    std::string extra;        // bytes after the image
    const char* finding;
  } cases[] = {
      {"a password byte nobody can type", [](Bytes& i) { std::memcpy(&i[radio_password_at], "K9\x01", 3); }, "",
       "password: the bytes 4B 39 01 FF FF FF FF FF FF FF at 0x070 are no password that can be typed"},
      {"a password in small letters", [](Bytes& i) { std::memcpy(&i[radio_password_at], "k9", 2); }, "",
       "password: the bytes 6B 39 FF"},
      {"a character after the padding", [](Bytes& i) { i[radio_password_at + 9] = 'A'; }, "",
       "password: the bytes FF FF FF FF FF FF FF FF FF 41"},
      {"the free area's tail written", [](Bytes& i) { i[0x1700] = 0; }, "",
       "free area: 1 bytes after the records are not 0xFF, the first at 0x1700 (0x00)"},
      {"bytes beyond the form", [](Bytes&) {}, "TRAILING", "6160 bytes, 8 beyond its form (6152 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = writable(3);
    c.damage(image);
    put(at("BAD.810"), data_file("QDX71-81", image) + c.extra);
    for (const char* command : {"write", "clone"}) {
      SCOPED_TRACE(command);
      Radiosim sim(root, link(), {"--image", at("RADIO.810")});
      Run r = tool({command, "--port", link(), "--count", "1", at("BAD.810")});
      if (std::string(command) == "write") r = tool({command, "--port", link(), at("BAD.810")});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("BAD.810: " + std::string(c.finding)), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("BAD.810: not written: qdxtool check finds 1 problem in it; nothing was sent to the "
                           "radio"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(sim.lines_with("PROGRAM"), 0) << "the radio is not even woken: " << sim.log();
      sim.stop();
      EXPECT_EQ(content_of(at("RADIO.810")), data_file("QDX71-81", old_memory));
    }
    Run check = tool({"check", at("BAD.810")});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(c.finding), std::string::npos) << check.out;
  }
}

TEST_F(QdxtoolRadio, WriteThatStopsPartOfTheWaySaysWhatTheRadioHolds) {
  Bytes old_memory = pattern(1);
  Bytes image = writable(2);
  put(at("NEW.810"), data_file("QDX71-81", image));
  auto held = [&](int blocks) {
    Bytes mixed = old_memory;
    std::copy(image.begin(), image.begin() + blocks * radio_block_length, mixed.begin());
    return data_file("QDX71-81", mixed);
  };
  // The blocks of the new file the radio holds, when it holds the new file's first blocks and the old rest.
  auto new_blocks = [&](const std::string& radio) {
    for (int n = 0; n <= radio_block_count; ++n)
      if (radio == held(n)) return n;
    return -1;
  };
  {
    put(at("RADIO.810"), data_file("QDX71-81", old_memory));
    Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--silent-after", "20"});
    Run r = tool({"write", "--port", link(), at("NEW.810")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NEW.810: written in part: block 20 (radio address F000): no answer from the radio"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; blocks 0-19 of 48 written: the radio holds part of NEW.810 and part of what it held; "
                         "write it again to finish"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("not written"), std::string::npos) << r.err;
    // A radio that fell silent took no end command, so radiosim saved nothing: its log tells what it stored.
    EXPECT_EQ(sim.lines_with("write block"), 20) << sim.log();
    EXPECT_EQ(sim.lines_with("write block EF80"), 1) << "blocks 0-19: " << sim.log();
  }
  // Ctrl-C in the middle: the end command, and the same words for what went in.
  put(at("RADIO.810"), data_file("QDX71-81", old_memory));
  Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--wire"});
  Program p("qdxtool", {"write", "--port", link(), at("NEW.810")}, root);
  ASSERT_TRUE(p.wait_for("Writing: 12 of 48 blocks")) << p.err();
  p.signal(SIGINT);
  EXPECT_EQ(p.wait_exit(), 130) << p.err();
  std::string err = p.err();
  size_t at_text = err.find("NEW.810: written in part: interrupted; the radio took the end command; blocks 0-");
  ASSERT_NE(at_text, std::string::npos) << err;
  int last = std::atoi(err.c_str() + at_text + std::strlen("NEW.810: written in part: interrupted; the radio took "
                                                           "the end command; blocks 0-"));
  EXPECT_GE(last, 11);
  EXPECT_LT(last, 47);
  EXPECT_NE(err.find(" of 48 written: the radio holds part of NEW.810 and part of what it held"), std::string::npos)
      << err;
  sim.stop();
  EXPECT_EQ(new_blocks(content_of(at("RADIO.810"))), last + 1);
}

TEST_F(QdxtoolRadio, RadiosimSaysWhatANewImageFileStartsWith) {
  {
    Radiosim sim(root, link(), {"--image", at("NEW.810")});
    EXPECT_TRUE(testpc::eventually([&] { return sim.output().find("does not exist yet") != std::string::npos; }, 5000));
    EXPECT_NE(sim.output().find(at("NEW.810") + " does not exist yet: the radio starts with erased memory; a Write "
                                "creates it"),
              std::string::npos)
        << sim.output();
  }
  // With --demo it serves the demonstration radio, and says so.
  Radiosim sim(root, link(), {"--demo", "--image", at("DEMO.810")});
  EXPECT_TRUE(testpc::eventually([&] { return sim.output().find("does not exist yet") != std::string::npos; }, 5000));
  EXPECT_NE(sim.output().find(at("DEMO.810") + " does not exist yet: the radio starts with the demonstration memory "
                              "(CITY, COUNTY, SIMPLEX); a Write creates it"),
            std::string::npos)
      << sim.output();
  EXPECT_EQ(sim.output().find("erased memory"), std::string::npos) << sim.output();
  Run r = tool({"read", "--port", link(), at("OUT.810")});
  ASSERT_EQ(r.status, 0) << r.err;
  Run info = tool({"info", at("OUT.810")});
  EXPECT_NE(info.out.find("CITY"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("SIMPLEX"), std::string::npos) << info.out;
}

TEST_F(QdxtoolRadio, PasswordComesFromAFileAndARefusedOneEndsTheRead) {
  Bytes memory = pattern(5);
  put(at("RADIO.810"), data_file("QDX71-81", memory));
  Radiosim sim(root, link(), {"--image", at("RADIO.810"), "--password", "ab1"});
  put(at("pw-right"), "ab1\n");
  put(at("pw-wrong"), "ab2\r\n");

  Run r = tool({"read", "--port", link(), "--password-file", at("pw-wrong"), at("OUT.810")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("password: the radio answered 15h (NAK), not 06h (ACK): the password was refused"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(at("OUT.810")));
  EXPECT_EQ(sim.lines_with("password refused"), 1) << "a password from a file is tried once";
  EXPECT_EQ(sim.lines_with("end command: ACK"), 1);

  r = tool({"read", "--port", link(), at("OUT.810")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the radio has a read password: give it with --password-file FILE"), std::string::npos)
      << r.err;

  r = tool({"read", "--port", link(), "--password-file", at("pw-right"), at("OUT.810")});
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes expected = memory;
  std::memcpy(expected.data() + radio_password_at, "AB1\xFF\xFF\xFF\xFF\xFF\xFF\xFF", radio_password_size);
  EXPECT_EQ(content_of(at("OUT.810")), data_file("QDX71-81", expected));
  EXPECT_NE(r.err.find("with a read password"), std::string::npos);
}

TEST_F(QdxtoolRadio, PasswordIsAskedOnTheTerminalWithoutEchoAndProgressIsABar) {
  Radiosim sim(root, link(), {"--password", "ab1"});
  Program p("qdxtool", {"read", "--port", link(), at("OUT.810")}, root, {true, true});
  ASSERT_TRUE(p.wait_for("qdxtool: the radio's read password: ")) << p.terminal();
  p.type("ab1\n");
  ASSERT_EQ(p.wait_exit(), 0) << p.terminal();
  std::string shown = p.terminal();
  EXPECT_EQ(shown.find("ab1"), std::string::npos) << "the password is not echoed: " << shown;
  EXPECT_NE(shown.find("\rReading   [########################] 48/48 blocks"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rReading   [############............] 24/48 blocks"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("qdxtool: Reading:"), std::string::npos) << "no plain progress lines on a terminal";
  EXPECT_EQ(sim.lines_with("password accepted"), 1);
  EXPECT_TRUE(fs::exists(at("OUT.810")));
}

TEST_F(QdxtoolRadio, CtrlCAtThePasswordPromptEndsTheReadAsInterrupted) {
  put(at("OUT.810"), "the file from before");
  Radiosim sim(root, link(), {"--password", "ab1"});
  Program p("qdxtool", {"read", "--port", link(), at("OUT.810")}, root, {true, true});
  ASSERT_TRUE(p.wait_for("qdxtool: the radio's read password: ")) << p.terminal();
  p.signal(SIGINT);
  EXPECT_EQ(p.wait_exit(), 130) << p.terminal();
  EXPECT_NE(p.terminal().find("interrupted; the radio took the end command"), std::string::npos) << p.terminal();
  EXPECT_EQ(content_of(at("OUT.810")), "the file from before");
  EXPECT_EQ(sim.lines_with("end command: ACK"), 1) << sim.log();
  EXPECT_EQ(sim.lines_with("read block"), 0);
}

TEST_F(QdxtoolRadio, CloneWritesThreeRadiosOneAfterAnotherAnnouncedWithEnter) {
  Bytes image = writable(9);
  put(at("FLEET.810"), data_file("QDX71-81", image));
  const char* models[3] = {"M310B", "M330B", "M310B"};
  auto sim = std::make_unique<Radiosim>(root, link(), std::vector<std::string>{"--model", models[0], "--image", at("R1.810")});
  Program p("qdxtool", {"clone", "--port", link(), "--count", "3", at("FLEET.810")}, root, {true, false});
  for (int n = 2; n <= 3; ++n) {
    ASSERT_TRUE(p.wait_for("connect radio " + std::to_string(n) + " and press Enter")) << p.err();
    sim->stop();
    sim = std::make_unique<Radiosim>(root, link(),
                                     std::vector<std::string>{"--model", models[n - 1], "--image",
                                                              at("R" + std::to_string(n) + ".810")});
    p.type("\n");
  }
  ASSERT_EQ(p.wait_exit(), 0) << p.err();
  sim->stop();
  EXPECT_NE(p.out().find("Clone of " + at("FLEET.810") + ": 3 radios, 3 written, 3 verified, 0 failed\n"),
            std::string::npos)
      << p.out();
  EXPECT_NE(p.out().find("  radio 2: written and verified (M330B band 1 (HX-310, 800 MHz))"), std::string::npos)
      << p.out();
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(content_of(at("R" + std::to_string(n) + ".810")), data_file("QDX71-81", image)) << "radio " << n;
}

TEST_F(QdxtoolRadio, CloneWithoutATerminalWaitsForTheRadioToGoAndTheNextToAnswer) {
  Bytes image = writable(9);
  put(at("FLEET.810"), data_file("QDX71-81", image));
  auto sim = std::make_unique<Radiosim>(root, link(),
                                        std::vector<std::string>{"--image", at("R1.810"), "--silent-after", "10"});
  Program p("qdxtool", {"clone", "--port", link(), "--count", "2", at("FLEET.810")}, root);
  // Radio 1 falls silent in block 10: the wait for it to go says that it failed, and why.
  ASSERT_TRUE(p.wait_for("radio 1 failed: block 10 (radio address EB00): no answer from the radio")) << p.err();
  ASSERT_TRUE(p.wait_for("; take it off the cable")) << p.err();
  EXPECT_EQ(p.err().find("radio 1 done"), std::string::npos) << p.err();
  sim->stop();
  ASSERT_TRUE(p.wait_for("to radio 2 on")) << p.err();
  sim = std::make_unique<Radiosim>(root, link(), std::vector<std::string>{"--image", at("R2.810")});
  EXPECT_EQ(p.wait_exit(), 1) << p.err();
  sim->stop();
  EXPECT_NE(p.out().find("2 radios, 1 written, 1 verified, 1 failed\n"), std::string::npos) << p.out();
  EXPECT_NE(p.out().find("  radio 1: failed: block 10 (radio address EB00): no answer from the radio"),
            std::string::npos)
      << p.out();
  EXPECT_NE(p.out().find("  radio 2: written and verified"), std::string::npos) << p.out();
  EXPECT_EQ(content_of(at("R2.810")), data_file("QDX71-81", image));
}

TEST_F(QdxtoolRadio, CtrlCEndsTheReadWithTheEndCommandAndNoFile) {
  put(at("OUT.810"), "the file from before");
  Radiosim sim(root, link(), {"--wire"});
  Program p("qdxtool", {"read", "--port", link(), at("OUT.810")}, root);
  ASSERT_TRUE(p.wait_for("Reading: 12 of 48 blocks")) << p.err();
  p.signal(SIGINT);
  EXPECT_EQ(p.wait_exit(), 130) << p.err();
  EXPECT_NE(p.err().find("interrupted; the radio took the end command; " + at("OUT.810") + " was not written"),
            std::string::npos)
      << p.err();
  EXPECT_EQ(content_of(at("OUT.810")), "the file from before");
  std::string log = sim.log();
  size_t end = log.find("end command: ACK");
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_EQ(log.find("read block", end), std::string::npos) << "nothing after the end command";
  EXPECT_LT(sim.lines_with("read block"), radio_block_count);
}

TEST_F(QdxtoolRadio, SecondWriterOnThePortIsRefusedAndTheRadioGetsTheFirstFileWhole) {
  put(at("RADIO.810"), data_file("QDX71-81", pattern(1)));
  Bytes first = writable(2), second = writable(3);
  put(at("FIRST.810"), data_file("QDX71-81", first));
  put(at("SECOND.810"), data_file("QDX71-81", second));
  Radiosim sim(root, link(), {"--wire", "--image", at("RADIO.810")});
  Program writer("qdxtool", {"write", "--port", link(), at("FIRST.810")}, root);
  ASSERT_TRUE(writer.wait_for("Writing: 12 of 48 blocks")) << writer.err();

  Run r = tool({"write", "--port", link(), at("SECOND.810")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("wake-up: COM1 (" + link() + ") is in use by another program"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  EXPECT_EQ(writer.wait_exit(), 0) << writer.err();
  EXPECT_EQ(sim.lines_with("PROGRAM at 1200 baud"), 1) << sim.log();
  sim.stop();
  EXPECT_TRUE(content_of(at("RADIO.810")) == data_file("QDX71-81", first)) << "the radio holds FIRST.810 whole";
}

TEST_F(QdxtoolRadio, DefaultPortIsCom1OfTheMachineAndQuietShowsNothing) {
  put(at("machine.ini"), "[serial]\nCOM1 = " + link() + "\n");
  Radiosim sim(root, link(), {});
  Run r = tool({"read", "--quiet", at("OUT.810")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(at("OUT.810")));

  put(at("machine.ini"), "");
  r = tool({"read", at("OUT.810")});
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.err.find("no serial port: give --port DEVICE"), std::string::npos) << r.err;
}

TEST_F(QdxtoolRadio, WrongArgumentsAreRefusedWithStatus64AndHelpIsOnStandardOutput) {
  put(at("NEW.810"), data_file("QDX71-81", pattern(1)));
  std::string file = at("NEW.810");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"read"}, "FILE is missing"},
      {{"read", "--port"}, "--port needs a value"},
      {{"read", file, file}, "one FILE only"},
      {{"read", "--frobnicate", file}, "unknown option --frobnicate"},
      {{"read", "--password", "AB1", file}, "a password is never given on the command line"},
      {{"read", "--verify", file}, "--verify goes with write only"},
      {{"write", "--count", "3", file}, "--count goes with clone only"},
      {{"clone", "--count", "0", file}, "--count takes a number of radios, 1-9999"},
      {{"clone", "--port", link(), file}, "standard input is not a terminal"},
      {{"read", "--port", link(), "--port", link(), file}, "--port goes once"},
      {{"write", "--port", link(), "--port", link(), file}, "--port goes once"},
      {{"read", "--backup", file}, "--backup goes with write and clone"},
      {{"clone", "--port", link(), "--port", link() + "x", file}, "give --count N"},
      {{"clone", "--ports", "", "--count", "1", file}, "--ports needs a pattern"},
      {{"write", "--log", "", "--port", link(), file}, "--log needs a file"},
      {{"detect", "--port", ""}, "--port needs a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Run r = tool(c.args);
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  for (const char* command : {"read", "write", "clone"}) {
    Run r = tool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("usage: qdxtool ") + command + " [--port DEVICE]", 0), 0u) << r.out;
  }
  Run r = tool({"--help"});
  EXPECT_NE(r.out.find("qdxtool clone [--port DEVICE]... FILE [--count N]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("qdxtool detect [--port DEVICE]..."), std::string::npos) << r.out;
}

// ---- backups, the log of radios written, several cables and detect ----

// The files in a folder, by name (none when it is not there).
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every line of a JSON-lines log that jq takes as an object, as jq prints it compact; empty when jq refuses
// any line.
std::vector<std::string> json_lines(const std::string& path) {
  testpc::CommandResult r = testpc::run_command("jq -c -e 'select(type == \"object\")' '" + path + "'");
  std::vector<std::string> lines;
  if (r.status != 0) return lines;
  size_t start = 0;
  for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(r.out.substr(start, end - start));
  return lines;
}

std::string sha256_of(const std::string& path) {
  return testpc::run_command("sha256sum '" + path + "'").out.substr(0, 64);
}

TEST_F(QdxtoolRadio, ReadKeepsWhatCameFromTheRadioInTheBackupsFolder) {
  Bytes memory = pattern(3);
  memory[option_flags_at] |= 0x80;
  memory[aux_switch_at] = 0xF3;   // "Auto Tel": the data file gets "N/A", the backup what the radio holds
  put(at("RADIO.410"), data_file("QDX71-42", memory));
  Radiosim sim(root, link(), {"--image", at("RADIO.410")});
  std::string backups = root + "/qdx71r/backups";
  for (int n = 1; n <= 2; ++n) {
    Run r = tool({"read", "--port", link(), at("OUT.410")});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> names = names_in(backups);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.substr(8, 1) + name.substr(15, 10) + name.substr(name.size() - 4), "--HX-210-F2.410") << name;
    EXPECT_TRUE(content_of(backups + "/" + name) == data_file("QDX71-42", memory)) << name;
  }
  EXPECT_NE(content_of(at("OUT.410")), data_file("QDX71-42", memory)) << "the data file has Auto Tel turned off";

  // Turned off: nothing kept. A folder that cannot be made: told, and the read stands.
  put(at("machine.ini"), "[backups]\nfolder = none\n");
  EXPECT_EQ(tool({"read", "--port", link(), at("OUT.410")}).status, 0);
  EXPECT_EQ(names_in(backups).size(), 2u);
  put(at("plain"), "a file where the folder should be");
  put(at("machine.ini"), "[backups]\nfolder = " + at("plain/backups") + "\n");
  fs::remove(at("OUT.410"));
  Run r = tool({"read", "--port", link(), at("OUT.410")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the backup copy of the radio was not written: " + at("plain/backups") + ": Not a directory"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(at("OUT.410")));
}

TEST_F(QdxtoolRadio, ReadOnAFullDiskTellsTheBackupIsMissingAndLeavesNoHalfFile) {
  std::string disk = at("disk");
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  fs::create_directories(disk + "/backups");
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    std::string chunk(1024, 'f');
    for (int i = 0; i < 64 && filler; ++i) filler.write(chunk.data(), static_cast<long>(chunk.size()));
  }
  fs::resize_file(disk + "/filler", fs::file_size(disk + "/filler") - 2048);   // room for less than a backup
  put(at("machine.ini"), "[backups]\nfolder = " + disk + "/backups\n");
  Radiosim sim(root, link(), {});
  Run r = tool({"read", "--port", link(), at("OUT.810")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the backup copy of the radio was not written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_TRUE(names_in(disk + "/backups").empty());
  EXPECT_TRUE(fs::exists(at("OUT.810")));
}

TEST_F(QdxtoolRadio, WriteWithBackupReadsTheRadioFirstAndLogsWhatItWrote) {
  Bytes before = pattern(4), plan = writable(5);
  put(at("RADIO.810"), data_file("QDX71-81", before));
  put(at("PLAN.810"), data_file("QDX71-81", plan));
  {
    Radiosim sim(root, link(), {"--image", at("RADIO.810")});
    Run r = tool({"write", "--backup", "--verify", "--port", link(), at("PLAN.810")});
    ASSERT_EQ(r.status, 0) << r.err;
    sim.stop();
  }
  std::string backups = root + "/qdx71r/backups";
  std::vector<std::string> names = names_in(backups);
  ASSERT_EQ(names.size(), 2u);   // the backup and the log
  EXPECT_EQ(names[1], "written.jsonl");
  EXPECT_TRUE(content_of(backups + "/" + names[0]) == data_file("QDX71-81", before));
  EXPECT_TRUE(content_of(at("RADIO.810")) == data_file("QDX71-81", plan));
  std::vector<std::string> log = json_lines(backups + "/written.jsonl");
  ASSERT_EQ(log.size(), 1u) << content_of(backups + "/written.jsonl");
  for (const std::string& field :
       {"\"port\":\"" + link() + "\"", std::string("\"model\":\"HX-310[800MHz]\""), "\"file\":\"" + at("PLAN.810") + "\"",
        "\"sha256\":\"" + sha256_of(at("PLAN.810")) + "\"", "\"backup\":\"" + names[0] + "\"",
        std::string("\"verify\":\"verified\""), std::string("\"radio\":\"M310B band 1 (HX-310, 800 MHz)\"")})
    EXPECT_NE(log[0].find(field), std::string::npos) << field << " in " << log[0];

  // A radio whose backup cannot be read is not written; --log names another log.
  Radiosim refusing(root, link(), {"--password", "SECRET", "--refuse-password"});
  put(at("pw"), "SECRET\n");
  Run r = tool({"write", "--backup", "--log", at("other.jsonl"), "--password-file", at("pw"), "--port", link(),
                at("PLAN.810")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not written: reading the backup: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the radio was not written"), std::string::npos) << r.err;
  EXPECT_EQ(refusing.lines_with("write block"), 0);
  EXPECT_FALSE(fs::exists(at("other.jsonl")));
  EXPECT_EQ(json_lines(backups + "/written.jsonl").size(), 1u);
}

// Three radios of radiosim --radios 3: links radio-1 .. radio-3, memory files R-1.810 .. R-3.810.
class ThreeRadios {
 public:
  ThreeRadios(const std::string& root, const std::vector<std::string>& extra) : root_(root) {
    std::vector<std::string> args = {"--radios", "3", "--link", root + "/radio", "--image", root + "/R.810",
                                     "--log", root + "/radio.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    process_ = std::make_unique<testpc::RadiosimProcess>(args, root + "/radios.out");
    for (int k = 1; k <= 3; ++k) testpc::RadiosimProcess::wait_for_path(link(k));
  }
  std::string link(int k) const { return root_ + "/radio-" + std::to_string(k); }
  std::string memory_file(int k) const { return root_ + "/R-" + std::to_string(k) + ".810"; }
  std::string log(int k) const { return content_of(root_ + "/radio-" + std::to_string(k) + ".log"); }
  void stop() { process_.reset(); }

 private:
  std::string root_;
  std::unique_ptr<testpc::RadiosimProcess> process_;
};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(QdxtoolRadio, CloneOnThreeCablesAtOnceBacksUpWritesAndVerifiesEveryRadio) {
  Bytes plan = writable(6);
  put(at("PLAN.810"), data_file("QDX71-81", plan));
  for (int k = 1; k <= 3; ++k) put(at("R-" + std::to_string(k) + ".810"), data_file("QDX71-81", pattern(10 + k)));
  ThreeRadios radios(root, {});
  // Two cables by --port, the third by --ports.
  Run r = tool({"clone", "--port", radios.link(1), "--port", radios.link(2), "--ports", at("radio-[3]"), "--count", "1",
                "--backup", at("PLAN.810")});
  radios.stop();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("on 3 cables, 1 radio each: 3 radios, 3 written and verified, 0 failed\n"), std::string::npos)
      << r.out;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(r.out.find("  " + radios.link(k) + "       1         1       0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(radios.link(k) + ": radio 1: written and verified"), std::string::npos) << r.err;
    EXPECT_TRUE(content_of(radios.memory_file(k)) == data_file("QDX71-81", plan));
    EXPECT_EQ(count_of(radios.log(k), "end command: ACK"), 3) << "backup, write and verify";
  }
  // Every radio's memory from before is in the backups folder, and the log names each radio written.
  std::string backups = root + "/qdx71r/backups";
  std::set<std::string> kept;
  for (const std::string& name : names_in(backups))
    if (name != "written.jsonl") kept.insert(content_of(backups + "/" + name));
  std::set<std::string> before;
  for (int k = 1; k <= 3; ++k) before.insert(data_file("QDX71-81", pattern(10 + k)));
  EXPECT_TRUE(kept == before);
  std::vector<std::string> log = json_lines(backups + "/written.jsonl");
  ASSERT_EQ(log.size(), 3u) << content_of(backups + "/written.jsonl");
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& l) {
                              return l.find("\"port\":\"" + radios.link(k) + "\"") != std::string::npos &&
                                     l.find("\"verify\":\"verified\"") != std::string::npos &&
                                     l.find("\"sha256\":\"" + sha256_of(at("PLAN.810")) + "\"") != std::string::npos;
                            }),
              1);
}

TEST_F(QdxtoolRadio, CloneOnSeveralCablesGoesOnWhenOneIsPulledAndOneHasTheWrongModel) {
  Bytes plan = writable(7);
  put(at("PLAN.810"), data_file("QDX71-81", plan));
  Radiosim good(root, at("good"), {"--image", at("GOOD.810")});
  Radiosim pulled(root, at("pulled"), {"--silent-after", "20"});
  Radiosim other(root, at("other"), {"--model", "M320B"});
  Run r = tool({"clone", "--port", at("good"), "--port", at("pulled"), "--port", at("other"), "--port", at("none"),
                "--count", "1", at("PLAN.810")});
  good.stop();
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("on 4 cables, 1 radio each: 4 radios, 1 written and verified, 3 failed\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("radio 1: block 20 (radio address F000): no answer from the radio"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("radio 1: PLAN.810 holds data for the 800 (HX-310[800MHz]), the radio is M320B band 1 "
                       "(HX-320, 900 MHz): nothing was sent to it"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("radio 1: no device " + at("none")), std::string::npos) << r.out;
  EXPECT_TRUE(content_of(at("GOOD.810")) == data_file("QDX71-81", plan));
  EXPECT_EQ(other.lines_with("write block"), 0);
  EXPECT_EQ(other.lines_with("end command: ACK"), 1);
}

TEST_F(QdxtoolRadio, CtrlCDuringACloneOnThreeCablesEndsEveryRadioWithTheEndCommand) {
  put(at("PLAN.810"), data_file("QDX71-81", writable(8)));
  ThreeRadios radios(root, {"--wire"});
  Program p("qdxtool",
            {"clone", "--ports", at("radio-?"), "--count", "2", at("PLAN.810")}, root);
  for (int k = 1; k <= 3; ++k) ASSERT_TRUE(p.wait_for(radios.link(k) + ": radio 1: writing, 12 of 48")) << p.err();
  p.signal(SIGINT);
  EXPECT_EQ(p.wait_exit(), 130) << p.err();
  radios.stop();
  EXPECT_NE(p.out().find("(interrupted)"), std::string::npos) << p.out();
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    std::string log = radios.log(k);
    size_t end = log.find("end command: ACK");
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_EQ(log.find("write block", end), std::string::npos) << "nothing after the end command";
    EXPECT_LT(count_of(log, "write block"), radio_block_count);
  }
}

TEST_F(QdxtoolRadio, DetectTellsTheModelOnEachPortOrThatNoRadioAnswered) {
  Radiosim radio(root, link(), {"--model", "M210B", "--band", "2", "--password", "ABC"});
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string silent = ttyname(slave);
  Run r = tool({"detect", "--port", link(), "--port", silent, "--port", at("nothing")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, link() + ": HX-210[400MHz F2], M210B band 2, read password set\n" + silent +
                       ": no radio answered\n" + at("nothing") + ": no radio answered (there is no such device)\n");
  EXPECT_EQ(radio.lines_with("model query"), 1);
  EXPECT_EQ(radio.lines_with("end command: ACK"), 1);
  EXPECT_EQ(radio.lines_with("read block") + radio.lines_with("write block"), 0);
  close(master);
  close(slave);

  put(at("machine.ini"), "[serial]\nCOM1 = " + link() + "\n");
  r = tool({"detect"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, link() + ": HX-210[400MHz F2], M210B band 2, read password set\n");
}

TEST_F(QdxtoolRadio, OnATerminalEachCableHasALineOfItsOwnRedrawnInPlace) {
  put(at("PLAN.810"), data_file("QDX71-81", writable(8)));
  ThreeRadios radios(root, {});
  Program p("qdxtool", {"clone", "--ports", at("radio-?"), "--count", "1", at("PLAN.810")}, root, {false, true});
  EXPECT_EQ(p.wait_exit(), 0) << p.terminal();
  radios.stop();
  const std::string& screen = p.terminal();
  EXPECT_NE(screen.find("\x1b[3A"), std::string::npos) << "the three lines are drawn again in place";
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(screen.find("\r\x1b[K" + radios.link(k)), std::string::npos) << screen;
    // The last drawing: radio 1 done, with its result.
    std::string last = screen.substr(screen.rfind("\r\x1b[K" + radios.link(k)));
    last = last.substr(0, last.find('\n'));
    EXPECT_NE(last.find("radio 1"), std::string::npos) << last;
    EXPECT_NE(last.find("HX-310[800MHz]"), std::string::npos) << last;
    EXPECT_NE(last.find(" done "), std::string::npos) << last;
    EXPECT_NE(last.find("1 ok 0 failed"), std::string::npos) << last;
  }
  EXPECT_EQ(screen.find(radios.link(1) + ": radio"), std::string::npos) << "no plain lines on a terminal";
}

}  // namespace

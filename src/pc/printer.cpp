#include "pc/printer.h"

#include <fcntl.h>
#include <hpdf.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/pc.h"

namespace pc {

std::string* printer_capture = nullptr;

namespace {

constexpr uint8_t status_ready = printer_not_busy | printer_selected;

enum class Kind { none, file, command, pdf };

struct Target {
  Kind kind = Kind::none;
  std::string name;   // the file, the command (without its '|') or the PDF name as configured
};

bool attached = false;
std::string attached_target;

bool job_open = false;   // bytes have come since the last end
std::string job;         // the bytes of the current job
time_t job_start = 0;    // when its first byte came
pid_t job_pid = 0;       // the process that printed it: a forked child never delivers its parent's job
int jobs_ended = 0;
bool exit_handler_set = false;

bool ends_with_pdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return end == ".pdf";
}

Target current_target() {
  const std::string& lpt1 = attached ? attached_target : machine.lpt1;
  Target t;
  if (lpt1.empty()) return t;
  if (lpt1[0] == '|') {
    t.kind = Kind::command;
    t.name = lpt1.substr(1);
  } else {
    t.kind = ends_with_pdf(lpt1) ? Kind::pdf : Kind::file;
    t.name = lpt1;
  }
  return t;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool writable_folder(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool disk_full(const std::string& folder) {
  struct statvfs vfs;
  return statvfs(folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

// The status of a folder that a new file would be made in.
uint8_t folder_status(const std::string& folder) {
  if (!writable_folder(folder)) return printer_io_error;
  if (disk_full(folder)) return printer_io_error | printer_out_of_paper;
  return status_ready;
}

uint8_t file_status(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return folder_status(folder_of(path));
    return printer_io_error;
  }
  if (S_ISDIR(st.st_mode)) return printer_io_error;
  // Opening without O_CREAT changes nothing; a FIFO without a reader or a printer device that is switched
  // off fails here.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return printer_io_error;
  close(fd);
  if (S_ISREG(st.st_mode) && disk_full(folder_of(path))) return printer_io_error | printer_out_of_paper;
  return status_ready;
}

bool executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A word of the form NAME=value: a variable the shell sets for the program that follows.
bool is_assignment(const std::string& word) {
  size_t equals = word.find('=');
  if (equals == 0 || equals == std::string::npos || (word[0] >= '0' && word[0] <= '9')) return false;
  for (size_t i = 0; i < equals; ++i) {
    char c = word[i];
    if (c != '_' && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The program the shell runs for a command: its first word after any variable assignments ("LC_ALL=C lp -o
// raw" runs lp); empty for none.
std::string program_word(const std::string& command) {
  size_t end = 0;
  for (;;) {
    size_t begin = command.find_first_not_of(" \t", end);
    if (begin == std::string::npos) return "";
    end = command.find_first_of(" \t", begin);
    std::string word = command.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (!is_assignment(word)) return word;
    if (end == std::string::npos) return "";
  }
}

bool program_found(const std::string& command) {
  std::string word = program_word(command);
  if (word.empty()) return false;
  if (word.find('/') != std::string::npos) return executable_file(word);
  const char* path_env = getenv("PATH");
  std::string path = path_env ? path_env : "/usr/bin:/bin";
  size_t at = 0;
  for (;;) {
    size_t colon = path.find(':', at);
    std::string dir = path.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    if (executable_file((dir.empty() ? std::string(".") : dir) + "/" + word)) return true;
    if (colon == std::string::npos) return false;
    at = colon + 1;
  }
}

// The PDF name with its strftime fields filled for `when`; empty when it does not fit.
std::string pdf_name(const std::string& name, time_t when) {
  if (name.find('%') == std::string::npos) return name;
  struct tm local;
  localtime_r(&when, &local);
  char buf[4096];
  size_t n = strftime(buf, sizeof buf, name.c_str(), &local);
  return std::string(buf, n);
}

// 0, or the errno of the write that failed (ENOSPC for a write that took nothing).
int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

std::string write_problem(int err, const std::string& path) {
  if (err == ENOSPC || err == EDQUOT) return "the disk is full (" + path + ")";
  return "cannot write " + path + ": " + strerror(err);
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// ---- a file --------------------------------------------------------------------------------------------

int deliver_to_file(const std::string& path, const std::string& bytes, std::string* why) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + strerror(errno);
    return 1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);   // a device takes the job at its own pace
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int err = write_all(fd, bytes.data(), bytes.size());
  // A job that did not go in whole is taken out again, so the file holds whole jobs only.
  if (err != 0 && regular) (void)!ftruncate(fd, st.st_size);
  if (close(fd) != 0 && err == 0) {
    err = errno;
    if (regular) (void)!truncate(path.c_str(), st.st_size);
  }
  if (err == 0) return 0;
  *why = write_problem(err, path);
  return 1;
}

// ---- a command -----------------------------------------------------------------------------------------

// The first line the command wrote to its standard error, for the reason of a failed job.
std::string first_line(FILE* f) {
  if (!f) return "";
  char buf[160];
  std::string line;
  if (fseek(f, 0, SEEK_SET) == 0 && fgets(buf, sizeof buf, f)) line = buf;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Makes `from` the descriptor `to` of the program about to be run (in a forked child).
void move_fd(int from, int to) {
  if (from == to)
    fcntl(to, F_SETFD, 0);   // keep it across the exec
  else
    dup2(from, to);
}

// The host's monotonic clock in microseconds: the command's time-out is real time, whatever the back end.
uint64_t host_now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Sends the job down the pipe without waiting past `deadline_us` (host_now_us); 0, the errno of the
// failure, or ETIMEDOUT.
int send_job(int fd, const std::string& bytes, uint64_t deadline_us) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return errno;
    uint64_t now = host_now_us();
    if (now >= deadline_us) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>((deadline_us - now + 999) / 1000));
  }
  return 0;
}

// A descriptor that becomes readable when process `pid` ends (a pidfd); -1 on a kernel without them.
int process_end_fd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Waits for the command until `deadline_us`; false when it has not ended by then. Sleeps until it ends or
// the time is up; only a kernel without pidfds looks again every 20 ms.
bool wait_for_command(pid_t pid, int* status, uint64_t deadline_us) {
  int ended = process_end_fd(pid);
  bool done = false;
  for (;;) {
    pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) {
      done = true;
      break;
    }
    uint64_t now = host_now_us();
    if (now >= deadline_us) break;
    uint64_t ms = (deadline_us - now + 999) / 1000;
    pollfd p{ended, POLLIN, 0};
    if (ended >= 0)
      poll(&p, 1, static_cast<int>(ms));
    else
      poll(nullptr, 0, static_cast<int>(ms < 20 ? ms : 20));
  }
  if (ended >= 0) close(ended);
  return done;
}

// Ends a command that ran out of time, and all it started (its own session): asked first, then made to.
void end_command(pid_t pid, int* status) {
  kill(-pid, SIGTERM);
  if (wait_for_command(pid, status, host_now_us() + 1'000'000)) return;
  kill(-pid, SIGKILL);
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

int deliver_to_command(const std::string& command, const std::string& bytes, std::string* why) {
  std::string program = program_word(command);
  // Its standard error goes to an unnamed temporary file: a command that writes much cannot hold up the job,
  // and nothing reaches the screen. Its standard output is dropped for the same reason.
  FILE* errors = tmpfile();
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  int pipe_fds[2];
  if (null_fd < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *why = std::string("cannot start the command: ") + strerror(errno);
    if (null_fd >= 0) close(null_fd);
    if (errors) fclose(errors);
    return 1;
  }
  int error_fd = errors ? fileno(errors) : null_fd;
  if (errors) fcntl(error_fd, F_SETFD, FD_CLOEXEC);   // the command gets it as its standard error only
  const char* text = command.c_str();

  // A command that stops reading must fail the job, not end the program.
  struct sigaction ignore {}, old_pipe {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);

  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls up to the exec.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    move_fd(pipe_fds[0], 0);
    move_fd(null_fd, 1);
    move_fd(error_fd, 2);
    setsid();   // away from the terminal the program is drawing on
    execl("/bin/sh", "sh", "-c", text, static_cast<char*>(nullptr));
    _exit(127);
  }
  int fork_err = errno;
  close(pipe_fds[0]);
  // A command that never ends must not hold the program: it has the time-out for the whole job.
  uint64_t deadline = host_now_us() + static_cast<uint64_t>(machine.printer_timeout) * 1'000'000u;
  int err = pid < 0 ? fork_err : send_job(pipe_fds[1], bytes, deadline);
  close(pipe_fds[1]);   // the end of the job
  close(null_fd);
  int status = 0;
  bool timed_out = err == ETIMEDOUT;
  if (pid > 0) {
    if (!timed_out) timed_out = !wait_for_command(pid, &status, deadline);
    if (timed_out) end_command(pid, &status);
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
  std::string said = first_line(errors);
  if (errors) fclose(errors);

  if (pid < 0) {
    *why = std::string("cannot start the command: ") + strerror(err);
    return 1;
  }
  if (timed_out) {
    int limit = machine.printer_timeout;
    *why = program + " did not finish within " + std::to_string(limit) + (limit == 1 ? " second" : " seconds") +
           " and was ended";
    return 1;
  }
  if (WIFSIGNALED(status)) {
    *why = program + " was ended by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    *why = program + " exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (err == EPIPE) {
    *why = program + " stopped reading the job";
  } else if (err != 0) {
    *why = std::string("cannot send the job to ") + program + ": " + strerror(err);
  } else {
    return 0;
  }
  if (!said.empty()) *why += ": " + said;
  return 1;
}

// ---- a PDF ---------------------------------------------------------------------------------------------

constexpr int page_lines = 66;
constexpr int page_columns = 80;
constexpr HPDF_REAL font_size = 10;          // Courier 10: 6 points a column, 80 columns in 480 points
constexpr HPDF_REAL column_width = 6;
constexpr HPDF_REAL margin = 36;             // at least half an inch all round
constexpr HPDF_REAL max_leading = 12;        // six lines an inch, where the paper has room for it

struct Page {
  char cells[page_lines][page_columns];
  bool ink = false;          // anything but blanks printed on it
  bool by_overflow = false;  // begun by a line feed past the last line, not by a form feed
  Page() { memset(cells, ' ', sizeof cells); }
};

// The character of the PDF's WinAnsi Courier for a printed byte: code page 437 letters where Latin-1 has
// them, box drawing approximated, anything else '?'.
char pdf_char(uint8_t byte) {
  if (byte < 0x80) return static_cast<char>(byte);
  uint32_t u = cp437_to_unicode(byte);
  if (u >= 0xA0 && u <= 0xFF) return static_cast<char>(u);
  if (u == 0x2500 || u == 0x2501) return '-';
  if (u == 0x2550) return '=';
  if (u == 0x2502 || u == 0x2503 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';
  if (u >= 0x2580 && u <= 0x259F) return '#';
  return '?';
}

// The pages the printer bytes make, as a printer on 66-line paper lays them out: CR back to column 0, LF a
// line down (past the last line onto the next page), FF to the top of the next page (a page that a line
// feed has just begun is already there), a tab to the next multiple of 8, a backspace one column back;
// a character beyond column 80 goes to the start of the next line. Other control codes print nothing.
std::vector<Page> lay_out(const std::string& bytes) {
  std::vector<Page> pages(1);
  int line = 0;
  int col = 0;
  auto line_feed = [&] {
    if (++line < page_lines) return;
    pages.emplace_back();
    pages.back().by_overflow = true;
    line = 0;
  };
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b == '\n') {
      line_feed();
    } else if (b == '\r') {
      col = 0;
    } else if (b == '\f') {
      if (!(pages.back().by_overflow && !pages.back().ink)) pages.emplace_back();
      pages.back().by_overflow = false;
      line = 0;
      col = 0;
    } else if (b == '\t') {
      col = col / 8 * 8 + 8;
      if (col > page_columns) col = page_columns;
    } else if (b == '\b') {
      if (col > 0) --col;
    } else if (b >= 0x20 && b != 0x7F) {
      if (col >= page_columns) {
        col = 0;
        line_feed();
      }
      char shown = pdf_char(b);
      if (shown != ' ') {
        pages.back().cells[line][col] = shown;
        pages.back().ink = true;
      }
      ++col;
    }
  }
  // No empty sheet after the last form feed.
  while (pages.size() > 1 && !pages.back().ink) pages.pop_back();
  return pages;
}

void HPDF_STDCALL on_pdf_error(HPDF_STATUS error_no, HPDF_STATUS /*detail_no*/, void* user_data) {
  HPDF_STATUS* first = static_cast<HPDF_STATUS*>(user_data);
  if (*first == HPDF_OK) *first = error_no;
}

// Makes the PDF of `pages` and writes it to `fd`; 0, or a reason in `why`.
int write_pdf(const std::vector<Page>& pages, Paper paper, int fd, std::string* why) {
  HPDF_STATUS error = HPDF_OK;
  HPDF_Doc pdf = HPDF_New(on_pdf_error, &error);
  if (!pdf) {
    *why = "the PDF could not be made: out of memory";
    return 1;
  }
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf, "Courier", "WinAnsiEncoding");
  for (const Page& p : pages) {
    if (error != HPDF_OK) break;
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_PageSizes size = paper == Paper::a4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_LETTER;
    HPDF_Page_SetSize(page, size, HPDF_PAGE_PORTRAIT);
    HPDF_REAL width = HPDF_Page_GetWidth(page);
    HPDF_REAL height = HPDF_Page_GetHeight(page);
    HPDF_REAL leading = (height - 2 * margin) / page_lines;
    if (leading > max_leading) leading = max_leading;
    HPDF_REAL left = (width - page_columns * column_width) / 2;
    HPDF_REAL top = height - (height - page_lines * leading) / 2;
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, font_size);
    for (int i = 0; i < page_lines; ++i) {
      int len = page_columns;
      while (len > 0 && p.cells[i][len - 1] == ' ') --len;
      if (len == 0) continue;
      char text[page_columns + 1];
      memcpy(text, p.cells[i], static_cast<size_t>(len));
      text[len] = 0;
      HPDF_REAL baseline = top - static_cast<HPDF_REAL>(i + 1) * leading + leading / 4;
      HPDF_Page_TextOut(page, left, baseline, text);
    }
    HPDF_Page_EndText(page);
  }
  if (error == HPDF_OK) HPDF_SaveToStream(pdf);
  int err = 0;
  if (error == HPDF_OK) {
    // Read exactly the stream's size: reading at its end counts as an error in the library.
    HPDF_UINT32 remaining = HPDF_GetStreamSize(pdf);
    HPDF_BYTE buf[8192];
    while (remaining > 0 && error == HPDF_OK && err == 0) {
      HPDF_UINT32 n = remaining < sizeof buf ? remaining : static_cast<HPDF_UINT32>(sizeof buf);
      if (HPDF_ReadFromStream(pdf, buf, &n) != HPDF_OK && n == 0) break;
      err = write_all(fd, reinterpret_cast<const char*>(buf), n);
      remaining -= n;
    }
    if (remaining > 0 && err == 0 && error == HPDF_OK) error = HPDF_STREAM_EOF;
  }
  HPDF_Free(pdf);
  if (error != HPDF_OK) {
    char code[16];
    snprintf(code, sizeof code, "%04X", static_cast<unsigned>(error));
    *why = std::string("the PDF could not be made (error ") + code + ")";
    return 1;
  }
  if (err != 0) {
    *why = "the PDF could not be written: " + std::string(err == ENOSPC ? "the disk is full" : strerror(err));
    return 1;
  }
  return 0;
}

// `name` with "-n" before its extension. Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on
// "-" + a string.
std::string numbered(const std::string& name, int n) {
  size_t stem = ends_with_pdf(name) ? name.size() - 4 : name.size();
  std::string numbered_name = name.substr(0, stem);
  numbered_name += '-';
  numbered_name += std::to_string(n);
  numbered_name += name.substr(stem);
  return numbered_name;
}

// Puts the finished temporary file in place: over `final_name`, or when `keep_earlier`, under the first
// of final_name, final_name-2 ... that is not taken. 0, or the errno.
int put_in_place(const std::string& temp, const std::string& final_name, bool keep_earlier,
                 std::string* placed) {
  if (!keep_earlier) {
    *placed = final_name;
    return rename(temp.c_str(), final_name.c_str()) == 0 ? 0 : errno;
  }
  for (int n = 1; n <= 999; ++n) {
    std::string candidate = n == 1 ? final_name : numbered(final_name, n);
    *placed = candidate;
    // link() never replaces a file; a file system without hard links falls back to a look before renaming.
    if (link(temp.c_str(), candidate.c_str()) == 0) {
      unlink(temp.c_str());
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    if (access(candidate.c_str(), F_OK) == 0) continue;
    return rename(temp.c_str(), candidate.c_str()) == 0 ? 0 : errno;
  }
  return EEXIST;
}

int deliver_to_pdf(const std::string& name, const std::string& bytes, std::string* why) {
  std::string final_name = pdf_name(name, job_start);
  if (final_name.empty()) {
    *why = "the PDF name " + name + " is too long";
    return 1;
  }
  std::vector<Page> pages = lay_out(bytes);
  std::string folder = folder_of(final_name);
  std::string templ = folder + "/.lpt1-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  int own_slot;
  int fd = make_own_temporary(buf.data(), &own_slot);
  if (fd < 0) {
    *why = "the PDF could not be written in " + folder + ": " + strerror(errno);
    return 1;
  }
  std::string temp = buf.data();
  // A replaced PDF keeps its permissions; a new one gets those of any new file.
  struct stat st;
  mode_t mode = stat(final_name.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~current_umask());
  (void)fchmod(fd, mode);
  int result = write_pdf(pages, machine.paper, fd, why);
  if (result == 0 && fsync(fd) != 0) {
    *why = "the PDF could not be written: " + std::string(strerror(errno));
    result = 1;
  }
  if (close(fd) != 0 && result == 0) {
    *why = "the PDF could not be written: " + std::string(strerror(errno));
    result = 1;
  }
  if (result == 0) {
    std::string placed;
    int err = put_in_place(temp, final_name, name.find('%') != std::string::npos, &placed);
    if (err != 0) {
      *why = "the PDF could not be written as " + placed + ": " + strerror(err);
      result = 1;
    }
  }
  if (result != 0) unlink(temp.c_str());
  forget_own_temporary(own_slot);   // renamed into place or removed
  if (result != 0) return result;
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  return 0;
}

// A job still open when the program ends is delivered then; its result can no longer be shown.
void deliver_at_exit() {
  if (job_open && job_pid == getpid() && !printer_capture) printer_end_job(nullptr);
}

}  // namespace

uint8_t printer_status() {
  if (printer_capture) return status_ready;
  Target t = current_target();
  switch (t.kind) {
    case Kind::none: return printer_timeout | printer_io_error;
    case Kind::file: return file_status(t.name);
    case Kind::command:
      if (program_found(t.name)) return status_ready;
      return printer_io_error;
    case Kind::pdf: {
      std::string name = pdf_name(t.name, time(nullptr));
      if (name.empty()) return printer_io_error;
      return folder_status(folder_of(name));
    }
  }
  return printer_io_error;
}

void printer_output(uint8_t byte) {
  if (!job_open) {
    job_open = true;
    job.clear();
    job_start = time(nullptr);
    job_pid = getpid();
    if (!exit_handler_set) exit_handler_set = atexit(deliver_at_exit) == 0;
  }
  if (printer_capture)
    printer_capture->push_back(static_cast<char>(byte));
  else
    job.push_back(static_cast<char>(byte));
}

int printer_end_job(std::string* why) {
  if (why) why->clear();
  if (!job_open) return 0;
  // The wait box drawn before the job is seen while it is delivered.
  present_screen();
  job_open = false;
  ++jobs_ended;
  std::string bytes;
  bytes.swap(job);
  if (printer_capture) return 0;   // its bytes are in the buffer already
  Target t = current_target();
  std::string reason;
  int result = 1;
  switch (t.kind) {
    case Kind::none: reason = "no printer is configured"; break;
    case Kind::file: result = deliver_to_file(t.name, bytes, &reason); break;
    case Kind::command: result = deliver_to_command(t.name, bytes, &reason); break;
    case Kind::pdf: result = deliver_to_pdf(t.name, bytes, &reason); break;
  }
  if (result != 0 && why) *why = reason;
  return result;
}

void attach_printer(const char* target) {
  attached = target != nullptr;
  attached_target = target ? target : "";
}

int printer_jobs() { return jobs_ended; }

void printer_reset() {
  job_open = false;
  job.clear();
  job.shrink_to_fit();
  jobs_ended = 0;
  printer_capture = nullptr;
  attached = false;
  attached_target.clear();
}

}  // namespace pc

#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/pc.h"

namespace pc {

long long free_space_override = -1;

namespace {

constexpr int di_write_protect = 0x00;
constexpr int di_not_ready = 0x02;
constexpr int di_general = 0x0C;
constexpr int no_critical = -1;

constexpr int dos_path_not_found = 3;
constexpr int dos_no_more_files = 18;

CriticalErrorHandler registered_handler = nullptr;

// INT 24h: AH bit 0 = a write, bits 1-2 = the disk area (3, data), bits 3-5 = fail, retry and ignore
// allowed; AL = the drive. Whatever the handler answers, the call fails: the system's handler always
// answers "ignore" and reports the error itself.
void raise_critical(int di, bool writing, int drive) {
  if (!registered_handler) return;
  uint16_t ah = static_cast<uint16_t>((writing ? 0x01 : 0x00) | (3 << 1) | 0x38);
  uint16_t ax = static_cast<uint16_t>((ah << 8) | (drive & 0xFF));
  (void)registered_handler(ax, static_cast<uint16_t>(di));
}

// A failed host call. A read refused for permission just fails, as DOS's "access denied" does.
void report_errno(int err, bool writing, int drive) {
  int code = critical_code_for_errno(err);
  if (code == no_critical || (!writing && code == di_write_protect)) return;
  raise_critical(code, writing, drive);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool same_without_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

std::string join(const std::string& folder, const std::string& name) {
  return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

std::string folder_of(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : host.substr(0, slash);
}

std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// no_critical when the drive's folder is there, else the critical code that stands for its absence.
int drive_state(int drive) {
  if (drive < 0 || drive >= 26 || machine.drives[drive].empty()) return di_not_ready;
  struct stat st;
  if (stat(machine.drives[drive].c_str(), &st) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? di_not_ready : di_general;
  return S_ISDIR(st.st_mode) ? no_critical : di_not_ready;
}

// The drive whose folder holds the process's current directory (the longest such folder) and the
// directory's components below that folder, as spelled on the disk. When no drive holds it, the first
// configured drive at its root; false then.
bool cwd_location(int* drive, std::vector<std::string>* parts) {
  *drive = 0;
  for (int d = 25; d >= 0; --d)
    if (!machine.drives[d].empty()) *drive = d;
  parts->clear();
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return false;
  std::string cwd = buf;
  int best = -1;
  size_t best_len = 0;
  for (int d = 0; d < 26; ++d) {
    if (machine.drives[d].empty()) continue;
    std::string folder = canonical(machine.drives[d]);
    if (folder.empty()) continue;
    size_t prefix = folder == "/" ? 0 : folder.size();
    bool holds = cwd.compare(0, prefix, folder, 0, prefix) == 0 && (cwd.size() == prefix || cwd[prefix] == '/');
    if (holds && (best < 0 || folder.size() > best_len)) {
      best = d;
      best_len = folder.size();
    }
  }
  if (best < 0) return false;
  *drive = best;
  size_t prefix = best_len == 1 ? 0 : best_len;
  std::string part;
  for (size_t i = prefix; i <= cwd.size(); ++i) {
    if (i == cwd.size() || cwd[i] == '/') {
      if (!part.empty()) parts->push_back(part);
      part.clear();
    } else {
      part += cwd[i];
    }
  }
  return true;
}

// Adds the components of a DOS path; "." stays and ".." goes up, never above the drive's root.
void add_components(const char* path, std::vector<std::string>* parts) {
  std::string part;
  for (const char* c = path;; ++c) {
    if (*c == 0 || is_separator(*c)) {
      if (part == "..") {
        if (!parts->empty()) parts->pop_back();
      } else if (!part.empty() && part != ".") {
        parts->push_back(part);
      }
      part.clear();
      if (*c == 0) break;
    } else {
      part += *c;
    }
  }
}

// The entry of `folder` that `name` stands for: the exact name when it is there, else the first in byte
// order of those that differ only in case, else `name` itself (`found` false).
std::string entry_named(const std::string& folder, const std::string& name, bool* found) {
  *found = false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string best;
  while (dirent* e = readdir(dir)) {
    if (!same_without_case(e->d_name, name.c_str())) continue;
    if (name == e->d_name) {
      best = name;
      break;
    }
    if (best.empty() || strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  closedir(dir);
  if (best.empty()) return name;
  *found = true;
  return best;
}

struct Location {
  int drive = 0;
  std::string host;
};

// Resolves a DOS path to the host path it stands for. False when it names no usable drive (after the
// critical error, when `report`) or no drive at all.
bool locate(const char* dos_path, bool writing, bool report, Location* out) {
  const char* p = dos_path ? dos_path : "";
  int current = 0;
  std::vector<std::string> current_parts;
  bool placed = cwd_location(&current, &current_parts);
  int drive = current;
  char probe[PATH_MAX];
  if (!placed && !(p[0] != 0 && p[1] == ':') && !getcwd(probe, sizeof probe)) {
    // The current directory went away with its disk: a path on it names nothing, not the first drive.
    if (report) raise_critical(di_not_ready, writing, current);
    return false;
  }
  if (p[0] != 0 && p[1] == ':') {
    char letter = upper(p[0]);
    if (letter < 'A' || letter > 'Z') return false;  // DOS's "invalid drive": no critical error
    drive = letter - 'A';
    p += 2;
  }
  int state = drive_state(drive);
  if (state != no_critical) {
    if (report) raise_critical(state, writing, drive);
    return false;
  }
  // One current directory for the process: the other drives' current directory is their root.
  std::vector<std::string> parts;
  if (!is_separator(p[0]) && drive == current) parts = current_parts;
  add_components(p, &parts);
  std::string host = machine.drives[drive];
  bool found = true;
  for (const std::string& part : parts) host = join(host, found ? entry_named(host, part, &found) : part);
  out->drive = drive;
  out->host = host;
  return true;
}

// stat of a DOS path; a missing file or folder is no critical error.
bool stat_dos(const char* path, struct stat* st) {
  Location loc;
  if (!locate(path, false, true, &loc)) return false;
  if (stat(loc.host.c_str(), st) == 0) return true;
  report_errno(errno, false, loc.drive);
  return false;
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void sync_folder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// ---- open files ----

constexpr int max_handles = 20;   // DOS's FILES=20

// The temporary files this program is writing, for the ending signals: fixed buffers that the handler can
// read. A slot is marked used only once its path is whole.
struct OwnTemporary {
  volatile sig_atomic_t used;
  char path[PATH_MAX];
};
OwnTemporary own_temporaries[max_handles];   // one for each file that can be open

// Blocks the ending signals while the table changes, so that the handler never sees half a change.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

int note_own_temporary(const char* path) {
  size_t length = strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < max_handles; ++i)
    if (!own_temporaries[i].used) {
      memcpy(own_temporaries[i].path, path, length + 1);
      own_temporaries[i].used = 1;
      return i;
    }
  return -1;
}


struct OpenFile {
  bool used = false;
  int temp_slot = -1;    // write: its entry among the own temporary files
  OpenMode mode = OpenMode::read;
  int fd = -1;
  int drive = 0;
  bool failed = false;   // a write did not go through whole: the new content is not put in place
  std::string temp;      // write: the temporary file the content goes to
  std::string target;    // write: the file it replaces at close
};

OpenFile files[max_handles];

OpenFile* file_of(int handle) {
  if (handle < 0 || handle >= max_handles || !files[handle].used) return nullptr;
  return &files[handle];
}

void release(OpenFile* f) { *f = OpenFile{}; }

// Closes a file opened for writing and removes its temporary file.
void discard(OpenFile* f) {
  close(f->fd);
  EndingSignalsHeld held;
  unlink(f->temp.c_str());
  forget_own_temporary(f->temp_slot);
}

// The temporary file that a write goes to, beside the file it will replace and hidden (".NAME.XXXXXX");
// -1 when it cannot be made. A symbolic link is followed: the file it points to is replaced, not the link.
int create_temporary(const Location& loc, std::string* target, std::string* temp, int* slot) {
  *target = loc.host;
  struct stat st;
  if (lstat(loc.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::string real = canonical(loc.host);
    if (!real.empty()) *target = real;
  }
  bool exists = stat(target->c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return -1;
  if (exists && access(target->c_str(), W_OK) != 0) {
    report_errno(errno, true, loc.drive);
    return -1;
  }
  std::string name = target->substr(target->rfind('/') + 1);
  std::string templ = join(folder_of(*target), "." + name + ".XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  int fd;
  {
    // Made and noted at once: an ending signal in between would leave it behind.
    EndingSignalsHeld held;
    fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) *slot = note_own_temporary(buf.data());
  }
  if (fd < 0) {
    report_errno(errno, true, loc.drive);
    return -1;
  }
  // Held while it is written: a temporary file that nobody holds is one a program left behind.
  flock(fd, LOCK_EX | LOCK_NB);
  // The replacement keeps the old file's permissions; a new file gets the usual ones.
  mode_t mode = exists ? (st.st_mode & 07777) : (0644 & ~current_umask());
  (void)fchmod(fd, mode);
  *temp = buf.data();
  return fd;
}

// Puts the content of a file opened for writing in place of the target. 0 when it is there.
int put_in_place(OpenFile* f) {
  if (f->failed) {
    discard(f);
    return 1;
  }
  if (fsync(f->fd) != 0) {
    report_errno(errno, true, f->drive);
    discard(f);
    return 1;
  }
  if (close(f->fd) != 0) {
    report_errno(errno, true, f->drive);
    EndingSignalsHeld held;
    unlink(f->temp.c_str());
    forget_own_temporary(f->temp_slot);
    return 1;
  }
  int renamed;
  {
    EndingSignalsHeld held;
    renamed = rename(f->temp.c_str(), f->target.c_str());
    int err = errno;
    if (renamed != 0) unlink(f->temp.c_str());
    forget_own_temporary(f->temp_slot);
    errno = err;
  }
  if (renamed != 0) {
    report_errno(errno, true, f->drive);
    return 1;
  }
  sync_folder(folder_of(f->target));
  return 0;
}

// One field of `width` characters from `c` up to `stop` (or the end); returns where it stopped.
const char* fcb_field(const char* c, char stop, char* field, int width) {
  int i = 0;
  for (; *c && *c != stop; ++c) {
    if (*c == '*') {
      while (i < width) field[i++] = '?';
    } else if (i < width) {
      field[i++] = upper(*c);
    }
  }
  return c;
}

// DOS's FCB form of a name or pattern: 8 name and 3 extension characters, upper case, blank-padded;
// "*" fills the rest of its field with "?" and what follows it in that field is ignored.
void fcb_form(const char* s, char out[11]) {
  memset(out, ' ', 11);
  const char* c = fcb_field(s, '.', out, 8);
  if (*c == '.') fcb_field(c + 1, 0, out + 8, 3);   // the extension runs to the end
}

bool wildcard_matches(const char* pattern, const char* name) {
  char p[11];
  char n[11];
  fcb_form(pattern, p);
  fcb_form(name, n);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// The three figures of INT 21h AH=36h whose product is exactly `bytes`.
void split_free_space(uint32_t bytes, uint32_t* clusters, uint32_t* sectors_per_cluster,
                      uint32_t* bytes_per_sector) {
  uint32_t sector = bytes % 512 == 0 ? 512 : 1;
  uint32_t rest = bytes / sector;
  uint32_t per_cluster = 1;
  while (per_cluster < 64 && rest != 0 && rest % (per_cluster * 2) == 0) per_cluster *= 2;
  *bytes_per_sector = sector;
  *sectors_per_cluster = per_cluster;
  *clusters = rest / per_cluster;
}

}  // namespace

void forget_own_temporary(int slot) {
  if (slot >= 0 && slot < max_handles) own_temporaries[slot].used = 0;
}

int make_own_temporary(char* templ, int* slot) {
  *slot = -1;
  int fd;
  {
    EndingSignalsHeld held;
    fd = mkostemp(templ, O_CLOEXEC);
    if (fd >= 0) *slot = note_own_temporary(templ);
  }
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

int critical_code_for_errno(int err) {
  switch (err) {
    case EROFS:
    case EACCES:
    case EPERM:
      return di_write_protect;
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case ENOSPC:
    case EDQUOT:
    case EMFILE:
    case ENFILE:
      return no_critical;
    default:
      return di_general;
  }
}

void set_critical_error_handler(CriticalErrorHandler handler) { registered_handler = handler; }
CriticalErrorHandler critical_error_handler() { return registered_handler; }

int dos_open(const char* path, OpenMode mode) {
  present_screen();
  bool writing = mode != OpenMode::read;
  Location loc;
  if (!locate(path, writing, true, &loc)) return -1;
  int handle = 0;
  while (handle < max_handles && files[handle].used) ++handle;
  if (handle == max_handles) return -1;  // DOS's "too many open files"

  OpenFile f;
  f.mode = mode;
  f.drive = loc.drive;
  if (mode == OpenMode::write) {
    f.fd = create_temporary(loc, &f.target, &f.temp, &f.temp_slot);
  } else {
    // Opened without waiting: a FIFO nobody writes to would hold a plain open until a writer comes, and
    // a terminal must not become the controlling one. Only a regular file is kept, in blocking mode.
    f.fd = open(loc.host.c_str(), (mode == OpenMode::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f.fd < 0) {
      report_errno(errno, writing, loc.drive);
    } else {
      struct stat st;
      if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a folder, a FIFO or a device is no file
        close(f.fd);
        f.fd = -1;
      } else {
        fcntl(f.fd, F_SETFL, fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
      }
    }
  }
  if (f.fd < 0) return -1;
  f.used = true;
  files[handle] = f;
  return handle;
}

long dos_read(int handle, void* buffer, long count) {
  present_screen();
  OpenFile* f = file_of(handle);
  if (!f || !buffer || count < 0) return -1;
  char* out = static_cast<char*>(buffer);
  long got = 0;
  while (got < count) {
    ssize_t n = read(f->fd, out + got, static_cast<size_t>(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      report_errno(errno, false, f->drive);
      return got > 0 ? got : -1;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

long dos_write(int handle, const void* buffer, long count) {
  present_screen();
  OpenFile* f = file_of(handle);
  if (!f || f->mode == OpenMode::read || !buffer || count < 0) return -1;
  if (f->failed) return 0;
  const char* in = static_cast<const char*>(buffer);
  long put = 0;
  while (put < count) {
    ssize_t n = write(f->fd, in + put, static_cast<size_t>(count - put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk is a short write that the caller reports; anything else is a critical error too.
      if (n < 0) report_errno(errno, true, f->drive);
      f->failed = true;
      break;
    }
    put += n;
  }
  return put;
}

long dos_seek(int handle, long offset, int whence) {
  OpenFile* f = file_of(handle);
  if (!f || whence < 0 || whence > 2) return -1;
  static const int host_whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t at = lseek(f->fd, offset, host_whence[whence]);
  return at < 0 ? -1 : static_cast<long>(at);
}

int dos_close(int handle) {
  present_screen();
  OpenFile* f = file_of(handle);
  if (!f) return 1;
  int result = 0;
  if (f->mode == OpenMode::write) {
    result = put_in_place(f);
  } else if (close(f->fd) != 0 && f->mode == OpenMode::read_write) {
    report_errno(errno, true, f->drive);
    result = 1;
  }
  release(f);
  return result;
}

void dos_abandon(int handle) {
  OpenFile* f = file_of(handle);
  if (!f) return;
  if (f->mode == OpenMode::write)
    discard(f);
  else
    close(f->fd);
  release(f);
}

bool dos_exists(const char* path) {
  struct stat st;
  return stat_dos(path, &st);
}

bool dos_is_directory(const char* path) {
  struct stat st;
  return stat_dos(path, &st) && S_ISDIR(st.st_mode);
}

long dos_file_size(const char* path) {
  struct stat st;
  if (!stat_dos(path, &st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

int dos_delete(const char* path) {
  present_screen();
  Location loc;
  if (!locate(path, true, true, &loc)) return 1;
  struct stat st;
  if (lstat(loc.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;  // DOS deletes files only
  if (unlink(loc.host.c_str()) == 0) return 0;
  report_errno(errno, true, loc.drive);
  return 1;
}

int dos_find_first(const char* pattern, uint8_t attributes, FindData* data) {
  present_screen();
  if (!data) return dos_path_not_found;
  const char* p = pattern ? pattern : "";
  const char* last = p;
  for (const char* c = p; *c; ++c)
    if (is_separator(*c) || (c == p + 1 && *c == ':')) last = c + 1;
  Location loc;
  if (!locate(std::string(p, static_cast<size_t>(last - p)).c_str(), false, true, &loc)) return dos_path_not_found;
  data->folder = loc.host;
  data->pattern = last;
  data->wanted = attributes;
  data->next = 0;
  data->name[0] = 0;
  DIR* dir = opendir(loc.host.c_str());
  if (!dir) {
    report_errno(errno, false, loc.drive);
    return dos_path_not_found;
  }
  closedir(dir);
  return dos_find_next(data);
}

// The entries come in byte order of their names: the next one is the smallest name after the last found.
int dos_find_next(FindData* data) {
  if (!data || data->next < 0) return dos_no_more_files;
  DIR* dir = opendir(data->folder.c_str());
  if (!dir) return dos_no_more_files;
  const char* after = data->next > 0 ? data->name : nullptr;
  char best[13] = "";
  uint8_t best_attributes = 0;
  uint32_t best_size = 0;
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' || !is_dos_name(n) || !wildcard_matches(data->pattern.c_str(), n)) continue;
    if (after && strcmp(n, after) <= 0) continue;
    if (best[0] && strcmp(n, best) >= 0) continue;
    struct stat st;
    if (fstatat(dirfd(dir), n, &st, 0) != 0) continue;  // a dangling link
    uint8_t attributes;
    if (S_ISDIR(st.st_mode)) {
      if (!(data->wanted & 0x10)) continue;
      attributes = 0x10;
    } else if (S_ISREG(st.st_mode)) {
      attributes = 0x20;
    } else {
      continue;
    }
    size_t len = strlen(n);   // at most 12: it fits 8.3
    if (len >= sizeof best) continue;
    memcpy(best, n, len + 1);
    best_attributes = attributes;
    best_size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  closedir(dir);
  if (!best[0]) {
    data->next = -1;
    return dos_no_more_files;
  }
  memcpy(data->name, best, sizeof data->name);
  data->attributes = best_attributes;
  data->size = best_size;
  ++data->next;
  return 0;
}

int dos_free_space(int drive, uint32_t* available_clusters, uint32_t* sectors_per_cluster,
                   uint32_t* bytes_per_sector) {
  int d = drive == 0 ? current_drive() : drive - 1;
  int state = drive_state(d);
  if (state != no_critical) {
    raise_critical(state, false, d);
    return -1;
  }
  constexpr unsigned long long cap = 0x7FFFFFFF;
  unsigned long long bytes;
  if (free_space_override >= 0) {
    bytes = static_cast<unsigned long long>(free_space_override);
  } else {
    struct statvfs sv;
    if (statvfs(machine.drives[d].c_str(), &sv) != 0) {
      raise_critical(errno == ENOENT ? di_not_ready : di_general, false, d);
      return -1;
    }
    unsigned long long unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    bytes = (unit != 0 && sv.f_bavail > cap / unit) ? cap : sv.f_bavail * unit;
  }
  if (bytes > cap) bytes = cap;
  uint32_t clusters, per_cluster, sector;
  split_free_space(static_cast<uint32_t>(bytes), &clusters, &per_cluster, &sector);
  if (available_clusters) *available_clusters = clusters;
  if (sectors_per_cluster) *sectors_per_cluster = per_cluster;
  if (bytes_per_sector) *bytes_per_sector = sector;
  return 0;
}

int current_drive() {
  int drive = 0;
  std::vector<std::string> parts;
  cwd_location(&drive, &parts);
  return drive;
}

std::string current_directory() {
  int drive = 0;
  std::vector<std::string> parts;
  cwd_location(&drive, &parts);
  std::string dir;
  for (const std::string& part : parts) {
    if (!dir.empty()) dir += '\\';
    dir += part;
  }
  return dir;
}

std::string host_path(const char* dos_path) {
  Location loc;
  return locate(dos_path, false, false, &loc) ? loc.host : std::string();
}

bool is_dos_name(const std::string& name) {
  static const char forbidden[] = "\"*+,/:;<=>?[\\]|.";
  size_t dot = name.find('.');
  size_t base = dot == std::string::npos ? name.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
  if (base < 1 || base > 8) return false;
  if (dot != std::string::npos && (ext < 1 || ext > 3)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dot) continue;
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c <= 0x20 || c == 0x7F || strchr(forbidden, c)) return false;
  }
  return true;
}

// ---- the program's temporary files and the working folder's lock ----

void remove_own_temporary_files() {
  for (OwnTemporary& t : own_temporaries)
    if (t.used) {
      unlink(t.path);
      t.used = 0;
    }
}

namespace {

// ".NAME.XXXXXX" with NAME a DOS name and six letters or digits: a temporary file of a write.
bool is_temporary_name(const char* n) {
  size_t length = strlen(n);
  if (length < 9 || n[0] != '.' || n[length - 7] != '.') return false;
  for (size_t i = length - 6; i < length; ++i) {
    char c = n[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return is_dos_name(std::string(n + 1, length - 8));
}

}  // namespace

int remove_stale_temporary_files(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* e = readdir(dir)) {
    if (!is_temporary_name(e->d_name)) continue;
    int fd = openat(dirfd(dir), e->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // Its writer holds it while it runs; one that nobody holds was left behind.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirfd(dir), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev && unlinkat(dirfd(dir), e->d_name, 0) == 0)
      ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

namespace {

constexpr char lock_variable[] = "QDX71R_FOLDER_LOCK";
int folder_lock_fd = -1;

// The number the lock file holds: the process that holds it; 0 when it cannot be read.
long lock_holder(int fd) {
  char text[32] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

// The lock handed on by the program before: its descriptor, when it is the lock of this folder's file.
bool take_handed_on_lock() {
  const char* text = getenv(lock_variable);
  if (!text) return false;
  std::string number = text;
  unsetenv(lock_variable);
  char* end = nullptr;
  long fd = strtol(number.c_str(), &end, 10);
  if (number.empty() || *end || fd < 0 || fd > INT_MAX) return false;
  struct stat held, named;
  int d = static_cast<int>(fd);
  if (fstat(d, &held) != 0 || stat(folder_lock_file, &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino || flock(d, LOCK_EX | LOCK_NB) != 0)
    return false;
  fcntl(d, F_SETFD, FD_CLOEXEC);
  folder_lock_fd = d;
  return true;
}

}  // namespace

FolderLock lock_working_folder(long* holder, std::string* why) {
  if (holder) *holder = 0;
  if (folder_lock_fd >= 0 || take_handed_on_lock()) return FolderLock::taken;
  int fd = open(folder_lock_file, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (why) *why = std::string(folder_lock_file) + ": " + strerror(errno);
    return FolderLock::failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    if (why) *why = std::string(folder_lock_file) + " is not a regular file";
    return FolderLock::failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (holder) *holder = lock_holder(fd);
    close(fd);
    if (err == EWOULDBLOCK) return FolderLock::held;
    if (why) *why = std::string(folder_lock_file) + ": " + strerror(err);
    return FolderLock::failed;
  }
  std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
  folder_lock_fd = fd;
  return FolderLock::taken;
}

bool working_folder_locked() { return folder_lock_fd >= 0; }

void hand_on_folder_lock(bool on) {
  if (folder_lock_fd < 0) return;
  if (on) {
    fcntl(folder_lock_fd, F_SETFD, 0);
    setenv(lock_variable, std::to_string(folder_lock_fd).c_str(), 1);
  } else {
    fcntl(folder_lock_fd, F_SETFD, FD_CLOEXEC);
    unsetenv(lock_variable);
  }
}

void release_folder_lock() {
  if (folder_lock_fd < 0) return;
  close(folder_lock_fd);
  folder_lock_fd = -1;
}

}  // namespace pc

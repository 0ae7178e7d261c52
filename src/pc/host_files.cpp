#include "pc/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// Writes all of `size` bytes; 0 or the errno (ENOSPC for a write that took fewer bytes).
int write_all(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Puts `temp` in place as `path` unless `path` is there; 0 or the errno.
int place_without_replacing(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // A file system without the no-replace rename: a hard link fails the same way on a name that is taken.
  if (link(temp.c_str(), path.c_str()) != 0) return errno;
  unlink(temp.c_str());
  return 0;
}

void sync_folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)fsync(dir);
  close(dir);
}

}  // namespace

int make_folders(const std::string& path) {
  if (path.empty()) return ENOENT;
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int write_new_file(const std::string& path, const void* bytes, size_t size) {
  if (access(path.c_str(), F_OK) == 0) return EEXIST;
  size_t slash = path.rfind('/');
  std::string temp = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".writing-" +
                     std::to_string(getpid()) + "-" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = write_all(fd, bytes, size);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0) err = place_without_replacing(temp, path);
  if (err != 0) {
    unlink(temp.c_str());
    return err;
  }
  sync_folder_of(path);
  return 0;
}

int append_whole_line(const std::string& path, const std::string& line) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  struct stat st {};
  off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  // One write with O_APPEND: lines of several processes do not interleave.
  ssize_t n = write(fd, line.data(), line.size());
  int err = n < 0 ? errno : (static_cast<size_t>(n) != line.size() ? ENOSPC : 0);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (err != 0 && n > 0 && before >= 0) (void)!ftruncate(fd, before);
  close(fd);
  return err;
}

bool list_files(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    names->push_back(e->d_name);
  }
  closedir(dir);
  return true;
}

int remove_file(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

std::string errno_text(int err) { return std::strerror(err); }

}  // namespace pc

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datafile/file_place.h"

namespace mm {

namespace {

// Reads up to n bytes, across short reads; returns the count read.
long read_full(int fd, uint8_t* buf, long n) {
  long got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buf + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  return got;
}

// A file without write permission counts as read-only, for every user: the machine's owner gets no way around it.
bool is_read_only(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The user's home folder as the system records it: a variable of the environment may say anything.
const char* user_home_folder() {
  static char home[kPathMax];
  const passwd* pw = ::getpwuid(::getuid());
  if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/') return nullptr;
  return std::snprintf(home, sizeof home, "%s", pw->pw_dir) < static_cast<int>(sizeof home) ? home : nullptr;
}

}  // namespace

LoadResult read_message_file(LineTable& lines) {
  // Looked at before the open: opening a FIFO releases a writer waiting on it, a device may have effects of its own.
  struct stat before{};
  if (::stat(kFileName, &before) != 0) return {LoadResult::kCannotOpen, errno};
  if (!S_ISREG(before.st_mode)) return {LoadResult::kCannotOpen, EINVAL};
  if (is_read_only(before)) return {LoadResult::kCannotOpen, EACCES};
  // Should something else be there since, these flags keep the open from waiting or taking a terminal; then refused.
  const int fd = file_ops->open_file(kFileName, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {LoadResult::kCannotOpen, errno};
  struct stat st{};
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode) || st.st_dev != before.st_dev || st.st_ino != before.st_ino) err = EINVAL;
  else if (is_read_only(st)) err = EACCES;
  uint8_t data[kHeaderBytes + kMaxText];
  const long size = err == 0 ? read_full(fd, data, sizeof data) : 0;
  ::close(fd);
  if (err != 0) return {LoadResult::kCannotOpen, err};
  if (size < kHeaderBytes) return {LoadResult::kNoHeader, 0};
  decode_message_text(data, static_cast<std::size_t>(size), lines);
  return {LoadResult::kLoaded, 0};
}

const FileOps kSystemFileOps = {
    ::mkstemp, ::write, ::fchmod, ::fsync, ::close, ::rename, ::unlink,
    [](const char* name) { return ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); },
    [](const char* name, mode_t mode) {
      return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    },
    user_home_folder, []() -> const char* { return P_tmpdir; },
    [](const char* name, int flags) { return ::open(name, flags); }, ::link};
const FileOps* file_ops = &kSystemFileOps;

WriteResult write_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines, const char* target) {
  // A link stays, so that a message shared through links is updated for all.
  char path[kPathMax];
  if (const int err = follow_links(target, path, sizeof path)) return {err};
  const bool linked = std::strcmp(path, target) != 0;

  // The old file is looked at itself, never through a link: only a regular file lends the new one its mode and owner.
  struct stat old{};
  const bool existed = ::lstat(path, &old) == 0;
  const bool regular = existed && S_ISREG(old.st_mode);
  if (existed && !regular) return {S_ISDIR(old.st_mode) ? EISDIR : kNotRegularFile};
  if (regular && (is_read_only(old) || ::access(path, W_OK) != 0)) return {EACCES};
  // The system's own walk of the chain, with its checks for links in shared folders in force, must end at the file
  // found by hand, else the chain changed in between. Opened for writing, as the save needs; the open changes nothing.
  if (linked && existed) {
    const int fd = file_ops->open_file(target, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {errno};
    struct stat end{};
    const bool same = ::fstat(fd, &end) == 0 && end.st_dev == old.st_dev && end.st_ino == old.st_ino;
    ::close(fd);
    if (!same) return {kLinkChanged};
  }

  // Replaced only once the new file is on disk: at every moment the file is the whole old one or the whole new one.
  char folder[kPathMax];
  folder_of(path, folder, sizeof folder);
  char tmp_name[kPathMax];
  const int fd = create_temp(folder, tmp_name, sizeof tmp_name);
  if (fd < 0) return {errno};
  const struct stat* owner = regular ? &old : nullptr;
  int err = write_content(fd, new_file_mode(owner), owner, {signature, exec_name, lines, kept_lines});
  // A second descriptor keeps the lock when fd is closed (whose close may report a write error) until the rename is
  // done, so that no sweep takes the finished file for a stale one in between.
  const int hold = retry_eintr([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  // An interrupted close has still released the file, and its data is on disk already: only other errors fail it.
  if (file_ops->close(fd) != 0 && errno != EINTR && err == 0) err = last_error();
  if (err == 0 && retry_eintr([&] { return file_ops->rename(tmp_name, path); }) != 0) err = last_error();
  if (err != 0) retry_eintr([&] { return file_ops->unlink(tmp_name); });
  if (hold >= 0) ::close(hold);
  if (err != 0) return {err};
  // In place; a failed folder sync means it may not survive a crash.
  return {sync_dir(folder), true};
}

}  // namespace mm

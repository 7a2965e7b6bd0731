#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgmaker/file_ops.h"
#include "msgmaker/message_codec.h"
#include "msgmaker/message_file.h"
#include "msgmaker/temp_name.h"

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

bool write_full(int fd, const uint8_t* buf, long n) {
  long put = 0;
  while (put < n) {
    const ssize_t w = file_ops->write(fd, buf + put, static_cast<size_t>(n - put));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    put += w;
  }
  return true;
}

// A file without write permission counts as read-only, for every user:
// the owner of the machine gets no way around that mark either.
bool is_read_only(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

LoadResult read_message_file(LineTable& lines) {
  int fd = ::open(kFileName, O_RDWR | O_CLOEXEC);
  if (fd < 0) return {LoadResult::kCannotOpen, errno};
  struct stat st{};
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  else if (is_read_only(st)) err = EACCES;
  if (err != 0) {
    ::close(fd);
    return {LoadResult::kCannotOpen, err};
  }
  uint8_t header[kHeaderBytes];
  if (read_full(fd, header, kHeaderBytes) < kHeaderBytes) {
    // Too short to hold the text length: nothing is taken from it.
    ::close(fd);
    return {LoadResult::kNoHeader, 0};
  }
  decode_message_text(header, lines, [&](uint8_t* buf, int n) { read_full(fd, buf, n); });
  ::close(fd);
  return {LoadResult::kLoaded, 0};
}

namespace {

template <typename F>
int retry_eintr(F f) {
  int r;
  do r = f();
  while (r != 0 && errno == EINTR);
  return r;
}

int open_dir_for_sync(const char* name) { return ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Lock held on the temporary file while a save writes it: a lock nobody
// holds tells a later save that the file was left by one that was killed.
bool lock_temp(int fd) {
  struct flock l{};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return retry_eintr([&] { return ::fcntl(fd, F_SETLKW, &l); }) == 0;
}

// Removes what killed saves left: a name of the temporary pattern, a plain
// file of this user with no other link, whose lock no running save holds.
// Anything else stays, whatever its name.
void remove_stale_temps() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    if (!is_temp_name(e->d_name)) continue;
    // Only a plain file is ever opened: opening a device or a pipe may
    // have effects of its own.
    struct stat first{};
    if (::lstat(e->d_name, &first) != 0 || !S_ISREG(first.st_mode)) continue;
    const int fd = ::open(e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{}, now{};
    struct flock l{};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::fcntl(fd, F_SETLK, &l) == 0 && ::lstat(e->d_name, &now) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      retry_eintr([&] { return file_ops->unlink(e->d_name); });
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Creates and locks a fresh temporary file; -1 with errno on failure.
int create_temp(char* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::strcpy(name, kTempPrefix);
    std::strcat(name, "XXXXXX");
    const int fd = file_ops->make_temp(name);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Without locks (some network file systems) the save goes on unlocked.
    lock_temp(fd);
    // Another save may have taken the new file for a stale one before the
    // lock was in place: then it is gone, and a new one is made.
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      file_ops->close(fd);
      continue;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes the rename itself durable. A directory that cannot be opened for
// this, or a file system without directory syncs, is no failure of the save.
int sync_dir() {
  const int fd = file_ops->open_dir(".");
  if (fd < 0) return 0;
  int err = 0;
  if (retry_eintr([&] { return file_ops->fsync(fd); }) != 0 && errno != EINVAL) err = errno;
  file_ops->close(fd);
  return err;
}

}  // namespace

const FileOps kSystemFileOps = {::mkstemp, ::write, ::fchmod, ::fsync, ::close, ::rename, ::unlink, open_dir_for_sync};
const FileOps* file_ops = &kSystemFileOps;

WriteResult write_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines, const char* target) {
  // The new content goes to a temporary file beside the old one, which is
  // replaced only once the new one is complete on disk: at every moment
  // "vorntal2.dat" is the whole old file or the whole new one.
  struct stat old{};
  const bool existed = ::stat(target, &old) == 0;
  if (existed && (is_read_only(old) || ::access(target, W_OK) != 0)) return {EACCES};

  remove_stale_temps();
  char tmp_name[sizeof kTempPrefix + 6];
  const int fd = create_temp(tmp_name);
  if (fd < 0) return {errno};

  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  bool ok = encode_message_file(signature, exec_name, lines, kept_lines,
                                [&](const uint8_t* data, long n) { return write_full(fd, data, n); });

  // The new file keeps the old one's owner and group as far as this user
  // may set them, so that those sharing the file keep their access. Before
  // the mode, as a change of owner clears the set-id bits.
  // Failing both leaves the file this user's, which is no reason to fail
  // the save.
  if (ok && existed && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  ok = ok && retry_eintr([&] { return file_ops->fchmod(fd, mode); }) == 0;
  ok = ok && retry_eintr([&] { return file_ops->fsync(fd); }) == 0;
  int err = ok ? 0 : errno;
  // An interrupted close has still released the file, and its data is on
  // disk already: only other errors fail the save.
  if (file_ops->close(fd) != 0 && errno != EINTR && ok) {
    ok = false;
    err = errno;
  }
  if (ok && retry_eintr([&] { return file_ops->rename(tmp_name, target); }) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    retry_eintr([&] { return file_ops->unlink(tmp_name); });
    return {err ? err : EIO};
  }
  // The new file is in place; a failed directory sync means it may not
  // survive a crash, which the user is told.
  return {sync_dir()};
}

}  // namespace mm

#include "datafile/file_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace mm {

namespace {

// Writes all n bytes through the file operations; false with errno.
bool write_full(int fd, const uint8_t* buf, long n) {
  long put = 0;
  while (put < n) {
    const ssize_t w = file_ops->write(fd, buf + put, static_cast<size_t>(n - put));
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    put += w;
  }
  return true;
}

// Removes what killed saves left in folder: this user's plain temporary files, with no other link, their locks unheld.
void remove_stale_temps(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    if (!is_temp_name(e->d_name)) continue;
    char name[kPathMax];
    if (!join_path(folder, e->d_name, name, sizeof name)) continue;
    // Only a plain file is ever opened: opening a device or a pipe may have effects of its own.
    struct stat first{};
    if (::lstat(name, &first) != 0 || !S_ISREG(first.st_mode)) continue;
    const int fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{}, now{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::lstat(name, &now) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      retry_eintr([&] { return file_ops->unlink(name); });
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

int write_content(int fd, mode_t mode, const struct stat* owner, const Content& c) {
  errno = 0;
  bool ok = encode_message_file(c.signature, c.exec_name, c.lines, c.kept_lines,
                                [&](const uint8_t* data, long n) { return write_full(fd, data, n); });
  // Failing both leaves the file this user's, which is no reason to fail.
  if (ok && owner != nullptr && ::fchown(fd, owner->st_uid, owner->st_gid) != 0) {
    [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), owner->st_gid);
  }
  ok = ok && retry_eintr([&] { return file_ops->fchmod(fd, mode); }) == 0;
  ok = ok && retry_eintr([&] { return file_ops->fsync(fd); }) == 0;
  return ok ? 0 : last_error();
}

void folder_of(const char* path, char* out, std::size_t cap) {
  const char* slash = std::strrchr(path, '/');
  const int n = slash == nullptr || slash == path ? 1 : static_cast<int>(slash - path);
  std::snprintf(out, cap, "%.*s", n, slash == nullptr ? "." : path);
}

bool join_path(const char* dir, const char* name, char* out, std::size_t cap) {
  const bool here = std::strcmp(dir, ".") == 0;
  const bool root = std::strcmp(dir, "/") == 0;
  const int n = std::snprintf(out, cap, "%s%s%s", here ? "" : dir, here || root ? "" : "/", name);
  return n >= 0 && static_cast<std::size_t>(n) < cap;
}

int follow_links(const char* name, char* out, std::size_t cap) {
  constexpr int kMaxLinks = 40;  // as many as the system follows
  if (std::snprintf(out, cap, "%s", name) >= static_cast<int>(cap)) return ENAMETOOLONG;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st{};
    // A name that is not there (yet) ends the chain: the save creates it.
    if (::lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    // Another user's link could point this save anywhere: the kernel follows it in that user's folder, this save never.
    if (st.st_uid != ::geteuid()) return kOthersLink;
    if (hops == kMaxLinks) break;
    char link[kPathMax];
    const ssize_t n = ::readlink(out, link, sizeof link - 1);
    if (n < 0) return errno;
    link[n] = '\0';
    // A relative link is read from the folder that holds it.
    char dir[kPathMax];
    folder_of(out, dir, sizeof dir);
    if (!join_path(link[0] == '/' ? "." : dir, link, out, cap)) return ENAMETOOLONG;
  }
  return ELOOP;
}

mode_t new_file_mode(const struct stat* old) {
  if (old != nullptr && S_ISREG(old->st_mode)) return old->st_mode & 0777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int create_temp(const char* folder, char* name, std::size_t cap) {
  remove_stale_temps(folder);
  char pattern[sizeof kTempPrefix + 6];
  std::snprintf(pattern, sizeof pattern, "%sXXXXXX", kTempPrefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!join_path(folder, pattern, name, cap)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = file_ops->make_temp(name);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return -1;
    // Held while a save writes and renames the file: a lock nobody holds tells a later save that a killed one left
    // it. flock's lock belongs to the open file, so it outlives the close of one descriptor while another is kept
    // (see the save). Without locks (some network file systems) the save goes on unlocked.
    retry_eintr([&] { return ::flock(fd, LOCK_EX); });
    // Another save may have taken the new file for a stale one before the lock was in place: then a new one is made.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_nlink != 0) return fd;
    file_ops->close(fd);
  }
  errno = EEXIST;
  return -1;
}

int sync_dir(const char* dir) {
  const int fd = file_ops->open_dir(dir);
  if (fd < 0) return 0;
  const int err = retry_eintr([&] { return file_ops->fsync(fd); }) != 0 && errno != EINVAL ? errno : 0;
  file_ops->close(fd);
  return err;
}

}  // namespace mm

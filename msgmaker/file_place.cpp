/*
 * Finds where a file goes and gets it there whole: paths are split and joined, symbolic links
 * followed to their final name, and writes and folder syncs carried through. Writes and syncs go
 * through file_ops, so a swapped table reaches them; lstat, readlink and umask go straight to the
 * system.
 */
#include "msgmaker/file_place.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "msgmaker/file_ops.h"

namespace mm {

bool write_full(int fd, const uint8_t* buf, long n) {
  long put = 0;
  while (put < n) {
    const ssize_t w = file_ops->write(fd, buf + put, static_cast<size_t>(n - put));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    // Without this a write that takes nothing would repeat for ever.
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    put += w;
  }
  return true;
}

void folder_of(const char* path, char* out, std::size_t cap) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::snprintf(out, cap, ".");
  } else if (slash == path) {
    std::snprintf(out, cap, "/");
  } else {
    std::snprintf(out, cap, "%.*s", static_cast<int>(slash - path), path);
  }
}

bool join_path(const char* dir, const char* name, char* out, std::size_t cap) {
  const int n = std::strcmp(dir, "/") == 0 ? std::snprintf(out, cap, "/%s", name)
                                           : std::snprintf(out, cap, "%s/%s", dir, name);
  // snprintf returns the length it needed, so a cut-off path is caught here.
  return n >= 0 && static_cast<std::size_t>(n) < cap;
}

int follow_links(const char* name, char* out, std::size_t cap) {
  if (std::snprintf(out, cap, "%s", name) >= static_cast<int>(cap)) return ENAMETOOLONG;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st{};
    // A name that is not there (yet) ends the chain: the save creates it.
    if (::lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    // The last pass only looks: kMaxLinks links are followed, one more gives ELOOP.
    if (hops == kMaxLinks) break;
    char link[kPathMax];
    const ssize_t n = ::readlink(out, link, sizeof link - 1);
    if (n < 0) return errno;
    link[n] = '\0';
    // A relative link is read from the folder that holds it.
    char dir[kPathMax];
    folder_of(out, dir, sizeof dir);
    // Link "a/b" to "c" becomes "a/c"; an absolute target replaces the whole name.
    if (link[0] == '/' || std::strcmp(dir, ".") == 0) {
      if (std::snprintf(out, cap, "%s", link) >= static_cast<int>(cap)) return ENAMETOOLONG;
    } else if (!join_path(dir, link, out, cap)) {
      return ENAMETOOLONG;
    }
  }
  return ELOOP;
}

mode_t new_file_mode(const struct stat* old) {
  if (old != nullptr && S_ISREG(old->st_mode)) return old->st_mode & 0777;
  // The mask can only be read by setting it, so it is 0 for a moment; 022 gives mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int sync_dir(const char* dir) {
  const int fd = file_ops->open_dir(dir);
  if (fd < 0) return 0;
  int err = 0;
  if (retry_eintr([&] { return file_ops->fsync(fd); }) != 0 && errno != EINVAL) err = errno;
  file_ops->close(fd);
  return err;
}

}  // namespace mm

// The steps the POSIX save and rescue share, and the system calls they go through: tests swap in a table of their
// own to make any one step fail, act partly, or stop the process part-way through a save.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include "datafile/message_file.h"

namespace mm {

struct FileOps {
  int (*make_temp)(char* name_template);  // mkstemp
  ssize_t (*write)(int fd, const void* buf, size_t n);
  int (*fchmod)(int fd, mode_t mode);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* name);
  int (*open_dir)(const char* name);  // for syncing the directory
  int (*create)(const char* name, mode_t mode);  // O_CREAT | O_EXCL | O_NOFOLLOW: never through a link
  // Where a rescue may go besides the current folder; null when there is none.
  const char* (*home_dir)();
  const char* (*temp_dir)();
  // The load's open of the data file, and the save's open of a link's chain.
  int (*open_file)(const char* name, int flags);
  int (*link)(const char* from, const char* to);  // never replaces or follows what is there
};

extern const FileOps kSystemFileOps;
extern const FileOps* file_ops;

constexpr int kPathMax = 4096;

// f() again while it fails with EINTR.
template <typename F>
int retry_eintr(F f) {
  int r;
  do r = f();
  while (r < 0 && errno == EINTR);
  return r;
}

// errno, or EIO where a failed call left none.
inline int last_error() { return errno != 0 ? errno : EIO; }

struct Content {
  const Signature& signature;
  const ExecName& exec_name;
  const LineTable& lines;
  int kept_lines;
};
// The message into the new file fd; the owner and group of `owner`, if any, as far as this user may (so that those
// sharing the file keep their access); its mode; its sync. 0 or the error.
int write_content(int fd, mode_t mode, const struct stat* owner, const Content& c);

// The file a save of `name` replaces: name, or the end (maybe not there yet) of its chain of links. 0, ELOOP,
// ENAMETOOLONG, kOthersLink, or readlink's error.
int follow_links(const char* name, char* out, std::size_t cap);

// The folder of path: "." for a bare name, "/" for one in the root.
void folder_of(const char* path, char* out, std::size_t cap);

// dir/name into out, name alone in "."; false when it does not fit.
bool join_path(const char* dir, const char* name, char* out, std::size_t cap);

// The mode of a file that stands in for `old`: a regular one's rwx bits (never set-id or sticky), else 0666 & ~umask.
mode_t new_file_mode(const struct stat* old);

// After the sweep, a fresh temporary file in folder, locked while it stays open; its path in name. -1 with errno.
int create_temp(const char* folder, char* name, std::size_t cap);

// Makes a rename or a new name in dir durable; a folder that will not open, or has no sync, is no failure.
int sync_dir(const char* dir);

}  // namespace mm

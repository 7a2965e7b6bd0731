// The system calls that saving and loading the data file go through. The program uses
// the system's own; tests swap in a table of their own to make any one step
// fail, act partly, or stop the process part-way through a save.
#pragma once

#include <sys/types.h>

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
  // A new file only, never through a link: open with O_CREAT | O_EXCL |
  // O_NOFOLLOW, for writing.
  int (*create)(const char* name, mode_t mode);
  // The places a rescue may go besides the current folder: the user's home
  // folder (from the password database) and the system's temporary
  // folder; null when there is none.
  const char* (*home_dir)();
  const char* (*temp_dir)();
  // The load's open of the data file, and the save's open of a link's
  // chain to check where it ends (open).
  int (*open_file)(const char* name, int flags);
  // A second name for a file; never replaces or follows what is there.
  int (*link)(const char* from, const char* to);
};

extern const FileOps kSystemFileOps;
// Never null; points at kSystemFileOps unless a test swapped it.
extern const FileOps* file_ops;

}  // namespace mm

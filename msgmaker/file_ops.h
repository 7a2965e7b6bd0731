// The system calls that saving the data file goes through. The program uses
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
};

extern const FileOps kSystemFileOps;
// Never null; points at kSystemFileOps unless a test swapped it.
extern const FileOps* file_ops;

}  // namespace mm

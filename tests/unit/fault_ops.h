// A file-operations table for the save that can fail any one call, make
// writes short, or stop the process at a given call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "datafile/file_place.h"

namespace faults {

enum Op { kMakeTemp, kWrite, kFchmod, kFsync, kClose, kRename, kUnlink, kOpenDir, kCreate, kOpen, kLink, kOps };
const char* op_name(Op op);

struct Injector {
  int calls[kOps] = {};  // calls of each kind so far
  int total = 0;         // calls of any kind so far
  std::vector<Op> order; // the kinds of all calls so far, in turn
  // Asked before each call, with its kind and number among calls of that
  // kind (from 1): 0 lets it through, otherwise the errno it fails with. A
  // close that fails has closed the file all the same, as on Linux.
  std::function<int(Op, int nth)> fail;
  std::size_t short_write = 0;  // when not 0, a write passes at most this many bytes
  bool write_nothing = false;   // every write returns 0
  // Called before and after each call, with its number among all calls.
  std::function<void(int total)> before, after;
  // Called before the load's open, with the name.
  std::function<void(const char* name)> before_open;
  // The home and temporary folders a rescue may go to; none when null.
  const char* home = nullptr;
  const char* temp = nullptr;
  // The names given to create and mkstemp, in turn.
  std::vector<std::string> created;
};

// Swaps the table in for the life of the object; every call is counted in
// the injector.
class ScopedFaults {
 public:
  explicit ScopedFaults(Injector& injector);
  ~ScopedFaults();
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
};

// For the tests that cut a save short from outside: sends sig (none when
// 0) to the child pid after delay_us, then returns the child's wait status.
int signal_and_reap(pid_t pid, int sig, long delay_us);

// Runs body in a child process, as user nobody when the tests run as root
// (folder permissions do not bind root), as this user otherwise. Returns
// body's result as the child's exit status, or -1 when the child could not
// become that user or did not exit.
int as_plain_user(const std::function<int()>& body);

}  // namespace faults

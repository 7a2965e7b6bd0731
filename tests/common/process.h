// The tests' one runner of programs without a terminal: a program started
// in a process group or a session of its own, its standard output on a
// pipe, in a file, on a failing device or nowhere, read back with a
// generous limit that only keeps a broken build from hanging a test run.
// (Programs in a pseudo-terminal run in the harness, vtharness.h.)
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace proc {

// Where standard output goes.
enum class Sink {
  pipe,         // read back into Result::out
  null,         // /dev/null
  file,         // Launch::out_file, read back into Result::out
  dev_full,     // /dev/full: every write fails with ENOSPC
  closed_pipe,  // a pipe with no reader: EPIPE
};

struct Launch {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH
  std::vector<std::string> env;   // NAME=value, over the inherited environment
  std::string dir;                // where it starts; empty: here
  std::string in_file;            // standard input from this file; empty: /dev/null
  Sink out = Sink::pipe;
  std::string out_file;           // for Sink::file
  bool read_err = false;          // standard error into Result::err, else /dev/null
  bool session = false;           // a session of its own (no controlling terminal)
  bool close_fds = false;         // descriptors from 3 up closed, not inherited
  bool as_nobody = false;         // run as user nobody when the tests run as root
  rlim_t file_size = RLIM_INFINITY;      // RLIMIT_FSIZE (SIGXFSZ ignored: a short write)
  rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS
};

struct Result {
  int exit_code = -1;  // -1 when it did not exit
  int signal = 0;      // the signal that ended it
  bool timed_out = false;  // killed (its whole group) at the limit
  std::string out, err;
};

// Starts the program; returns its pid (the
// id of its group), or -1.
pid_t start(const Launch& launch);

// Runs the program to its end, at most timeout_ms.
Result run(const Launch& launch, int timeout_ms = 20000);

// Ends the group of pid (SIGTERM, then SIGKILL) and reaps the leader.
void stop(pid_t pid);
bool alive(pid_t pid);

}  // namespace proc

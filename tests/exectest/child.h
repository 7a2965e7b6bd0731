// Runs the built exectest as a child without a terminal: with its output on
// a pipe, in a file or on a failing device. On a terminal it runs in the
// shared harness, tests/common/vtharness.h.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace extest {

struct Result {
  int exit_code = -1;  // -1 when it did not exit
  int signal = 0;      // the signal that ended it
  bool timed_out = false;
  std::string out;  // what reached standard output (the file's contents for a file)
  std::string err;
};

enum class Sink { pipe, file, dev_full, closed_pipe };

struct Launch {
  std::vector<std::string> args;
  Sink sink = Sink::pipe;
  rlim_t file_size = RLIM_INFINITY;
  rlim_t address_space = RLIM_INFINITY;
};

// Without a controlling terminal (a session of its own), standard input
// from /dev/null.
Result run(const Launch& launch);

// The report of a run without a break, as it must read byte for byte.
std::string report(std::string_view memory, const std::vector<std::string>& params);

std::string slurp(const std::string& path);

// The figure of the "Amount of free memory" line; empty when there is none.
std::string memory_figure(std::string_view out);

}  // namespace extest

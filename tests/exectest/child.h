// Runs the built exectest as a child without a terminal, through the tests'
// runner (tests/common/process.h): with its output on a pipe, in a file or
// on a failing device. On a terminal it runs in the shared harness,
// tests/common/vtharness.h.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/common/process.h"

namespace extest {

using Result = proc::Result;
using Sink = proc::Sink;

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

// The fuzz targets' invariant checks and their backend. A broken check stops
// the process with a message; libFuzzer takes the abort as a crash and keeps
// the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "tests/common/scripted_backend.h"

namespace fuzzcheck {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// A fresh console and an empty script whose end throws fake::OutOfKeys, so
// no input can keep a target waiting.
inline void reset_backend() {
  fake::reset();
  fake::rec().run_out = fake::RunOut::kThrow;
}

}  // namespace fuzzcheck

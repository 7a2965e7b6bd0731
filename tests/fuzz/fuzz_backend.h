// The terminal edge for the fuzz targets: keys come from the fuzzer's input,
// everything else is counted, nothing sleeps. When the keys run out the
// read throws OutOfKeys, so no input can keep a target waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/vt/keydecode.h"

namespace fuzzbe {

struct OutOfKeys {};
struct Exit {
  int status;
};

struct Record {
  std::vector<con::KeyEvent> keys;
  std::size_t next = 0;  // the key read next
  int tones = 0, bells = 0, waits = 0;
};

Record& rec();

// Clears the record and starts a fresh console (blank, attribute 7).
void reset();

// Stops the process with a message when an invariant fails; libFuzzer
// takes the abort as a crash and keeps the input.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

}  // namespace fuzzbe

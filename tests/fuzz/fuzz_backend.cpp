/*
 * Replaces the console's terminal with a process-wide record: keys are read from it in order,
 * while sounds and waits are only counted. A target calls reset, adds its keys and then drives the
 * console. Exceptions carry the end of input or an exit back to it.
 */
#include "tests/fuzz/fuzz_backend.h"

#include <cstdio>
#include <cstdlib>

#include "console/pc/backend.h"
#include "console/pc/console.h"

namespace fuzzbe {

Record& rec() {
  static Record r;
  return r;
}

void reset() {
  Record& r = rec();
  r.keys.clear();
  r.next = 0;
  r.tones = r.bells = r.waits = 0;
  con::console_init(3, 7);
}

void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzzbe

namespace con {

BackendOpened backend_open() { return {kRows, nullptr}; }
void backend_present(const uint8_t*, int, int) {}

InputEvent backend_next_input() {
  fuzzbe::Record& r = fuzzbe::rec();
  if (r.next >= r.keys.size()) throw fuzzbe::OutOfKeys{};
  InputEvent e;
  e.key = r.keys[r.next++];
  return e;
}

void backend_pointer_input(bool) {}

bool backend_break_requested() { return false; }
void backend_tone(int) { ++fuzzbe::rec().tones; }
void backend_bell() { ++fuzzbe::rec().bells; }
void backend_wait_ms(int) { ++fuzzbe::rec().waits; }
// Throws instead of exiting, so one process can go on to further inputs.
void backend_exit(int status) { throw fuzzbe::Exit{status}; }

}  // namespace con

// A terminal that stops reading, as a frozen ssh link or a stopped terminal
// window does: the program's output blocks once the pty's buffer is full.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/common/vtharness.h"

namespace stalled {

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The bytes the program has handed to write() so far, from /proc; -1 when
// that cannot be read.
inline long bytes_written(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// Stops reading the terminal and forces whole redraws by resizes until the
// program's output no longer fits into the pty: a redraw (over a thousand
// bytes) no longer gets through, at most the odd byte the pty still takes.
// False if that never happens.
inline bool stall(harness::Term& t) {
  long last = -1;
  int same = 0;
  for (int i = 0; i < 300 && same < 3; ++i) {
    t.resize(i % 2 ? 26 : 25, i % 2 ? 81 : 80);
    pause_ms(100);
    const long now = bytes_written(t.pid());
    if (now < 0) return false;
    same = last >= 0 && now - last < 64 ? same + 1 : 0;
    last = now;
  }
  return same >= 3;
}

// Waits for the program to end without reading its output; false after
// max_ms.
inline bool ends_unread(const harness::Term& t, int max_ms) {
  for (int waited = 0; waited < max_ms; waited += 20) {
    if (t.exited()) return true;
    pause_ms(20);
  }
  return t.exited();
}

}  // namespace stalled

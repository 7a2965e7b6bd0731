#include <windows.h>

#include "exectest/freemem.h"

namespace exectest {

// The physical memory available, and what is left of the process's own
// address space: the same shape as a Unix address-space limit.
MemoryFacts measure_memory() {
  MemoryFacts f;
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return f;
  f.available = m.ullAvailPhys;
  f.as_limit = m.ullTotalVirtual;
  f.as_used = m.ullTotalVirtual - m.ullAvailVirtual;
  return f;
}

}  // namespace exectest

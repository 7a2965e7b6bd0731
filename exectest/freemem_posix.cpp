/*
 * Gathers the memory facts from two /proc files and the process's resource limits. Both files are
 * read into one static buffer, so each number must be taken out before the next read. A source
 * that fails leaves its fact missing or 0 and so does not lower the figure.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "exectest/freemem.h"

namespace exectest {

namespace {

// The start of a small /proc file; empty when it cannot be read.
std::string_view read_small(const char* path, char* buf, std::size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t got = 0;
  // A read may return less than asked, so it repeats until end of file, an error or a full buffer;
  // text past the buffer is cut off.
  while (got < size) {
    const ssize_t n = read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return {buf, got};
}

std::optional<uint64_t> limit_of(int resource) {
  rlimit lim{};
  if (getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<uint64_t>(lim.rlim_cur);
}

}  // namespace

MemoryFacts measure_memory() {
  static char buf[8192];  // static: the figure is taken before anything is allocated
  MemoryFacts f;
  f.available = kb_field(read_small("/proc/meminfo", buf, sizeof buf), "MemAvailable");
  // Without a MemAvailable line, free pages times page size stand in: 1000 pages of 4096 give
  // 4096000. sysconf returns -1 on failure, hence the tests.
  if (!f.available) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) f.available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
  }
  f.as_limit = limit_of(RLIMIT_AS);
  f.data_limit = limit_of(RLIMIT_DATA);
  const std::string_view status = read_small("/proc/self/status", buf, sizeof buf);
  f.as_used = kb_field(status, "VmSize").value_or(0);
  f.data_used = kb_field(status, "VmData").value_or(0);
  return f;
}

}  // namespace exectest

/*
 * Boils the system's available memory and the process's own soft limits down to one 32-bit byte
 * count. measure_memory gathers the facts and free_memory_figure takes the tightest bound, without
 * asking the system anything itself. A limit or availability that cannot be had stays empty and
 * sets no bound, while a missing usage counts as zero.
 */
#include "exectest/freemem.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace exectest {

uint32_t free_memory_figure(const MemoryFacts& f) {
  uint64_t left = f.available.value_or(UINT64_MAX);
  // Usage can exceed a limit lowered later: limit 100 with 120 used leaves 0, where a plain
  // unsigned subtraction would wrap to a huge figure.
  if (f.as_limit) left = std::min(left, *f.as_limit > f.as_used ? *f.as_limit - f.as_used : 0);
  if (f.data_limit)
    left = std::min(left, *f.data_limit > f.data_used ? *f.data_limit - f.data_used : 0);
  return static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
}

std::optional<uint64_t> kb_field(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    // The size test comes first so that line[key.size()] exists; the colon makes the key match a
    // whole name, not a prefix.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
      continue;
    std::size_t i = key.size() + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    uint64_t kb = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      if (kb > UINT64_MAX / 10240) return UINT64_MAX;  // far beyond any 32-bit figure
      kb = kb * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    return kb * 1024;
  }
  return std::nullopt;
}

namespace {

// The start of a small /proc file; empty when it cannot be read.
std::string_view read_small(const char* path, char* buf, std::size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t got = 0;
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
  if (!f.available) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which the cast would turn into an enormous amount.
    if (pages > 0 && page > 0) f.available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
  }
  f.as_limit = limit_of(RLIMIT_AS);
  f.data_limit = limit_of(RLIMIT_DATA);
  // Overwrites the meminfo text, which is no longer needed: kb_field has already returned a
  // number, not a view.
  const std::string_view status = read_small("/proc/self/status", buf, sizeof buf);
  f.as_used = kb_field(status, "VmSize").value_or(0);
  f.data_used = kb_field(status, "VmData").value_or(0);
  return f;
}

}  // namespace exectest

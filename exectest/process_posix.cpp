#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "exectest/exectest.h"

// The linker's name for the first byte of the program's image (its ELF header).
extern "C" const char __executable_start[];

namespace exectest {
namespace {

// _exit may be called in a signal handler; exit may not, as it runs exit handlers and flushes
// stdio.
void on_break(int) { _exit(255); }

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

bool prepare_stdout() {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, not a death
  struct stat st{};
  return fstat(1, &st) == 0 && S_ISCHR(st.st_mode);
}

void catch_break() {
  struct sigaction sa{};
  // An ignored SIGINT is inherited through exec, so the present action is asked for before it is
  // replaced.
  sigaction(SIGINT, nullptr, &sa);
  if (sa.sa_handler == SIG_IGN) return;  // started with breaks off
  sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

uint32_t image_offset(const void* addr) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(addr) - reinterpret_cast<uintptr_t>(__executable_start));
}

ssize_t os_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

std::string command_text(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

MemoryFacts measure_memory() {
  static char buf[8192];  // static: the figure is taken before anything is allocated
  MemoryFacts f;
  f.available = kb_field(read_small("/proc/meminfo", buf, sizeof buf), "MemAvailable");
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

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "exectest/process.h"
#include "exectest/report.h"

namespace exectest {
namespace {

void on_break(int) { _exit(255); }

struct ImageSearch {
  uintptr_t addr;
  uintptr_t base;
  bool found;
};

int find_image(dl_phdr_info* info, std::size_t, void* data) {
  auto& s = *static_cast<ImageSearch*>(data);
  uintptr_t lowest = UINTPTR_MAX;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (start < lowest) lowest = start;
    if (s.addr >= start && s.addr - start < ph.p_memsz) inside = true;
  }
  if (!inside) return 0;
  s.base = lowest;
  s.found = true;
  return 1;
}

}  // namespace

bool prepare_stdout() {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, not a death
  struct stat st{};
  return fstat(1, &st) == 0 && S_ISCHR(st.st_mode);
}

void catch_break() {
  struct sigaction sa{};
  sigaction(SIGINT, nullptr, &sa);
  if (sa.sa_handler == SIG_IGN) return;  // started with breaks off
  sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

uint32_t image_offset(const void* addr) {
  ImageSearch s{reinterpret_cast<uintptr_t>(addr), 0, false};
  dl_iterate_phdr(find_image, &s);
  return static_cast<uint32_t>(s.addr - s.base);
}

ssize_t os_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

std::string command_text(int argc, char** argv) { return join_args(argc, argv); }

// A terminal's window does not close with the program.
void closing_wait() {}

}  // namespace exectest

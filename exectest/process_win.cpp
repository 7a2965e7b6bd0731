#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "exectest/exectest.h"

namespace exectest {
namespace {

BOOL WINAPI on_control(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(255);
  return FALSE;
}

}  // namespace

bool prepare_stdout() {
  _setmode(1, _O_BINARY);  // the report's line ends are its own CR LF
  _setmode(2, _O_BINARY);
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

void catch_break() { SetConsoleCtrlHandler(on_control, TRUE); }

uint32_t image_offset(const void* addr) {
  HMODULE image = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(addr), &image))
    return 0;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(addr) - reinterpret_cast<uintptr_t>(image));
}

ssize_t os_write(int fd, const void* data, std::size_t size) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE && WriteFile(h, data, static_cast<DWORD>(size), &put, nullptr))
    return static_cast<ssize_t>(put);
  const DWORD e = h == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : GetLastError();
  errno = e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? ENOSPC : static_cast<int>(e);
  return -1;
}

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

// Windows hands a program its command line as one text: what follows the
// program's name is the parameter text, quotes and all.
std::string command_text(int, const char* const*) {
  const char* p = GetCommandLineA();
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return p;
}

}  // namespace exectest

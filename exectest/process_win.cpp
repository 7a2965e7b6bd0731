#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "exectest/process.h"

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

// Windows hands a program its command line as one text: what follows the
// program's name is the parameter text, quotes and all.
std::string command_text(int, char**) {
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

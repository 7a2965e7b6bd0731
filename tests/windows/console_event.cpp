// Sends a console control event to a running program, by name, the way the
// console itself delivers one: a thread started in that process at the
// system's control routine, with the event as its argument. This reaches
// the events no call of a program can send (closing the console, logging
// off, shutting down).
//   console_event.exe PROGRAM.exe EVENT
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_event PROGRAM.exe EVENT\n");
    return 2;
  }
  const DWORD event = static_cast<DWORD>(std::atoi(argv[2]));
  HMODULE base = GetModuleHandleA("kernelbase.dll");
  // Through void*: the routine's type is a thread's start routine.
  void* found = base ? reinterpret_cast<void*>(GetProcAddress(base, "CtrlRoutine")) : nullptr;
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(found);
  if (!routine) {
    std::fprintf(stderr, "console_event: no CtrlRoutine in kernelbase.dll\n");
    return 2;
  }
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 pe{};
  pe.dwSize = sizeof pe;
  DWORD pid = 0;
  for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
    if (_stricmp(pe.szExeFile, argv[1]) == 0) pid = pe.th32ProcessID;
  CloseHandle(snap);
  if (pid == 0) {
    std::fprintf(stderr, "console_event: %s is not running\n", argv[1]);
    return 1;
  }
  HANDLE proc = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  HANDLE thread = proc ? CreateRemoteThread(proc, nullptr, 0, routine,
                                            reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0, nullptr)
                       : nullptr;
  if (!thread) {
    std::fprintf(stderr, "console_event: cannot start the routine in %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  CloseHandle(thread);
  CloseHandle(proc);
  return 0;
}

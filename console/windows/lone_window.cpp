#include "console/windows/lone_window.h"

#include "console/windows/key_map.h"

namespace con {
namespace {

constexpr wchar_t kPrompt[] = L"Press a key to close this window.";

// Whether the console's window shows on the desktop. user32.dll is loaded
// only now, at the program's end: a process holding it gets no control
// handler calls at logoff and shutdown.
bool window_visible(HWND window) {
  const HMODULE user = LoadLibraryW(L"user32.dll");
  void* found = user ? reinterpret_cast<void*>(GetProcAddress(user, "IsWindowVisible")) : nullptr;
  const auto visible = reinterpret_cast<BOOL(WINAPI*)(HWND)>(found);
  return visible != nullptr && visible(window);
}

// A key pressed: any but the modifiers alone; Ctrl+C is a key here.
bool is_key(const INPUT_RECORD& r) {
  if (r.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& e = r.Event.KeyEvent;
  return e.bKeyDown && !win_key_is_modifier(e.wVirtualKeyCode);
}

}  // namespace

bool console_is_lone_window() {
  DWORD list[2];
  if (GetConsoleProcessList(list, 2) != 1) return false;
  const HWND window = GetConsoleWindow();
  return window != nullptr && window_visible(window);
}

bool hold_lone_window(HANDLE also) {
  if (!console_is_lone_window()) return true;
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD saved = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &saved)) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return true;
  }
  // On a line of its own: after a line end unless the cursor starts one.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  DWORD done = 0;
  if (GetConsoleScreenBufferInfo(out, &info) && info.dwCursorPosition.X != 0)
    WriteConsoleW(out, L"\r\n", 2, &done, nullptr);
  WriteConsoleW(out, kPrompt, static_cast<DWORD>(sizeof kPrompt / sizeof kPrompt[0] - 1), &done, nullptr);
  // Key records, unechoed; quick edit as found.
  FlushConsoleInputBuffer(in);
  SetConsoleMode(in, saved & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
  bool by_key = true;
  for (;;) {
    const HANDLE waits[2] = {in, also};
    const DWORD r = WaitForMultipleObjects(also ? 2 : 1, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 + 1) {
      by_key = false;
      break;
    }
    INPUT_RECORD rec;
    DWORD n = 0;
    if (r != WAIT_OBJECT_0 || !ReadConsoleInputW(in, &rec, 1, &n) || n == 0) break;  // the console went away
    if (is_key(rec)) break;
  }
  SetConsoleMode(in, saved);
  CloseHandle(in);
  CloseHandle(out);
  return by_key;
}

}  // namespace con

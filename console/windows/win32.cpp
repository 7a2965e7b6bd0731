#include "console/windows/win32.h"

namespace con {
namespace {

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

}  // namespace

HANDLE open_console_input() { return open_console(L"CONIN$"); }
HANDLE open_console_output() { return open_console(L"CONOUT$"); }

bool window_is_visible(HWND window) {
  if (window == nullptr) return false;
  return with_user32(false, [window](HMODULE user) {
    const auto visible = library_call<BOOL(WINAPI*)(HWND)>(user, "IsWindowVisible");
    return visible != nullptr && visible(window) != FALSE;
  });
}

KeyWait wait_key_record(HANDLE in, HANDLE also, bool (*ends)(const KEY_EVENT_RECORD&), KEY_EVENT_RECORD* got) {
  for (;;) {
    const HANDLE waits[2] = {in, also};
    const DWORD r = WaitForMultipleObjects(also ? 2 : 1, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 + 1) return KeyWait::event;
    INPUT_RECORD rec;
    DWORD n = 0;
    if (r != WAIT_OBJECT_0 || !ReadConsoleInputW(in, &rec, 1, &n) || n == 0) return KeyWait::gone;
    if (rec.EventType != KEY_EVENT || !ends(rec.Event.KeyEvent)) continue;
    if (got) *got = rec.Event.KeyEvent;
    return KeyWait::key;
  }
}

}  // namespace con

#include "console/windows/lone_window.h"

#include "console/windows/key_map.h"
#include "console/windows/win32.h"

namespace con {
namespace {

constexpr wchar_t kPrompt[] = L"Press a key to close this window.";

// A key pressed: any but the modifiers alone; Ctrl+C is a key here.
bool is_key(const KEY_EVENT_RECORD& e) { return e.bKeyDown && !win_key_is_modifier(e.wVirtualKeyCode); }

}  // namespace

bool console_is_lone_window() {
  DWORD list[2];
  if (GetConsoleProcessList(list, 2) != 1) return false;
  return window_is_visible(GetConsoleWindow());
}

bool hold_lone_window(HANDLE also) {
  if (!console_is_lone_window()) return true;
  const HANDLE in = open_console_input();
  const HANDLE out = open_console_output();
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
  const bool by_key = wait_key_record(in, also, is_key, nullptr) != KeyWait::event;
  SetConsoleMode(in, saved);
  CloseHandle(in);
  CloseHandle(out);
  return by_key;
}

}  // namespace con

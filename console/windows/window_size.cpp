#include "console/windows/window_size.h"

#include "console/pc/viewport.h"

namespace con {

namespace {

// Windows calls the control handler at logoff and shutdown only in a
// process without user32.dll, so that library is loaded only for a window
// that really is too small.
bool console_window_visible() {
  const HWND window = GetConsoleWindow();
  if (window == nullptr) return false;
  const HMODULE user = LoadLibraryW(L"user32.dll");
  void* found = user ? reinterpret_cast<void*>(GetProcAddress(user, "IsWindowVisible")) : nullptr;
  const auto visible = reinterpret_cast<BOOL(WINAPI*)(HWND)>(found);
  return visible != nullptr && visible(window);
}

}  // namespace

// A window too small for the picture is made 80x25 in the classic console,
// whose window is on the desktop. A console without a visible window of
// its own (Windows Terminal's, a terminal's under wine) shows what the
// terminal around it has room for, so its size is left alone.
void grow_window(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (!view_too_small(width, height) || !console_window_visible()) return;
  COORD size = info.dwSize;
  if (size.X < kCols) size.X = kCols;
  if (size.Y < kRows) size.Y = kRows;
  if (size.X != info.dwSize.X || size.Y != info.dwSize.Y) SetConsoleScreenBufferSize(out, size);
  SMALL_RECT r = info.srWindow;
  if (width < kCols) r.Right = static_cast<SHORT>(r.Left + kCols - 1);
  if (height < kRows) r.Bottom = static_cast<SHORT>(r.Top + kRows - 1);
  if (r.Right >= size.X) {
    r.Left = static_cast<SHORT>(r.Left - (r.Right - size.X + 1));
    r.Right = static_cast<SHORT>(size.X - 1);
  }
  if (r.Bottom >= size.Y) {
    r.Top = static_cast<SHORT>(r.Top - (r.Bottom - size.Y + 1));
    r.Bottom = static_cast<SHORT>(size.Y - 1);
  }
  SetConsoleWindowInfo(out, TRUE, &r);
}

}  // namespace con

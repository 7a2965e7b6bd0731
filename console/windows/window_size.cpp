#include "console/windows/window_size.h"

#include "console/pc/viewport.h"
#include "console/windows/win32.h"

namespace con {

// A window too small for the picture is made 80x25 in the classic console,
// whose window is on the desktop. A console without a visible window of
// its own (Windows Terminal's, a terminal's under wine) shows what the
// terminal around it has room for, so its size is left alone.
void grow_window(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (!view_too_small(width, height) || !window_is_visible(GetConsoleWindow())) return;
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

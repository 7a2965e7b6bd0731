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

HANDLE fit_buffer_open(HANDLE out, FittedBuffer& f) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return out;
  const COORD size{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                   static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  if (size.X == info.dwSize.X && size.Y == info.dwSize.Y) return out;
  const HANDLE fitted = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (fitted == INVALID_HANDLE_VALUE) return out;
  // A new buffer may start larger than the window it is to fill: the
  // window first, then the buffer down to it.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  SetConsoleWindowInfo(fitted, TRUE, &window);
  if (!SetConsoleScreenBufferSize(fitted, size) || !SetConsoleActiveScreenBuffer(fitted)) {
    CloseHandle(fitted);
    return out;
  }
  SetConsoleTextAttribute(fitted, info.wAttributes);
  f.original = out;
  f.fitted = fitted;
  return fitted;
}

HANDLE fit_buffer_close(FittedBuffer& f) {
  if (f.fitted == INVALID_HANDLE_VALUE) return f.original;
  CONSOLE_SCREEN_BUFFER_INFO from{}, to{};
  if (GetConsoleScreenBufferInfo(f.fitted, &from) && GetConsoleScreenBufferInfo(f.original, &to)) {
    // The picture row by row, so that no window size needs a large copy.
    const SHORT cols = static_cast<SHORT>(to.srWindow.Right - to.srWindow.Left + 1);
    const SHORT rows = static_cast<SHORT>(to.srWindow.Bottom - to.srWindow.Top + 1);
    static CHAR_INFO row[1024];
    for (SHORT y = 0; y < rows && y < from.dwSize.Y && cols <= 1024; ++y) {
      SMALL_RECT src{0, y, static_cast<SHORT>(cols - 1), y};
      if (!ReadConsoleOutputW(f.fitted, row, COORD{cols, 1}, COORD{0, 0}, &src)) break;
      SMALL_RECT dst{to.srWindow.Left, static_cast<SHORT>(to.srWindow.Top + y),
                     static_cast<SHORT>(to.srWindow.Left + cols - 1), static_cast<SHORT>(to.srWindow.Top + y)};
      WriteConsoleOutputW(f.original, row, COORD{cols, 1}, COORD{0, 0}, &dst);
    }
    SetConsoleCursorPosition(f.original, COORD{static_cast<SHORT>(to.srWindow.Left + from.dwCursorPosition.X),
                                               static_cast<SHORT>(to.srWindow.Top + from.dwCursorPosition.Y)});
  }
  SetConsoleActiveScreenBuffer(f.original);
  CloseHandle(f.fitted);
  f.fitted = INVALID_HANDLE_VALUE;
  return f.original;
}

}  // namespace con

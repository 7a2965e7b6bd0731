/*
 * Writes to a console as UTF-16 and to a pipe or file as the bytes come. out_open decides which
 * and keeps it in the shared out, so it must run before out_text. An error met on the way is kept
 * in out.error until out_close returns it.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "msgtool/msgtool.h"

namespace msgtool {

namespace {

struct Out {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;  // a console: UTF-16 through WriteConsoleW
  bool colours = false;
  WORD saved_attr = 0;
  int error = 0;
};
Out out;

void write_console(std::string_view utf8) {
  // A piece at a time into the fixed buffer, each cut between characters (never before a continuation byte).
  constexpr std::size_t kPiece = 2048;
  wchar_t wide[kPiece];
  while (!utf8.empty() && out.error == 0) {
    // If byte 2048 is the last of a three-byte character, n steps back to 2046, where that
    // character starts. UTF-8 never takes fewer bytes than UTF-16 takes units, so a piece fits
    // wide.
    std::size_t n = std::min(utf8.size(), kPiece);
    while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    const int w = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(n), wide, static_cast<int>(kPiece));
    DWORD written = 0;
    if (w <= 0 || !WriteConsoleW(out.handle, wide, static_cast<DWORD>(w), &written, nullptr)) out.error = EIO;
    utf8.remove_prefix(n);
  }
}

}  // namespace

bool out_open(bool colours) {
  out.handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, which tells them from a console.
  out.console = out.handle != INVALID_HANDLE_VALUE && GetConsoleMode(out.handle, &mode) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  out.colours = colours && out.console && GetConsoleScreenBufferInfo(out.handle, &info);
  if (out.colours) out.saved_attr = info.wAttributes;
  // Text mode would write each LF as CR LF, and so the CR LF of ANSI art as CR CR LF.
  if (!out.console) _setmode(_fileno(stdout), _O_BINARY);
  return false;
}

void out_text(std::string_view utf8) {
  if (out.console) write_console(utf8);
  else if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) != utf8.size() && out.error == 0)
    out.error = errno ? errno : EIO;
}

void out_colour(int attr) {
  // The console's attribute bits are the PC's: blue, green, red, intensity.
  if (out.colours) SetConsoleTextAttribute(out.handle, attr < 0 ? out.saved_attr : static_cast<WORD>(attr));
}

int out_close() {
  if (!out.console && std::fflush(stdout) != 0 && out.error == 0) out.error = errno ? errno : EIO;
  return out.error;
}

}  // namespace msgtool

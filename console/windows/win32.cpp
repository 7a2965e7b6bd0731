#include "console/windows/win32.h"

#include <algorithm>
#include <utility>

#include "console/pc/viewport.h"
#include "console/vt/frame.h"
#include "console/windows/pointer_map.h"

namespace con {
namespace {

// use(user32)'s result, user32.dll loaded for that call alone (fallback without it): Windows calls the console's
// control handler at logoff and shutdown only in a process that does not hold user32.dll.
template <typename Result, typename Use>
Result with_user32(Result fallback, Use use) {
  const HMODULE user = LoadLibraryW(L"user32.dll");
  if (user == nullptr) return fallback;
  const Result r = use(user);
  FreeLibrary(user);
  return r;
}

// A function of a loaded library as the type the caller names, or null.
template <typename Fn>
Fn library_call(HMODULE lib, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

bool window_is_visible(HWND window) {
  if (window == nullptr) return false;
  return with_user32(false, [window](HMODULE user) {
    const auto visible = library_call<BOOL(WINAPI*)(HWND)>(user, "IsWindowVisible");
    return visible != nullptr && visible(window) != FALSE;
  });
}

HANDLE g_out = INVALID_HANDLE_VALUE;

bool console_table_get(uint32_t table[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  std::copy_n(info.ColorTable, 16, table);
  return true;
}

// The set call takes the window's edges as exclusive (the get gives them inclusive): the window is put back after it.
bool console_table_set(const uint32_t table[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  std::copy_n(table, 16, info.ColorTable);
  if (!SetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  SetConsoleWindowInfo(g_out, TRUE, &window);
  return true;
}

}  // namespace

HANDLE open_console(const wchar_t* name, DWORD* mode) {
  const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || mode == nullptr || GetConsoleMode(h, mode)) return h;
  CloseHandle(h);
  return INVALID_HANDLE_VALUE;
}

void console_write(HANDLE out, std::wstring_view text) {
  DWORD done = 0;
  WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

bool wait_key_record(HANDLE in, HANDLE also, bool (*ends)(const KEY_EVENT_RECORD&), KEY_EVENT_RECORD* got) {
  for (;;) {
    const HANDLE waits[2] = {in, also};
    const DWORD r = WaitForMultipleObjects(also ? 2 : 1, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 + 1) return false;
    INPUT_RECORD rec;
    DWORD n = 0;
    if (r != WAIT_OBJECT_0 || !ReadConsoleInputW(in, &rec, 1, &n) || n == 0) return true;
    if (rec.EventType != KEY_EVENT || !ends(rec.Event.KeyEvent)) continue;
    if (got) *got = rec.Event.KeyEvent;
    return true;
  }
}

int read_clipboard_text(char32_t* out, int cap) {
  return with_user32(0, [out, cap](HMODULE user) {
    const auto open = library_call<BOOL(WINAPI*)(HWND)>(user, "OpenClipboard");
    const auto get = library_call<HANDLE(WINAPI*)(UINT)>(user, "GetClipboardData");
    const auto close = library_call<BOOL(WINAPI*)()>(user, "CloseClipboard");
    int got = 0;
    if (!open || !get || !close || !open(nullptr)) return got;
    if (const HANDLE data = get(CF_UNICODETEXT)) {
      if (const auto* text = static_cast<const char16_t*>(GlobalLock(data))) {
        // Up to the text's end or the block's, whichever comes first.
        const char16_t* end = std::find(text, text + GlobalSize(data) / sizeof(char16_t), u'\0');
        got = win_utf16_decode(text, static_cast<int>(end - text), out, cap);
        GlobalUnlock(data);
      }
    }
    close();
    return got;
  });
}

void grow_window(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (!view_too_small(width, height) || !window_is_visible(GetConsoleWindow())) return;
  const COORD size{std::max<SHORT>(info.dwSize.X, kCols), std::max<SHORT>(info.dwSize.Y, kRows)};
  if (size.X != info.dwSize.X || size.Y != info.dwSize.Y) SetConsoleScreenBufferSize(out, size);
  // At least 80x25, moved back inside the buffer where it grew past its edge.
  const int cols = std::max(width, kCols), rows = std::max(height, kRows);
  const int left = std::min<int>(info.srWindow.Left, size.X - cols);
  const int top = std::min<int>(info.srWindow.Top, size.Y - rows);
  const SMALL_RECT r{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(left + cols - 1),
                     static_cast<SHORT>(top + rows - 1)};
  SetConsoleWindowInfo(out, TRUE, &r);
}

HANDLE fit_buffer_open(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return INVALID_HANDLE_VALUE;
  const COORD size{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                   static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  if (size.X == info.dwSize.X && size.Y == info.dwSize.Y) return INVALID_HANDLE_VALUE;
  const HANDLE fitted = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (fitted == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  // A new buffer may start larger than the window it is to fill: the window first, then the buffer down to it.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  SetConsoleWindowInfo(fitted, TRUE, &window);
  if (!SetConsoleScreenBufferSize(fitted, size) || !SetConsoleActiveScreenBuffer(fitted)) {
    CloseHandle(fitted);
    return INVALID_HANDLE_VALUE;
  }
  SetConsoleTextAttribute(fitted, info.wAttributes);
  return fitted;
}

void fit_buffer_close(HANDLE fitted, HANDLE user) {
  CONSOLE_SCREEN_BUFFER_INFO from{}, to{};
  if (GetConsoleScreenBufferInfo(fitted, &from) && GetConsoleScreenBufferInfo(user, &to)) {
    // The picture row by row, so that no window size needs a large copy.
    const SHORT cols = static_cast<SHORT>(to.srWindow.Right - to.srWindow.Left + 1);
    const SHORT rows = static_cast<SHORT>(to.srWindow.Bottom - to.srWindow.Top + 1);
    static CHAR_INFO row[1024];
    for (SHORT y = 0; y < rows && y < from.dwSize.Y && cols <= 1024; ++y) {
      SMALL_RECT src{0, y, static_cast<SHORT>(cols - 1), y};
      if (!ReadConsoleOutputW(fitted, row, COORD{cols, 1}, COORD{0, 0}, &src)) break;
      SMALL_RECT dst{to.srWindow.Left, static_cast<SHORT>(to.srWindow.Top + y),
                     static_cast<SHORT>(to.srWindow.Left + cols - 1), static_cast<SHORT>(to.srWindow.Top + y)};
      WriteConsoleOutputW(user, row, COORD{cols, 1}, COORD{0, 0}, &dst);
    }
    SetConsoleCursorPosition(user, COORD{static_cast<SHORT>(to.srWindow.Left + from.dwCursorPosition.X),
                                         static_cast<SHORT>(to.srWindow.Top + from.dwCursorPosition.Y)});
  }
  SetConsoleActiveScreenBuffer(user);
  CloseHandle(fitted);
}

void palette_vga(uint32_t table[16]) {
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = kVgaPalette[i];
    table[i] = static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
  }
}

void palette_take(PaletteKeep& k, const PaletteOps& ops) {
  if (std::exchange(k.asked, true) || !ops.get(k.user)) return;
  uint32_t vga[16];
  palette_vga(vga);
  k.taken = ops.set(vga);
}

void palette_give_back(PaletteKeep& k, const PaletteOps& ops) {
  if (std::exchange(k.taken, false)) ops.set(k.user);
}

PaletteOps console_palette_ops(HANDLE out) {
  g_out = out;
  return {console_table_get, console_table_set};
}

bool hold_lone_window(HANDLE also) {
  // Alone: no other process shares the console, and it has a window of its own on the desktop. Under a shell, in
  // Windows' own console or in a terminal around wine, the window stays anyway.
  DWORD list[2];
  if (GetConsoleProcessList(list, 2) != 1 || !window_is_visible(GetConsoleWindow())) return true;
  DWORD saved = 0;
  const HANDLE in = open_console(L"CONIN$", &saved);
  const HANDLE out = open_console(L"CONOUT$");
  // Any key but the modifiers alone; Ctrl+C is a key here.
  const auto is_key = [](const KEY_EVENT_RECORD& e) { return e.bKeyDown && !win_key_is_modifier(e.wVirtualKeyCode); };
  bool by_key = true;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE) {
    // On a line of its own: after a line end unless the cursor starts one.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out, &info) && info.dwCursorPosition.X != 0) console_write(out, L"\r\n");
    console_write(out, L"Press a key to close this window.");
    // Key records, unechoed; quick edit as found.
    FlushConsoleInputBuffer(in);
    SetConsoleMode(in, saved & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
    by_key = wait_key_record(in, also, is_key, nullptr);
    SetConsoleMode(in, saved);
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return by_key;
}

}  // namespace con

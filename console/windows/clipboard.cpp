// user32.dll is loaded only for the paste and let go at once: Windows calls
// the console's control handler at logoff and shutdown only in a process
// that does not hold it.
#include "console/windows/clipboard.h"

#include <windows.h>

#include "console/windows/pointer_map.h"

namespace con {

int read_clipboard_text(char32_t* out, int cap) {
  const HMODULE user = LoadLibraryW(L"user32.dll");
  if (user == nullptr) return 0;
  using OpenFn = BOOL(WINAPI*)(HWND);
  using GetFn = HANDLE(WINAPI*)(UINT);
  using CloseFn = BOOL(WINAPI*)();
  const auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(user, "OpenClipboard")));
  const auto get = reinterpret_cast<GetFn>(reinterpret_cast<void*>(GetProcAddress(user, "GetClipboardData")));
  const auto close = reinterpret_cast<CloseFn>(reinterpret_cast<void*>(GetProcAddress(user, "CloseClipboard")));
  int got = 0;
  if (open && get && close && open(nullptr)) {
    if (const HANDLE data = get(CF_UNICODETEXT)) {
      const SIZE_T bytes = GlobalSize(data);
      if (const auto* text = static_cast<const char16_t*>(GlobalLock(data))) {
        // Up to the text's end or the block's, whichever comes first.
        const int units = static_cast<int>(bytes / sizeof(char16_t));
        int n = 0;
        while (n < units && text[n] != 0) ++n;
        got = win_utf16_decode(text, n, out, cap);
        GlobalUnlock(data);
      }
    }
    close();
  }
  FreeLibrary(user);
  return got;
}

}  // namespace con

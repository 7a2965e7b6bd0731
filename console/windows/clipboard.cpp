// The clipboard's text for the paste key, user32.dll loaded for that alone.
#include "console/windows/clipboard.h"

#include <windows.h>

#include "console/windows/pointer_map.h"
#include "console/windows/win32.h"

namespace con {

int read_clipboard_text(char32_t* out, int cap) {
  return with_user32(0, [out, cap](HMODULE user) {
    const auto open = library_call<BOOL(WINAPI*)(HWND)>(user, "OpenClipboard");
    const auto get = library_call<HANDLE(WINAPI*)(UINT)>(user, "GetClipboardData");
    const auto close = library_call<BOOL(WINAPI*)()>(user, "CloseClipboard");
    int got = 0;
    if (!open || !get || !close || !open(nullptr)) return got;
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
    return got;
  });
}

}  // namespace con

// The Win32 calls the console's parts share: the console's own handles,
// user32.dll for one call at a time, and the wait for a key record.
#pragma once

#include <windows.h>

namespace con {

// The console's keyboard (CONIN$) or screen (CONOUT$) itself, whatever the
// standard handles are; INVALID_HANDLE_VALUE where there is no console.
HANDLE open_console_input();
HANDLE open_console_output();

// Runs use(user32) with user32.dll loaded for that call alone and returns
// its result, or fallback when the library cannot be had. Windows calls
// the console's control handler at logoff and shutdown only in a process
// that does not hold user32.dll, so no caller keeps it.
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

// Whether a window shows on the desktop (IsWindowVisible).
bool window_is_visible(HWND window);

// How a key-record wait ended.
enum class KeyWait { key, event, gone };

// Reads input records from in until ends(record) holds for a key record
// (key; the record in *got when got is not null), until the event also
// (may be null) is set (event), or until the console goes away (gone).
KeyWait wait_key_record(HANDLE in, HANDLE also, bool (*ends)(const KEY_EVENT_RECORD&), KEY_EVENT_RECORD* got);

}  // namespace con

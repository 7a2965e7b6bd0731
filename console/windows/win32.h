// The Win32 console's own calls behind the backend and the keystroke wait: its handles, the wait for a key record,
// the clipboard, the window's size and buffer, the colour table and the window that is the program's alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace con {

// The console's keyboard (L"CONIN$") or screen (L"CONOUT$") itself, whatever the standard handles are, its mode in
// *mode when asked; INVALID_HANDLE_VALUE where there is no console (or its mode cannot be read).
HANDLE open_console(const wchar_t* name, DWORD* mode = nullptr);

void console_write(HANDLE out, std::wstring_view text);

// Reads input records from in until ends(record) holds for a key record (the record in *got when got is not null)
// or the console goes away; false when the event also (may be null) was set first.
bool wait_key_record(HANDLE in, HANDLE also, bool (*ends)(const KEY_EVENT_RECORD&), KEY_EVENT_RECORD* got);

// The clipboard's text as at most cap code points; returns how many (0 when it holds no text or cannot be opened).
int read_clipboard_text(char32_t* out, int cap);

// A window smaller than the picture is made 80x25 where the console has a window of its own on the desktop;
// elsewhere (Windows Terminal's, a terminal's under wine) it shows what the terminal around it has room for.
void grow_window(HANDLE out);

// A buffer larger than its window scrolls the picture out of sight under the mouse wheel: the program draws on one
// the window's size instead, made active in out's place; INVALID_HANDLE_VALUE when out's is that size or none is made.
HANDLE fit_buffer_open(HANDLE out);

// The fitted buffer's picture and cursor copied into the user's window, the user's buffer active again; fitted closed.
void fit_buffer_close(HANDLE fitted, HANDLE user);

// ---- The console's colour table: the VGA one while the program runs, the user's back on the way out, through two
// calls handed in so that the sequence is tested without a console. Tables as the console keeps them: 0x00BBGGRR,
// in console colour order (the PC's: blue in bit 0, red in bit 2).
struct PaletteOps {
  bool (*get)(uint32_t table[16]);
  bool (*set)(const uint32_t table[16]);
};

struct PaletteKeep {
  uint32_t user[16] = {};  // the table found at start
  bool taken = false;      // ... and the VGA one set in its place
  bool asked = false;      // the take was tried: once a run
};

void palette_vga(uint32_t table[16]);

// Keeps the console's table and sets the VGA one, once; nothing when the table cannot be read.
void palette_take(PaletteKeep& k, const PaletteOps& ops);

// Gives the kept table back, once, whichever way out comes first.
void palette_give_back(PaletteKeep& k, const PaletteOps& ops);

// The console's own calls on buffer out, which they use until the next call here.
PaletteOps console_palette_ops(HANDLE out);

// A console window that is the program's alone (started from Explorer) closes as the program ends: there, one line
// asking for a key, then the wait for it (any but a modifier alone); false when `also` (an event or null) came first.
bool hold_lone_window(HANDLE also);

}  // namespace con

// The Win32 console's own calls behind the backend and the keystroke wait:
// its handles, the wait for a key record, the clipboard, the window's size
// and buffer, the colour table and the window that is the program's alone.
#pragma once

#include <windows.h>

#include "console/windows/palette.h"

namespace con {

// The console's keyboard (CONIN$) or screen (CONOUT$) itself, whatever the
// standard handles are; INVALID_HANDLE_VALUE where there is no console.
HANDLE open_console_input();
HANDLE open_console_output();

// How a key-record wait ended.
enum class KeyWait { key, event, gone };

// Reads input records from in until ends(record) holds for a key record
// (key; the record in *got when got is not null), until the event also
// (may be null) is set (event), or until the console goes away (gone).
KeyWait wait_key_record(HANDLE in, HANDLE also, bool (*ends)(const KEY_EVENT_RECORD&), KEY_EVENT_RECORD* got);

// ---- The clipboard's text, for the paste key.

// The clipboard's Unicode text as code points, at most cap of them;
// returns how many (0 when it holds no text or cannot be opened).
int read_clipboard_text(char32_t* out, int cap);

// ---- The classic console's window made big enough for the picture, and a
// buffer of the window's size to draw on where the user's is larger.

// A window smaller than the picture is made 80x25 where the console has a
// window of its own on the desktop; elsewhere its size is left alone.
void grow_window(HANDLE out);

// A buffer taller or wider than its window scrolls under the mouse wheel,
// taking the picture out of sight. While the program runs it draws on a
// buffer of its own the window's size instead; the user's buffer, with
// what it holds, comes back on the way out with the last picture in its
// window.
struct FittedBuffer {
  HANDLE original = INVALID_HANDLE_VALUE;
  HANDLE fitted = INVALID_HANDLE_VALUE;  // INVALID_HANDLE_VALUE: none made
};

// Returns the buffer to draw on: a fitted one, made active, or out itself
// when its buffer is the window's size or no other can be made.
HANDLE fit_buffer_open(HANDLE out, FittedBuffer& f);

// Copies the fitted buffer's picture and cursor into the user's window and
// makes the user's buffer active again; returns it. Once.
HANDLE fit_buffer_close(FittedBuffer& f);

// ---- The colour table of a console buffer, read and set through the
// console's own calls, for the palette's sequence (palette.h).

// The calls on buffer `out`, which they use until the next call here.
PaletteOps console_palette_ops(HANDLE out);

// ---- A console window that is the program's alone (started from Explorer)
// closes as the program ends; before that, the last lines stay until a key
// is pressed.

// In a lone window: one line asking for a key, at the cursor, then the
// wait for that key (any key but a modifier alone). Returns false when
// `also` (an event, may be null) ended the wait instead.
bool hold_lone_window(HANDLE also);

}  // namespace con

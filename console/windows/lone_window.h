// A console window that is the program's alone (started from Explorer)
// closes as the program ends; before that, the last lines stay until a key
// is pressed.
#pragma once

#include <windows.h>

namespace con {

// True when no other process shares the console and it has a window of
// its own on the desktop. Under a shell, in Windows' own console or in a
// terminal around wine, the window stays anyway.
bool console_is_lone_window();

// In a lone window: one line asking for a key, at the cursor, then the
// wait for that key (any key but a modifier alone). Returns false when
// `also` (an event, may be null) ended the wait instead.
bool hold_lone_window(HANDLE also);

}  // namespace con

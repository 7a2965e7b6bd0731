// The classic console's window made big enough for the picture.
#pragma once

#include <windows.h>

namespace con {

// A window smaller than the picture is made 80x25 where the console has a
// window of its own on the desktop; elsewhere its size is left alone.
void grow_window(HANDLE out);

}  // namespace con

// The classic console's window made big enough for the picture, and a
// buffer of the window's size to draw on where the user's is larger.
#pragma once

#include <windows.h>

namespace con {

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

}  // namespace con

// Raw mode on a terminal and its restore: keys come byte by byte, unechoed,
// with no signal characters, no flow control and no line-end translation.
#pragma once

#include <termios.h>

namespace con {

struct RawMode {
  int fd = -1;
  termios saved{};  // the modes as found
  bool on = false;
};

// Remembers fd's modes as they are now; false when fd is no terminal.
bool raw_mode_save(RawMode& m, int fd);

// Switches to raw mode at once (TCSANOW: a drain or a flush would lose keys
// typed ahead). False when the terminal refused.
bool raw_mode_enter(RawMode& m);

// Back to the saved modes. With drain, after the output already written
// has gone out; without, at once (the terminal may not be reading).
void raw_mode_restore(RawMode& m, bool drain);

}  // namespace con

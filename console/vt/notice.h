// The notice shown instead of the picture while the terminal is too small.
// Pure: the terminal's bytes go to a buffer, so it is tested without a tty.
#pragma once

#include "console/vt/frame.h"
#include "console/pc/viewport.h"

namespace con {

// Clears the terminal of cols x rows and writes the notice's lines from its
// top left: in the terminal's own colours when the PC's go as its 16, else
// light grey on black the given way, every cell painted.
void notice_encode(int cols, int rows, OutBuf& out, ColourWay way = ColourWay::kTheme16);

}  // namespace con

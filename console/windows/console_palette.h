// The colour table of a console buffer, read and set through the console's
// own calls, for the palette's sequence (palette.h).
#pragma once

#include <windows.h>

#include "console/windows/palette.h"

namespace con {

// The calls on buffer `out`, which they use until the next call here.
PaletteOps console_palette_ops(HANDLE out);

}  // namespace con

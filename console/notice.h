// The notice shown instead of the picture while the terminal is too small.
// Pure: the bytes go to a buffer, so the wrapping is tested without a tty.
#pragma once

#include "console/frame.h"

namespace con {

// The smallest terminal the picture fits: the editor's rows 1-22 and the
// dialogue's 24 rows around its cursor.
constexpr int kMinCols = kCols;
constexpr int kMinRows = kRows - 1;

// Clears the terminal of cols x rows and writes the notice from its top
// left, wrapped at blanks to the width (a word longer than a line is
// broken), so that the sizes needed and found show down to a few columns.
// Lines past the last row are left out.
void notice_encode(int cols, int rows, OutBuf& out);

}  // namespace con

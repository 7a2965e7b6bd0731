// The notice shown instead of the picture while the terminal is too small.
// Pure: the lines are laid out here for both backends, and the terminal's
// bytes go to a buffer, so the wrapping is tested without a tty.
#pragma once

#include "console/frame.h"
#include "console/viewport.h"

namespace con {

// The notice's text wrapped to a width: line i is text[at[i] .. at[i] + len[i]).
struct NoticeLines {
  char text[96];
  int count = 0;
  int at[96], len[96];
};

// Lays the notice out for a terminal of cols x rows: wrapped at blanks to
// the width (a word longer than a line is broken), so that the sizes needed
// and found show down to a few columns. Lines past the last row are left
// out.
void notice_lines(int cols, int rows, NoticeLines& lines);

// Clears the terminal of cols x rows and writes the notice's lines from its
// top left.
void notice_encode(int cols, int rows, OutBuf& out);

}  // namespace con

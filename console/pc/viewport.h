// Which part of the 80x25 screen a terminal or console window shows. Pure,
// so the Unix and the Windows backend cut the picture the same way.
#pragma once

#include "console/pc/console.h"

namespace con {

// The smallest terminal the picture fits: the editor's rows 1-22 and the
// dialogue's 24 rows around its cursor.
constexpr int kMinCols = kCols;
constexpr int kMinRows = kRows - 1;

// True when a terminal of cols x rows is too small for the picture: it
// then shows the notice instead.
bool view_too_small(int cols, int rows);

// How many screen rows a terminal of `rows` rows shows: all 25, or the 24
// it has room for.
int view_rows(int rows);

// The first screen row to show on a terminal of shown_rows rows: the rows
// from the top, unless the cursor lies below them; then the rows that end
// at the cursor's row.
int view_top(int shown_rows, int cursor_row);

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

}  // namespace con

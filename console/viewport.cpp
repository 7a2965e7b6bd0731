/*
 * Fits the 25-row screen to the rows available.
 */
#include "console/viewport.h"

namespace con {

bool view_too_small(int cols, int rows) { return rows < kMinRows || cols < kMinCols; }

int view_rows(int rows) { return rows < kRows ? rows : kRows; }

int view_top(int shown_rows, int cursor_row) {
  if (shown_rows >= kRows) return 1;
  // With 24 rows shown and the cursor on 25, top is 2.
  const int top = cursor_row - shown_rows + 1;
  return top < 1 ? 1 : top;
}

}  // namespace con

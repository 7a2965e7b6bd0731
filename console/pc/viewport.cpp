/*
 * Fits the 80x25 screen into a terminal that may have fewer rows, by arithmetic on sizes, the
 * cursor row and cell bytes, with no output of its own. A resize stores the size and the rows
 * shown; before each picture frame view_follow derives the top row from them, and the exit place
 * later subtracts that top. Below the minimum size, the wrapped notice stands in for the picture.
 */
#include "console/pc/viewport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace con {

bool view_too_small(int cols, int rows) { return rows < kMinRows || cols < kMinCols; }

int view_rows(int rows) { return std::min(rows, kRows); }

// With 24 rows shown, a cursor in row 25 gives top 2, one in row 10 gives 1.
int view_top(int shown_rows, int cursor_row) {
  return shown_rows >= kRows ? 1 : std::max(1, cursor_row - shown_rows + 1);
}

void view_resize(View& v, int cols, int rows) {
  v.cols = cols;
  v.rows = rows;
  v.too_small = view_too_small(cols, rows);
  v.shown_rows = view_rows(rows);
}

bool view_notice_due(View& v) {
  if (v.notice_rows == v.rows && v.notice_cols == v.cols) return false;
  v.notice_rows = v.rows;
  v.notice_cols = v.cols;
  return true;
}

bool view_follow(View& v, int cursor_row) {
  // Zeroes match no real size, so the notice is due again even if the terminal shrinks back to its
  // earlier size.
  v.notice_rows = v.notice_cols = 0;
  const int top = view_top(v.shown_rows, cursor_row);
  return std::exchange(v.top, top) != top;
}

int exit_row(const uint8_t* cells, int cursor_row) {
  int last = 0;
  for (int i = 0; cells && i < kScreenBytes; i += kCellBytes) {
    if (cells[i] != ' ' || (cells[i + 1] & 0x70) != 0) last = i / kRowBytes + 1;
  }
  return std::max(last, cursor_row - 1) + 1;
}

ExitPlace view_exit_place(const View& v, const uint8_t* cells, int cursor_row) {
  // Exit row 26 with top 2 is terminal row 25; a terminal of 24 rows gets row 24 and a line feed.
  const int row = exit_row(cells, cursor_row) - v.top + 1;
  return {std::min(row, v.rows), row > v.rows};
}

LastWords view_last_words(const uint8_t* cells, const uint8_t* before, int win_x1, int win_y1, int win_x2,
                          int cursor_row) {
  if (!cells) return {};
  const auto bytes = static_cast<std::size_t>(win_x2 - win_x1 + 1) * kCellBytes;
  const auto blank = [&](int row) {
    const int at = cell_offset(win_x1, row);
    // Compares characters and attributes, so a row only recoloured since then is still examined
    // below.
    if (before && std::memcmp(cells + at, before + at, bytes) == 0) return true;
    for (int col = win_x1; col <= win_x2; ++col) {
      if (cells[cell_offset(col, row)] != ' ' && cells[cell_offset(col, row)] != 0) return false;
    }
    return true;
  };
  LastWords w{win_x1, win_x2, std::max(win_y1, cursor_row - 2), cursor_row};
  while (w.first <= w.last && blank(w.first)) ++w.first;
  while (w.last >= w.first && blank(w.last)) --w.last;
  return w;
}

void notice_lines(int cols, int rows, NoticeLines& lines) {
  const int n = std::snprintf(lines.text, sizeof lines.text, "Please make the terminal at least %dx%d (it is %dx%d).",
                              kMinCols, kMinRows, cols, rows);
  const std::string_view text(lines.text, static_cast<std::size_t>(n));
  // At least one column, so each pass consumes text and the loop ends.
  const auto width = static_cast<std::size_t>(std::max(cols, 1));
  const int most = std::min(rows, static_cast<int>(std::size(lines.at)));
  lines.count = 0;
  std::size_t at = 0;
  while (lines.count < most && (at = text.find_first_not_of(' ', at)) != text.npos) {
    // The longest run of whole words that fits; a word too long is cut.
    std::size_t end = std::min(at + width, text.size());
    // The search includes end itself. At width 10 the first cut falls inside "make", so the line
    // goes back to the blank at 6 and holds "Please".
    const std::size_t space = text.rfind(' ', end);
    if (end < text.size() && text[end] != ' ' && space != text.npos && space > at) end = space;
    lines.at[lines.count] = static_cast<int>(at);
    lines.len[lines.count++] = static_cast<int>(text.find_last_not_of(' ', end - 1) + 1 - at);
    at = end;
  }
}

}  // namespace con

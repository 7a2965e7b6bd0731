// Which part of the 80x25 screen a terminal or console window shows, the same for the Unix and the Windows backend.
#pragma once

#include "console/pc/console.h"

namespace con {

// The smallest terminal the picture fits: the editor's rows 1-22, and in the dialogue the rows with its cursor.
constexpr int kMinCols = kCols;
constexpr int kMinRows = 22;

// True when a terminal of cols x rows is too small for the picture: it then shows the notice instead.
bool view_too_small(int cols, int rows);

// How many screen rows a terminal of `rows` rows shows: all 25, or the 22 to 24 it has room for.
int view_rows(int rows);

// The first screen row shown on shown_rows rows: the top one, or the one that makes them end at the cursor's.
int view_top(int shown_rows, int cursor_row);

// What a backend keeps of its view: the terminal's size, the part of the screen shown, and the size the notice
// was last drawn for, so that it is drawn once for each size.
struct View {
  int cols = kCols, rows = kRows;
  bool too_small = false;
  int shown_rows = kRows;  // view_rows(rows), from screen row top
  int top = 1;
  int notice_cols = 0, notice_rows = 0;  // 0 while the picture is shown
};

void view_resize(View& v, int cols, int rows);

// While the terminal is too small: true when the notice is to be drawn, once for each size.
bool view_notice_due(View& v);

// Before a frame of the picture: the notice is gone and the top row follows the cursor; true when it moved.
bool view_follow(View& v, int cursor_row);

// Where the shell goes on: the screen row below the last one the program used (a character or a background
// other than black), and at least below the cursor's. cells may be null (nothing drawn yet).
int exit_row(const uint8_t* cells, int cursor_row);

// Where the terminal's cursor goes on the way out, in the terminal's rows: the exit row, or the last row and
// then a line feed when the exit row lies below the rows shown.
struct ExitPlace {
  int row = 1;
  bool line_feed = false;
};
ExitPlace view_exit_place(const View& v, const uint8_t* cells, int cursor_row);

// Leaving while the notice stands: the last words the program wrote unseen (a caret and C, the report, "Not
// writing anything.") go below it as lines: window columns x1 .. x2 of rows first .. last (none when first >
// last), the cursor's row and up to two above, less blank rows at either end and rows as they were when the
// notice came (`before`, may be null), which are no last words.
struct LastWords {
  int x1 = 1, x2 = 0;
  int first = 1, last = 0;
};
LastWords view_last_words(const uint8_t* cells, const uint8_t* before, int win_x1, int win_y1, int win_x2,
                          int cursor_row);

// The notice's text wrapped to a width: line i is text[at[i] .. at[i] + len[i]).
struct NoticeLines {
  char text[96];
  int count = 0;
  int at[96], len[96];
};

// Lays the notice out for a terminal of cols x rows: wrapped at blanks (a word longer than a line is broken),
// so that the sizes needed and found show down to a few columns. Lines past the last row are left out.
void notice_lines(int cols, int rows, NoticeLines& lines);

}  // namespace con

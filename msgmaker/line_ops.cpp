#include "msgmaker/editor.h"

#include "console/pc/console.h"
#include "textutil/textutil.h"

namespace mm {

namespace {

using textutil::kBlank;

void blank_row(int y) {
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, y, kBlank);
}

void copy_row(int from, int to) {
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, to, win_char(x, from));
}

}  // namespace

// The overflow cell feeds column 40 and keeps its character.
void delete_char() {
  for (int k = g.edit_x; k < kWinWidth; ++k) set_win_char(k, g.edit_y, win_char(k + 1, g.edit_y));
  set_win_char(kWinWidth, g.edit_y, overflow_char(g.edit_y));
}

// Column 40's character goes into the overflow cell, outside the message.
void insert_blank() {
  set_overflow_char(g.edit_y, win_char(kWinWidth, g.edit_y));
  // Right to left, so no character is overwritten before it has moved.
  for (int k = kWinWidth - 1; k >= g.edit_x; --k) set_win_char(k + 1, g.edit_y, win_char(k, g.edit_y));
  set_win_char(g.edit_x, g.edit_y, kBlank);
}

void clear_to_end() {
  for (int k = g.edit_x; k <= kWinWidth; ++k) set_win_char(k, g.edit_y, kBlank);
}

void center_line() {
  textutil::PString<kWinWidth> row;
  for (int x = 1; x <= kWinWidth; ++x) row.push_back(win_char(x, g.edit_y));
  const textutil::PString<kWinWidth> centred = textutil::center(textutil::trim(row), kWinWidth);
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, g.edit_y, centred[x - 1]);
}

// Rows move in columns 1-40 only: the overflow cells stay on their screen rows.
void delete_line() {
  const int r = con::cursor_row();
  for (int i = r + 1; i <= kWinHeight; ++i) copy_row(i, i - 1);  // top down
  blank_row(kWinHeight);
}

void insert_line() {
  const int r = con::cursor_row();
  for (int i = kWinHeight - 1; i >= r; --i) copy_row(i, i + 1);  // bottom up
  blank_row(r);
}

}  // namespace mm

// The part of the screen a terminal or console window shows, the same for
// both backends.
#include "console/pc/viewport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Viewport, SizeRuleCutsAt80x22) {
  const struct {
    int cols, rows;
    bool too_small;
    int shown;
  } cases[] = {
      {80, 25, false, 25}, {80, 24, false, 24}, {132, 50, false, 25}, {200, 24, false, 24},
      {80, 23, false, 23}, {80, 22, false, 22}, {200, 22, false, 22}, {80, 21, true, 21},
      {79, 24, true, 24},  {79, 25, true, 25},  {1, 1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    EXPECT_EQ(con::view_too_small(c.cols, c.rows), c.too_small);
    EXPECT_EQ(con::view_rows(c.rows), c.shown);
  }
}

TEST(Viewport, TopFollowsTheCursorBelowTheRowsShown) {
  const struct {
    int shown, cursor_row, top;
  } cases[] = {{25, 25, 1}, {30, 25, 1}, {24, 1, 1}, {24, 22, 1}, {24, 24, 1}, {24, 25, 2},
               {22, 3, 1},  {22, 22, 1}, {22, 23, 2}, {22, 25, 4}, {23, 22, 1}, {23, 25, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(con::view_top(c.shown, c.cursor_row), c.top) << c.shown << " rows, cursor in row " << c.cursor_row;
  }
}

// Every cursor row is inside the rows shown, at the sizes that show the
// picture.
TEST(Viewport, CursorAlwaysInView) {
  for (int rows : {22, 23, 24, 25, 26}) {
    const int shown = con::view_rows(rows);
    for (int cursor_row = 1; cursor_row <= con::kRows; ++cursor_row) {
      const int top = con::view_top(shown, cursor_row);
      EXPECT_GE(cursor_row, top) << rows << " rows, cursor in row " << cursor_row;
      EXPECT_LE(cursor_row, top + shown - 1) << rows << " rows, cursor in row " << cursor_row;
      EXPECT_LE(top + shown - 1, con::kRows) << "past the screen";
    }
  }
}

// The notice is drawn once for each size while the terminal is too small,
// and again after the picture was shown in between.
TEST(Viewport, NoticeOnceForEachSize) {
  con::View v;
  const struct {
    const char* step;
    int cols, rows;  // 0: a frame of the picture instead of a resize
    bool due;
  } steps[] = {
      {"too small", 70, 20, true},   {"same size", 70, 20, false}, {"narrower", 60, 20, true},
      {"shorter", 60, 10, true},     {"back to 60x10", 60, 10, false}, {"large enough", 80, 25, false},
      {"picture", 0, 0, false},      {"60x10 again", 60, 10, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.cols == 0) {
      con::view_follow(v, 1);
      EXPECT_EQ(v.notice_rows, 0);
      continue;
    }
    con::view_resize(v, s.cols, s.rows);
    EXPECT_EQ(v.too_small, con::view_too_small(s.cols, s.rows));
    EXPECT_EQ(v.shown_rows, con::view_rows(s.rows));
    EXPECT_EQ(v.too_small && con::view_notice_due(v), s.due);
  }
}

// On 24 rows the top row follows the cursor; a move of it asks for the
// whole picture again, a frame at the same top does not.
TEST(Viewport, FollowSaysWhenTheTopMoved) {
  con::View v;
  con::view_resize(v, 80, 24);
  const struct {
    int cursor_row;
    bool moved;
    int top;
  } steps[] = {{1, false, 1}, {24, false, 1}, {25, true, 2}, {25, false, 2}, {10, true, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE("cursor in row " + std::to_string(s.cursor_row));
    EXPECT_EQ(con::view_follow(v, s.cursor_row), s.moved);
    EXPECT_EQ(v.top, s.top);
  }
}

// The last words are the rows up to two above the cursor's and its own,
// in the window's columns, without blank rows at either end.
TEST(Viewport, LastWordsAroundTheCursor) {
  const struct {
    const char* what;
    std::vector<std::pair<int, const char*>> rows;  // screen row, text from column 20
    int cursor_row, first, last;
  } cases[] = {
      {"^C below a message row", {{3, "before^C"}}, 4, 3, 3},
      {"the report after a blank row", {{22, "Filename to exec: prog"}, {24, "Wrote 86 bytes"}}, 25, 24, 24},
      {"prompt and answer, then a line", {{23, "Number of lines to write: 0"}, {24, "Not writing anything."}}, 25, 23, 24},
      {"nothing written", {}, 10, 1, 0},
      {"not above the window", {{2, "ruler"}, {3, "x"}}, 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t cells[con::kScreenBytes];
    for (int i = 0; i < con::kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x1C;
    }
    for (const auto& [row, text] : c.rows)
      for (int k = 0; text[k]; ++k) cells[con::cell_offset(20 + k, row)] = static_cast<uint8_t>(text[k]);
    const int y1 = c.cursor_row <= 4 ? 3 : 1;  // the edit window, or the whole screen
    const con::LastWords w = con::view_last_words(cells, nullptr, 20, y1, 59, c.cursor_row);
    if (c.first > c.last) {
      EXPECT_GT(w.first, w.last);
    } else {
      EXPECT_EQ(w.first, c.first);
      EXPECT_EQ(w.last, c.last);
    }
    EXPECT_EQ(w.x1, 20);
    EXPECT_EQ(w.x2, 59);
    // Rows as they stood when the notice came are none.
    const con::LastWords same = con::view_last_words(cells, cells, 20, y1, 59, c.cursor_row);
    EXPECT_GT(same.first, same.last);
  }
}

// The shell goes on below the last row the program used: a character, or
// a background colour on a blank, or the cursor's own row.
TEST(Viewport, ExitRowBelowTheLastRowUsed) {
  uint8_t cells[con::kScreenBytes];
  const struct {
    const char* what;
    int row;           // row written in, 0: none
    uint8_t ch, attr;  // what is written at column 40 of it
    int cursor_row;
    int exit_row;
  } cases[] = {
      {"blank screen", 0, ' ', 7, 1, 1},          {"blank, cursor in row 5", 0, ' ', 7, 5, 5},
      {"a character in row 22", 22, 'x', 7, 1, 23}, {"a blue blank in row 24", 24, ' ', 0x17, 1, 25},
      {"a blank in bright white", 24, ' ', 0x0F, 1, 1}, {"blinking black blank", 24, ' ', 0x87, 1, 1},
      {"a character in row 25", 25, 'x', 7, 3, 26}, {"cursor below the text", 3, 'x', 7, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < con::kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 7;
    }
    if (c.row > 0) {
      cells[con::cell_offset(40, c.row)] = c.ch;
      cells[con::cell_offset(40, c.row) + 1] = c.attr;
    }
    EXPECT_EQ(con::exit_row(cells, c.cursor_row), c.exit_row);
  }
  EXPECT_EQ(con::exit_row(nullptr, 4), 4) << "nothing drawn yet";
}

// On the way out the cursor goes to the exit row on the terminal, or to
// its last row and a line feed when the exit row lies below the rows shown.
TEST(Viewport, ExitPlaceOnTheTerminal) {
  uint8_t cells[con::kScreenBytes];
  const struct {
    int rows, cursor_row;
    int used_row;  // last row holding a character
    int row;
    bool line_feed;
  } cases[] = {
      {25, 1, 22, 23, false}, {25, 1, 25, 25, true}, {30, 1, 25, 26, false},
      {24, 1, 22, 23, false}, {24, 24, 23, 24, false}, {24, 25, 25, 24, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, cursor in row " + std::to_string(c.cursor_row));
    for (int i = 0; i < con::kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 7;
    }
    cells[con::cell_offset(1, c.used_row)] = 'x';
    con::View v;
    con::view_resize(v, 80, c.rows);
    con::view_follow(v, c.cursor_row);
    const con::ExitPlace place = con::view_exit_place(v, cells, c.cursor_row);
    EXPECT_EQ(place.row, c.row);
    EXPECT_EQ(place.line_feed, c.line_feed);
  }
}

}  // namespace

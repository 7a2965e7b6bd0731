// The part of the screen a terminal or console window shows, the same for
// both backends.
#include "console/pc/viewport.h"

#include <gtest/gtest.h>

namespace {

TEST(Viewport, SizeRuleCutsAt80x24) {
  const struct {
    int cols, rows;
    bool too_small;
    int shown;
  } cases[] = {
      {80, 25, false, 25}, {80, 24, false, 24}, {132, 50, false, 25}, {200, 24, false, 24},
      {80, 23, true, 23},  {79, 24, true, 24},  {79, 25, true, 25},   {1, 1, true, 1},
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
  } cases[] = {{25, 25, 1}, {30, 25, 1}, {24, 1, 1}, {24, 22, 1}, {24, 24, 1}, {24, 25, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(con::view_top(c.shown, c.cursor_row), c.top) << c.shown << " rows, cursor in row " << c.cursor_row;
  }
}

// Every cursor row is inside the rows shown, at the sizes that show the
// picture.
TEST(Viewport, CursorAlwaysInView) {
  for (int rows : {24, 25, 26}) {
    const int shown = con::view_rows(rows);
    for (int cursor_row = 1; cursor_row <= con::kRows; ++cursor_row) {
      const int top = con::view_top(shown, cursor_row);
      EXPECT_GE(cursor_row, top) << rows << " rows, cursor in row " << cursor_row;
      EXPECT_LE(cursor_row, top + shown - 1) << rows << " rows, cursor in row " << cursor_row;
      EXPECT_LE(top + shown - 1, con::kRows) << "past the screen";
    }
  }
}

}  // namespace

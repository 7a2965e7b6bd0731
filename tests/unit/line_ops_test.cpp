/*
 * Runs the commands that edit one row of the 40 by 20 window or move whole rows of it. Deleting or
 * inserting a character shifts the row by one cell, with the overflow cell right of column 40
 * taking part as a 41st; deleting or inserting a line leaves the overflow cells where they are.
 * The tests put text into rows, run a command at a chosen position and compare the rows. The last
 * test sends keys through the editing loop instead.
 */
#include <string>

#include "editor_fixture.h"

namespace {

// The overflow cell right of window row y.
uint8_t overflow(int y) { return mm::overflow_char(y); }

class LineOps : public Editor {
 protected:
  // Runs one command at (x, y) as the editing loop would.
  void at(int x, int y, void (*cmd)()) {
    // cmd takes no arguments, so the position can reach it only through shared state: the editing
    // position and the console cursor are both set.
    mm::g.edit_x = static_cast<int16_t>(x);
    mm::g.edit_y = static_cast<int16_t>(y);
    con::move_cursor(x, y);
    cmd();
  }

  // No command may touch an attribute byte: every test checks the
  // attributes against the start-up picture's.
  void TearDown() override {
    const harness::Golden golden = harness::load_golden("startup");
    ASSERT_EQ(golden.error, "");
    const std::string difference = harness::attribute_difference(golden.picture, console_picture(golden.key));
    EXPECT_TRUE(difference.empty()) << difference;
  }
};

// No character occurs twice, so a shift by one shows in each cell it touches, and a 'D' in the
// overflow cell can only have come from column 40.
const std::string kAlpha = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40

TEST_F(LineOps, DeleteCharPullsTheOverflowCellIn) {
  put_row(1, kAlpha);
  at(3, 1, mm::delete_char);
  EXPECT_EQ(row(1), pad("abdefghijklmnopqrstuvwxyz0123456789ABCD"));

  at(40, 2, mm::delete_char);
  EXPECT_EQ(row(2), pad(""));

  mm::set_overflow_char(3, 'c');
  at(40, 3, mm::delete_char);
  EXPECT_EQ(mm::win_char(40, 3), 'c');
  EXPECT_EQ(overflow(3), 'c');

  // The first delete copies 'c' into column 40; the second moves it on to column 39 and copies the
  // overflow cell into column 40 again.
  mm::set_overflow_char(4, 'c');
  at(39, 4, mm::delete_char);
  at(39, 4, mm::delete_char);
  EXPECT_EQ(mm::win_char(39, 4), 'c');
  EXPECT_EQ(mm::win_char(40, 4), 'c');
  EXPECT_EQ(overflow(4), 'c');
}

TEST_F(LineOps, InsertBlankPushesColumn40Out) {
  put_row(1, kAlpha);
  at(1, 1, mm::insert_blank);
  EXPECT_EQ(row(1), pad(" " + kAlpha.substr(0, 39)));
  EXPECT_EQ(overflow(1), 'D');
  // Shown right of the window in the start-up colours.
  EXPECT_EQ(con::cell_char(60, 3), 'D');
  // The overflow cell is window column 41: on the screen 41 + 19 = 60, and row 1 is 1 + 2 = 3.
  EXPECT_EQ(con::cell_attr(60, 3), 7);

  put_row(2, kAlpha);
  at(40, 2, mm::insert_blank);
  EXPECT_EQ(row(2), pad(kAlpha.substr(0, 39)));
  EXPECT_EQ(overflow(2), 'D');

  // And back: the row is whole again, the overflow cell keeps its copy.
  put_row(5, kAlpha);
  at(7, 5, mm::insert_blank);
  at(7, 5, mm::delete_char);
  EXPECT_EQ(row(5), pad(kAlpha));
  EXPECT_EQ(overflow(5), 'D');
}

TEST_F(LineOps, ClearToEnd) {
  put_row(1, kAlpha);
  mm::set_overflow_char(1, '!');
  at(5, 1, mm::clear_to_end);
  EXPECT_EQ(row(1), pad("abcd"));
  at(1, 1, mm::clear_to_end);
  EXPECT_EQ(row(1), pad(""));
  EXPECT_EQ(overflow(1), '!');
}

// Blanks at both ends are dropped, those inside count, and the left margin is half the rest,
// rounded down: (40 - 3) / 2 = 18 for "abc", 17 for five characters. Codes 0 and 255 look empty
// but count as text.
TEST_F(LineOps, CenterLine) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"", ""},
      {"abc", std::string(18, ' ') + "abc"},
      {std::string(30, ' ') + "abc", std::string(18, ' ') + "abc"},
      {"  ab  ", std::string(19, ' ') + "ab"},
      {"x" + std::string(38, ' ') + "y", "x" + std::string(38, ' ') + "y"},
      {std::string("\0abc", 4), std::string(18, ' ') + std::string("\0abc", 4)},
      {"a  b\xff", std::string(17, ' ') + "a  b\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put_row(9, c.text);
    mm::set_overflow_char(9, '>');
    at(12, 9, mm::center_line);
    EXPECT_EQ(row(9), pad(c.want));
    EXPECT_EQ(overflow(9), '>');
    EXPECT_EQ(pos(), (std::pair{12, 9}));
  }
}

class RowOps : public LineOps {
 protected:
  void SetUp() override {
    LineOps::SetUp();
    // Row y holds its own number and its overflow cell the y-th letter, so a text and an overflow
    // cell that part company can be told apart.
    for (int y = 1; y <= 20; ++y) {
      put_row(y, "row " + std::to_string(y));
      mm::set_overflow_char(y, static_cast<uint8_t>('A' + y - 1));
    }
  }
  static std::string text(int n) { return pad("row " + std::to_string(n)); }
  static void overflow_unmoved() {
    for (int y = 1; y <= 20; ++y) EXPECT_EQ(overflow(y), 'A' + y - 1) << "row " << y;
  }
};

TEST_F(RowOps, DeleteLineOnRow1) {
  at(7, 1, mm::delete_line);
  for (int y = 1; y <= 19; ++y) EXPECT_EQ(row(y), text(y + 1));
  EXPECT_EQ(row(20), pad(""));
  overflow_unmoved();
  EXPECT_EQ(con::cursor_column(), 7);
  EXPECT_EQ(con::cursor_row(), 1);
}

TEST_F(RowOps, DeleteLineInTheMiddleAndOnRow20) {
  at(1, 8, mm::delete_line);
  EXPECT_EQ(row(7), text(7));
  EXPECT_EQ(row(8), text(9));
  EXPECT_EQ(row(19), text(20));
  EXPECT_EQ(row(20), pad(""));
  // The blank row 20 left by the first delete moves up into row 19.
  at(1, 19, mm::delete_line);  // row 19 now holds "row 20"
  EXPECT_EQ(row(19), pad(""));
  put_row(20, "last");
  at(3, 20, mm::delete_line);
  EXPECT_EQ(row(20), pad(""));
  EXPECT_EQ(row(18), text(19));
  overflow_unmoved();
}

TEST_F(RowOps, InsertLineOnRow1AndRow20) {
  at(5, 1, mm::insert_line);
  EXPECT_EQ(row(1), pad(""));
  for (int y = 2; y <= 20; ++y) EXPECT_EQ(row(y), text(y - 1));
  overflow_unmoved();
  // On row 20 there is nothing below to push down: its old text is simply lost.
  at(5, 20, mm::insert_line);
  EXPECT_EQ(row(20), pad(""));
  EXPECT_EQ(row(19), text(18));
  overflow_unmoved();
}

TEST_F(RowOps, OverflowStaysOnItsScreenRowAndJoinsTheRowNowThere) {
  at(1, 3, mm::delete_line);  // "row 4" now in row 3, beside overflow 'C'
  at(40, 3, mm::delete_char);
  EXPECT_EQ(mm::win_char(40, 3), 'C');
}

TEST_F(Editor, KeysRunTheLineOperations) {
  put_row(1, "abc");
  put_row(2, "second");
  put_row(3, "third");
  fake::ext(fake::Del);      // (1,1): "bc"
  fake::ext(fake::Ins);      // " bc"
  fake::ext(fake::Right);
  fake::ext(fake::CtrlEnd);  // (2,1): " "
  fake::ext(fake::Down);
  fake::ext(fake::F1);       // centre "second"
  // F7 brings "third" up to row 2 and F8 pushes it back to row 3, so only the centred "second" is
  // gone.
  fake::ext(fake::F7);       // delete row 2
  fake::ext(fake::F8);       // insert a blank row 2
  run();
  EXPECT_EQ(row(1), pad(""));
  EXPECT_EQ(row(2), pad(""));
  EXPECT_EQ(row(3), pad("third"));
  EXPECT_EQ(pos(), (std::pair{2, 2}));
}

}  // namespace

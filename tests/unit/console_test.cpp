/*
 * Drives the console's output, window, keyboard and line input against a scripted backend instead
 * of a real terminal. Tests queue keys through the fake, call the console, then read the outcome
 * from the screen cells, the console's state and the fake's record of events and unread keys. That
 * state is shared by the whole process, so a reset has to come before each test, and tables whose
 * cases would disturb one another reset again inside their loops.
 */
#include "console/pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/scripted_backend.h"

namespace {

using con::cell_attr;
using con::cell_char;

// Takes screen coordinates counted from 1, both ends included, whatever window is set. The cast to
// char lets codes above 127 compare equal to bytes such as "\x82" in a string.
std::string screen_row(int row, int from = 1, int to = con::kCols) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(cell_char(c, row)));
  return s;
}

// Puts the fake and the console back to their starting state before each test, so that settings
// such as break_check, the window or unread keys do not leak from one test into the next.
class Console : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

// After a plain reset the attribute is 7 and the cursor is at 1,1. A reset that starts with 0x9E
// at the cursor must give 0x1E, which is the same value with bit 7 cleared.
TEST_F(Console, StartsWithTheWholeScreenAndAttribute7) {
  EXPECT_EQ(con::state().text_attr, 7);
  EXPECT_EQ(con::cursor_column(), 1);
  EXPECT_EQ(con::cursor_row(), 1);
  fake::reset(3, 0x9E);  // blink bit found at the cursor is not taken over
  EXPECT_EQ(con::state().text_attr, 0x1E);
}

// Corners are inclusive, so 5,5,5,5 is a valid window of one cell and 80,25 is the largest far
// corner. A rectangle that starts at 0, ends past the screen or has its corners reversed changes
// nothing.
TEST_F(Console, SetWindowIgnoresInvalidRectangles) {
  struct Case {
    int x1, y1, x2, y2;
    bool taken;
  } cases[] = {
      {20, 3, 59, 22, true}, {1, 1, 80, 25, true},  {5, 5, 5, 5, true},   {0, 1, 10, 10, false},
      {1, 0, 10, 10, false}, {10, 1, 9, 10, false}, {1, 10, 10, 9, false}, {1, 1, 81, 25, false},
      {1, 1, 80, 26, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "," + std::to_string(c.x2) + "," +
                 std::to_string(c.y2));
    fake::reset();
    // Sets a state that a refused call must leave alone. Position 3,2 in a window starting at
    // 30,10 is screen column 30 + 3 - 1 = 32 and row 10 + 2 - 1 = 11. An accepted call moves the
    // cursor to the new window's top left corner instead.
    con::set_window(30, 10, 40, 12);
    con::move_cursor(3, 2);
    con::set_window(c.x1, c.y1, c.x2, c.y2);
    const con::State& s = con::state();
    if (c.taken) {
      EXPECT_EQ(s.win_x1, c.x1);
      EXPECT_EQ(s.win_y2, c.y2);
      EXPECT_EQ(s.cur_x, c.x1);
      EXPECT_EQ(s.cur_y, c.y1);
    } else {
      EXPECT_EQ(s.win_x1, 30);
      EXPECT_EQ(s.win_y2, 12);
      EXPECT_EQ(s.cur_x, 32);
      EXPECT_EQ(s.cur_y, 11);
    }
  }
}

TEST_F(Console, MoveCursorIsWindowRelativeAndIgnoresOutside) {
  con::set_window(20, 3, 59, 22);
  con::move_cursor(5, 3);
  EXPECT_EQ(con::state().cur_x, 24);
  EXPECT_EQ(con::state().cur_y, 5);
  // The window is 40 columns by 20 rows, so 41 and 21 are the first values outside it. One bad
  // coordinate is enough to refuse the move as a whole: 41,3 must not change the column or the
  // row.
  for (auto [x, y] : {std::pair{0, 0}, {41, 3}, {1, 21}, {0, 5}, {-1, 1}}) {
    con::move_cursor(x, y);
    EXPECT_EQ(con::cursor_column(), 5);
    EXPECT_EQ(con::cursor_row(), 3);
  }
}

// A foreground replaces bits 0-3 and also sets or clears blink: 28 is 12 + 16, so 0x17 becomes
// 0x9C, while 3 turns 0x97 into 0x13. A background keeps three bits and leaves blink alone: 9
// counts as 1, so 0x87 becomes 0x97.
TEST_F(Console, ColourBitRules) {
  struct Case {
    uint8_t start;
    bool fg;
    int c;
    uint8_t want;
  } cases[] = {
      {0x07, true, 12, 0x0C},  {0x17, true, 12, 0x1C}, {0x17, true, 28, 0x9C}, {0x97, true, 3, 0x13},
      {0x87, true, 16, 0x80},  {0x07, false, 1, 0x17}, {0x87, false, 9, 0x97}, {0x7F, false, 0, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.fg ? " fg " : " bg ") + std::to_string(c.c));
    con::state().text_attr = c.start;
    if (c.fg) con::set_foreground(c.c);
    else con::set_background(c.c);
    EXPECT_EQ(con::state().text_attr, c.want);
  }
}

TEST_F(Console, ClearWindowFillsOnlyTheWindow) {
  con::set_window(20, 3, 59, 22);
  con::set_background(1);
  con::set_foreground(12);
  con::clear_window();
  // Foreground 12 plus background 1 * 16 gives 28. Two opposite corners are checked, then cells
  // just outside the window, which must still have attribute 7.
  EXPECT_EQ(cell_attr(20, 3), 28);
  EXPECT_EQ(cell_attr(59, 22), 28);
  EXPECT_EQ(cell_attr(19, 3), 7);
  EXPECT_EQ(cell_attr(60, 22), 7);
  EXPECT_EQ(cell_attr(20, 23), 7);
}

TEST_F(Console, ControlCodes) {
  con::set_window(11, 6, 20, 8);  // 10 wide, 3 high
  con::console_write("ab");
  // The bell must neither write a cell nor move the cursor; otherwise the backspace that follows
  // would not land on the b.
  con::console_write(7);
  EXPECT_EQ(fake::rec().events, std::vector<std::string>{"bell"});
  EXPECT_EQ(screen_row(6, 11, 14), "ab  ");
  con::console_write(8);
  con::console_write('X');  // 8 moves left without erasing
  EXPECT_EQ(screen_row(6, 11, 14), "aX  ");
  con::console_write(13);
  EXPECT_EQ(con::cursor_column(), 1);
  con::console_write(8);  // not past the edge
  EXPECT_EQ(con::cursor_column(), 1);
  con::console_write(10);
  EXPECT_EQ(con::cursor_row(), 2);
  EXPECT_EQ(con::cursor_column(), 1);
}

TEST_F(Console, WrapsAndScrollsTheWindowOnly) {
  con::set_window(11, 6, 20, 8);
  con::state().text_attr = 0x1C;
  // These 29 characters fill all but the last of the window's 30 cells, so nothing has scrolled
  // yet.
  con::console_write("0123456789abcdefghijABCDEFGHI");
  EXPECT_EQ(screen_row(6, 11, 20), "0123456789");
  EXPECT_EQ(screen_row(8, 11, 20), "ABCDEFGHI ");
  con::console_write('J');  // the bottom-right cell scrolls at once
  EXPECT_EQ(screen_row(6, 11, 20), "abcdefghij");
  EXPECT_EQ(screen_row(7, 11, 20), "ABCDEFGHIJ");
  EXPECT_EQ(screen_row(8, 11, 20), "          ");
  // The row that scrolling opens takes the current attribute, not the 7 the screen began with.
  EXPECT_EQ(cell_attr(11, 8), 0x1C);
  EXPECT_EQ(con::cursor_column(), 1);
  EXPECT_EQ(con::cursor_row(), 3);
  con::console_write(10);  // a line feed on the bottom row scrolls too
  EXPECT_EQ(screen_row(6, 11, 20), "ABCDEFGHIJ");
  EXPECT_EQ(screen_row(5), std::string(80, ' '));  // outside stays
  EXPECT_EQ(cell_char(10, 6), ' ');
}

// The width is a minimum: shorter numbers are padded on the left, with the sign counted, and 123
// in width 2 is still written whole. The lowest value is written as a subtraction because
// 2147483648 does not fit a 32-bit long.
TEST_F(Console, Numbers) {
  struct Case {
    long v;
    int width;
    std::string out;
  } cases[] = {{0, 0, "0"},     {7, 2, " 7"},        {20, 2, "20"},  {240, 3, "240"},
               {123, 2, "123"}, {-5, 4, "  -5"},     {-42, 0, "-42"}, {880, 0, "880"},
               {-2147483647L - 1, 0, "-2147483648"}};
  for (const Case& c : cases) {
    fake::reset();
    con::console_write_number(c.v, c.width);
    EXPECT_EQ(screen_row(1, 1, static_cast<int>(c.out.size())), c.out);
    EXPECT_EQ(con::cursor_column(), static_cast<int>(c.out.size()) + 1);
  }
}

// The fake queues an extended key as one entry, and the console hands it out over two reads. After
// the first read just the 'a' is left in the queue, so the scan code must come from the console
// itself.
TEST_F(Console, ExtendedKeyGivesZeroThenItsScanCode) {
  fake::ext(fake::F1);
  fake::key('a');
  EXPECT_EQ(con::read_key(), 0);
  EXPECT_TRUE(fake::rec().keys.size() == 1);  // the scan code is not read again
  EXPECT_EQ(con::read_key(), fake::F1);
  EXPECT_EQ(con::read_key(), 'a');
}

// A backend that can paste on a key of its own (the Windows console's
// Ctrl+V) sees whether a paste is welcome: only while read_input waits,
// not after ESC (a literal read) nor for read_key.
TEST_F(Console, BackendSeesWhetherAPasteIsAwaited) {
  // The plain reads are wrapped in an Input so that every case fits the same function pointer
  // type. The cases run without a reset between them, so "read_input again" shows that the welcome
  // comes back after reads that withdrew it.
  struct Case {
    const char* name;
    con::Input (*read)();
    bool awaited;
  };
  const Case cases[] = {
      {"read_input", [] { return con::read_input(); }, true},
      {"read_input_literal", [] { return con::read_input_literal(); }, false},
      {"read_key", [] { return con::Input{con::Input::kKey, con::read_key(), 0, 0}; }, false},
      {"read_input again", [] { return con::read_input(); }, true},
      {"read_key_literal", [] { return con::Input{con::Input::kKey, con::read_key_literal(), 0, 0}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the opposite of the expected value makes the case fail if the hook does not
    // run.
    bool seen = !c.awaited;
    fake::before_key_once([&] { seen = fake::rec().paste_welcome; });
    fake::key('a');
    EXPECT_EQ(c.read().code, 'a');
    EXPECT_EQ(seen, c.awaited);
  }
}

TEST_F(Console, CtrlCBreaksWhenBreakCheckIsOn) {
  fake::key(3);
  EXPECT_EQ(con::read_key(), 3);  // off: an ordinary code

  con::state().settings.break_check = true;
  fake::key(3);
  // A literal read hands over the 3 even with the check on.
  EXPECT_EQ(con::read_key_literal(), 3);

  // The x queued ahead of Ctrl+C is still delivered, so the break comes when the 3 is read and not
  // while it waits in the queue.
  fake::type("x");
  fake::key(3);
  EXPECT_EQ(con::read_key(), 'x');
  con::move_cursor(5, 4);
  // The fake reports the end of the program as an exception, caught here by hand so that its
  // status can be checked too. Before leaving, the console echoes ^C at 5,4 and ends the line,
  // which puts the cursor at column 1 of row 5.
  try {
    con::read_key();
    FAIL() << "no break";
  } catch (const fake::Exit& e) {
    EXPECT_EQ(e.status, 255);
  }
  EXPECT_EQ(screen_row(4, 5, 6), "^C");
  EXPECT_EQ(con::cursor_row(), 5);
  EXPECT_EQ(con::cursor_column(), 1);
}

// No key is queued here: the request alone must end the program at the next write.
TEST_F(Console, BreakFromOutsideStopsOutput) {
  con::state().settings.break_check = true;
  fake::rec().break_requested = true;
  EXPECT_THROW(con::console_write('a'), fake::Exit);
}

TEST_F(Console, InputLineEchoesAndEdits) {
  con::move_cursor(3, 10);
  fake::type("abc");
  fake::key(8);
  fake::type("d");
  fake::key(9);         // a control key: ignored
  fake::ext(fake::F1);  // a key without a code: ignored
  fake::key(13);
  const textutil::Str255 line = con::input_line();
  EXPECT_EQ(line.view(), "abd");
  EXPECT_EQ(screen_row(10, 3, 6), "abd ");
  EXPECT_EQ(con::cursor_row(), 11);
  EXPECT_EQ(con::cursor_column(), 1);

  fake::type("wrong");
  // The new text is shorter than "wrong", so the blanks expected after it prove that Esc also
  // wiped the echo and returned to the column where the input began.
  fake::key(27);  // Esc drops the whole line
  fake::type("\x82ok");
  fake::key(13);
  EXPECT_EQ(con::input_line().view(), "\x82ok");
  EXPECT_EQ(screen_row(11, 1, 6), "\x82ok   ");
}

// LF (alacritty's keypad Enter, Ctrl+J) ends the line as Enter does, with
// the same line end echoed; the keys after it are left for the next read.
TEST_F(Console, InputLineEndsAtEnterAndLineFeed) {
  const struct {
    const char* name;
    uint8_t end;
  } cases[] = {{"Enter", 13}, {"LF", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    con::state().settings.eof_check = true;  // a script run out ends the line
    con::move_cursor(3, 10);
    fake::type("abc");
    fake::key(c.end);
    fake::type("z");
    EXPECT_EQ(con::input_line().view(), "abc");
    EXPECT_EQ(screen_row(10, 3, 6), "abc ");  // the end is no character
    EXPECT_EQ(con::cursor_row(), 11);
    EXPECT_EQ(con::cursor_column(), 1);
    // The z must remain queued; a line that ran on past its end would have taken it.
    EXPECT_EQ(fake::rec().keys.size(), 1u);
  }
}

// The four characters beyond the limit are dropped, and Enter still ends the line.
TEST_F(Console, InputLineHoldsAtMost126Characters) {
  fake::type(std::string(130, 'x'));
  fake::key(13);
  EXPECT_EQ(con::input_line().len, 126);
}

// The end of input lasts: the line keeps what came before Ctrl+Z, and the later calls return an
// empty line and 0 at once, leaving the five keys of "later" in the queue.
TEST_F(Console, CtrlZEndsAllInputWithEofCheck) {
  con::state().settings.eof_check = true;
  fake::type("ab");
  fake::key(26);
  fake::type("later");
  EXPECT_EQ(con::input_line().view(), "ab");
  EXPECT_EQ(con::cursor_row(), 1);  // no line end echoed
  EXPECT_EQ(con::input_line().len, 0);
  EXPECT_EQ(con::input_number(), 0);
  EXPECT_EQ(fake::rec().keys.size(), 5u);  // nothing more was read
}

TEST_F(Console, InputNumber) {
  // Hex input covers all 32 bits, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and gives
  // 0. Decimal input must fit the signed range: 2147483648 gives 0, yet -2147483648 is accepted.
  // Text after a blank is ignored, but "5x" gives 0. Blank answers are passed over until one has
  // text, so an empty line, a line of spaces and then 42 give 42.
  struct Case {
    std::string typed;
    int32_t want;
  } cases[] = {
      {"5\r", 5},
      {"+3\r", 3},
      {"-7\r", -7},
      {"$14\r", 20},
      {"$ff\r", 255},
      {"$FFFFFFFF\r", -1},
      {"$100000000\r", 0},
      {"$000000001\r", 1},  // leading zeros count in neither form
      {"$00000000FFFFFFFF\r", -1},
      {"$0000000100000000\r", 0},
      {"000000000012\r", 12},
      {"5 and more\r", 5},
      {"   12   \r", 12},
      {"5x\r", 0},
      {"x\r", 0},
      {"$\r", 0},
      {"-\r", 0},
      {"$g\r", 0},
      {"\r   \r42\r", 42},
      {"2147483647\r", 2147483647},
      {"2147483648\r", 0},
      {"-2147483648\r", -2147483647 - 1},
      {"65537\r", 65537},
      {"5\n", 5},             // LF ends the answer as Enter does
      {"\n   \r42\n", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fake::reset();
    con::state().settings.eof_check = true;  // a script run out ends the answer
    fake::type(c.typed);
    EXPECT_EQ(con::input_number(), c.want);
    // The rest of the answer and its line end must be consumed, or they would turn up in the next
    // read.
    EXPECT_TRUE(fake::rec().keys.empty());
  }
}

// Four calls leave three events: tone_off arrives as a tone of 0, and the request for 18 does not
// reach the backend at all.
TEST_F(Console, TonesAndWaitsReachTheBackend) {
  con::tone_on(500);
  con::wait_ms(100);
  con::tone_off();
  con::tone_on(18);  // too low to sound
  EXPECT_EQ(fake::rec().events, (std::vector<std::string>{"tone 500", "wait 100", "tone 0"}));
}

}  // namespace

/*
 * Feeds scripted keys to the message editor and checks the window's cells, the editing position
 * and the recorded tones. A case queues its keys first and then calls run(), which adds F10 and
 * works through the queue in one pass. put_row() writes straight into the window, so its text has
 * to be there before run(). In tests with several cases, start() clears the script, the record and
 * the editor's state between them.
 */
#include <string>

#include "editor_fixture.h"

namespace {

using con::cell_attr;
using con::cell_char;

// The start-up screen glyph for glyph and attribute for attribute as the
// golden picture shows it, whatever attribute the console had at start: that
// one stands outside the window and the chart, and is kept to be restored.
TEST_F(Editor, StartupScreenAsTheGoldenPicture) {
  for (uint8_t start_attr : {uint8_t{7}, uint8_t{0x1E}, uint8_t{0x70}}) {
    SCOPED_TRACE(static_cast<int>(start_attr));
    start(start_attr);
    harness::Golden golden = harness::load_golden("startup");
    ASSERT_EQ(golden.error, "");
    // The picture marks cells of the starting colour with '.', so the key is changed before
    // console_picture() turns attributes into letters with it. One picture then serves all three
    // attributes.
    golden.key['.'] = start_attr;
    const std::string difference = harness::picture_difference(golden.picture, console_picture(golden.key));
    EXPECT_TRUE(difference.empty()) << difference;
    // Code 0 and the blank share a glyph: the chart's first cell is code 0.
    EXPECT_EQ(cell_char(65, 4), 0);
    EXPECT_EQ(mm::g.saved_attr, start_attr);
    EXPECT_EQ(con::state().text_attr, 28);
  }
}

TEST_F(Editor, ChoosesTheScreenBufferByTheModesLowByte) {
  EXPECT_EQ(mm::choose_screen_base(7), 0xB000);
  EXPECT_EQ(mm::choose_screen_base(3), 0xB800);
  // 259 is 0x103 and 263 is 0x107: by their low bytes they are modes 3 and 7.
  EXPECT_EQ(mm::choose_screen_base(259), 0xB800);
  EXPECT_EQ(mm::choose_screen_base(263), 0xB000);
  EXPECT_EQ(mm::choose_screen_base(0), 0xB800);
}

TEST_F(Editor, FirstKeyIsReadAtTheWindowsTopLeft) {
  fake::type("a");
  run();
  EXPECT_EQ(fake::rec().cursor_col, 21);  // after the 'a'
  EXPECT_EQ(row(1), pad("a"));
  start();
  run();
  // Window cell (1, 1) is screen column 20, row 3, so a window position (x, y) is screen (x + 19,
  // y + 2).
  EXPECT_EQ(fake::rec().cursor_col, 20);
  EXPECT_EQ(fake::rec().cursor_row, 3);
}

TEST_F(Editor, TypingWrapsAndStopsAtTheLastCell) {
  go(5, 3);
  fake::type("x");
  run();
  EXPECT_EQ(mm::win_char(5, 3), 'x');
  EXPECT_EQ(con::cell_attr(24, 5), 28);
  EXPECT_EQ(pos(), (std::pair{6, 3}));

  start();
  go(40, 7);
  fake::type("yz");
  run();
  EXPECT_EQ(mm::win_char(40, 7), 'y');
  EXPECT_EQ(mm::win_char(1, 8), 'z');
  EXPECT_EQ(pos(), (std::pair{2, 8}));

  start();
  go(40, 20);
  fake::type("q");
  run();
  EXPECT_EQ(mm::win_char(40, 20), ' ');
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(pos(), (std::pair{40, 20}));
  EXPECT_EQ(row(1), pad(""));  // nothing scrolled
}

TEST_F(Editor, EscapeEntersAnyCode) {
  // Among these are codes that act as keys when typed alone, such as 27, 8 and 13, and two that
  // are otherwise ignored, 126 and 0x82.
  struct Case {
    uint8_t code;
  } cases[] = {{65}, {27}, {7}, {10}, {13}, {8}, {3}, {126}, {255}, {0x82}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    start();
    go(5, 3);
    fake::key(27);
    fake::key(c.code);
    run();
    EXPECT_EQ(mm::win_char(5, 3), c.code);
    EXPECT_EQ(pos(), (std::pair{6, 3}));
    EXPECT_TRUE(fake::rec().events.empty());  // no beep, no bell
    EXPECT_EQ(row(4), pad(""));
  }
}

TEST_F(Editor, EscapeThenCtrlCStoresCode3AndCtrlCAloneBreaks) {
  fake::key(27);
  fake::key(3);
  fake::key(3);
  // The first 3 follows Escape and is stored; the second is a key of its own and ends in
  // backend_exit(), which throws here, so no F10 is queued.
  try {
    mm::editing_loop();
    FAIL() << "Ctrl+C did not end the program";
  } catch (const fake::Exit& e) {
    EXPECT_EQ(e.status, 255);
  }
  EXPECT_EQ(mm::win_char(1, 1), 3);
}

TEST_F(Editor, EscapeAtTheLastCellStoresThenBeeps) {
  go(40, 20);
  fake::key(27);
  fake::key('A');
  run();
  // Unlike a typed character, an escaped code is written to the last cell; the beep comes because
  // the position cannot advance.
  EXPECT_EQ(mm::win_char(40, 20), 'A');
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(pos(), (std::pair{40, 20}));
}

TEST_F(Editor, EscapeThenAnExtendedKeyStoresZeroAndTypesTheScanCode) {
  go(5, 3);
  fake::key(27);
  fake::ext(fake::F1);  // 0, then 59 ';' typed as a character
  fake::key(27);
  fake::ext(fake::Up);  // 0, then 72 'H'
  run();
  // The length 8 is needed because the literal would otherwise end at its first zero. Each Escape
  // here fills two cells, so column 5 becomes 9.
  EXPECT_EQ(row(3), pad(std::string("    \0;\0H", 8)));
  EXPECT_EQ(pos(), (std::pair{9, 3}));
}

TEST_F(Editor, TildeAndHighCodesAloneDoNothing) {
  fake::type("~");
  fake::key(0x82);
  fake::key(9);
  fake::key(24);  // 25 and 26 are redo and undo
  run();
  EXPECT_EQ(row(1), pad(""));
  EXPECT_EQ(pos(), (std::pair{1, 1}));
  EXPECT_TRUE(fake::rec().events.empty());
}

TEST_F(Editor, Movement) {
  struct Case {
    const char* name;
    int x, y;
    std::vector<uint8_t> scans;  // extended keys; 13 stands for Enter, 10 for LF
    int want_x, want_y, want_beeps;
  } cases[] = {
      {"left at 1,1", 1, 1, {fake::Left}, 1, 1, 1},
      {"left at 1,7", 1, 7, {fake::Left}, 40, 6, 0},
      {"right at 40,20", 40, 20, {fake::Right}, 40, 20, 1},
      {"right at 40,7", 40, 7, {fake::Right}, 1, 8, 0},
      {"up in row 1", 9, 1, {fake::Up}, 9, 1, 1},
      {"down in row 20", 9, 20, {fake::Down}, 9, 20, 1},
      {"enter in row 20", 9, 20, {13}, 9, 20, 1},
      {"enter at 17,4", 17, 4, {13}, 1, 5, 0},
      {"LF in row 20", 9, 20, {10}, 9, 20, 1},
      {"LF at 17,4", 17, 4, {10}, 1, 5, 0},
      {"LF at 40,19", 40, 19, {10}, 1, 20, 0},
      {"home at 23,9", 23, 9, {fake::Home}, 1, 9, 0},
      {"end on a blank row", 23, 9, {fake::End}, 1, 9, 0},
      {"unlisted keys", 3, 3, {60, 61, 62, 64, 67, 73, 81}, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    go(c.x, c.y);
    for (uint8_t s : c.scans) {
      if (s == 13 || s == 10) fake::key(s);
      else fake::ext(s);
    }
    run();
    EXPECT_EQ(pos(), (std::pair{c.want_x, c.want_y}));
    EXPECT_EQ(beeps(), c.want_beeps);
  }
}

// Only code 32 counts as blank: 0 and 255 look empty but are text, so "ab" followed by either
// leads to column 4. The target is the last text column plus one, held to 40 when the last cell is
// filled.
TEST_F(Editor, EndGoesPastTheLastNonBlank) {
  struct Case {
    std::string text;
    int want_x;
  } cases[] = {
      {"", 1},
      {"hello world", 12},
      {std::string(11, ' ') + "x", 13},
      {std::string(39, ' ') + "x", 40},
      {std::string(40, 'x'), 40},
      {std::string("ab\0", 3), 4},
      {"ab\xff   ", 4},
      {"x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start();
    put_row(6, c.text);
    go(20, 6);
    fake::ext(fake::End);
    run();
    EXPECT_EQ(pos(), (std::pair{c.want_x, 6}));
  }
}

TEST_F(Editor, BackspaceDeletesBehindAndAcrossRows) {
  put_row(2, "abcdefghij");
  go(8, 2);
  fake::key(8);
  run();
  EXPECT_EQ(row(2), pad("abcdefhij"));
  EXPECT_EQ(pos(), (std::pair{7, 2}));

  start();
  put_row(4, std::string(39, '-') + "Z");
  put_row(5, "next");
  go(1, 5);
  // From column 1 the step back leads to column 40 of the row above, where the 'Z' is deleted; row
  // 5 is not drawn up behind it.
  fake::key(8);
  run();
  EXPECT_EQ(row(4), pad(std::string(39, '-')));
  EXPECT_EQ(row(5), pad("next"));
  EXPECT_EQ(pos(), (std::pair{40, 4}));

  start();
  put_row(1, "abc");
  fake::key(8);
  run();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(row(1), pad("abc"));
}

TEST_F(Editor, F10EndsWithoutReadingAnotherKey) {
  fake::type("ab");
  fake::ext(fake::F10);
  fake::type("later");
  // run() would queue a second F10, so the loop is called directly; the five letters of "later"
  // must still be waiting.
  mm::editing_loop();
  EXPECT_EQ(fake::rec().keys.size(), 5u);
  EXPECT_EQ(con::state().win_x1, 1);
  EXPECT_EQ(con::state().win_y2, 25);
  EXPECT_EQ(con::state().cur_x, 1);
  EXPECT_EQ(con::state().cur_y, 1);
  EXPECT_EQ(con::state().text_attr, 28);
}

}  // namespace

/*
 * Checks how pasted text enters the editor window: translation to the character set, line breaks,
 * tabs, wrapping, and stopping at the last cell. One group of tests hands characters straight to
 * mm::paste_char and finishes with mm::paste_end. The other queues pastes among keys and clicks
 * and runs the editor loop, which brings in frames, the ESC state and undo.
 */
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// Sets the position and the console cursor together, since these tests call the paste functions
// without the loop.
void at(int x, int y) {
  mm::g.edit_x = static_cast<int16_t>(x);
  mm::g.edit_y = static_cast<int16_t>(y);
  con::move_cursor(x, y);
}

// Uses a fresh Paste for each text, because its state links characters: CR LF is one line break,
// and several characters without a glyph share one beep.
void paste(std::u32string_view text) {
  mm::Paste p;
  for (char32_t c : text) mm::paste_char(p, c);
  mm::paste_end(p);
}

class PasteText : public Editor {};

TEST_F(PasteText, Cases) {
  // The tab case, traced from column 1: a lands on 9, b on 17, two tabs lead to 33 for c, and the
  // next tab goes to 40 for d. That fills the row, so the last tab starts from column 1 of row 2
  // and e lands on 9, leaving the position at 10. After a full row the wrap and a following line
  // break count as one step, so a blank row takes two breaks.
  struct Case {
    const char* name;
    int x, y;
    std::u32string text;
    std::vector<std::string> rows;  // from row y on
    int want_x, want_y, want_beeps;
  } cases[] = {
      {"plain text", 3, 2, U"abc", {"  abc"}, 6, 2, 0},
      {"codes beyond typing", 1, 1, U"~\u2302\u263A\u2022\u25D8\u266A\u00A0",
       {"~\x7f\x01\x07\x08\x0d\xff"}, 8, 1, 0},
      {"box drawing", 1, 1, U"\u2554\u2550\u2557\n\u2551 \u2551\r\n\u255A\u2550\u255D",
       {"\xc9\xcd\xbb", "\xba \xba", "\xc8\xcd\xbc"}, 4, 3, 0},
      {"CR, LF and CR LF each one line break", 5, 1, U"a\rb\nc\r\nd\n\re", {"    a", "b", "c", "d", "", "e"}, 2, 6, 0},
      {"line breaks go to column 1", 10, 1, U"x\ny", {"         x", "y"}, 2, 2, 0},
      {"tab stops 9 17 25 33, then column 40", 1, 1, U"\ta\tb\t\tc\td\te",
       {std::string(8, ' ') + "a" + std::string(7, ' ') + "b" + std::string(15, ' ') + "c" + std::string(6, ' ') + "d",
        std::string(8, ' ') + "e"},
       10, 2, 0},
      {"tab on a stop goes to the next", 9, 1, U"\tx", {"                x"}, 18, 1, 0},
      {"no glyph: skipped, one beep for all", 1, 1, U"a\u4E2Db\u0007c\U0001F600d\u007F", {"abcd"}, 5, 1, 1},
      {"a full row then a line break: the next row", 1, 1,
       std::u32string(40, U'=') + U"\n" + U"x", {std::string(40, '='), "x"}, 2, 2, 0},
      {"a full row then two line breaks: one blank row", 1, 1,
       std::u32string(40, U'=') + U"\r\n\r\n" + U"x", {std::string(40, '='), "", "x"}, 2, 3, 0},
      {"text wraps at column 40", 38, 1, U"abcde", {std::string(37, ' ') + "abc", "de"}, 3, 2, 0},
      {"stops in the last cell with the edge beep", 37, 20, U"abcdefgh", {std::string(36, ' ') + "abcd"}, 40, 20, 1},
      {"a line break in row 20 stops it", 1, 20, U"ab\ncd", {"ab"}, 3, 20, 1},
      {"last row full: nothing more", 1, 20, std::u32string(40, U'#') + U"\nzz", {std::string(40, '#')}, 40, 20, 1},
      {"edge and glyph beeps", 39, 20, U"\u4E2Dab\u4E2Dc", {std::string(38, ' ') + "ab"}, 40, 20, 2},
      {"tab in row 20 to the last cell", 30, 20, U"\t\tz!", {std::string(39, ' ') + "z"}, 40, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    at(c.x, c.y);
    // Taken after the setup, so that the difference counts the frames of the paste alone.
    const int frames = fake::rec().frames;
    paste(c.text);
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(row(c.y + static_cast<int>(i)), pad(c.rows[i])) << i;
    // The rows below and above the expected ones must be blank, which would show a stray wrap or a
    // scroll.
    for (int y = c.y + static_cast<int>(c.rows.size()); y <= 20; ++y) EXPECT_EQ(row(y), pad("")) << y;
    for (int y = 1; y < c.y; ++y) EXPECT_EQ(row(y), pad("")) << y;
    EXPECT_EQ(pos(), (std::pair{c.want_x, c.want_y}));
    EXPECT_EQ(beeps(), c.want_beeps);
    EXPECT_EQ(fake::rec().frames - frames, 2 * c.want_beeps);  // frames only for the beeps (tone, wait)
    for (int y = 1; y <= 20; ++y) EXPECT_EQ(mm::overflow_char(y), ' ');
  }
}

// 800 characters fill the window to its last cell; the window's colours
// stay as they were.
TEST_F(PasteText, FillsTheWindowWithoutScrolling) {
  std::u32string text;
  // 100 more characters than the window holds, to see that the surplus is dropped without
  // scrolling.
  for (int i = 0; i < 900; ++i) text.push_back(static_cast<char32_t>(U'A' + i % 26));
  at(1, 1);
  paste(text);
  for (int y = 1; y <= 20; ++y) {
    std::string want;
    // The cell index is (y - 1) * 40 + x - 1: cell (1, 2) has index 40, and 40 % 26 is 14, the
    // letter 'O'.
    for (int x = 1; x <= 40; ++x) want.push_back(static_cast<char>('A' + ((y - 1) * 40 + x - 1) % 26));
    EXPECT_EQ(row(y), want + "|");
    for (int x = 1; x <= 40; ++x) ASSERT_EQ(con::cell_attr(x + 19, y + 2), 28);
  }
  EXPECT_EQ(pos(), (std::pair{40, 20}));
  // The dropped characters do not beep one by one.
  EXPECT_EQ(beeps(), 1);
}

}  // namespace

namespace {

class PasteInTheLoop : public Editor {};

// 800 characters go in with no frame between them: the frame before the
// paste, two for the edge beep, the one before F10.
TEST_F(PasteInTheLoop, EightHundredCharactersInOneFrame) {
  std::u32string text;
  for (int i = 0; i < 800; ++i) text.push_back(static_cast<char32_t>(U'!' + i % 90));
  fake::paste(text);
  run();
  EXPECT_EQ(fake::rec().frames, 4);
  for (int y = 1; y <= 20; ++y) {
    std::string want;
    for (int x = 1; x <= 40; ++x) want.push_back(static_cast<char>('!' + ((y - 1) * 40 + x - 1) % 90));
    EXPECT_EQ(row(y), want + "|");
  }
  EXPECT_EQ(pos(), (std::pair{40, 20}));
  // The 800 characters fit exactly, so filling the last cell is enough for the edge beep; no
  // further character is needed.
  EXPECT_EQ(beeps(), 1);
}

TEST_F(PasteInTheLoop, KeysAfterThePasteAreKeys) {
  go(3, 3);
  // The CR leads to column 1 of row 4 and not back to column 3, where the paste began.
  fake::paste(U"\u2554\u2550\r\u255A\u2550");
  fake::type("x");
  fake::key(27);
  fake::paste(U"\u263A");  // ESC then a paste: the paste, literal anyway
  fake::type("y");
  run();
  EXPECT_EQ(row(3), pad("  \xc9\xcd"));
  EXPECT_EQ(row(4), pad("\xc8\xcdx\x01y"));
  // Row 4 has received five characters: two from the first paste, x, the one pasted after ESC, and
  // y.
  EXPECT_EQ(pos(), (std::pair{6, 4}));
  EXPECT_EQ(beeps(), 0);
}

}  // namespace

namespace {

// A paste and a chart click are one undo step each.
TEST_F(PasteInTheLoop, OneUndoStepEach) {
  fake::type("ab");
  fake::paste(U"12\n34");
  fake::click(80, 19);  // code 255
  fake::key(26);        // Ctrl+Z: the click goes
  run();
  EXPECT_EQ(row(1), pad("ab12"));
  EXPECT_EQ(row(2), pad("34"));
  // The position goes back to where the click found it, just after "34".
  EXPECT_EQ(pos(), (std::pair{3, 2}));

  // The same input once more with a second undo, which takes back both pasted rows and returns to
  // (3, 1), where the paste started; the typed "ab" stays.
  start();
  fake::type("ab");
  fake::paste(U"12\n34");
  fake::click(80, 19);
  fake::key(26);
  fake::key(26);  // and the whole paste
  run();
  EXPECT_EQ(row(1), pad("ab"));
  EXPECT_EQ(row(2), pad(""));
  EXPECT_EQ(pos(), (std::pair{3, 1}));
}

}  // namespace

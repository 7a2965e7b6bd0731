#include "console/vt/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame_term.h"
#include "tests/common/seeded_random.h"

using namespace frametest;

namespace {

TEST(Frame, FirstFrameDrawsEveryCellInItsColours) {
  // A terminal without background colour erase, whose default colours
  // (a light theme, say) are neither the PC black nor anything the
  // picture uses: every blank must still come out light grey on black.
  for (bool rep : {false, true}) {
    SCOPED_TRACE(rep ? "with REP" : "without REP");
    Mirror m;
    m.rep = rep;
    Term t;
    t.bce = false;
    t.rep = rep;
    Screen s;
    s.fill(' ', 7);
    const std::string blank = frame(m, t, s, 1, 1);
    EXPECT_TRUE(shows(t, s.b, 1, 1, true));
    EXPECT_TRUE(m.valid);
    // Every cell went as text, or as a repeat where the terminal has it.
    if (rep) {
      EXPECT_EQ(t.repeated + 25, kCols * kRows);
      EXPECT_LT(blank.size(), 25u * 12 + 20);
    } else {
      EXPECT_GE(blank.size(), static_cast<std::size_t>(kCols * kRows));
    }

    // A full redraw after the terminal was drawn over (a resize, a stop),
    // on a picture of blanks in several colours.
    s.set(10, 5, 'A', 7);
    for (int c = 20; c <= 59; ++c) s.set(c, 3, ' ', 0x1C);
    s.set(80, 25, ' ', 0x70);
    frame(m, t, s, 1, 1);
    m.valid = false;
    t.sgr(0);
    for (auto& row : t.cell)
      for (Term::Cell& c : row) c = Term::Cell{U' ', -1, -1, false};
    frame(m, t, s, 20, 3);
    EXPECT_TRUE(shows(t, s.b, 20, 3, true));
  }
}

TEST(Frame, UnchangedScreenCostsNothing) {
  SeededRandom rng(5);
  Mirror m;
  Term t;
  Screen s;
  for (uint8_t& b : s.b) b = static_cast<uint8_t>(rng.below(256));
  frame(m, t, s, 33, 7);
  EXPECT_EQ(frame(m, t, s, 33, 7), "");
  // Only the cursor moved: only a move is sent.
  const std::string moved = frame(m, t, s, 34, 7);
  EXPECT_FALSE(moved.empty());
  EXPECT_LE(moved.size(), 3u);
  EXPECT_TRUE(shows(t, s.b, 34, 7, true));
}

TEST(Frame, TypingAtTheCursorCostsOneByte) {
  const struct {
    int col, row;
    uint8_t attr;
  } cases[] = {{1, 1, 7}, {40, 12, 0x1F}, {79, 25, 0x4E}, {2, 3, 0x87}, {79, 1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    Mirror m;
    Term t;
    Screen s;
    s.fill(' ', c.attr);
    frame(m, t, s, c.col, c.row);
    s.set(c.col, c.row, 'x', c.attr);
    EXPECT_EQ(frame(m, t, s, c.col + 1, c.row), "x");
    EXPECT_TRUE(shows(t, s.b, c.col + 1, c.row, true));
  }
}

TEST(Frame, ColourSequences) {
  const struct {
    int from;
    uint8_t to;
    const char* want;
  } cases[] = {
      {-1, 0x07, "\x1b[0;37;40m"},
      {-1, 0x01, "\x1b[0;34;40m"},     // PC blue is ANSI 4
      {-1, 0x04, "\x1b[0;31;40m"},     // PC red is ANSI 1
      {-1, 0x06, "\x1b[0;33;40m"},
      {-1, 0x09, "\x1b[0;94;40m"},     // bright without bold
      {-1, 0x1C, "\x1b[0;91;44m"},
      {-1, 0x4E, "\x1b[0;93;41m"},
      {-1, 0x8F, "\x1b[0;5;97;40m"},
      {0x07, 0x07, ""},
      {0x07, 0x0F, "\x1b[97m"},
      {0x0F, 0x07, "\x1b[22;37m"},     // 22: the Linux console keeps the intensity
      {0x1C, 0x07, "\x1b[22;37;40m"},
      {0x0C, 0x04, "\x1b[22;31m"},
      {0x0C, 0x0E, "\x1b[93m"},
      {0x04, 0x0C, "\x1b[91m"},
      {0x07, 0x17, "\x1b[44m"},
      {0x07, 0x87, "\x1b[5m"},
      {0x87, 0x07, "\x1b[25m"},
      {0x1E, 0xC1, "\x1b[5;22;34;41m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    OutBuf out;
    frame_sgr(c.from, c.to, out);
    EXPECT_EQ(std::string(out.data, out.len), c.want);
  }
}

TEST(Frame, EveryColourChangeReachesItsTarget) {
  // Also on the Linux console, where a light colour leaves the intensity
  // bit set until 22 or 0.
  for (bool sticky : {false, true}) {
  SCOPED_TRACE(sticky ? "intensity kept through 30-37" : "plain colours");
  auto t_owner = std::make_unique<Term>();
  Term& t = *t_owner;
  t.sticky_bright = sticky;
  for (int from = -1; from < 256; ++from) {
    for (int to = 0; to < 256; ++to) {
      t.fg = 3;  // whatever the terminal had before, when `from` is unknown
      t.bg = 5;
      t.blink = true;
      t.bright = true;
      if (from >= 0) {
        t.fg = from & 15;
        t.bg = (from >> 4) & 7;
        t.blink = (from & 0x80) != 0;
        t.bright = (from & 15) >= 8;
      }
      OutBuf out;
      frame_sgr(from, static_cast<uint8_t>(to), out);
      t.feed(out);
      if (t.fg != (to & 15) || t.bg != ((to >> 4) & 7) || t.blink != ((to & 0x80) != 0)) {
        ADD_FAILURE() << from << " -> " << to << ": " << std::string(out.data, out.len);
        return;
      }
    }
  }
  }
}

TEST(Frame, CursorMovesLandOnTheCell) {
  const int cols[] = {1, 2, 3, 40, 78, 79, 80};
  const int rows[] = {1, 2, 13, 24, 25};
  std::vector<std::pair<int, int>> spots;
  for (int r : rows)
    for (int c : cols) spots.emplace_back(c, r);
  for (auto [fc, fr] : spots) {
    for (auto [tc, tr] : spots) {
      for (bool known : {true, false}) {
        Term t;
        t.x = fc;
        t.y = fr;
        Mirror m;
        m.cur_x = known ? fc : 0;
        m.cur_y = known ? fr : 0;
        OutBuf out;
        frame_move(m, tc, tr, out);
        t.feed(out);
        if (t.x != tc || t.y != tr || m.cur_x != tc || m.cur_y != tr) {
          ADD_FAILURE() << "(" << fc << "," << fr << ") -> (" << tc << "," << tr << ") known " << known << ": "
                        << std::string(out.data, out.len);
          return;
        }
        if (known && fc == tc && fr == tr) {
          EXPECT_EQ(out.len, 0u);
        }
      }
    }
  }
}

TEST(Frame, RelativeMovesWhenShorter) {
  const struct {
    int fc, fr, tc, tr;
    const char* want;
  } cases[] = {
      {5, 5, 5, 6, "\x1b[B"},          {5, 5, 5, 4, "\x1b[A"},
      {5, 15, 1, 16, "\r\n"},      {10, 9, 10, 3, "\x1b[6A"},
      {20, 3, 21, 4, "\x1b[B\x1b[C"}, {60, 12, 17, 13, "\x1b[13;17H"},
      {30, 5, 30, 20, "\x1b[15B"},     {30, 24, 1, 1, "\x1b[H"},
      {2, 2, 1, 2, "\r"},              {3, 7, 40, 7, "\x1b[37C"},
      {30, 9, 29, 9, "\b"},            {30, 19, 29, 18, "\x1b[A\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fc) + "," + std::to_string(c.fr) + " -> " + std::to_string(c.tc) + "," +
                 std::to_string(c.tr));
    Mirror m;
    m.cur_x = c.fc;
    m.cur_y = c.fr;
    OutBuf out;
    frame_move(m, c.tc, c.tr, out);
    EXPECT_EQ(std::string(out.data, out.len), c.want);
  }
}

TEST(Frame, BlankRunsGoAsTextNeverAsAnErase) {
  // An erase fills with the terminal's default background where it lacks
  // background colour erase (screen by default), so coloured blanks are sent
  // as blanks in their colours.
  const struct {
    const char* name;
    int col, len;
    uint8_t code, attr;
  } cases[] = {
      {"window row", 20, 40, ' ', 0x1C},
      {"code 0 shows as a blank", 20, 40, 0, 0x1C},
      {"to the last column", 41, 40, ' ', 0x4E},
      {"whole row", 1, 80, ' ', 0x70},
      {"blinking blanks", 20, 40, ' ', 0x9C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m;
    Term t;
    Screen s;
    s.fill('.', 7);
    frame(m, t, s, 1, 1);
    for (int k = 0; k < c.len; ++k) s.set(c.col + k, 10, c.code, c.attr);
    if (c.col + c.len <= kCols) s.set(c.col + c.len, 10, '#', 7);  // a change right after the run
    frame(m, t, s, 1, 1);
    EXPECT_TRUE(shows(t, s.b, 1, 1, true));
    EXPECT_EQ(t.finals[static_cast<int>('X')], 0);
  }
}

// Runs of one glyph in one colour go as the glyph and CSI n b where that is
// shorter, never past the row's end; the picture and the cursor stay exact.
TEST(Frame, RepeatsRunsWhereShorter) {
  const struct {
    const char* name;
    bool utf8, rep;
    int col, len;
    uint8_t code, attr;
    const char* want;  // the run's bytes, after its colours
  } cases[] = {
      {"ASCII: 4 cells as text", true, true, 10, 4, 'x', 7, "xxxx"},
      {"ASCII: 5 cells as text, as long", true, true, 10, 5, 'x', 7, "xxxxx"},
      {"ASCII: 6 cells repeat", true, true, 10, 6, 'x', 7, "x\x1b[5b"},
      {"ASCII: 11 cells, two digits", true, true, 10, 11, 'x', 7, "x\x1b[10b"},
      {"blanks in blue", true, true, 20, 40, ' ', 0x1F, " \x1b[39b"},
      {"code 0 as a blank", true, true, 20, 40, 0, 0x1F, " \x1b[39b"},
      {"3-byte glyph: 2 cells as text", true, true, 10, 2, 0xCD, 7, "\xe2\x95\x90\xe2\x95\x90"},
      {"3-byte glyph: 3 cells repeat", true, true, 10, 3, 0xCD, 7, "\xe2\x95\x90\x1b[2b"},
      {"2-byte glyph: 3 cells as text", true, true, 10, 3, 0x84, 7, "\xc3\xa4\xc3\xa4\xc3\xa4"},
      {"2-byte glyph: 4 cells repeat", true, true, 10, 4, 0x84, 7, "\xc3\xa4\x1b[3b"},
      {"ASCII stand-in", false, true, 10, 8, 0xCD, 7, "=\x1b[7b"},
      {"to the last column", true, true, 41, 40, ' ', 0x4E, " \x1b[39b"},
      {"whole row", true, true, 1, 80, 0xB0, 0x70, "\xe2\x96\x91\x1b[79b"},
      {"no repeat without the terminal's", true, false, 10, 8, 'x', 7, "xxxxxxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m;
    m.utf8 = c.utf8;
    m.rep = c.rep;
    m.rep_wide = c.rep;
    Term t;
    t.ascii_only = !c.utf8;
    t.rep = c.rep;
    Screen s;
    s.fill('.', 7);
    frame(m, t, s, 1, 1);
    const int repeats_before = t.finals[static_cast<int>('b')];
    for (int k = 0; k < c.len; ++k) s.set(c.col + k, 10, c.code, c.attr);
    // The cursor asked for straight after the run, so no move follows it
    // unless the run ends at the last column.
    const int after = c.col + c.len;
    const std::string bytes = after <= kCols ? frame(m, t, s, after, 10) : frame(m, t, s, 1, 11);
    EXPECT_TRUE(shows(t, s.b, after <= kCols ? after : 1, after <= kCols ? 10 : 11, c.utf8));
    // The run ends the frame, but for the CR LF that leaves a pending wrap
    // for the next row.
    const std::string tail = std::string(c.want) + (after > kCols ? "\r\n" : "");
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    EXPECT_EQ(t.finals[static_cast<int>('b')] > repeats_before, std::string(c.want).find('b') != std::string::npos);
  }
}

// Unchanged cells alike the run are repeated over; one that differs in
// code or colours ends it; the run never carries into the next row.
TEST(Frame, RepeatRunEndsAtADifferentCell) {
  Mirror m;
  m.rep = true;
  Term t;
  t.rep = true;
  Screen s;
  s.fill(' ', 7);
  s.set(30, 5, 'x', 7);  // unchanged, alike the run: repeated over
  frame(m, t, s, 1, 1);
  t.repeated = 0;  // those of the first frame, which draws every cell
  for (int c = 20; c <= 40; ++c) s.set(c, 5, 'x', 7);
  s.set(41, 5, 'x', 0x17);  // colours differ
  for (int c = 42; c <= 80; ++c) s.set(c, 5, 'y', 0x17);
  for (int c = 1; c <= 10; ++c) s.set(c, 6, 'y', 0x17);
  EXPECT_EQ(frame(m, t, s, 11, 6), "\x1b[5;20Hx\x1b[20b\x1b[44mxy\x1b[38b\r\ny\x1b[9b");
  EXPECT_TRUE(shows(t, s.b, 11, 6, true));
  EXPECT_EQ(t.repeated, 20 + 38 + 9);
}


// On a terminal of 24 rows the frame shows screen rows top .. top + 23 as
// its rows 1-24: every cell in its colours, nothing written to a 25th row,
// the bottom-right cell without a scroll, the cursor on its own row.
TEST(Frame, TwentyFourRowsShowTheRowsHoldingTheCursor) {
  Screen s;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      s.set(c, r, static_cast<uint8_t>(c == 1 ? 'A' + r - 1 : ' '), static_cast<uint8_t>(r % 2 ? 0x1C : 0x07));
  for (int cursor_row : {3, 22, 25}) {
    SCOPED_TRACE("cursor in row " + std::to_string(cursor_row));
    for (bool rep : {false, true}) {
      Mirror m;
      m.rep = rep;
      m.rows = 24;
      m.top = con::view_top(24, cursor_row);
      Term t;
      t.rows = 24;
      t.bce = false;
      t.rep = rep;
      OutBuf out;
      frame_encode(m, s.b, 5, cursor_row, out);
      t.feed(out);
      const int top = cursor_row == 25 ? 2 : 1;
      for (int tr = 1; tr <= 24; ++tr) {
        const uint8_t* row = s.b + (top + tr - 2) * con::kRowBytes;
        for (int c = 1; c <= kCols; ++c) {
          const Term::Cell& got = t.cell[tr - 1][c - 1];
          ASSERT_EQ(got.ch, con::cp437_to_unicode(row[(c - 1) * 2])) << "terminal row " << tr << " col " << c;
          ASSERT_EQ(got.fg, row[(c - 1) * 2 + 1] & 15) << "terminal row " << tr << " col " << c;
          ASSERT_EQ(got.bg, (row[(c - 1) * 2 + 1] >> 4) & 7) << "terminal row " << tr << " col " << c;
        }
      }
      for (int c = 1; c <= kCols; ++c) ASSERT_EQ(t.cell[24][c - 1].ch, U'?') << "a 25th row was written";
      EXPECT_EQ(t.x, 5);
      EXPECT_EQ(t.y, cursor_row - top + 1);

      // A change in a row shown is sent; one in the row cut off is not.
      s.set(40, top, 'x', 7);
      s.set(40, top == 1 ? 25 : 1, 'y', 7);
      OutBuf more;
      frame_encode(m, s.b, 5, cursor_row, more);
      t.feed(more);
      EXPECT_EQ(t.cell[0][39].ch, U'x');
      EXPECT_EQ(std::string(more.data, more.len).find('y'), std::string::npos);
      s.set(40, top, ' ', static_cast<uint8_t>(top % 2 ? 0x1C : 0x07));
      s.set(40, top == 1 ? 25 : 1, ' ', static_cast<uint8_t>((top == 1 ? 25 : 1) % 2 ? 0x1C : 0x07));
    }
  }
}

}  // namespace

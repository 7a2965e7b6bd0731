#include "console/vt/frame.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/pc/cp437.h"
#include "tests/common/seeded_random.h"

using con::frame_encode;
using con::frame_move;
using con::frame_sgr;
using con::kCols;
using con::kRows;
using con::kScreenBytes;
using con::Mirror;
using con::OutBuf;

namespace {

// ANSI colour n is PC colour kAnsiToPc[n] (and the other way round).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An 80x25 terminal that understands just what the encoder may send:
// CUP, CUU, CUD, CUF, CUB, CR, LF, BS, ECH, ED 2, SGR 0 5 25 30-37 40-47 90-97,
// REP where it is told to have it, and UTF-8 text, with xterm's pending wrap
// after the last column. Anything else is a failure. It is stricter than
// most: a repeat must follow its glyph straight away and must not wrap.
struct Term {
  struct Cell {
    char32_t ch = U'?';
    int fg = -1, bg = -1;  // -1: the terminal's default colour
    bool blink = false;
  };
  Cell cell[kRows][kCols];
  int x = 1, y = 1;
  bool wrap_pending = false;
  int fg = -1, bg = -1;
  bool blink = false;
  bool ascii_only = false;  // the encoder was told the terminal has no UTF-8
  bool rep = false;         // it repeats the last glyph (CSI n b)
  // Without background colour erase (screen), an erase paints the default
  // colours, not the current ones.
  bool bce = true;
  // As the Linux console: 90-97 set an intensity bit that 30-37 keep and
  // only 22 or 0 clear.
  bool sticky_bright = false;
  bool bright = false;
  int rows = kRows;  // a shorter terminal shows rows 1 .. rows
  char32_t last = 0;        // the glyph just drawn, 0 after anything else
  int repeated = 0;         // cells drawn by repeats
  int finals[128] = {};     // sequences seen, by final byte
  int backspaces = 0;
  int linefeeds = 0;

  void feed(const char* data, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      const auto b = static_cast<uint8_t>(data[i]);
      if (b == 0x1B) {
        const char32_t glyph = last;
        last = 0;
        i = escape(data, n, i, glyph);
      } else if (b == '\r') {
        last = 0;
        x = 1;
        wrap_pending = false;
        ++i;
      } else if (b == '\b') {
        EXPECT_FALSE(wrap_pending) << "BS with a wrap pending";
        last = 0;
        x = std::max(x - 1, 1);
        ++backspaces;
        ++i;
      } else if (b == '\n') {
        EXPECT_FALSE(wrap_pending) << "LF with a wrap pending";
        last = 0;
        if (y == rows) {
          ADD_FAILURE() << "LF on the last row scrolls";
        } else {
          ++y;
        }
        ++linefeeds;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int{b} << " at " << i;
        ++i;
      } else {
        i = text(data, n, i);
      }
    }
  }

  std::size_t escape(const char* data, std::size_t n, std::size_t i, char32_t glyph) {
    if (i + 1 >= n || data[i + 1] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at " << i;
      return i + 1;
    }
    std::size_t j = i + 2;
    std::vector<int> params;
    int cur = -1;
    while (j < n && ((data[j] >= '0' && data[j] <= '9') || data[j] == ';')) {
      if (data[j] == ';') {
        params.push_back(cur);
        cur = -1;
      } else {
        cur = (cur < 0 ? 0 : cur * 10) + (data[j] - '0');
      }
      ++j;
    }
    params.push_back(cur);
    if (j >= n) {
      ADD_FAILURE() << "sequence cut off at " << i;
      return n;
    }
    const char final = data[j];
    if (final > 0) ++finals[static_cast<int>(final)];
    auto arg = [&](std::size_t k, int dflt) {
      return k < params.size() && params[k] > 0 ? params[k] : dflt;
    };
    switch (final) {
      case 'H':
        EXPECT_LE(params.size(), 2u);
        y = std::min(arg(0, 1), rows);
        x = std::min(arg(1, 1), kCols);
        wrap_pending = false;
        break;
      case 'C':
        EXPECT_EQ(params.size(), 1u);
        x = std::min(x + arg(0, 1), kCols);
        wrap_pending = false;
        break;
      case 'D':
        EXPECT_EQ(params.size(), 1u);
        x = std::max(x - arg(0, 1), 1);
        wrap_pending = false;
        break;
      case 'A':
        EXPECT_EQ(params.size(), 1u);
        y = std::max(y - arg(0, 1), 1);
        wrap_pending = false;
        break;
      case 'B':
        EXPECT_EQ(params.size(), 1u);
        y = std::min(y + arg(0, 1), rows);
        wrap_pending = false;
        break;
      case 'X':  // erases in the background colour, without blink; the cursor stays
        EXPECT_EQ(params.size(), 1u);
        EXPECT_FALSE(wrap_pending) << "erase with a wrap pending";
        for (int c = x; c < std::min(x + arg(0, 1), kCols + 1); ++c) cell[y - 1][c - 1] = Cell{U' ', fg, bg, false};
        break;
      case 'J':
        EXPECT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0], 2) << "only the whole screen is cleared";
        for (int r = 0; r < rows; ++r)
          for (Cell& c : cell[r]) c = bce ? Cell{U' ', fg, bg, blink} : Cell{U' ', -1, -1, false};
        break;
      case 'm':
        for (int p : params) sgr(p < 0 ? 0 : p);
        break;
      case 'b': {
        EXPECT_TRUE(rep) << "REP to a terminal without it";
        EXPECT_EQ(params.size(), 1u);
        EXPECT_NE(glyph, 0u) << "REP not straight after a glyph";
        const int count = arg(0, 1);
        EXPECT_FALSE(wrap_pending) << "REP with a wrap pending";
        EXPECT_LE(x + count - 1, kCols) << "REP past the row's end";
        for (int k = 0; k < count && glyph != 0; ++k) put(glyph);
        repeated += count;
        break;
      }
      default:
        ADD_FAILURE() << "unexpected sequence final '" << final << "'";
    }
    return j + 1;
  }

  void sgr(int p) {
    if (p == 0) {
      fg = bg = -1;
      blink = false;
      bright = false;
    } else if (p == 22) {
      if (sticky_bright && bright && fg >= 8) fg -= 8;
      bright = false;
    } else if (p == 5) {
      blink = true;
    } else if (p == 25) {
      blink = false;
    } else if (p >= 30 && p <= 37) {
      fg = kAnsiToPc[p - 30] + (sticky_bright && bright ? 8 : 0);
    } else if (p >= 90 && p <= 97) {
      fg = kAnsiToPc[p - 90] + 8;
      bright = true;
    } else if (p >= 40 && p <= 47) {
      bg = kAnsiToPc[p - 40];
    } else {
      ADD_FAILURE() << "unexpected SGR " << p;
    }
  }

  std::size_t text(const char* data, std::size_t n, std::size_t i) {
    const auto b = static_cast<uint8_t>(data[i]);
    char32_t u = b;
    std::size_t len = 1;
    if (b >= 0x80) {
      EXPECT_FALSE(ascii_only) << "non-ASCII byte " << int{b} << " for an ASCII terminal";
      len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      if (len == 0 || i + len > n) {
        ADD_FAILURE() << "broken UTF-8 at " << i;
        return i + 1;
      }
      u = b & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(data[i + k]);
        if ((c & 0xC0) != 0x80) {
          ADD_FAILURE() << "broken UTF-8 at " << i;
          return i + 1;
        }
        u = (u << 6) | (c & 0x3F);
      }
    }
    put(u);
    last = u;
    return i + len;
  }

  void put(char32_t u) {
    if (wrap_pending) {
      x = 1;
      wrap_pending = false;
      if (y == rows) {
        ADD_FAILURE() << "the encoder made the screen scroll";
      } else {
        ++y;
      }
    }
    cell[y - 1][x - 1] = Cell{u, fg, bg, blink};
    if (x == kCols) {
      wrap_pending = true;
    } else {
      ++x;
    }
  }

  void feed(const OutBuf& out) { feed(out.data, out.len); }
};

char32_t expected_glyph(uint8_t c, bool utf8) {
  return utf8 ? con::cp437_to_unicode(c) : static_cast<char32_t>(con::cp437_ascii_standin(c));
}

// The terminal shows `cells` with the cursor at (col, row).
::testing::AssertionResult shows(const Term& t, const uint8_t* cells, int col, int row, bool utf8) {
  int wrong = 0;
  std::string first;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const uint8_t* at = cells + con::cell_offset(c, r);
      const Term::Cell& got = t.cell[r - 1][c - 1];
      const int attr = at[1];
      if (got.ch != expected_glyph(at[0], utf8) || got.fg != (attr & 15) || got.bg != ((attr >> 4) & 7) ||
          got.blink != ((attr & 0x80) != 0)) {
        if (wrong++ == 0) {
          first = "cell (" + std::to_string(c) + "," + std::to_string(r) + "): code " + std::to_string(at[0]) +
                  " attr " + std::to_string(attr) + " shown as U+" + std::to_string(static_cast<int>(got.ch)) +
                  " fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg) + " blink " +
                  std::to_string(got.blink);
        }
      }
    }
  }
  if (wrong) return ::testing::AssertionFailure() << wrong << " cells wrong, first " << first;
  if (t.x != col || t.y != row || t.wrap_pending) {
    return ::testing::AssertionFailure() << "cursor at (" << t.x << "," << t.y << ")"
                                         << (t.wrap_pending ? " with a wrap pending" : "") << ", wanted (" << col
                                         << "," << row << ")";
  }
  return ::testing::AssertionSuccess();
}

struct Screen {
  uint8_t b[kScreenBytes];
  void fill(uint8_t code, uint8_t attr) {
    for (int i = 0; i < kScreenBytes; i += 2) {
      b[i] = code;
      b[i + 1] = attr;
    }
  }
  void set(int col, int row, uint8_t code, uint8_t attr) {
    uint8_t* at = b + con::cell_offset(col, row);
    at[0] = code;
    at[1] = attr;
  }
};

// One frame: encodes, shows it on the terminal and returns its bytes.
std::string frame(Mirror& m, Term& t, const Screen& s, int col, int row) {
  auto out = std::make_unique<OutBuf>();
  frame_encode(m, s.b, col, row, *out);
  EXPECT_LT(out->len, sizeof out->data) << "output buffer full";
  t.feed(*out);
  EXPECT_EQ(std::memcmp(m.cells, s.b, kScreenBytes), 0) << "mirror differs from the cells";
  EXPECT_EQ(m.cur_x, col);
  EXPECT_EQ(m.cur_y, row);
  return std::string(out->data, out->len);
}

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

// Random screen changes, frame after frame: the terminal always shows the
// cells and the cursor stands where it was asked to.
// linux_like: a terminal without background colour erase that keeps the
// intensity through 30-37 (screen on a light theme, the Linux console).
void random_frames(bool utf8, bool rep, unsigned seed, int frames, bool linux_like = false) {
  SeededRandom rng(seed);
  auto rnd = [&](int lo, int hi) { return rng.in(lo, hi); };
  const uint8_t palette[] = {0x07, 0x1F, 0x1E, 0x4E, 0x70, 0x8C, 0x0F, 0xF0};
  auto attr = [&] {
    return static_cast<uint8_t>(rnd(0, 2) == 0 ? rnd(0, 255) : palette[rnd(0, static_cast<int>(std::size(palette)) - 1)]);
  };
  auto code = [&] {
    return static_cast<uint8_t>(rnd(0, 1) == 0 ? rnd(0, 255) : rnd(0, 3) == 0 ? ' ' : rnd('a', 'z'));
  };
  Mirror m;
  m.utf8 = utf8;
  m.rep = rep;
  Term t;
  t.ascii_only = !utf8;
  t.rep = rep;
  t.bce = !linux_like;
  t.sticky_bright = linux_like;
  Screen s;
  s.fill(' ', 7);
  // One draw after the other: the order of a call's arguments is the
  // compiler's, and a seed must give the same run with every compiler.
  auto put = [&](int c, int r) {
    const uint8_t ch = code();
    s.set(c, r, ch, attr());
  };
  auto put_anywhere = [&](int c) {
    const int r = rnd(1, kRows);
    put(c > 0 ? c : rnd(1, kCols), r);
  };
  int col = 1, row = 1;
  for (int f = 0; f < frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const int changes = rnd(0, 3);
    for (int k = 0; k < changes; ++k) {
      switch (rnd(0, 7)) {
        case 0: {  // scattered cells
          for (int n = rnd(1, 20); n > 0; --n) put_anywhere(0);
          break;
        }
        case 1: {  // text typed in one colour, perhaps to the row's end
          const int r = rnd(1, kRows), c0 = rnd(1, kCols);
          const uint8_t a = attr();
          for (int c = c0; c <= std::min(kCols, c0 + rnd(0, 30)); ++c) s.set(c, r, code(), a);
          break;
        }
        case 2: {  // every other cell of a stretch, the gaps unchanged
          const int r = rnd(1, kRows), c0 = rnd(1, kCols);
          const int step = rnd(2, 5);
          const uint8_t a = attr();
          for (int c = c0; c <= kCols; c += step) s.set(c, r, code(), a);
          break;
        }
        case 3: {  // the last column and the bottom-right cell
          for (int n = rnd(1, 5); n > 0; --n) put_anywhere(kCols);
          put(kCols, kRows);
          break;
        }
        case 4: {  // a whole row
          const int r = rnd(1, kRows);
          for (int c = 1; c <= kCols; ++c) put(c, r);
          break;
        }
        case 5: {  // a whole new screen
          for (uint8_t& b : s.b) b = static_cast<uint8_t>(rnd(0, 255));
          break;
        }
        case 6: {  // the window cleared in one colour
          const uint8_t ch = rnd(0, 1) ? ' ' : 0;
          s.fill(ch, attr());
          break;
        }
        default: {  // a run of one code in one colour, short or to the row's end
          const int r = rnd(1, kRows), c0 = rnd(1, kCols);
          const int len = rnd(0, 1) ? rnd(1, 12) : kCols;
          const uint8_t a = attr(), ch = code();
          for (int c = c0; c <= std::min(kCols, c0 + len - 1); ++c) s.set(c, r, ch, a);
          break;
        }
      }
    }
    switch (rnd(0, 5)) {
      case 0: col = rnd(1, kCols); row = rnd(1, kRows); break;
      case 1: col = kCols; row = kRows; break;
      case 2: col = 1; row = 1; break;
      case 3: col = kCols; break;
      default: break;
    }
    switch (rnd(0, 19)) {  // the backend forgetting what the terminal has
      case 0:  // something else was drawn: colours reset, cursor anywhere
        m.valid = false;
        t.sgr(0);
        t.x = rnd(1, kCols);
        t.y = rnd(1, kRows);
        t.cell[rnd(0, kRows - 1)][rnd(0, kCols - 1)].ch = U'!';
        break;
      case 1: m.attr = -1; t.fg = 2; t.bg = 6; t.blink = true; break;
      case 2: m.cur_x = m.cur_y = 0; t.x = rnd(1, kCols); t.y = rnd(1, kRows); break;
      default: break;
    }
    frame(m, t, s, col, row);
    ASSERT_TRUE(shows(t, s.b, col, row, utf8));
  }
  // Every kind of move was put to the test, and never an erase.
  EXPECT_EQ(t.finals[static_cast<int>('X')], 0);
  for (char f : {'H', 'A', 'B', 'C', 'D'}) EXPECT_GT(t.finals[static_cast<int>(f)], 0) << f;
  EXPECT_GT(t.backspaces, 0);
  EXPECT_GT(t.linefeeds, 0);
  if (rep) {
    EXPECT_GT(t.finals[static_cast<int>('b')], 0);
    EXPECT_GT(t.repeated, 0);
  }
}


TEST(Frame, RandomChangesShowExactlyUtf8) { random_frames(true, false, 12345, 400); }

TEST(Frame, RandomChangesShowExactlyAscii) { random_frames(false, false, 999, 150); }

TEST(Frame, RandomChangesShowExactlyWithRepeatUtf8) { random_frames(true, true, 4242, 400); }

TEST(Frame, RandomChangesShowExactlyWithRepeatAscii) { random_frames(false, true, 777, 150); }

TEST(Frame, RandomChangesShowExactlyWithoutEraseColourOrIntensityReset) {
  random_frames(true, false, 2026, 300, true);
  random_frames(true, true, 1414, 300, true);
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

TEST(Frame, EveryCodeDrawsAsItsGlyph) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "ascii");
    Mirror m;
    m.utf8 = utf8;
    Term t;
    t.ascii_only = !utf8;
    Screen s;
    s.fill(' ', 7);
    for (int c = 0; c < 256; ++c) s.set(c % 64 + 1, c / 64 + 1, static_cast<uint8_t>(c), 7);
    frame(m, t, s, 1, 10);
    EXPECT_TRUE(shows(t, s.b, 1, 10, utf8));
    // Changes with a few unchanged cells of every kind between them.
    for (int step = 2; step <= 5; ++step) {
      SCOPED_TRACE(step);
      for (int c = step - 1; c < 256; c += step) s.set(c % 64 + 1, c / 64 + 1, static_cast<uint8_t>(255 - c), 7);
      frame(m, t, s, 1, 10);
      EXPECT_TRUE(shows(t, s.b, 1, 10, utf8));
    }
  }
}

TEST(FrameGlyphs, KnownGlyphs) {
  const struct {
    uint8_t code;
    char32_t u;
    char ascii;
  } cases[] = {
      {0, U' ', ' '},       {1, U'\u263A', 'o'}, {3, U'\u2665', 'v'}, {32, U' ', ' '},
      {65, U'A', 'A'},      {126, U'~', '~'},    {127, U'\u2302', '^'}, {130, U'\u00E9', 'e'},
      {176, U'\u2591', '#'}, {196, U'\u2500', '-'}, {219, U'\u2588', '#'}, {255, U'\u00A0', ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.code});
    EXPECT_EQ(con::cp437_to_unicode(c.code), c.u);
    EXPECT_EQ(con::cp437_ascii_standin(c.code), c.ascii);
  }
}

TEST(FrameGlyphs, UpperHalfMatchesTheSystemCodePage) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
  for (int c = 0x80; c < 0x100; ++c) {
    char in = static_cast<char>(c);
    char outb[8] = {};
    char* ip = &in;
    char* op = outb;
    std::size_t il = 1, ol = sizeof outb;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << c;
    const char32_t u = static_cast<uint8_t>(outb[0]) | static_cast<uint8_t>(outb[1]) << 8 |
                       static_cast<uint8_t>(outb[2]) << 16;
    EXPECT_EQ(con::cp437_to_unicode(static_cast<uint8_t>(c)), u) << "code " << c;
  }
  iconv_close(cd);
}

TEST(FrameGlyphs, EncodingsAreConsistent) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const auto code = static_cast<uint8_t>(c);
    const char32_t u = con::cp437_to_unicode(code);
    // One code per glyph, except that code 0 draws as a blank too.
    EXPECT_EQ(con::unicode_to_cp437(u), c == 0 ? 32 : c);
    // UTF-8 bytes, decoded again, give the glyph.
    char b[4];
    const int n = con::cp437_utf8(code, b);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    Term t;
    t.feed(b, static_cast<std::size_t>(n));
    EXPECT_EQ(t.cell[0][0].ch, u);
    EXPECT_EQ(t.x, 2);
    // The stand-in is a printable ASCII character, the character itself
    // where it is ASCII.
    const char a = con::cp437_ascii_standin(code);
    EXPECT_GE(a, 0x20);
    EXPECT_LT(a, 0x7F);
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(a, c);
    }
  }
}

}  // namespace

// A glyph table draws stand-ins; the mirror keeps the codes themselves.
TEST(Frame, GlyphTableDecidesWhatEachCodeDrawsAs) {
  char32_t table[256];
  for (int c = 0; c < 256; ++c) table[c] = con::cp437_to_unicode(static_cast<uint8_t>(c));
  table[0x01] = U'\u263B';
  table[0x82] = U'e';
  table[0xB0] = U'#';
  table[0xCD] = U'\u2500';
  Mirror m;
  m.glyphs = table;
  Term t;
  Screen s;
  s.fill(' ', 7);
  for (int c = 0; c < 256; ++c) s.set(c % 64 + 1, c / 64 + 1, static_cast<uint8_t>(c), 7);
  const std::string first = frame(m, t, s, 1, 10);
  EXPECT_NE(first.find("\xe2\x94\x80"), std::string::npos);
  EXPECT_EQ(first.find("\xe2\x95\x90"), std::string::npos);  // no double line sent
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(static_cast<uint32_t>(t.cell[c / 64][c % 64].ch), static_cast<uint32_t>(table[c]));
  }
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 10);
  // A code typed over another takes its stand-in too.
  s.set(5, 12, 0xCD, 7);
  frame(m, t, s, 6, 12);
  EXPECT_EQ(t.cell[11][4].ch, U'\u2500');
  EXPECT_EQ(m.cells[con::cell_offset(5, 12)], 0xCD);
}

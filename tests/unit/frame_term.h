// The frame tests' bench: a strict 80x25 terminal that plays what the
// encoder sends, a screen of cells to encode, and one frame encoded,
// played and checked against the mirror.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/pc/cp437.h"
#include "console/vt/frame.h"

namespace frametest {

using con::frame_encode;
using con::frame_move;
using con::frame_sgr;
using con::kCols;
using con::kRows;
using con::kScreenBytes;
using con::Mirror;
using con::OutBuf;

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
  bool rep_ascii_only = false;  // ... an ASCII one only, as tmux does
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
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k] < 0 ? 0 : params[k];
          if (p != 38 && p != 48) {
            sgr(p);
            continue;
          }
          // 38;2;r;g;b or 38;5;n (48 the same for the background): the PC
          // colour whose VGA value, or nearest 256-colour entry, it is.
          int pc = -1;
          if (k + 4 < params.size() && params[k + 1] == 2) {
            pc = pc_of_rgb(params[k + 2], params[k + 3], params[k + 4]);
            k += 4;
          } else if (k + 2 < params.size() && params[k + 1] == 5) {
            pc = pc_of_256(params[k + 2]);
            k += 2;
          }
          EXPECT_GE(pc, 0) << "SGR " << p << " names no PC colour";
          if (p == 38) fg = pc;
          else bg = pc;
        }
        break;
      case 'b': {
        EXPECT_TRUE(rep) << "REP to a terminal without it";
        EXPECT_EQ(params.size(), 1u);
        EXPECT_NE(glyph, 0u) << "REP not straight after a glyph";
        EXPECT_FALSE(rep_ascii_only && glyph >= 0x80) << "REP of a non-ASCII glyph where only ASCII repeats";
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

  static constexpr int kVga[16][3] = {{0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                      {170, 0, 0},     {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                      {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                      {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  static int pc_of_rgb(int r, int g, int b) {
    for (int p = 0; p < 16; ++p)
      if (kVga[p][0] == r && kVga[p][1] == g && kVga[p][2] == b) return p;
    return -1;
  }
  static void rgb_of_256(int n, int out[3]) {
    static constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
    if (n >= 232) {
      out[0] = out[1] = out[2] = 8 + 10 * (n - 232);
      return;
    }
    out[0] = kLevel[(n - 16) / 36];
    out[1] = kLevel[(n - 16) / 6 % 6];
    out[2] = kLevel[(n - 16) % 6];
  }
  // The PC colour whose nearest entry of 16-255 n is; -1 for none.
  static int pc_of_256(int n) {
    if (n < 16 || n > 255) return -1;
    for (int p = 0; p < 16; ++p) {
      int best = 16, best_d = 1 << 30;
      for (int m = 16; m < 256; ++m) {
        int c[3];
        rgb_of_256(m, c);
        int d = 0;
        for (int i = 0; i < 3; ++i) d += (c[i] - kVga[p][i]) * (c[i] - kVga[p][i]);
        if (d < best_d) best_d = d, best = m;
      }
      if (best == n) return p;
    }
    return -1;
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

inline char32_t expected_glyph(uint8_t c, bool utf8) {
  return utf8 ? con::cp437_to_unicode(c) : static_cast<char32_t>(con::cp437_ascii_standin(c));
}

// The terminal shows `cells` with the cursor at (col, row).
inline ::testing::AssertionResult shows(const Term& t, const uint8_t* cells, int col, int row, bool utf8) {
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
inline std::string frame(Mirror& m, Term& t, const Screen& s, int col, int row) {
  auto out = std::make_unique<OutBuf>();
  frame_encode(m, s.b, col, row, *out);
  EXPECT_LT(out->len, sizeof out->data) << "output buffer full";
  t.feed(*out);
  EXPECT_EQ(std::memcmp(m.cells, s.b, kScreenBytes), 0) << "mirror differs from the cells";
  EXPECT_EQ(m.cur_x, col);
  EXPECT_EQ(m.cur_y, row);
  return std::string(out->data, out->len);
}

}  // namespace frametest

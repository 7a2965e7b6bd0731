#include "console/vt/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/seeded_random.h"

#include "frame_term.h"

using namespace frametest;

namespace {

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

}  // namespace

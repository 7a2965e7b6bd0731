// Hundreds of thousands of random keys and byte sequences through the
// editing loop, seeded so that a failure repeats: between every two keys
// the editing position is inside the window, nothing outside the window
// but the overflow characters has changed, and the loop still answers.
#include <cstring>
#include <string>

#include "console/vt/keydecode.h"
#include "editor_fixture.h"
#include "tests/common/data_file.h"
#include "tests/common/seeded_random.h"
#include "tests/common/temp_dir.h"

namespace {

constexpr int kKeys = 300000;
constexpr uint8_t kCtrlC = 3;

// The editor's own scan codes, so that they come up often.
constexpr uint8_t kEditorScans[] = {fake::F1,   fake::F5,   fake::F7,    fake::F8,   fake::Home,
                                    fake::Up,   fake::Left, fake::Right, fake::End,  fake::Down,
                                    fake::Ins,  fake::Del,  fake::CtrlEnd};

// Bytes that terminals put into key sequences, and a few others.
constexpr char kSequenceBytes[] = "\x1b\x1b\x1b[[[OOO0123456789;;~~^ABCDFHPQRSabcdx\x7f\r\x08\xc3\xa9\xe2\x82\xac\xff";

class Soak : public Editor {
 protected:
  ScopedTempDir dir;
  SeededRandom rng{20261222};
  uint8_t expected[con::kScreenBytes];
  long keys_given = 0;

  unsigned below(unsigned n) { return rng.below(n); }

  // A key the loop must survive; never F10 or a break, which end it.
  static bool allowed(const con::KeyEvent& k) {
    return !k.brk && k.code != kCtrlC && !(k.code == 0 && k.scan == fake::F10);
  }

  void give(const con::KeyEvent& k) {
    if (!allowed(k)) return;
    fake::push_key(k);
    ++keys_given;
  }

  // One random key, or the keys a random byte sequence decodes to.
  void random_keys() {
    const unsigned pick = below(100);
    if (pick < 40) {
      give({static_cast<uint8_t>(32 + below(94)), 0, false});
    } else if (pick < 60) {
      give({0, kEditorScans[below(std::size(kEditorScans))], false});
    } else if (pick < 67) {
      give({0, static_cast<uint8_t>(below(256)), false});
    } else if (pick < 77) {
      const uint8_t codes[] = {8, 13, 27};
      give({codes[below(3)], 0, false});
    } else if (pick < 85) {
      give({static_cast<uint8_t>(1 + below(255)), 0, false});
    } else {
      con::KeyDecoder d;
      con::KeyEvent out[2];
      const unsigned n = 1 + below(8);
      for (unsigned i = 0; i < n; ++i) {
        const uint8_t b = below(4) == 0 ? static_cast<uint8_t>(below(256))
                                        : static_cast<uint8_t>(kSequenceBytes[below(sizeof kSequenceBytes - 1)]);
        const int got = con::decoder_feed_keys(d, b, out);
        for (int j = 0; j < got; ++j) give(out[j]);
      }
      con::KeyEvent rest[con::kDecoderHold];
      const int got = con::decoder_timeout_keys(d, rest);
      for (int j = 0; j < got; ++j) give(rest[j]);
    }
  }

  static bool window_attrs_are_28(int r) {
    for (int c = mm::kWinLeft; c <= mm::kWinRight; ++c)
      if (con::cell_attr(c, r) != 28) return false;
    return true;
  }

  // What must hold whenever the loop waits for a key.
  void check_between_keys() {
    const auto& s = con::state();
    ASSERT_TRUE(mm::g.edit_x >= 1 && mm::g.edit_x <= 40 && mm::g.edit_y >= 1 && mm::g.edit_y <= 20)
        << "(" << mm::g.edit_x << ", " << mm::g.edit_y << ") after " << keys_given << " keys";
    ASSERT_EQ(con::cursor_column(), mm::g.edit_x);
    ASSERT_EQ(con::cursor_row(), mm::g.edit_y);
    ASSERT_TRUE(s.win_x1 == mm::kWinLeft && s.win_y1 == mm::kWinTop && s.win_x2 == mm::kWinRight &&
                s.win_y2 == mm::kWinBottom);
    ASSERT_EQ(s.text_attr, 28);
    // Whole rows first, cell by cell only to name a difference.
    for (int r = 1; r <= con::kRows; ++r) {
      const int base = con::cell_offset(1, r);
      const bool window_row = r >= mm::kWinTop && r <= mm::kWinBottom;
      if (!window_row && std::memcmp(s.screen + base, expected + base, con::kRowBytes) == 0) continue;
      // Left of the window, right of the overflow column, and the overflow cell's attribute.
      const int left = con::cell_offset(mm::kWinLeft, r), right = con::cell_offset(mm::kOverflowCol + 1, r);
      const int overflow_attr = con::cell_offset(mm::kOverflowCol, r) + 1;
      if (window_row && std::memcmp(s.screen + base, expected + base, left - base) == 0 &&
          std::memcmp(s.screen + right, expected + right, base + con::kRowBytes - right) == 0 &&
          s.screen[overflow_attr] == expected[overflow_attr] && window_attrs_are_28(r))
        continue;
      for (int c = 1; c <= con::kCols; ++c) {
        const int at = con::cell_offset(c, r);
        const bool window = window_row && c >= mm::kWinLeft && c <= mm::kWinRight;
        const bool overflow = window_row && c == mm::kOverflowCol;
        if (window) {
          ASSERT_EQ(s.screen[at + 1], 28) << "window cell " << c << "," << r << " after " << keys_given;
        } else {
          if (!overflow) {
            ASSERT_EQ(s.screen[at], expected[at]) << "cell " << c << "," << r << " after " << keys_given;
          }
          ASSERT_EQ(s.screen[at + 1], expected[at + 1]) << "cell " << c << "," << r << " after " << keys_given;
        }
      }
    }
    if (fake::rec().events.size() > 1000) fake::rec().events.clear();
  }
};

TEST_F(Soak, RandomKeysKeepTheEditorInsideItsWindow) {
  // F5 loads this: random codes, line feeds and backspaces among them.
  const int n = 900;
  std::string file = header("", "", n);
  for (int i = 0; i < n; ++i) file.push_back(static_cast<char>(below(8) == 0 ? "\x07\x08\x0a\x0d"[below(4)] : below(256)));
  dir.write("vorntal2.dat", file);

  std::memcpy(expected, con::state().screen, sizeof expected);
  enum { soaking, probing, ending } phase = soaking;
  int probe_row = 0;
  fake::rec().before_key = [&] {
    if (::testing::Test::HasFatalFailure()) {
      fake::rec().keys.clear();
      fake::ext(fake::F10);
      return;
    }
    check_between_keys();
    if (!fake::rec().keys.empty()) return;
    while (phase == soaking && keys_given < kKeys && fake::rec().keys.empty()) random_keys();
    if (!fake::rec().keys.empty()) return;
    if (phase == soaking) {
      // Still answering: Home and a letter land at the start of the row.
      phase = probing;
      probe_row = mm::g.edit_y;
      fake::ext(fake::Home);
      fake::key('Q');
    } else if (phase == probing) {
      phase = ending;
      EXPECT_EQ(mm::win_char(1, probe_row), 'Q');
      EXPECT_EQ(pos(), (std::pair{2, probe_row}));
      fake::ext(fake::F10);
    }
  };
  mm::editing_loop();
  fake::rec().before_key = nullptr;

  EXPECT_EQ(phase, ending);
  EXPECT_FALSE(fake::rec().exhausted);
  EXPECT_GE(keys_given, kKeys);
  EXPECT_EQ(con::cursor_column(), 1);
  EXPECT_EQ(con::cursor_row(), 1);
}

}  // namespace

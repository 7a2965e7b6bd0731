// What the escape wait makes of what the decoder holds: a lone ESC, ESC
// and a key typed later, sequences unknown, unfinished or random, how long
// each waits; and the Linux console's Ctrl+End.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/seeded_random.h"
#include "tests/unit/keydecode_util.h"

using namespace keytest;  // NOLINT: the decoder tests' shared helpers

namespace {

TEST(KeyDecode, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder d;
  Keys got;
  feed(d, E, got);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(decoder_pending(d));
  timeout(d, got);
  EXPECT_EQ(show(got), show({K(27)}));
  EXPECT_FALSE(decoder_pending(d));

  // ESC ESC: the first is a key at once, the second waits.
  got.clear();
  feed(d, E + E, got);
  EXPECT_EQ(show(got), show({K(27)}));
  EXPECT_TRUE(decoder_pending(d));
  timeout(d, got);
  EXPECT_EQ(show(got), show({K(27), K(27)}));

  // A timeout with nothing held gives nothing.
  got.clear();
  timeout(d, got);
  EXPECT_TRUE(got.empty());
}

TEST(KeyDecode, EscapeThenAKeyTypedLater) {
  // ESC, the wait runs out, then a letter: Esc and the letter, not Alt.
  KeyDecoder d;
  Keys got;
  feed(d, E, got);
  timeout(d, got);
  feed(d, "a", got);
  EXPECT_EQ(show(got), show({K(27), K('a')}));
  // ESC, the wait, then F1.
  got.clear();
  feed(d, E, got);
  timeout(d, got);
  feed(d, E + "OP", got);
  EXPECT_EQ(show(got), show({K(27), X(59)}));
}

TEST(KeyDecode, UnknownSequencesAreConsumedWhole) {
  const std::string overlong_params = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "1;";
    return s;
  }();
  const std::string overlong_digits(100, '1');
  const std::string cases[] = {
      E + "[?1;2c",          // primary device attributes reply
      E + "[?62;22c",
      E + "[>41;379;0c",     // secondary device attributes reply
      E + "[201~",           // bracketed paste end, without a start
      E + "[99~",
      E + "[0~",
      E + "[12;40R",         // cursor position reports
      E + "[1;40R",
      E + "[25;80R",
      E + "[?2004;2$y",      // mode report
      E + "[I",              // focus in and out
      E + "[O",
      E + "[1;5X",
      E + "[[Z",
      E + "O5Z",
      E + "[" + overlong_params + "~",
      E + "[" + overlong_params + "A",
      E + "[" + overlong_digits + "~",
      E + "[1" + overlong_params + "u",
      E + "[?1u",            // kitty's keyboard flags reply
      E + "[?0u",
      E + "[97;5:3u",        // a key released
      E + "[27;1:3u",
  };
  for (const std::string& seq : cases) {
    SCOPED_TRACE(printable(seq));
    EXPECT_EQ(show(decode(seq + "x")), show({K('x')}));
    EXPECT_EQ(show(decode(seq)), show({}));
  }
}


// A sequence the wait ends is ESC and then its bytes as keys: ESC and '['
// typed (or merged into one by tmux) begin a sequence that never ends.
TEST(KeyDecode, IncompleteSequences) {
  const Case cases[] = {
      {E + "[", {K(27), K('[')}},
      {E + "O", {K(27), K('O')}},
      {E + "[1;5", {K(27), K('['), K('1'), K(';'), K('5')}},
      {E + "[2", {K(27), K('['), K('2')}},
      {E + "[[", {K(27), K('['), K('[')}},
      {E + "O5", {K(27), K('O'), K('5')}},
      {E + "[?", {}},  // an answer's start, which no key has: dropped
      {E + "[>0;", {}},
      {E + "[ ", {K(27), K('['), K(' ')}},
      {E + "[1" + E + "[A", {X(72)}},  // a new ESC drops the unfinished one
      {E + "[1;5\r", {K(13)}},         // so does a control byte
      {E + "[" + std::string(70, '1'), {}},  // too long to be typed: dropped
  };
  for (Encoding enc : {Encoding::kLegacy, Encoding::kKitty}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(printable(c.bytes));
      EXPECT_EQ(show(decode(c.bytes, true, enc)), show(c.keys));
    }
  }
}


TEST(KeyDecode, HowLongToWaitForTheRest) {
  const struct {
    std::string held;
    int due;
    int wait;
  } cases[] = {
      {"", 0, -1},
      {"", 1, -1},
      {E, 0, con::kEscWaitMs},
      {E, 1, con::kEscWaitMs},
      {E + "[", 1, con::kEscWaitMs},  // ESC and '[' typed: no report yet
      {E + "O", 1, con::kEscWaitMs},
      {E + "[1", 0, con::kEscWaitMs},
      {E + "[1", 1, con::kAnswerWaitMs},  // a report on a slow link, in pieces
      {E + "[12;", 1, con::kAnswerWaitMs},
      {E + "[12;40", 1, con::kAnswerWaitMs},
      {E + "[12;40", 0, con::kEscWaitMs},
      {E + "[;", 1, con::kEscWaitMs},
      {E + "[1;2;", 1, con::kEscWaitMs},
      {E + "[?1", 1, con::kAnswerWaitMs},  // an answer, due or not
      {E + "[?62;", 0, con::kAnswerWaitMs},
      {E + "[>1;10", 0, con::kAnswerWaitMs},
      {E + "O1", 1, con::kEscWaitMs},
      {"\xc3", 0, -1},
      {"\xf0\x9f", 1, -1},
      {E + "]", 0, con::kEscWaitMs},     // Alt+], or a string's start
      {E + "]1", 0, con::kStringWaitMs},  // a string begun
      {E + "P>|", 1, con::kStringWaitMs},
      {E + "_G" + E, 0, con::kStringWaitMs},  // ESC in a string: maybe its end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.held) + " with " + std::to_string(c.due) + " due");
    KeyDecoder d;
    d.reports_due = c.due;
    Keys got;
    feed(d, c.held, got);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(decoder_wait_ms(d), c.wait);
  }
  // The report's rest after the long wait still makes it a report.
  KeyDecoder d;
  d.reports_due = 1;
  Keys got;
  feed(d, E + "[12;", got);
  feed(d, "40R", got);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(d.reports_due, 0);
}

// An LF right after a CR, before any wait ran out, is the rest of the same
// line end (a paste in a terminal without bracketed paste); after a wait,
// or after any other byte, it is Ctrl+Enter. '|' marks a wait run out.
TEST(KeyDecode, CrThenLfIsOneLineEnd) {
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\r\n", {K(13)}},
      {"a\r\nb\r\n", {K('a'), K(13), K('b'), K(13)}},
      {"\r|\n", {K(13), K(10)}},
      {"\n\r", {K(10), K(13)}},
      {"\r\r\n", {K(13), K(13)}},
      {"\r\n\n", {K(13), K(10)}},
      {"\rx\n", {K(13), K('x'), K(10)}},
      {"\r" + E + "[A\n", {K(13), X(72), K(10)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    KeyDecoder d;
    Keys got;
    for (char b : c.bytes) {
      if (b == '|') {
        EXPECT_EQ(decoder_wait_ms(d), con::kEscWaitMs);
        timeout(d, got);
      } else {
        feed(d, std::string(1, b), got);
      }
    }
    EXPECT_EQ(show(got), show(c.keys));
    EXPECT_FALSE(decoder_pending(d));
  }
}

// Whatever arrives, the decoder ends up holding nothing after a timeout and
// gives only well-formed keys.
TEST(KeyDecode, RandomInputGivesWellFormedKeys) {
  static const char kAlphabet[] = "\x1b\x1b\x1b[[[OOO0123456789;;;:~~^$@?>uABCDEFHPQRSZabcdxyz\r\x7f";
  SeededRandom rng(77);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    d.utf8 = round % 5 != 0;
    d.kitty = round % 3 == 0;
    d.reports_due = round % 4;
    Keys got;
    const int n = rng.in(1, 40);
    for (int i = 0; i < n; ++i) {
      const int k = rng.in(0, 9);
      const uint8_t b = k < 3 ? static_cast<uint8_t>(rng.below(256))
                              : static_cast<uint8_t>(kAlphabet[rng.below(sizeof kAlphabet - 1)]);
      KeyEvent out[2];
      const int got_n = decoder_feed_keys(d, b, out);
      ASSERT_GE(got_n, 0);
      ASSERT_LE(got_n, 2);
      for (int j = 0; j < got_n; ++j) got.push_back(out[j]);
      ASSERT_LE(d.len, sizeof d.buf);
      if (k == 9) timeout(d, got);
    }
    timeout(d, got);
    EXPECT_TRUE(!decoder_pending(d) || decoder_wait_ms(d) < 0);
    for (const KeyEvent& e : got) {
      EXPECT_FALSE(e.brk);
      if (e.code != 0) {
        EXPECT_EQ(e.scan, 0) << show(got);
      } else {
        EXPECT_GE(e.scan, 1) << show(got);
      }
    }
  }
}



// The Linux console sends End for Ctrl+End too: its shift state tells.
int g_shift_state = 0;
int g_shift_asked = 0;
int fake_shift_state() {
  ++g_shift_asked;
  return g_shift_state;
}

TEST(KeyDecode, ConsoleEndWithCtrlHeldIsCtrlEnd) {
  struct EndCase {
    const char* name;
    KeyEvent key;
    int shift_state;  // -1: the ioctl failed
    KeyEvent want;
    bool asks;
  };
  constexpr int kShift = 1, kAltGr = 2, kCtrl = 4, kAlt = 8, kCtrlL = 64;
  const EndCase cases[] = {
      {"End alone", X(79), 0, X(79), true},
      {"End with Ctrl", X(79), kCtrl, X(117), true},
      {"End with Ctrl and Shift", X(79), kCtrl | kShift | kCtrlL, X(117), true},
      {"End with Shift", X(79), kShift, X(79), true},
      {"End with Alt or AltGr", X(79), kAlt | kAltGr, X(79), true},
      {"End, no shift state", X(79), -1, X(79), true},
      {"Home with Ctrl", X(71), kCtrl, X(71), false},
      {"code 79 ('O')", K(79), kCtrl, K(79), false},
      {"Ctrl+End already", X(117), 0, X(117), false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_shift_state = c.shift_state;
    g_shift_asked = 0;
    const KeyEvent got = con::console_refine_key(c.key, fake_shift_state);
    EXPECT_EQ(show({got}), show({c.want}));
    EXPECT_EQ(g_shift_asked, c.asks ? 1 : 0);
  }
  KeyEvent brk;
  brk.brk = true;
  g_shift_state = kCtrl;
  EXPECT_TRUE(con::console_refine_key(brk, fake_shift_state).brk);
}

}  // namespace

#include "console/vt/keydecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/pc/cp437.h"
#include "tests/common/seeded_random.h"

using con::decoder_feed;
using con::decoder_pending;
using con::decoder_timeout;
using con::decoder_wait_ms;
using con::KeyDecoder;
using con::KeyEvent;

namespace {

KeyEvent K(int code) { return KeyEvent{static_cast<uint8_t>(code), 0, false}; }
KeyEvent X(int scan) { return KeyEvent{0, static_cast<uint8_t>(scan), false}; }

using Keys = std::vector<KeyEvent>;

std::string show(const Keys& keys) {
  std::string s;
  for (const KeyEvent& k : keys) {
    s += k.code ? std::to_string(k.code) : "0+" + std::to_string(k.scan);
    if (k.brk) s += "!";
    s += ' ';
  }
  return s.empty() ? "(none)" : s;
}

std::string printable(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\E";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

void feed(KeyDecoder& d, const std::string& bytes, Keys& got) {
  for (unsigned char b : bytes) {
    KeyEvent out[2];
    const int n = decoder_feed(d, b, out);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 2);
    for (int i = 0; i < n; ++i) got.push_back(out[i]);
  }
}

void timeout(KeyDecoder& d, Keys& got) {
  KeyEvent out[con::kDecoderHold];
  const int n = decoder_timeout(d, out);
  ASSERT_GE(n, 0);
  ASSERT_LE(n, con::kDecoderHold);
  for (int i = 0; i < n; ++i) got.push_back(out[i]);
}

// What a terminal sends: the legacy encoding, where Alt+key is ESC and the
// key, or kitty's protocol, where ESC and Alt have forms of their own.
enum class Encoding { kLegacy, kKitty };

// The keys of `bytes` arriving in one burst, then the escape wait running
// out. Only part of a UTF-8 character may still be held then.
Keys decode(const std::string& bytes, bool utf8 = true, Encoding enc = Encoding::kLegacy) {
  KeyDecoder d;
  d.utf8 = utf8;
  d.kitty = enc == Encoding::kKitty;
  Keys got;
  feed(d, bytes, got);
  timeout(d, got);
  EXPECT_TRUE(!decoder_pending(d) || decoder_wait_ms(d) < 0);
  return got;
}

const std::string E = "\x1b";

struct Case {
  std::string bytes;
  Keys keys;
};

// Keys that arrive complete: each decodes without waiting for the timeout.
const std::vector<Case>& complete_keys() {
  static const std::vector<Case> cases = {
      // Plain bytes
      {"a", {K('a')}},
      {"Z", {K('Z')}},
      {" ", {K(32)}},
      {"~", {K(126)}},
      {"\r", {K(13)}},
      {"\n", {K(10)}},
      {"\t", {K(9)}},
      {"\x08", {K(8)}},
      {"\x7f", {K(8)}},
      {"\x01", {K(1)}},
      {"\x1a", {K(26)}},
      {"\x03", {K(3)}},
      {"\x1c", {K(28)}},
      {std::string(1, '\0'), {X(3)}},
      // UTF-8 of code page 437 glyphs
      {"\xc3\xa9", {K(130)}},      // é
      {"\xc2\xa3", {K(156)}},      // £
      {"\xe2\x96\x91", {K(176)}},  // ░
      {"\xe2\x99\xa5", {K(3)}},    // ♥
      {"\xe2\x8c\x82", {K(127)}},  // ⌂
      {"\xc2\xa0", {K(255)}},      // no-break space
      {"\xc3\x87", {K(128)}},      // Ç
      {"\xcf\x80", {K(227)}},      // π
      {"\xe2\x98\xba", {K(1)}},    // ☺
      {"\xe2\x96\xba", {K(16)}},   // ►
      {"\xe2\x96\x88", {K(219)}},  // █
      // xterm, normal and application cursor keys
      {E + "[A", {X(72)}},
      {E + "[B", {X(80)}},
      {E + "[C", {X(77)}},
      {E + "[D", {X(75)}},
      {E + "[H", {X(71)}},
      {E + "[F", {X(79)}},
      {E + "[E", {X(76)}},
      {E + "OA", {X(72)}},
      {E + "OB", {X(80)}},
      {E + "OC", {X(77)}},
      {E + "OD", {X(75)}},
      {E + "OH", {X(71)}},
      {E + "OF", {X(79)}},
      {E + "OE", {X(76)}},
      {E + "[2~", {X(82)}},
      {E + "[3~", {X(83)}},
      {E + "[5~", {X(73)}},
      {E + "[6~", {X(81)}},
      // xterm function keys
      {E + "OP", {X(59)}},
      {E + "OQ", {X(60)}},
      {E + "OR", {X(61)}},
      {E + "OS", {X(62)}},
      {E + "[15~", {X(63)}},
      {E + "[17~", {X(64)}},
      {E + "[18~", {X(65)}},
      {E + "[19~", {X(66)}},
      {E + "[20~", {X(67)}},
      {E + "[21~", {X(68)}},
      {E + "[23~", {X(133)}},
      {E + "[24~", {X(134)}},
      // xterm modifiers: m = 1 + Shift 1 + Alt 2 + Ctrl 4
      {E + "[1;2P", {X(84)}},
      {E + "[1;2S", {X(87)}},
      {E + "[15;2~", {X(88)}},
      {E + "[21;2~", {X(93)}},
      {E + "[1;5P", {X(94)}},
      {E + "[1;2R", {X(86)}},
      {E + "[1;5R", {X(96)}},
      {E + "[21;5~", {X(103)}},
      {E + "[23;2~", {X(135)}},
      {E + "[24;2~", {X(136)}},
      {E + "[23;5~", {X(137)}},
      {E + "[24;5~", {X(138)}},
      {E + "[1;5F", {X(117)}},
      {E + "[1;5H", {X(119)}},
      {E + "[1;5D", {X(115)}},
      {E + "[1;5C", {X(116)}},
      {E + "[1;5A", {X(141)}},
      {E + "[1;5B", {X(145)}},
      {E + "[5;5~", {X(132)}},
      {E + "[6;5~", {X(118)}},
      {E + "[2;5~", {X(146)}},
      {E + "[3;5~", {X(147)}},
      {E + "[1;2A", {X(72)}},   // Shift+cursor key is the key alone
      {E + "[1;2F", {X(79)}},
      {E + "[1;6F", {X(117)}},  // Ctrl+Shift: Ctrl wins
      {E + "[Z", {X(15)}},      // Shift+Tab
      // tmux and the Linux console
      {E + "[1~", {X(71)}},
      {E + "[4~", {X(79)}},
      {E + "[[A", {X(59)}},
      {E + "[[B", {X(60)}},
      {E + "[[C", {X(61)}},
      {E + "[[D", {X(62)}},
      {E + "[[E", {X(63)}},
      // rxvt
      {E + "[7~", {X(71)}},
      {E + "[8~", {X(79)}},
      {E + "[11~", {X(59)}},
      {E + "[12~", {X(60)}},
      {E + "[13~", {X(61)}},
      {E + "[14~", {X(62)}},
      {E + "[7^", {X(119)}},
      {E + "[8^", {X(117)}},
      {E + "[2^", {X(146)}},
      {E + "[3^", {X(147)}},
      {E + "[5^", {X(132)}},
      {E + "[6^", {X(118)}},
      {E + "Oa", {X(141)}},
      {E + "Ob", {X(145)}},
      {E + "Oc", {X(116)}},
      {E + "Od", {X(115)}},
      {E + "[11^", {X(94)}},
      {E + "[21^", {X(103)}},
      {E + "[23^", {X(137)}},
      {E + "[25~", {X(86)}},  // Shift+F3 .. Shift+F10 as F13 .. F20
      {E + "[26~", {X(87)}},
      {E + "[28~", {X(88)}},
      {E + "[29~", {X(89)}},
      {E + "[31~", {X(90)}},
      {E + "[32~", {X(91)}},
      {E + "[33~", {X(92)}},
      {E + "[34~", {X(93)}},
      {E + "[23$", {X(135)}},
      {E + "[a", {X(72)}},  // Shift+Up
      // st without application keypad mode: editing functions
      {E + "[4h", {X(82)}},   // Ins
      {E + "[4l", {X(82)}},   // Shift+Ins
      {E + "[J", {X(117)}},   // Ctrl+End
      {E + "[2K", {X(83)}},   // Shift+Del
      {E + "[K", {X(79)}},    // Shift+End
      {E + "[2J", {X(71)}},   // Shift+Home
      {E + "[L", {X(146)}},   // Ctrl+Ins
      // the keypad in application mode types its characters
      {E + "Op", {K('0')}},
      {E + "Oq", {K('1')}},
      {E + "Ou", {K('5')}},
      {E + "Oy", {K('9')}},
      {E + "On", {K('.')}},
      {E + "Ok", {K('+')}},
      {E + "Om", {K('-')}},
      {E + "Oj", {K('*')}},
      {E + "Oo", {K('/')}},
      {E + "OM", {K(13)}},
      // the sun console, and xterm's sun function keys
      {E + "[224z", {X(59)}},
      {E + "[225z", {X(60)}},
      {E + "[226z", {X(61)}},
      {E + "[227z", {X(62)}},
      {E + "[228z", {X(63)}},
      {E + "[229z", {X(64)}},
      {E + "[230z", {X(65)}},
      {E + "[231z", {X(66)}},
      {E + "[232z", {X(67)}},
      {E + "[233z", {X(68)}},
      {E + "[234z", {X(133)}},
      {E + "[235z", {X(134)}},
      {E + "[192z", {X(133)}},
      {E + "[193z", {X(134)}},
      {E + "[214z", {X(71)}},
      {E + "[216z", {X(73)}},
      {E + "[218z", {X(76)}},
      {E + "[220z", {X(79)}},
      {E + "[222z", {X(81)}},
      {E + "[247z", {X(82)}},
      {E + "[2z", {X(82)}},
      {E + "[3z", {X(83)}},
      {E + "[220;5z", {X(117)}},
      // ESC, then a key that starts with ESC
      {E + E + "OP", {K(27), X(59)}},
      {E + E + E + "OP", {K(27), K(27), X(59)}},
      {E + E + "[A", {K(27), X(72)}},
      {E + "\xc3\xa9", {K(27), K(130)}},
      // kitty's CSI u
      {E + "[27u", {K(27)}},
      {E + "[97;5u", {K(1)}},
      {E + "[122;5u", {K(26)}},
      {E + "[97u", {K('a')}},
      {E + "[97;2u", {K('A')}},
      {E + "[13u", {K(13)}},
      {E + "[9;2u", {X(15)}},
      {E + "[127u", {K(8)}},
      {E + "[233u", {K(130)}},
      {E + "[97;5:1u", {K(1)}},
      // ... as it comes with "disambiguate" pushed: what the editor uses
      {E + "[99;5u", {K(3)}},       // Ctrl+C, the break
      {E + "[27;5u", {K(27)}},      // Ctrl+Esc
      {E + "[13;5u", {K(10)}},
      {E + "[9u", {K(9)}},
      {E + "[97;6u", {K(1)}},       // Ctrl+Shift+a
      {E + "[97;5:2u", {K(1)}},     // held down: repeats
      {E + "[97:65;2u", {K('A')}},  // with the shifted key
      {E + "[104;5u", {K(8)}},      // Ctrl+H is Backspace's code
      {E + "[109;5u", {K(13)}},     // Ctrl+M is Enter's
      {E + "[91;5u", {K(27)}},      // Ctrl+[
      {E + "[Q", {X(60)}},          // F2, F3, F4 in kitty's forms
      {E + "[13~", {X(61)}},
      {E + "[S", {X(62)}},
      {E + "[1;5S", {X(97)}},
      {E + "[57376u", {X(84)}},     // F13: Shift+F1
      {E + "[57387;2u", {X(136)}},  // F24: Shift+F12
      {E + "[57399u", {K('0')}},    // the keypad
      {E + "[57414u", {K(13)}},
      {E + "[57416u", {K(',')}},
      {E + "[57417u", {X(75)}},
      {E + "[57424;5u", {X(117)}},
      {E + "[57426u", {X(83)}},
      {E + "[57427u", {X(76)}},
      {E + "[57427~", {X(76)}},
  };
  return cases;
}

// Alt with a key, where the legacy encoding sends the same bytes as ESC and
// the key typed quickly (and tmux and screen merge the two into these): ESC
// then the key.
const std::vector<Case>& legacy_alt_keys() {
  static const std::vector<Case> cases = {
      {E + "a", {K(27), K('a')}},
      {E + "A", {K(27), K('A')}},
      {E + "q", {K(27), K('q')}},
      {E + "1", {K(27), K('1')}},
      {E + "=", {K(27), K('=')}},
      {E + "~", {K(27), K('~')}},
      {E + " ", {K(27), K(' ')}},
      {E + "\x7f", {K(27), K(8)}},
      {E + "\r", {K(27), K(13)}},
      {E + "\x03", {K(27), K(3)}},
      {E + "\x1a", {K(27), K(26)}},
      {E + std::string(1, '\0'), {K(27), X(3)}},
      // xterm's and tmux's modifier 3 (Alt), 4 (Shift+Alt), 7 (Ctrl+Alt)
      {E + "[1;3P", {K(27), X(59)}},     // Alt+F1: tmux's ESC then F1
      {E + "[1;3Q", {K(27), X(60)}},
      {E + "[1;3R", {K(27), X(61)}},     // no report due: Alt+F3
      {E + "[1;3S", {K(27), X(62)}},
      {E + "[15;3~", {K(27), X(63)}},
      {E + "[21;3~", {K(27), X(68)}},
      {E + "[23;3~", {K(27), X(133)}},
      {E + "[24;3~", {K(27), X(134)}},
      {E + "[1;3H", {K(27), X(71)}},
      {E + "[1;3A", {K(27), X(72)}},
      {E + "[5;3~", {K(27), X(73)}},
      {E + "[1;3D", {K(27), X(75)}},
      {E + "[1;3C", {K(27), X(77)}},
      {E + "[1;3F", {K(27), X(79)}},
      {E + "[1;3B", {K(27), X(80)}},
      {E + "[6;3~", {K(27), X(81)}},
      {E + "[2;3~", {K(27), X(82)}},
      {E + "[3;3~", {K(27), X(83)}},
      {E + "[1;4A", {K(27), X(72)}},     // Shift+Alt
      {E + "[1;4P", {K(27), X(84)}},
      {E + "[1;7F", {K(27), X(117)}},    // Ctrl+Alt+End: ESC then Ctrl+End
      {E + "[1;7P", {K(27), X(94)}},
      {E + "[1;9A", {K(27), X(72)}},     // Meta counts as Alt
      {E + "O3P", {K(27), X(59)}},       // old xterm's SS3 with a modifier
      {E + "[97;3u", {K(27), K('a')}},   // CSI u without kitty's protocol
      {E + "[13;3u", {K(27), K(13)}},
      {E + "[1;3X", {}},                 // no key without Alt: nothing
      {E + "[1;1R", {}},                 // no modifiers: a stale report
      // st's Del, which kitty's protocol sends for F1
      {E + "[P", {X(83)}},
      // ESC, then Alt+key: two ESCs and the key
      {E + E + "a", {K(27), K(27), K('a')}},
      {E + E + "[1;3P", {K(27), K(27), X(59)}},
  };
  return cases;
}

// The same with kitty's protocol on: there ESC is CSI 27 u, so Alt+key is
// Alt, with its PC scan code; and CSI P is F1.
const std::vector<Case>& kitty_alt_keys() {
  static const std::vector<Case> cases = {
      {E + "a", {X(30)}},
      {E + "A", {X(30)}},
      {E + "q", {X(16)}},
      {E + "p", {X(25)}},
      {E + "l", {X(38)}},
      {E + "z", {X(44)}},
      {E + "m", {X(50)}},
      {E + "1", {X(120)}},
      {E + "9", {X(128)}},
      {E + "0", {X(129)}},
      {E + "-", {X(130)}},
      {E + "=", {X(131)}},
      {E + "\x7f", {X(14)}},
      {E + "\r", {X(28)}},
      {E + "~", {K(27), K('~')}},       // no Alt key on the PC: ESC and the key
      {E + "[1;3P", {X(104)}},
      {E + "[21;3~", {X(113)}},
      {E + "[23;3~", {X(139)}},
      {E + "[24;3~", {X(140)}},
      {E + "[1;3H", {X(151)}},
      {E + "[1;3A", {X(152)}},
      {E + "[5;3~", {X(153)}},
      {E + "[1;3D", {X(155)}},
      {E + "[1;3C", {X(157)}},
      {E + "[1;3F", {X(159)}},
      {E + "[1;3B", {X(160)}},
      {E + "[6;3~", {X(161)}},
      {E + "[2;3~", {X(162)}},
      {E + "[3;3~", {X(163)}},
      {E + "[1;7F", {X(159)}},          // Ctrl+Alt: Alt wins
      {E + "[97;3u", {X(30)}},
      {E + "[27;3u", {X(1)}},           // Alt+Esc
      {E + "[13;3u", {X(28)}},
      {E + "[127;3u", {X(14)}},
      {E + "[P", {X(59)}},              // F1
      {E + "[1;5P", {X(94)}},
  };
  return cases;
}

TEST(KeyDecode, EveryFormOfEveryKey) {
  for (Encoding enc : {Encoding::kLegacy, Encoding::kKitty}) {
    SCOPED_TRACE(enc == Encoding::kKitty ? "kitty" : "legacy");
    for (const Case& c : complete_keys()) {
      SCOPED_TRACE(printable(c.bytes));
      EXPECT_EQ(show(decode(c.bytes, true, enc)), show(c.keys));
    }
  }
}

TEST(KeyDecode, AltInTheLegacyEncodingIsEscapeThenTheKey) {
  for (const Case& c : legacy_alt_keys()) {
    SCOPED_TRACE(printable(c.bytes));
    EXPECT_EQ(show(decode(c.bytes)), show(c.keys));
  }
}

TEST(KeyDecode, AltWithKittysProtocolIsAlt) {
  for (const Case& c : kitty_alt_keys()) {
    SCOPED_TRACE(printable(c.bytes));
    EXPECT_EQ(show(decode(c.bytes, true, Encoding::kKitty)), show(c.keys));
  }
}

TEST(KeyDecode, CompleteKeysNeedNoTimeout) {
  const std::pair<const std::vector<Case>*, Encoding> tables[] = {
      {&complete_keys(), Encoding::kLegacy},
      {&legacy_alt_keys(), Encoding::kLegacy},
      {&kitty_alt_keys(), Encoding::kKitty},
  };
  for (const auto& [cases, enc] : tables) {
    for (const Case& c : *cases) {
      SCOPED_TRACE(printable(c.bytes));
      KeyDecoder d;
      d.kitty = enc == Encoding::kKitty;
      Keys got;
      feed(d, c.bytes, got);
      EXPECT_EQ(show(got), show(c.keys));
      EXPECT_FALSE(decoder_pending(d));
    }
  }
}

// Keys follow each other in one read: each must end where the next begins.
TEST(KeyDecode, BackToBackKeysInOneBurst) {
  const std::vector<Case>& cases = complete_keys();
  SeededRandom rng(2024);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    Keys want;
    const int n = 2 + round % 6;
    for (int i = 0; i < n; ++i) {
      const Case& c = cases[rng.below(static_cast<unsigned>(cases.size()))];
      bytes += c.bytes;
      want.insert(want.end(), c.keys.begin(), c.keys.end());
    }
    SCOPED_TRACE(printable(bytes));
    EXPECT_EQ(show(decode(bytes)), show(want));
  }
}

TEST(KeyDecode, LatinOneInput) {
  const Case cases[] = {
      {"\xe9", {K(130)}},          // é
      {"\xa3", {K(156)}},          // £
      {"\xa0", {K(255)}},          // no-break space
      {"\xe1", {K(160)}},          // á, what xterm sends for Alt+a by default
      {"\xc3\xe9", {K(130)}},      // Ã has no PC glyph; é follows
      {"\xae", {}},                // ®
      {"a\xe9", {K('a'), K(130)}},
      {E + "[A\xe9", {X(72), K(130)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    EXPECT_EQ(show(decode(c.bytes, false)), show(c.keys));
  }
}

TEST(KeyDecode, GlyphsThatAreNoneOfThe256AreIgnored) {
  const Case cases[] = {
      {"\xe2\x82\xac", {}},                // €
      {"\xf0\x9f\x98\x80", {}},            // an emoji
      {"\xc2\xae", {}},                    // ®
      {"\xe2\x82\xacx", {K('x')}},         // the next key still comes
      {"\xa9", {}},                        // a stray continuation byte
      {"\xc3" "a", {K('a')}},              // a broken character
      {"\xe2\x96" "b", {K('b')}},
      {"\xff\xfe", {}},                    // never in UTF-8
      {"\xc3\xa9\xc2\xa3", {K(130), K(156)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    EXPECT_EQ(show(decode(c.bytes)), show(c.keys));
  }
}

TEST(KeyDecode, EveryGlyphTypedAsUtf8GivesItsCode) {
  for (int c = 1; c < 256; ++c) {
    char u[4];
    const int n = con::cp437_utf8(static_cast<uint8_t>(c), u);
    const std::string bytes(u, static_cast<std::size_t>(n));
    SCOPED_TRACE("code " + std::to_string(c) + " " + printable(bytes));
    EXPECT_EQ(show(decode(bytes)), show({K(c)}));
  }
}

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

// What the decoder makes of the terminal's answers, and of the same bytes as
// keys: a cursor report has the shape of a modified F3, so it is one only
// while a report is due.
using con::decoder_feed_events;
using con::InputEvent;

InputEvent Key(const KeyEvent& k) {
  InputEvent e;
  e.key = k;
  return e;
}
InputEvent Report(int row, int col) {
  InputEvent e;
  e.kind = InputEvent::kCursorReport;
  e.row = row;
  e.col = col;
  return e;
}
InputEvent Flags(int flags) {
  InputEvent e;
  e.kind = InputEvent::kKeyboardFlags;
  e.flags = flags;
  return e;
}
InputEvent Attributes(int device_class) {
  InputEvent e;
  e.kind = InputEvent::kDeviceAttributes;
  e.flags = device_class;
  return e;
}

std::string show_events(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::kKey: s += show({e.key}); break;
      case InputEvent::kCursorReport: s += "report " + std::to_string(e.row) + ";" + std::to_string(e.col) + " "; break;
      case InputEvent::kKeyboardFlags: s += "flags " + std::to_string(e.flags) + " "; break;
      case InputEvent::kDeviceAttributes: s += "attributes " + std::to_string(e.flags) + " "; break;
      case InputEvent::kClick: s += "click " + std::to_string(e.col) + "," + std::to_string(e.row) + " "; break;
      case InputEvent::kPasteBegin: s += "paste[ "; break;
      case InputEvent::kPasteChar: s += "U+" + std::to_string(static_cast<uint32_t>(e.ch)) + " "; break;
      case InputEvent::kPasteEnd: s += "]paste "; break;
    }
  }
  return s.empty() ? "(none)" : s;
}

TEST(KeyDecode, AnswersAreEventsOfTheirOwn) {
  const std::string long_number(6, '1');
  const struct {
    std::string bytes;
    int due;  // reports asked for before the bytes came
    std::vector<InputEvent> events;
    int due_after;
  } cases[] = {
      {E + "[12;40R", 1, {Report(12, 40)}, 0},
      {E + "[25;80R", 3, {Report(25, 80)}, 2},
      {E + "[;R", 1, {Report(0, 0)}, 0},
      {E + "[12;40R", 0, {}, 0},                     // nobody asked: dropped
      {E + "[1;2R", 1, {Report(1, 2)}, 0},           // due: a report
      {E + "[1;2R", 0, {Key(X(86))}, 0},             // not due: Shift+F3
      {E + "[1;5R", 1, {Report(1, 5)}, 0},
      {E + "[1;5R", 0, {Key(X(96))}, 0},             // Ctrl+F3
      {E + "[R", 1, {Key(X(61))}, 1},                // F3 even while due
      {E + "[5R", 1, {Key(X(61))}, 1},
      {E + "OR", 1, {Key(X(61))}, 1},
      {E + "[1;2;3R", 1, {Key(X(86))}, 1},           // three fields: no report, Shift+F3
      {E + "[12:1;40R", 1, {}, 1},                   // sub-parameters: no report
      {E + "[" + long_number + ";40R", 1, {}, 1},    // a number no terminal has
      {E + "[12;" + long_number + "R", 1, {}, 1},
      {E + "[?12;40R", 1, {}, 1},                    // private: no report
      {E + "[?1u", 0, {Flags(1)}, 0},
      {E + "[?1u", 2, {Flags(1)}, 2},                // flags are no report
      {E + "[?u", 0, {Flags(0)}, 0},
      {E + "[?31u", 0, {Flags(31)}, 0},
      {E + "[?1;2u", 0, {}, 0},
      {E + "[97u", 0, {Key(K('a'))}, 0},             // no marker: kitty's key a
      {E + "[12;40R" + E + "[13;41R", 2, {Report(12, 40), Report(13, 41)}, 0},
      {E + "[12;40R" + E + "[1;2R", 1, {Report(12, 40), Key(X(86))}, 0},
      {"a" + E + "[3;5Rb", 1, {Key(K('a')), Report(3, 5), Key(K('b'))}, 0},
      {E + E + "[3;5R", 1, {Key(K(27)), Report(3, 5)}, 0},  // a lone ESC, then the report
      {E + "[A" + E + "[?1u" + E + "[2;7R", 1, {Key(X(72)), Flags(1), Report(2, 7)}, 0},
      // Shapes of Alt keys, which the legacy encoding reads as ESC and a key
      {E + "[1;3R", 1, {Report(1, 3)}, 0},
      {E + "[1;3R", 0, {Key(K(27)), Key(X(61))}, 0},
      {E + "[1;7R", 1, {Report(1, 7)}, 0},
      {E + "[1;1R", 1, {Report(1, 1)}, 0},
      {E + "[1;1R", 0, {}, 0},
      {E + E + "[1;3R", 1, {Key(K(27)), Report(1, 3)}, 0},  // after ESC
      {E + "[1;1R" + E + "[1;2R" + E + "[1;6R", 3, {Report(1, 1), Report(1, 2), Report(1, 6)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes) + " with " + std::to_string(c.due) + " due");
    KeyDecoder d;
    d.reports_due = c.due;
    std::vector<InputEvent> got;
    for (unsigned char b : c.bytes) {
      InputEvent out[con::kDecoderMaxEvents];
      const int n = decoder_feed_events(d, b, out);
      ASSERT_GE(n, 0);
      ASSERT_LE(n, 2);
      got.insert(got.end(), out, out + n);
    }
    EXPECT_EQ(show_events(got), show_events(c.events));
    EXPECT_EQ(d.reports_due, c.due_after);
    EXPECT_FALSE(decoder_pending(d));
  }
}

// The primary device attributes answer is always an answer, asked for or
// not, however long; each one counts down the answers due.
TEST(KeyDecode, DeviceAttributesAreAnAnswer) {
  std::string many_fields = "64";
  for (int i = 0; i < 40; ++i) many_fields += ";" + std::to_string(i);
  const struct {
    std::string bytes;
    int due;
    std::vector<InputEvent> events;
    int due_after;
  } cases[] = {
      {E + "[?62;22c", 1, {Attributes(62)}, 0},
      {E + "[?1;2c", 1, {Attributes(1)}, 0},
      {E + "[?6c", 0, {Attributes(6)}, 0},           // nobody asked: still no key
      {E + "[?c", 1, {Attributes(0)}, 0},
      {E + "[?62;22c", 2, {Attributes(62)}, 1},
      {E + "[?" + many_fields + "c", 1, {Attributes(64)}, 0},  // longer than the decoder holds
      {E + "[?62;22c" + "x", 1, {Attributes(62), Key(K('x'))}, 0},
      {E + "[12;40R" + E + "[?62;c", 1, {Report(12, 40), Attributes(62)}, 0},
      {E + "[>41;379;0c", 1, {}, 1},                 // secondary attributes: not this answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes) + " with " + std::to_string(c.due) + " due");
    KeyDecoder d;
    d.reports_due = 1;
    d.attributes_due = c.due;
    std::vector<InputEvent> got;
    for (unsigned char b : c.bytes) {
      InputEvent out[con::kDecoderMaxEvents];
      const int n = decoder_feed_events(d, b, out);
      got.insert(got.end(), out, out + n);
    }
    EXPECT_EQ(show_events(got), show_events(c.events));
    EXPECT_EQ(d.attributes_due, c.due_after);
    EXPECT_FALSE(decoder_pending(d));
  }
}

// While the answer is due, one begun waits the answer's wait for its rest,
// and one cut short even so is dropped rather than typed; with none due the
// same bytes are ESC and keys typed, as any unfinished sequence.
TEST(KeyDecode, DeviceAttributesCutShortAreNeverTyped) {
  for (const std::string& part : {E + "[?", E + "[?6", E + "[?62;2", E + "[?62;22;"}) {
    SCOPED_TRACE(printable(part));
    KeyDecoder d;
    d.attributes_due = 1;
    Keys got;
    feed(d, part, got);
    EXPECT_EQ(decoder_wait_ms(d), con::kAnswerWaitMs);
    timeout(d, got);
    EXPECT_EQ(show(got), show({}));
    EXPECT_FALSE(decoder_pending(d));
    EXPECT_EQ(d.attributes_due, 1);

    KeyDecoder none;
    feed(none, part, got);
    EXPECT_EQ(decoder_wait_ms(none), con::kEscWaitMs);
    timeout(none, got);
    ASSERT_EQ(got.size(), part.size());
    EXPECT_EQ(show({got[0]}), show({K(27)}));
  }
}

// The keys-only reader sees the keys of the same bytes and no answer.
TEST(KeyDecode, KeysOnlyReaderDropsTheAnswers) {
  KeyDecoder d;
  d.reports_due = 1;
  Keys got;
  feed(d, "x" + E + "[?1u" + E + "[1;2R" + E + "[1;2R", got);
  EXPECT_EQ(show(got), show({K('x'), X(86)}));
  EXPECT_EQ(d.reports_due, 0);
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
      {E + "[?", {K(27), K('['), K('?')}},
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

// A character's bytes may come far apart: no wait ends it, and no lead byte
// is ever a key of its own. A broken one is dropped, the byte that broke it
// taken afresh.
TEST(KeyDecode, CharacterWaitsForItsRest) {
  KeyDecoder d;
  Keys got;
  for (unsigned char b : std::string("\xe2\x95\x94")) {  // ╔, 201
    EXPECT_TRUE(got.empty());
    feed(d, std::string(1, static_cast<char>(b)), got);
    timeout(d, got);
  }
  EXPECT_EQ(show(got), show({K(201)}));
  got.clear();
  feed(d, "\xc3", got);
  EXPECT_EQ(decoder_wait_ms(d), -1);
  timeout(d, got);
  timeout(d, got);
  EXPECT_TRUE(decoder_pending(d));
  feed(d, "\xa9", got);
  EXPECT_EQ(show(got), show({K(130)}));

  const Case broken[] = {
      {"\xc3" "a", {K('a')}},
      {"\xe2\x95" "b", {K('b')}},
      {"\xc3" + E + "[A", {X(72)}},
      {"\xc3\r", {K(13)}},
      {"\xc3\xc3\xa9", {K(130)}},            // a new lead byte starts afresh
      {"\xe0\x80\x80" "c", {K('c')}},        // overlong
      {"\xe0\x9f\xbf" "c", {K('c')}},
      {"\xed\xa0\x80" "d", {K('d')}},        // a surrogate
      {"\xf4\x90\x80\x80" "e", {K('e')}},   // past U+10FFFF
      {"\xf0\x80\x80\x80" "f", {K('f')}},   // overlong
      {"\xc0\x80" "g", {K('g')}},             // never a lead byte
      {"\xed\x9f\xbf" "h", {K('h')}},        // U+D7FF: no PC glyph, but whole
  };
  for (const Case& c : broken) {
    SCOPED_TRACE(printable(c.bytes));
    EXPECT_EQ(show(decode(c.bytes)), show(c.keys));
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
      {E + "[?1", 1, con::kEscWaitMs},
      {E + "O1", 1, con::kEscWaitMs},
      {"\xc3", 0, -1},
      {"\xf0\x9f", 1, -1},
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
      const int got_n = decoder_feed(d, b, out);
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

}  // namespace

namespace {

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

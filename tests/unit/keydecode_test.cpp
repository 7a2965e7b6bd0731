// Every form of every key the decoder reads, in both encodings: the keys
// that arrive complete, Alt with a key, and keys back to back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/seeded_random.h"
#include "tests/unit/keydecode_util.h"

using namespace keytest;  // NOLINT: the decoder tests' shared helpers

namespace {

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
      const Case* c = &cases[rng.below(static_cast<unsigned>(cases.size()))];
      // CR then LF in one burst is one line end, not two keys.
      while (!bytes.empty() && bytes.back() == '\r' && c->bytes[0] == '\n')
        c = &cases[rng.below(static_cast<unsigned>(cases.size()))];
      bytes += c->bytes;
      want.insert(want.end(), c->keys.begin(), c->keys.end());
    }
    SCOPED_TRACE(printable(bytes));
    EXPECT_EQ(show(decode(bytes)), show(want));
  }
}

}  // namespace

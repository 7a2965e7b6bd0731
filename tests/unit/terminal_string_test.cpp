// The strings a terminal sends (OSC, DCS, APC, PM, SOS) through the key
// decoder: dropped whole however they are split, never keys, and the keys
// after them unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/keydecode_util.h"

using namespace keytest;  // NOLINT: the decoder tests' shared helpers

namespace {

const std::string ST = E + "\\";

// Bytes with no wait running out between them: every event a key, at
// most two from a byte, never more held than the buffer has room for.
void feed_events(KeyDecoder& d, const std::string& bytes, Keys& got) {
  for (unsigned char b : bytes) {
    con::VtEvent ev[con::kDecoderMaxEvents];
    const int n = con::decoder_feed(d, b, ev);
    ASSERT_LE(n, 2);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(ev[i].kind, con::VtEvent::kInput);
      ASSERT_EQ(ev[i].input.kind, con::InputEvent::kKey);
      got.push_back(ev[i].input.key);
    }
    ASSERT_LE(d.len, sizeof d.buf);
  }
}

// Strings as terminals send them unasked, or in answer to questions of
// other programs sharing the terminal.
const struct {
  const char* name;
  std::string bytes;
} kStrings[] = {
    {"OSC colour report, ST", E + "]11;rgb:0000/0000/0000" + ST},
    {"OSC colour report, BEL", E + "]11;rgb:ffff/ffff/ffff\a"},
    {"OSC with UTF-8 in it", E + "]2;t\xc3\xadtulo \xe2\x95\x94" + ST},
    {"DCS version reply", E + "P>|xterm(388)" + ST},
    {"DCS with BEL inside, which ends only OSC", E + "P1$r0m\a" + ST},
    {"APC image protocol reply", E + "_Gi=31;OK" + ST},
    {"PM", E + "^private message" + ST},
    {"SOS", E + "Xstart of string" + ST},
};

// Keys after the string, each a form of its own kind: a letter, a
// sequence, a UTF-8 character, ESC, then Alt+] (or ESC and ]), which only
// the wait tells from a string's start.
const std::string kAfter = "x" + E + "[A" + "\xc3\xa9" + E + E + "]";
const Keys kAfterKeys = {K('x'), X(72), K(130), K(27)};

TEST(TerminalString, DroppedWholeAtEverySplitWithTheKeysAfterUnchanged) {
  for (const bool kitty : {false, true}) {
    for (const auto& s : kStrings) {
      const std::string bytes = "a" + s.bytes + kAfter;
      // Split after each byte of the string, the first byte before it and
      // the last one after it included.
      for (std::size_t cut = 1; cut <= s.bytes.size() + 1; ++cut) {
        SCOPED_TRACE(std::string(s.name) + (kitty ? ", kitty" : "") + ", split after " + std::to_string(cut) +
                     " bytes: " + printable(bytes));
        KeyDecoder d;
        d.kitty = kitty;
        Keys got;
        feed_events(d, bytes.substr(0, cut), got);
        // Inside the string the decoder waits for its rest, never for ever.
        if (cut > 1 && cut <= s.bytes.size()) {
          EXPECT_TRUE(con::decoder_pending(d));
          EXPECT_GT(con::decoder_wait_ms(d), 0);
        }
        feed_events(d, bytes.substr(cut), got);
        timeout(d, got);
        Keys want = {K('a')};
        want.insert(want.end(), kAfterKeys.begin(), kAfterKeys.end());
        if (kitty) want.push_back(X(27));
        else want.insert(want.end(), {K(27), K(']')});
        EXPECT_EQ(show(got), show(want));
        EXPECT_FALSE(con::decoder_pending(d));
      }
    }
  }
}

// ESC and an introducer with nothing after it within the escape wait is
// the key a terminal sends for Alt+] (and its like) or ESC and then the key.
TEST(TerminalString, IntroducerAloneIsTheKey) {
  const struct {
    std::string bytes;
    Keys legacy, kitty;
  } cases[] = {
      {E + "]", {K(27), K(']')}, {X(27)}},
      {E + "P", {K(27), K('P')}, {X(25)}},
      {E + "X", {K(27), K('X')}, {X(45)}},
      {E + "_", {K(27), K('_')}, {K(27), K('_')}},
      {E + "^", {K(27), K('^')}, {K(27), K('^')}},
      {E + "]" + E + "[A", {K(27), K(']'), X(72)}, {X(27), X(72)}},  // then another key's ESC
      {E + "]" + E, {K(27), K(']'), K(27)}, {X(27), K(27)}},
  };
  for (const auto& c : cases) {
    for (const bool kitty : {false, true}) {
      SCOPED_TRACE(printable(c.bytes) + (kitty ? " kitty" : " legacy"));
      KeyDecoder d;
      d.kitty = kitty;
      Keys got;
      feed_events(d, c.bytes, got);
      EXPECT_EQ(con::decoder_wait_ms(d), con::decoder_pending(d) ? con::kEscWaitMs : -1);
      timeout(d, got);
      EXPECT_EQ(show(got), show(kitty ? c.kitty : c.legacy));
      EXPECT_FALSE(con::decoder_pending(d));
    }
  }
}

// A string that never ends is over kStringWaitMs after its last byte, and
// dropped as it stands, however short and printable: Alt+] and keys typed
// faster than the escape wait look the same, and go with it.
TEST(TerminalString, CutOffByTheTimeLimit) {
  const std::string long_body(20000, '1');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Alt+] and keys", E + "]ab"},
      {"a colour report cut short", E + "]11;rgb:0000/0000/0000"},
      {"longer than any string a terminal sends", E + "]" + long_body},
      {"with a character no key types alone", E + "P\xc3\xa9"},
      {"with a control byte", E + "_a\rb"},
      {"ending in ESC", E + "]11;rgb" + E},
      {"inside a string inside it", E + "]0;a" + E + "Pb" + ST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    Keys got;
    feed_events(d, c.bytes, got);
    EXPECT_EQ(show(got), "(none)");
    EXPECT_EQ(con::decoder_wait_ms(d), con::kStringWaitMs);
    timeout(d, got);
    EXPECT_EQ(show(got), "(none)");
    EXPECT_FALSE(con::decoder_pending(d));
    // The next key is read afresh.
    feed_events(d, "z", got);
    EXPECT_EQ(show(got), show({K('z')}));
  }
}

// However long a string is (an 8 KB clipboard answer, a megabyte of DCS),
// all of it is dropped up to its end, and the keys after it are the keys.
TEST(TerminalString, LongStringsAreDroppedWhole) {
  std::string base64;
  for (int i = 0; i < 8192; ++i) base64 += "QUJD"[i % 4];
  const std::string mega(1 << 20, '7');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"OSC 52 answer, BEL", E + "]52;c;" + base64 + "\a"},
      {"OSC 52 answer, ST", E + "]52;c;" + base64 + ST},
      {"1 MB DCS, ST", E + "P" + mega + ST},
      {"1 MB OSC, BEL", E + "]" + mega + "\a"},
      {"cancelled by CAN", E + "P" + mega + "\x18"},
      {"cancelled by SUB", E + "_" + base64 + "\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    Keys got;
    feed_events(d, c.bytes + "b" + E + "[B", got);
    EXPECT_EQ(show(got), show({K('b'), X(80)}));
    EXPECT_FALSE(con::decoder_pending(d));
  }
}

// An ESC inside a string that does not begin ST is dropped with the string
// and whatever follows it; ESC and an introducer opens a string inside it,
// closed by its own terminator, and the outer one goes on to its own.
TEST(TerminalString, EscInsideAStringStaysInIt) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a colour sequence in a title", E + "]0;abc" + E + "[31m def\a"},
      {"a key's sequence", E + "]11;rgb" + E + "[A" + ST},
      {"ESC ESC", E + "P>|xt" + E + E + "[B" + ST},
      {"OSC in OSC, BEL", E + "]0;a" + E + "]0;b\a c\a"},
      {"OSC in APC, ST", E + "_G" + E + "]0;t" + ST + "q" + ST},
      {"BEL ends only the OSC", E + "]0;" + E + "Pq\a" + ST + "r\a"},
      {"CAN cancels all of them", E + "]0;a" + E + "Pb" + E + "_c\x18"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    Keys got;
    feed_events(d, c.bytes + "z", got);
    EXPECT_EQ(show(got), show({K('z')}));
    EXPECT_FALSE(con::decoder_pending(d));
  }
  // Strings opened deeper than are counted are text of the deepest one:
  // the time limit still ends them all.
  KeyDecoder d;
  Keys got;
  std::string deep;
  for (int i = 0; i < 3 * con::kStringNestMax; ++i) deep += E + "]" + std::to_string(i);
  feed_events(d, deep, got);
  EXPECT_TRUE(con::decoder_pending(d));
  timeout(d, got);
  EXPECT_EQ(show(got), "(none)");
  EXPECT_FALSE(con::decoder_pending(d));
}

// Answers and a paste around strings keep their meaning.
TEST(TerminalString, AnswersAndPastesAroundStrings) {
  KeyDecoder d;
  d.reports_due = 1;
  d.attributes_due = 1;
  std::vector<con::VtEvent> got;
  const std::string bytes = E + "]10;rgb:1/2/3\a" + E + "[5;9R" + E + "P!|00" + ST + E + "[?62;22c" +
                            E + "[200~" + E + "]x" + E + "[201~";
  for (unsigned char b : bytes) {
    con::VtEvent ev[con::kDecoderMaxEvents];
    const int n = con::decoder_feed(d, b, ev);
    got.insert(got.end(), ev, ev + n);
  }
  // An answer by its own kind, input by the kind of its input.
  std::string kinds;
  for (const con::VtEvent& e : got)
    kinds += (e.kind == con::VtEvent::kInput ? "i" + std::to_string(static_cast<int>(e.input.kind))
                                             : "a" + std::to_string(static_cast<int>(e.kind))) +
             " ";
  using con::InputEvent;
  using con::VtEvent;
  const auto a = [](VtEvent::Kind k) { return "a" + std::to_string(static_cast<int>(k)) + " "; };
  const auto i = [](InputEvent::Kind k) { return "i" + std::to_string(static_cast<int>(k)) + " "; };
  const std::string want = a(VtEvent::kCursorReport) + a(VtEvent::kDeviceAttributes) + i(InputEvent::kPasteBegin) +
                           i(InputEvent::kPasteChar) + i(InputEvent::kPasteChar) + i(InputEvent::kPasteChar) +
                           i(InputEvent::kPasteEnd);
  EXPECT_EQ(kinds, want);  // inside a paste, ESC ] x is the paste's text
  EXPECT_EQ(d.reports_due, 0);
  EXPECT_EQ(d.attributes_due, 0);
}

}  // namespace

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
    con::InputEvent ev[con::kDecoderMaxEvents];
    const int n = con::decoder_feed(d, b, ev);
    ASSERT_LE(n, 2);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(ev[i].kind, con::InputEvent::kKey);
      got.push_back(ev[i].key);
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
// sequence, a UTF-8 character, ESC, then Alt+] (or ESC and ]) and P typed
// faster than the escape wait, which only the wait tells from a string.
const std::string kAfter = "x" + E + "[A" + "\xc3\xa9" + E + E + "]" + "P";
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
        want.push_back(K('P'));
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

// A string that never ends is over kStringWaitMs after its last byte.
// Short and printable, it is what Alt+] and keys typed faster than the
// escape wait send, and comes back as those keys; otherwise it is dropped.
TEST(TerminalString, CutOffByTheTimeLimit) {
  const std::string long_body(con::kDecoderHold, '1');
  const struct {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"Alt+] and keys", E + "]ab", {K(27), K(']'), K('a'), K('b')}},
      {"a colour report cut short", E + "]11;rgb:00", {K(27), K(']'), K('1'), K('1'), K(';'), K('r'),
                                                       K('g'), K('b'), K(':'), K('0'), K('0')}},
      {"longer than the decoder holds", E + "]" + long_body, {}},
      {"with a character no key types alone", E + "P\xc3\xa9", {}},
      {"with a control byte", E + "_a\rb", {}},
      {"ending in ESC: the ESC key", E + "]11;rgb" + E, {K(27)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    Keys got;
    feed_events(d, c.bytes, got);
    EXPECT_EQ(show(got), "(none)");
    EXPECT_EQ(con::decoder_wait_ms(d), con::kStringWaitMs);
    timeout(d, got);
    EXPECT_EQ(show(got), show(c.keys));
    EXPECT_FALSE(con::decoder_pending(d));
    // The next key is read afresh.
    got.clear();
    feed_events(d, "z", got);
    EXPECT_EQ(show(got), show({K('z')}));
  }
}

// A string may be long, but not endless: up to kStringMax bytes of it are
// skipped, the bytes after that read afresh.
TEST(TerminalString, OverLongStringIsGivenUp) {
  const std::string body(con::kStringMax, '7');
  KeyDecoder d;
  Keys got;
  feed_events(d, E + "]" + body.substr(1) + ST + "a", got);  // as long as a string may be
  EXPECT_EQ(show(got), show({K('a')}));
  EXPECT_FALSE(con::decoder_pending(d));

  feed_events(d, E + "P" + body + "bc" + E + "[B", got);  // longer: what follows is read afresh
  EXPECT_EQ(show(got), show({K('a'), K('b'), K('c'), X(80)}));
  EXPECT_FALSE(con::decoder_pending(d));
}

// A new sequence inside a string cuts it short: the string is dropped, the
// sequence read.
TEST(TerminalString, NewSequenceCutsItShort) {
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {E + "]11;rgb" + E + "[A", {X(72)}},
      {E + "P>|xt" + E + E + "[B", {K(27), X(80)}},  // the user's ESC, then Down
      {E + "_G" + E + "]0;t" + ST + "q", {K('q')}},   // a string after a string
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    KeyDecoder d;
    Keys got;
    feed_events(d, c.bytes, got);
    EXPECT_EQ(show(got), show(c.keys));
    EXPECT_FALSE(con::decoder_pending(d));
  }
}

// Answers and a paste around strings keep their meaning.
TEST(TerminalString, AnswersAndPastesAroundStrings) {
  KeyDecoder d;
  d.reports_due = 1;
  d.attributes_due = 1;
  std::vector<con::InputEvent> got;
  const std::string bytes = E + "]10;rgb:1/2/3\a" + E + "[5;9R" + E + "P!|00" + ST + E + "[?62;22c" +
                            E + "[200~" + E + "]x" + E + "[201~";
  for (unsigned char b : bytes) {
    con::InputEvent ev[con::kDecoderMaxEvents];
    const int n = con::decoder_feed(d, b, ev);
    got.insert(got.end(), ev, ev + n);
  }
  std::string kinds;
  for (const con::InputEvent& e : got) kinds += std::to_string(static_cast<int>(e.kind)) + " ";
  using con::InputEvent;
  const std::string want = std::to_string(InputEvent::kCursorReport) + " " +
                           std::to_string(InputEvent::kDeviceAttributes) + " " +
                           std::to_string(InputEvent::kPasteBegin) + " " +
                           std::to_string(InputEvent::kPasteChar) + " " + std::to_string(InputEvent::kPasteChar) +
                           " " + std::to_string(InputEvent::kPasteChar) + " " +
                           std::to_string(InputEvent::kPasteEnd) + " ";
  EXPECT_EQ(kinds, want);  // inside a paste, ESC ] x is the paste's text
  EXPECT_EQ(d.reports_due, 0);
  EXPECT_EQ(d.attributes_due, 0);
}

}  // namespace

// Characters through the key decoder: Latin-1 and UTF-8 input, the glyphs
// the PC has and those it has not, a character's bytes far apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/cp437.h"
#include "tests/unit/keydecode_util.h"

using namespace keytest;  // NOLINT: the decoder tests' shared helpers

namespace {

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

}  // namespace

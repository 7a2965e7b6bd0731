/*
 * Checks the code page 437 tables against known glyphs, the system's converter and each other, and
 * then as frames draw them. A Screen holds the wanted cells, frame() brings the Term up to date
 * with the help of the Mirror, and the Term's cells are compared with what was wanted. All three
 * live on between frames, so a later frame tests an update rather than a first draw.
 */
#include "console/vt/frame.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "frame_term.h"

using namespace frametest;

namespace {

TEST(Frame, EveryCodeDrawsAsItsGlyph) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "ascii");
    Mirror m;
    m.utf8 = utf8;
    Term t;
    t.ascii_only = !utf8;
    Screen s;
    s.fill(' ', 7);
    // 64 codes go in each row: code 200 is 3 * 64 + 8 and lands in column 9, row 4.
    for (int c = 0; c < 256; ++c) s.set(c % 64 + 1, c / 64 + 1, static_cast<uint8_t>(c), 7);
    frame(m, t, s, 1, 10);
    EXPECT_TRUE(shows(t, s.b, 1, 10, utf8));
    // Changes with a few unchanged cells of every kind between them.
    for (int step = 2; step <= 5; ++step) {
      SCOPED_TRACE(step);
      // Step 2 writes cells 1, 3, 5 and so on, leaving one untouched between them; step 5 leaves
      // four. A cell that an earlier step already turned to 255 - c does not change again.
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
  // The lower half is left out because codes below 32 have glyphs here, such as U+263A for 1,
  // where a converter gives control characters.
  for (int c = 0x80; c < 0x100; ++c) {
    char in = static_cast<char>(c);
    char outb[8] = {};
    char* ip = &in;
    char* op = outb;
    // iconv moves the pointers and counts down the sizes, so they are set afresh for each code.
    std::size_t il = 1, ol = sizeof outb;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << c;
    // The output is little-endian, lowest byte first; three bytes are enough, as Unicode ends at
    // 0x10FFFF.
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
    // A new Term starts in column 1, so 2 means the bytes were taken as a single character.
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
  // Term cells count from 0, row first, so column 5 of row 12 is [11][4].
  EXPECT_EQ(t.cell[11][4].ch, U'\u2500');
  EXPECT_EQ(m.cells[con::cell_offset(5, 12)], 0xCD);
}

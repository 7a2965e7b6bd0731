#include "console/vt/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/pc/cp437.h"

using con::cp437_ascii_standin;
using con::cp437_to_unicode;
using con::GlyphLimits;
using con::glyphs_choose;

namespace {

struct Range {
  char32_t lo, hi;
};

// The code points of a console font's Unicode map, sorted, as the font
// ioctl hands them over.
std::vector<char32_t> font_map(std::initializer_list<Range> ranges) {
  std::vector<char32_t> cps;
  for (const Range& r : ranges)
    for (char32_t c = r.lo; c <= r.hi; ++c) cps.push_back(c);
  std::sort(cps.begin(), cps.end());
  cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
  return cps;
}

// The PC symbols of codes 1-31 and 127, as console fonts of every kind map
// them.
const std::initializer_list<Range> kPcSymbols = {
    {0x263A, 0x263C}, {0x2665, 0x2666}, {0x2663, 0x2663}, {0x2660, 0x2660}, {0x2022, 0x2022},
    {0x25D8, 0x25D9}, {0x25CB, 0x25CB}, {0x2640, 0x2640}, {0x2642, 0x2642}, {0x266A, 0x266C},
    {0x25B6, 0x25B6}, {0x25BA, 0x25BA}, {0x25C0, 0x25C0}, {0x25C4, 0x25C4}, {0x2195, 0x2195},
    {0x203C, 0x203C}, {0x00B6, 0x00B6}, {0x00A7, 0x00A7}, {0x25AC, 0x25AC}, {0x21A8, 0x21A8},
    {0x2190, 0x2194}, {0x221F, 0x221F}, {0x2319, 0x2319}, {0x25B2, 0x25B2}, {0x25BC, 0x25BC},
    {0x2302, 0x2302}, {0xFFFD, 0xFFFD},
};

std::vector<char32_t> with_symbols(std::initializer_list<Range> ranges) {
  std::vector<char32_t> cps = font_map(ranges);
  const std::vector<char32_t> sym = font_map(kPcSymbols);
  cps.insert(cps.end(), sym.begin(), sym.end());
  std::sort(cps.begin(), cps.end());
  cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
  return cps;
}

// An ISO 8859-1 font: ASCII, Latin-1 and the PC symbols; no box pieces,
// shades, blocks or Greek.
std::vector<char32_t> latin1_font() {
  return with_symbols({{0x20, 0x7E}, {0xA0, 0xFF}, {0x2000, 0x200A}, {0x202F, 0x202F}});
}

// A Cyrillic DOS font: the code page's line and block graphics and a few
// signs, but Cyrillic where the accented letters and Greek are.
std::vector<char32_t> cyrillic_font() {
  return with_symbols({{0x20, 0x7E},     {0x0401, 0x0401}, {0x0404, 0x0404}, {0x0407, 0x0407},
                       {0x040E, 0x040E}, {0x0410, 0x044F}, {0x0451, 0x0451}, {0x0454, 0x0454},
                       {0x0457, 0x0457}, {0x045E, 0x045E}, {0x2591, 0x2593}, {0x2500, 0x2500},
                       {0x2502, 0x2502}, {0x250C, 0x250C}, {0x2510, 0x2510}, {0x2514, 0x2514},
                       {0x2518, 0x2518}, {0x251C, 0x251C}, {0x2524, 0x2524}, {0x252C, 0x252C},
                       {0x2534, 0x2534}, {0x253C, 0x253C}, {0x2550, 0x256C}, {0x2580, 0x2580},
                       {0x2584, 0x2584}, {0x2588, 0x2588}, {0x258C, 0x258C}, {0x2590, 0x2590},
                       {0x00B0, 0x00B0}, {0x2219, 0x2219}, {0x00B7, 0x00B7}, {0x221A, 0x221A},
                       {0x2116, 0x2116}, {0x00A4, 0x00A4}, {0x25A0, 0x25A0}, {0x00A0, 0x00A0}});
}

// ASCII with single-line box pieces and nothing else of the code page.
std::vector<char32_t> single_lines_font() {
  return font_map({{0x20, 0x7E}, {0x2500, 0x2500}, {0x2502, 0x2502}, {0x250C, 0x250C},
                   {0x2510, 0x2510}, {0x2514, 0x2514}, {0x2518, 0x2518}, {0x251C, 0x251C},
                   {0x2524, 0x2524}, {0x252C, 0x252C}, {0x2534, 0x2534}, {0x253C, 0x253C}});
}

// The code page with every glyph, as a VGA font has it.
std::vector<char32_t> full_font() {
  std::vector<char32_t> cps;
  for (int c = 0; c < 256; ++c) cps.push_back(cp437_to_unicode(static_cast<uint8_t>(c)));
  std::sort(cps.begin(), cps.end());
  cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
  return cps;
}

GlyphLimits font_limits(const std::vector<char32_t>& font) {
  GlyphLimits limits;
  con::glyphs_font_has(limits, font.data(), font.size());
  return limits;
}

void mark_wide(GlyphLimits& limits, std::initializer_list<char32_t> cps) {
  for (char32_t cp : cps) limits.wide[con::unicode_to_cp437(cp)] = true;
}

struct Pick {
  uint8_t code;
  char32_t drawn;
};

void expect_picks(const GlyphLimits& limits, std::initializer_list<Pick> picks) {
  char32_t out[256];
  glyphs_choose(limits, out);
  for (const Pick& p : picks) {
    SCOPED_TRACE("code " + std::to_string(p.code));
    EXPECT_EQ(static_cast<uint32_t>(out[p.code]), static_cast<uint32_t>(p.drawn));
  }
  // Whatever the limits: a glyph that can be drawn is drawn as itself, and
  // every stand-in can be drawn.
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("code " + std::to_string(c));
    const char32_t own = cp437_to_unicode(static_cast<uint8_t>(c));
    if (limits.drawable(own)) {
      EXPECT_EQ(static_cast<uint32_t>(out[c]), static_cast<uint32_t>(own));
    }
    EXPECT_TRUE(limits.drawable(out[c]));
  }
}

TEST(Glyphs, FullFontDrawsEveryGlyph) {
  const GlyphLimits limits = font_limits(full_font());
  for (bool lacks : limits.lacks) EXPECT_FALSE(lacks);
  char32_t out[256];
  glyphs_choose(limits, out);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(out[c], cp437_to_unicode(static_cast<uint8_t>(c))) << c;
}

TEST(Glyphs, Latin1FontFallsBackToSimilarSignsThenAscii) {
  const GlyphLimits limits = font_limits(latin1_font());
  expect_picks(limits, {
                           {0x01, U'\u263A'},  // in the font
                           {0x82, U'é'},
                           {0xE1, U'ß'},
                           {0xF9, U'·'},   // bullet operator: the middle dot
                           {0xA9, U'¬'},   // reversed not: not
                           {0xB0, U'#'},   // shades and blocks: ASCII
                           {0xDB, U'#'},
                           {0xFE, U'#'},
                           {0xC4, U'-'},   // box pieces: ASCII
                           {0xB3, U'|'},
                           {0xC9, U'+'},
                           {0xE0, U'a'},   // Greek: ASCII
                           {0xF0, U'='},
                       });
}

TEST(Glyphs, CyrillicFontKeepsTheGraphicsAndLosesTheLetters) {
  const GlyphLimits limits = font_limits(cyrillic_font());
  expect_picks(limits, {
                           {0xC9, U'\u2554'},
                           {0xB1, U'\u2592'},
                           {0xF9, U'\u2219'},
                           {0xFE, U'\u25A0'},
                           {0x80, U'C'},
                           {0x82, U'e'},
                           {0xE1, U'B'},
                           {0xF2, U'>'},
                           {0xA9, static_cast<char32_t>(cp437_ascii_standin(0xA9))},
                       });
}

TEST(Glyphs, DoubleLinesBecomeSingleOnes) {
  const GlyphLimits limits = font_limits(single_lines_font());
  expect_picks(limits, {
                           {0xCD, U'─'},  // ═
                           {0xBA, U'│'},  // ║
                           {0xC9, U'┌'},  // ╔
                           {0xBC, U'┘'},  // ╝
                           {0xCE, U'┼'},  // ╬
                           {0xB5, U'┤'},  // ╡ mixed
                           {0xD6, U'┌'},  // ╓ mixed
                           {0xC4, U'─'},  // single ones stay
                           {0xB0, U'#'},
                       });
}

TEST(Glyphs, WideGlyphsGetNarrowStandIns) {
  GlyphLimits limits;
  mark_wide(limits, {0x2550, 0x2554, 0x2591, 0x263A});
  expect_picks(limits, {
                           {0xB0, U'\u2592'},  // light shade: medium
                           {0x01, U'\u263B'},  // the other face
                           {0xCD, U'\u2500'},
                           {0xC9, U'\u250C'},
                           {0xBB, U'\u2557'},  // not wide: itself
                           {0x41, U'A'},
                       });
  // All ambiguous glyphs wide, as in a CJK setting: ASCII is left.
  std::size_t n = 0;
  const uint8_t* cand = con::glyphs_width_candidates(n);
  GlyphLimits cjk;
  for (std::size_t i = 0; i < n; ++i) cjk.wide[cand[i]] = true;
  expect_picks(cjk, {{0xCD, U'='}, {0xB1, U'\u2591'}, {0xB2, U'#'}, {0x82, U'e'}, {0x87, U'\u00E7'},
                     {0xF9, U'\u2219'}});
}

TEST(Glyphs, FontAndWidthLimitsTogether) {
  GlyphLimits limits = font_limits(cyrillic_font());
  mark_wide(limits, {0x2592});
  expect_picks(limits, {{0xB1, U'\u2591'}, {0xB2, U'\u2593'}, {0x82, U'e'}});
}

TEST(Glyphs, WidthCandidatesAreSortedCodesWithGlyphs) {
  std::size_t n = 0;
  const uint8_t* cand = con::glyphs_width_candidates(n);
  ASSERT_GT(n, 100u);
  EXPECT_TRUE(std::is_sorted(cand, cand + n));
  EXPECT_EQ(std::adjacent_find(cand, cand + n), cand + n);
  for (std::size_t i = 0; i < n; ++i) EXPECT_GE(cp437_to_unicode(cand[i]), 0x80u) << int{cand[i]};
  // Box pieces, shades and the faces are among them; accented letters and
  // ASCII are not.
  for (int c : {0x01, 0xB1, 0xC4, 0xCD, 0xDB, 0xE0})
    EXPECT_TRUE(std::binary_search(cand, cand + n, c)) << c;
  for (int c : {0x41, 0x80, 0x87, 0x9B})
    EXPECT_FALSE(std::binary_search(cand, cand + n, c)) << c;
}

}  // namespace

// The one UTF-8 decoder: each form with its length, 0 for every form that
// is not UTF-8.
TEST(Utf8Decode, StrictForms) {
  struct Case {
    const char* name;
    std::string bytes;
    int len;
    char32_t u;
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"two bytes", "\xc3\xa9", 2, U'\u00e9'},
      {"three bytes", "\xe2\x95\x94", 3, U'\u2554'},
      {"four bytes", "\xf0\x9f\x98\x80", 4, U'\U0001F600'},
      {"last before the surrogates", "\xed\x9f\xbf", 3, U'\uD7FF'},
      {"first after them", "\xee\x80\x80", 3, U'\uE000'},
      {"highest", "\xf4\x8f\xbf\xbf", 4, U'\U0010FFFF'},
      {"overlong two bytes", "\xc1\x81", 0, 0},
      {"overlong three bytes", "\xe0\x81\x81", 0, 0},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", 0, 0},
      {"surrogate", "\xed\xa0\x80", 0, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"lead F5", "\xf5\x80\x80\x80", 0, 0},
      {"stray continuation", "\x80", 0, 0},
      {"cut short", "\xe2\x95", 0, 0},
      {"continuation missing", "\xe2\x95" "A", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char32_t u = 0;
    EXPECT_EQ(con::utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), u), c.len);
    if (c.len > 0) {
      EXPECT_EQ(u, c.u);
    }
  }
}

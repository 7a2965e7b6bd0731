#include "console/vt/frame.h"

#include <algorithm>
#include <iterator>

#include "console/pc/cp437.h"

namespace con {
namespace {

// The box pieces of the code page by their arms: up, down, left, right, each 0 (none), 1 (single) or 2 (double).
struct BoxPiece {
  char32_t cp;
  uint8_t up, down, left, right;
};
constexpr BoxPiece kBox[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0}, {0x2514, 1, 0, 0, 1},
    {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0}, {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1},
    {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2}, {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1},
    {0x2554, 0, 2, 0, 2}, {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0}, {0x255D, 2, 0, 2, 0},
    {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2}, {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0},
    {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2}, {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2},
    {0x2568, 2, 0, 1, 1}, {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

// The entry for cp of a table of box pieces or of similar signs; null when it has none.
template <typename Entry, std::size_t N>
const Entry* entry_for(const Entry (&table)[N], char32_t cp) {
  for (const Entry& e : table)
    if (e.cp == cp) return &e;
  return nullptr;
}

// The piece of the same shape with vertical arms in style v and horizontal ones in style h; 0 when there is none.
char32_t box_variant(const BoxPiece& b, uint8_t v, uint8_t h) {
  auto arm = [](uint8_t a, uint8_t style) { return a ? style : uint8_t{0}; };
  for (const BoxPiece& o : kBox) {
    if (o.up == arm(b.up, v) && o.down == arm(b.down, v) && o.left == arm(b.left, h) &&
        o.right == arm(b.right, h))
      return o.cp;
  }
  return 0;
}

// Signs that can stand in for each other, best first: all glyphs of the code page, whose width the probe knows too.
struct Similar {
  char32_t cp;
  char32_t alt[3];
};
constexpr Similar kSimilar[] = {
    // light, medium and dark shade, full block, black square
    {0x2591, {0x2592}}, {0x2592, {0x2591, 0x2593}}, {0x2593, {0x2592, 0x2588}}, {0x2588, {0x2593}}, {0x25A0, {0x2588}},
    // bullet operator, middle dot, bullet; smiling faces; inverse bullet, inverse circle
    {0x2219, {0x00B7}}, {0x00B7, {0x2219}}, {0x2022, {0x2219, 0x00B7}}, {0x263A, {0x263B}}, {0x263B, {0x263A}},
    {0x25D8, {0x2588}}, {0x25D9, {0x25D8, 0x2588}},
    // right angle, reversed not, not, up-down arrow with base, black rectangle
    {0x221F, {0x2514}}, {0x2310, {0x00AC}}, {0x00AC, {0x2310}}, {0x21A8, {0x2195}}, {0x25AC, {0x2584}},
};

// East Asian ambiguous width, or an emoji that some terminals draw wide.
constexpr uint8_t kWidthCandidates[] = {
    1,   3,   4,   5,   6,   7,   9,   11,  12,  13,  18,  19,  20,  21,  24,  25,  26,  27,  28,  29,  30,  31,  129,
    130, 133, 136, 138, 141, 145, 146, 149, 151, 160, 161, 162, 163, 166, 167, 168, 171, 172, 173, 177, 178, 179, 180,
    181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203,
    204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 223, 224, 225, 226, 227,
    228, 229, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 246, 247, 248, 250, 251, 252, 253, 254,
};

// A drawable stand-in for cp: another box piece of its shape or a similar sign; 0 when there is none.
char32_t stand_in(const GlyphLimits& limits, char32_t cp) {
  auto usable = [&](char32_t v) { return v != 0 && v != cp && limits.drawable(v); };
  if (const BoxPiece* b = entry_for(kBox, cp)) {
    // Same shape: all single lines, then all double, then the mixed ones.
    const uint8_t tries[4][2] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}};
    for (const auto& [v, h] : tries)
      if (const char32_t piece = box_variant(*b, v, h); usable(piece)) return piece;
  } else if (const Similar* s = entry_for(kSimilar, cp)) {
    const auto alt = std::find_if(std::begin(s->alt), std::end(s->alt), usable);
    if (alt != std::end(s->alt)) return *alt;
  }
  return 0;
}

}  // namespace

bool GlyphLimits::drawable(char32_t cp) const {
  if (cp < 0x80) return true;
  const int code = unicode_to_cp437(cp);
  return code >= 0 && !lacks[code] && !wide[code];
}

void glyphs_font_has(GlyphLimits& limits, const char32_t* font, std::size_t n) {
  bool has[256] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const int code = unicode_to_cp437(font[i]);
    if (code >= 0) has[code] = true;
  }
  for (int c = 0; c < 256; ++c) {
    if (!has[c] && cp437_to_unicode(static_cast<uint8_t>(c)) >= 0x80) limits.lacks[c] = true;
  }
}

void glyphs_choose(const GlyphLimits& limits, char32_t out[256]) {
  for (int c = 0; c < 256; ++c) {
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(c));
    const char32_t pick = limits.drawable(cp) ? cp : stand_in(limits, cp);
    out[c] = pick != 0 ? pick : static_cast<char32_t>(cp437_ascii_standin(static_cast<uint8_t>(c)));
  }
}

const uint8_t* glyphs_width_candidates(std::size_t& count) {
  count = sizeof kWidthCandidates;
  return kWidthCandidates;
}

}  // namespace con

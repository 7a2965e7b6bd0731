// What to draw for each of the 256 codes on a terminal that cannot show
// every PC glyph in one cell: a console font without some of them, or a
// terminal that draws some two cells wide. Pure: the terminal's limits come
// in as data, so the choice is table-tested without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace con {

struct GlyphLimits {
  // Code points the font can draw, sorted; empty when not known (all).
  std::vector<char32_t> font;
  // Code points the terminal draws two cells wide, sorted.
  std::vector<char32_t> wide;
  // True when cp can be drawn in one cell. ASCII always can.
  bool drawable(char32_t cp) const;
};

// The code point to draw for each code: its PC glyph when drawable, else the
// closest drawable stand-in (another box piece, a similar sign), else the
// ASCII stand-in. The codes themselves are never changed.
void glyphs_choose(const GlyphLimits& limits, char32_t out[256]);

// Codes whose glyph some terminals draw two cells wide (East Asian
// ambiguous width, emoji), in ascending order: what the start-up probe
// measures.
const uint8_t* glyphs_width_candidates(std::size_t& count);

}  // namespace con

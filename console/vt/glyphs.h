// What to draw for each of the 256 codes on a terminal that cannot show
// every PC glyph in one cell: a console font without some of them, or a
// terminal that draws some two cells wide. Pure: the terminal's limits come
// in as data, so the choice is table-tested without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

struct GlyphLimits {
  bool lacks[256] = {};  // the code's glyph is not in the console font
  bool wide[256] = {};   // the terminal draws the code's glyph two cells wide
  // True when cp can be drawn in one cell: ASCII, or a PC glyph without
  // either limit. Other code points are never chosen.
  bool drawable(char32_t cp) const;
};

// Marks every glyph that is not among the font's n code points as lacking.
void glyphs_font_has(GlyphLimits& limits, const char32_t* font, std::size_t n);

// The code point to draw for each code: its PC glyph when drawable, else the
// closest drawable stand-in (another box piece, a similar sign), else the
// ASCII stand-in. The codes themselves are never changed.
void glyphs_choose(const GlyphLimits& limits, char32_t out[256]);

// Codes whose glyph some terminals draw two cells wide (East Asian
// ambiguous width, emoji), in ascending order: what the start-up probe
// measures.
const uint8_t* glyphs_width_candidates(std::size_t& count);

}  // namespace con

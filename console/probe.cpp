/*
 * Writes test characters followed by cursor position queries, then judges from the reported
 * columns whether the terminal decodes UTF-8 and which glyphs are not one cell wide.
 */
#include "console/probe.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/glyphs.h"

namespace con {

int probe_first(OutBuf& out) {
  out.put("\r");
  out.put(kKittyQuery);
  out.put("\x1b[6n\xc3\xa4\x1b[6n");  // U+00E4, one cell wherever it is decoded
  return 2;
}

bool probe_utf8(const int cols[2]) { return cols[1] - cols[0] != 2; }

int probe_widths(OutBuf& out) {
  std::size_t n = 0;
  const uint8_t* cand = glyphs_width_candidates(n);
  for (std::size_t i = 0; i < n; ++i) {
    char u[4];
    out.put("\r");
    out.put(u, static_cast<std::size_t>(cp437_utf8(cand[i], u)));
    out.put("\x1b[6n");
  }
  return static_cast<int>(n);
}

std::vector<char32_t> probe_wide(const int* cols, int got) {
  std::size_t n = 0;
  const uint8_t* cand = glyphs_width_candidates(n);
  std::vector<char32_t> wide;
  // Each glyph was drawn from column 1, so a narrow one reports column 2. Reports match candidates
  // by order; those past got count as narrow.
  for (int i = 0; i < got && static_cast<std::size_t>(i) < n; ++i)
    if (cols[i] != 2) wide.push_back(cp437_to_unicode(cand[i]));
  std::sort(wide.begin(), wide.end());
  return wide;
}

}  // namespace con

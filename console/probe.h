// The start-up questions to the terminal and what its answers tell. Pure:
// the questions go to a buffer and the answers come back as numbers, so the
// reading of them is table-tested without a terminal.
#pragma once

#include <cstdint>

#include "console/frame.h"
#include "console/glyphs.h"

namespace con {

// kitty's progressive keyboard enhancement with flag 1, "disambiguate": ESC,
// Alt and Ctrl keys come as CSI ... u, so a lone ESC needs no wait.
inline constexpr const char kKittyQuery[] = "\x1b[?u";
inline constexpr const char kKittyPush[] = "\x1b[>1u";
inline constexpr const char kKittyPop[] = "\x1b[<u";

// The first round trip: kitty's keyboard query, then a two-byte character
// between two cursor reports, then a blank repeated three times (REP) and a
// third report. A terminal that does not know the query answers the reports
// alone. Returns how many reports it asks for.
int probe_first(OutBuf& out);

// From the columns of the first round trip's first two reports: true unless
// the two bytes moved the cursor two columns (a terminal without UTF-8).
bool probe_utf8(const int cols[2]);

// From the columns of the first `got` reports of the first round trip: true
// when all came and the blank with its repeat moved the cursor four columns.
bool probe_rep(const int* cols, int got);

// The glyphs that some terminals draw two cells wide, measured for a
// terminal that decodes UTF-8 only (to any other their bytes could be C1
// controls). Each run of glyphs is drawn from the line's start and followed
// by a cursor report.
constexpr int kMaxWidthCandidates = 128;
struct WidthProbe {
  uint8_t codes[kMaxWidthCandidates];  // the codes in question, run after run
  uint8_t run_len[kMaxWidthCandidates];
  int runs = 0;
};

// All candidates in runs short enough never to wrap a line of term_cols.
void probe_widths_start(WidthProbe& p, int term_cols);

// The runs drawn, each with its report; returns how many reports it asks for.
int probe_widths_put(const WidthProbe& p, OutBuf& out);

// Sorts out the columns of the first `got` reports: a run that moved the
// cursor one column a glyph is narrow; a lone glyph that did not is wide
// (marked in limits); a longer one is asked again glyph by glyph. Returns
// true while some are left to ask.
bool probe_widths_answered(WidthProbe& p, const int* cols, int got, GlyphLimits& limits);

}  // namespace con

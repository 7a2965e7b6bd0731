// The start-up questions to the terminal and what its answers tell. Pure:
// the questions go to a buffer and the answers come back as numbers, so the
// reading of them is table-tested without a terminal.
#pragma once

#include <vector>

#include "console/frame.h"

namespace con {

// kitty's progressive keyboard enhancement with flag 1, "disambiguate": ESC,
// Alt and Ctrl keys come as CSI ... u, so a lone ESC needs no wait.
inline constexpr const char kKittyQuery[] = "\x1b[?u";
inline constexpr const char kKittyPush[] = "\x1b[>1u";
inline constexpr const char kKittyPop[] = "\x1b[<u";

// The first round trip: kitty's keyboard query, then a two-byte character
// between two cursor reports. A terminal that does not know the query
// answers the reports alone. Returns how many reports it asks for.
int probe_first(OutBuf& out);

// From the columns of the first round trip's two reports: true unless the
// two bytes moved the cursor two columns (a terminal without UTF-8).
bool probe_utf8(const int cols[2]);

// The second round trip, for a terminal that decodes UTF-8 only (to any
// other the glyphs' bytes could be C1 controls): each glyph that some
// terminals draw two cells wide, at the start of the line, then a report.
// Returns how many reports it asks for.
int probe_widths(OutBuf& out);

// The glyphs whose report did not show the cursor one column on, from the
// columns of the first `got` reports of the second round trip, sorted.
std::vector<char32_t> probe_wide(const int* cols, int got);

}  // namespace con

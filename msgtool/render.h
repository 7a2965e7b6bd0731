// What show and export write to standard output.
#pragma once

#include "datafile/check.h"

namespace msgtool {

// The window's colours: light red (12) on blue (1), as the editor draws it.
constexpr int kWindowAttr = 1 << 4 | 12;

// The fields, N and the row count, then the 20 window rows between a
// ruler and bars, each code as its glyph, the rows in the window's colours.
void render_show(const mm::Contents& c);

// The rows the text reaches, one line each, without trailing blanks, each
// code as its glyph or its stand-in (code 0 and 255).
void render_export(const mm::Contents& c);

}  // namespace msgtool

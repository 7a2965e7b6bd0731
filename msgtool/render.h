// What show and export write to standard output.
#pragma once

#include "datafile/check.h"

namespace msgtool {

// The window's colours: light red (12) on blue (1), as the editor draws it.
constexpr int kWindowAttr = 1 << 4 | 12;

// The fields, N and the row count on two lines, then the 20 window rows
// between a ruler and bars, each code as its glyph (with `ascii`, as the
// editor's ASCII look-alike), the rows in the window's colours: 23 lines,
// so that a prompt still fits an 80x24 terminal.
void render_show(const mm::Contents& c, bool ascii);

// The rows the text reaches, one line each, without trailing blanks, each
// code as its glyph or its stand-in (code 0 and 255).
void render_export(const mm::Contents& c);

// The message as ANSI art: the 20 rows of 40 cells as PC bytes in the
// window's colours, CR LF after each, then a SAUCE record of 40 columns
// with the signature as title and the program as author, and comments
// holding both whole and the row count, which import reads back.
void render_export_ansi(const mm::Contents& c);
inline constexpr const char* kSignatureLabel = "Signature: ";
inline constexpr const char* kProgramLabel = "Program: ";
inline constexpr const char* kLinesLabel = "Lines: ";

}  // namespace msgtool

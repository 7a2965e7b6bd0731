// A paste into the window.
#pragma once

namespace mm {

// A paste, one character at a time (Unicode code points). Each one with a
// glyph is entered as ESC then it would be; CR, LF and CR LF go to the
// next row, a tab to the next tab stop. It stops in the last cell.
struct Paste {
  bool stopped = false;   // the last cell was reached, or row 20 left
  bool skipped = false;   // a character without a glyph was passed over
  bool after_cr = false;  // an LF now completes a CR LF
  bool wrapped = false;   // column 40 was just filled: a line break only ends the row
};
void paste_char(Paste& p, char32_t ch);
// Reads a paste that read_input began to its end and applies it.
void paste();
// Ends a paste: one beep when a character was skipped.
void paste_end(Paste& p);

}  // namespace mm

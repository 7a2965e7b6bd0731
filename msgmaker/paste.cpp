#include "msgmaker/editor.h"

#include <algorithm>

#include "console/pc/console.h"
#include "console/pc/cp437.h"

namespace mm {

namespace {

void line_break(Paste& p) {
  if (p.wrapped) {
    // The row was filled to column 40 and the position is on the next one.
    p.wrapped = false;
    return;
  }
  if (g.edit_y == kWinHeight) {
    bump();
    p.stopped = true;
    return;
  }
  g.edit_x = 1;
  ++g.edit_y;
}

}  // namespace

void paste_char(Paste& p, char32_t ch) {
  if (p.stopped) return;
  const bool lf_of_crlf = p.after_cr && ch == U'\n';
  p.after_cr = ch == U'\r';
  if (lf_of_crlf) return;
  if (ch == U'\r' || ch == U'\n') {
    line_break(p);
    return;
  }
  p.wrapped = false;
  if (ch == U'\t') {
    // A terminal's tab stops, every 8 columns; past the last one a tab goes to
    // the last column, as a terminal's does at its right margin.
    g.edit_x = static_cast<int16_t>(std::min(kWinWidth, (g.edit_x - 1) / 8 * 8 + 9));
    return;
  }
  const int code = con::unicode_to_cp437(ch);
  if (code < 0) {
    p.skipped = true;
    return;
  }
  const bool last = g.edit_x == kWinWidth && g.edit_y == kWinHeight;
  enter_literal(static_cast<uint8_t>(code));  // beeps in the last cell
  if (last) p.stopped = true;
  else p.wrapped = g.edit_x == 1;
}

void paste_end(Paste& p) {
  if (p.skipped) bump();
  p = Paste{};
}

void paste() {
  Paste p;
  char32_t ch;
  while (con::read_paste_char(ch)) paste_char(p, ch);
  paste_end(p);
}

}  // namespace mm

#include "msgmaker/editor.h"

#include <algorithm>
#include <iterator>

#include "console/pc/console.h"
#include "console/pc/cp437.h"

namespace mm {

namespace {

// A terminal's tab stops inside the window; past the last one a tab goes
// to the last column, as a terminal's does at its right margin.
constexpr int kTabStops[] = {9, 17, 25, 33};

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

void tab() {
  const int* stop = std::upper_bound(std::begin(kTabStops), std::end(kTabStops), g.edit_x);
  g.edit_x = static_cast<int16_t>(stop == std::end(kTabStops) ? kWinWidth : *stop);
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
    tab();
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

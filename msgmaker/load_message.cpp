#include "console/pc/console.h"
#include "msgmaker/editor.h"
#include "msgmaker/screen_layout.h"
#include "datafile/message_file.h"
#include "msgmaker/state.h"

namespace mm {

namespace {

void low_beep() {
  con::tone_on(kLowBeep.hz);
  con::wait_ms(kLowBeep.ms);
  con::tone_off();
}

}  // namespace

void load_message() {
  if (!read_message_file(g.lines).ok()) {
    low_beep();
    return;
  }
  // Every code goes straight into its cell, so 7, 8, 10 and 13 show as
  // their glyphs as after ESC, instead of acting on the console. Cell
  // (40, 20) keeps what it showed, as a redraw through the console would
  // have to, and the cursor ends there.
  g.lines[kLineCount].truncate(kLineWidth - 1);
  const uint8_t attr = con::state().text_attr;
  for (int y = 1; y <= kLineCount; ++y) {
    for (int x = 1; x <= g.lines[y].len; ++x) {
      set_win_char(x, y, g.lines[y].chars[x - 1]);
      con::set_cell_attr(win_screen_col(x), win_screen_row(y), attr);
    }
  }
  con::move_cursor(kWinWidth, kWinHeight);
}

}  // namespace mm

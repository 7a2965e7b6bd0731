#include "msgmaker/editor.h"

namespace mm {

Globals g;

namespace {

uint8_t* screen() { return con::video_memory(g.screen_base); }

}  // namespace

uint8_t win_char(int x, int y) { return screen()[win_cell_offset(x, y)]; }
void set_win_char(int x, int y, uint8_t c) { screen()[win_cell_offset(x, y)] = c; }
uint8_t overflow_char(int y) { return screen()[overflow_cell_offset(y)]; }
void set_overflow_char(int y, uint8_t c) { screen()[overflow_cell_offset(y)] = c; }

// Only the low byte counts: a colour screen of more than 25 rows is mode 259.
uint16_t choose_screen_base(uint16_t screen_mode) {
  return (screen_mode & 0xFF) == con::kMonoMode ? con::kMonoSegment : con::kColourSegment;
}

void draw_editor_screen() {
  con::State& cs = con::state();
  cs.settings = {.break_check = true, .eof_check = true, .snow_check = true, .direct_output = false};

  g.screen_base = choose_screen_base(cs.screen_mode);
  g.saved_attr = cs.text_attr;
  con::clear_window();

  // The title in row 1, the help from row 3 on.
  con::console_write("VORNtal2 Msg Maker");
  for (int r = 1; r < kHelpTop; ++r) con::console_line_end();
  for (const HelpLine& line : kHelpLines) {
    con::console_write(line.text);
    con::console_line_end();
  }

  // The last digit of each window column's number.
  con::move_cursor(win_screen_col(1), kRulerRow);
  for (int x = 1; x <= kWinWidth; ++x) con::console_write(static_cast<uint8_t>('0' + x % 10));

  for (int y = 1; y <= kWinHeight; ++y) {
    con::move_cursor(kLineNumberCol, win_screen_row(y));
    con::console_write_number(y, kLineNumberWidth);
  }

  // The chart goes straight into the cells, so control codes show as their glyphs too.
  for (int code = 0; code < kChartCodes; ++code) {
    const int r = kChartTop + code / kChartPerRow, c = kChartLeft + code % kChartPerRow;
    if (c == kChartLeft) {
      con::move_cursor(kChartLabelCol, r);
      con::console_write_number(code, kChartLabelWidth);
    }
    screen()[con::cell_offset(c, r)] = static_cast<uint8_t>(code);
    screen()[con::cell_offset(c, r) + 1] = kLightRed;  // on black
  }

  con::set_window(kWinLeft, kWinTop, kWinRight, kWinBottom);
  con::set_background(kBlue);
  con::set_foreground(kLightRed);
  con::clear_window();

  g.edit_x = g.edit_y = 0;
  g.done = false;
}

}  // namespace mm

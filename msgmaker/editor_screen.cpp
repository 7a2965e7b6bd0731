#include "console/console.h"
#include "msgmaker/msgmaker.h"

namespace mm {

Globals g;

namespace {

uint8_t* cell(int col, int row) {
  return con::video_memory(g.screen_base) + (row - 1) * con::kRowBytes + (col - 1) * 2;
}

constexpr uint8_t kChartAttr = 12;

}  // namespace

const HelpLine kHelpLines[kHelpCount] = {
    {"ESC = Any char", 27, 0}, {"F1  = Center", 0, 59}, {"F5  = Load", 0, 63},
    {"F7  = Del line", 0, 65}, {"F8  = Ins line", 0, 66}, {"F10 = Exit", 0, 68},
};

uint8_t win_char(int x, int y) { return *cell(x + kWinLeft - 1, y + kWinTop - 1); }
void set_win_char(int x, int y, uint8_t c) { *cell(x + kWinLeft - 1, y + kWinTop - 1) = c; }

uint16_t choose_screen_base(uint16_t screen_mode) {
  return (screen_mode & 0xFF) == 7 ? con::kMonoSegment : con::kColourSegment;
}

void draw_editor_screen() {
  con::State& cs = con::state();
  cs.settings.break_check = true;
  cs.settings.eof_check = true;
  cs.settings.snow_check = true;
  cs.settings.direct_output = false;

  g.screen_base = choose_screen_base(cs.screen_mode);
  g.saved_attr = cs.text_attr;
  con::clear_window();

  con::console_write("VORNtal2 Msg Maker");
  con::console_line_end();
  con::console_line_end();
  for (const HelpLine& line : kHelpLines) {
    con::console_write(line.text);
    con::console_line_end();
  }

  for (int c = 20; c <= 59; ++c) {
    con::move_cursor(c, 2);
    con::console_write(static_cast<uint8_t>('0' + (c + 1) % 10));
  }

  for (int r = 3; r <= 22; ++r) {
    con::move_cursor(17, r);
    con::console_write_number(r - 2, 2);
  }

  // The chart is written straight into the cells, so control codes show
  // as their glyphs too.
  int code = 0;
  for (int r = 4; r <= 25; ++r) {
    if (code <= 255) {
      con::move_cursor(62, r);
      con::console_write_number(code, 3);
    }
    for (int c = 65; c <= 80; ++c) {
      if (code > 255) break;
      cell(c, r)[0] = static_cast<uint8_t>(code);
      cell(c, r)[1] = kChartAttr;
      ++code;
    }
  }

  con::set_window(kWinLeft, kWinTop, kWinLeft + kWinWidth - 1, kWinTop + kWinHeight - 1);
  con::set_background(1);
  con::set_foreground(12);
  con::clear_window();

  g.edit_x = 0;
  g.edit_y = 0;
  g.done = false;
}

}  // namespace mm

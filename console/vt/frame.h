// Brings a terminal from what it shows (the mirror) to the console's cells,
// sending only the cells that changed; or shows the notice instead of the
// picture while the terminal is too small. Pure: the bytes go to a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/pc/console.h"
#include "console/vt/colour_way.h"
#include "console/pc/viewport.h"
#include "textutil/textutil.h"

namespace con {

// Room for a whole screen redrawn with a colour change at every cell, in
// 24-bit colour (some 40 bytes a cell).
using OutBuf = textutil::OutBuf<1 << 17>;

// Mirror::cur_x after a glyph in the last column: the cursor stands on it
// with a wrap pending.
constexpr int kWrapPending = kCols + 1;

struct Mirror {
  uint8_t cells[kScreenBytes];
  bool valid = false;       // false: the next frame redraws everything
  int cur_x = 0, cur_y = 0; // terminal cursor, 1-based; 0 = unknown, kWrapPending
  int attr = -1;            // colours the terminal draws with; -1 = unknown
  bool utf8 = true;         // false: ASCII stand-ins for the glyphs
  bool rep = false;         // the terminal repeats the last glyph (CSI n b)
  bool rep_wide = false;    // ... a non-ASCII one too (tmux repeats ASCII only)
  ColourWay colours = ColourWay::kTheme16;
  // The part of the screen shown: rows top .. top + rows - 1 on a terminal
  // of fewer than 25 rows, as terminal rows 1 .. rows.
  int top = 1;
  int rows = kRows;
  // What each code is drawn as on a UTF-8 terminal; null: its PC glyph.
  const char32_t* glyphs = nullptr;
};

// Appends to out what turns the mirror's picture into `cells` with the
// cursor at (cursor_col, cursor_row); the mirror then equals the cells.
void frame_encode(Mirror& m, const uint8_t* cells, int cursor_col, int cursor_row, OutBuf& out);

// Appends the colour sequence that changes the terminal from attribute
// `from` (-1 unknown) to `to`, the colours sent the given way: only the
// half of them that changed, when `from` is known.
void frame_sgr(int from, uint8_t to, OutBuf& out, ColourWay way = ColourWay::kTheme16);

// Appends code c as the terminal draws it: its glyph in UTF-8, or its ASCII
// stand-in.
void frame_put_glyph(const Mirror& m, uint8_t c, OutBuf& out);

// Appends a cursor move from the mirror's position to (col, row).
void frame_move(Mirror& m, int col, int row, OutBuf& out);

// Clears the terminal of cols x rows and writes the notice's lines from its
// top left: in the terminal's own colours when the PC's go as its 16, else
// light grey on black the given way, every cell painted.
void notice_encode(int cols, int rows, OutBuf& out, ColourWay way = ColourWay::kTheme16);

}  // namespace con

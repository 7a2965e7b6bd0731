// Brings a terminal from what it shows (the mirror) to the console's cells, sending only the cells that changed, or
// shows the too-small notice; and the colours and glyphs it sends, chosen from what is known of the terminal. Pure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/pc/console.h"
#include "console/pc/viewport.h"
#include "textutil/textutil.h"

namespace con {

// How the PC's 16 colours go to a terminal.
enum class ColourWay : uint8_t {
  kTheme16,  // as its own 16, whatever its theme makes of them: SGR 30-37, 90-97, 40-47
  kCube256,  // the nearest entries of the 256-colour cube: SGR 38;5;n and 48;5;n
  kDirect24, // the VGA values: SGR 38;2;r;g;b and 48;2;r;g;b
};

struct Rgb {
  uint8_t r, g, b;
};

extern const Rgb kVgaPalette[16];

// What the terminal's description says it can draw, from COLORTERM, TERM, TMUX and STY (null when unset), or from the
// process's own environment.
ColourWay colour_way_choose(const char* colorterm, const char* term, const char* tmux, const char* sty,
                            bool linux_console);
ColourWay colour_way_from_environment(bool linux_console);

// The entry of the 256-colour palette (16-255: the cube and the grey ramp, the same in every theme) nearest to PC
// colour pc, and the RGB value of entry n.
int colour_cube_index(int pc);
Rgb colour_cube_rgb(int n);

// What keeps a terminal from showing every PC glyph in one cell: a console font without some of them, or glyphs it
// draws two cells wide.
struct GlyphLimits {
  bool lacks[256] = {};
  bool wide[256] = {};
  bool drawable(char32_t cp) const;  // ASCII, or a PC glyph without either limit
};

// Marks every glyph that is not among the font's n code points as lacking.
void glyphs_font_has(GlyphLimits& limits, const char32_t* font, std::size_t n);

// The code point to draw for each code: its PC glyph when drawable, else the closest drawable stand-in (another box
// piece, a similar sign), else the ASCII stand-in.
void glyphs_choose(const GlyphLimits& limits, char32_t out[256]);

// Codes whose glyph some terminals draw two cells wide, in ascending order: what the start-up probe measures.
const uint8_t* glyphs_width_candidates(std::size_t& count);

// Room for a whole screen redrawn with a colour change at every cell, in 24-bit colour (some 40 bytes a cell).
using OutBuf = textutil::OutBuf<1 << 17>;

struct Mirror {
  uint8_t cells[kScreenBytes];
  bool valid = false;       // false: the next frame redraws everything
  int cur_x = 0, cur_y = 0; // terminal cursor, 1-based; 0 = unknown, kCols + 1: wrap pending
  int attr = -1;            // colours the terminal draws with; -1 = unknown
  bool utf8 = true;         // false: ASCII stand-ins for the glyphs
  bool rep = false;         // the terminal repeats the last glyph (CSI n b)
  bool rep_wide = false;    // ... a non-ASCII one too (tmux repeats ASCII only)
  ColourWay colours = ColourWay::kTheme16;
  int top = 1;  // on a terminal of fewer than 25 rows, screen rows top .. top + rows - 1 are shown
  int rows = kRows;
  const char32_t* glyphs = nullptr;  // what each code is drawn as on a UTF-8 terminal; null: its PC glyph
};

// Appends what turns the mirror's picture into `cells` with the cursor at (cursor_col, cursor_row).
void frame_encode(Mirror& m, const uint8_t* cells, int cursor_col, int cursor_row, OutBuf& out);

// Appends the colour sequence from attribute `from` (-1 unknown) to `to`: only the half that changed, when known.
void frame_sgr(int from, uint8_t to, OutBuf& out, ColourWay way = ColourWay::kTheme16);

// Appends code c as the terminal draws it: its glyph in UTF-8, or its ASCII stand-in.
void frame_put_glyph(const Mirror& m, uint8_t c, OutBuf& out);

// Appends a cursor move from the mirror's position to (col, row).
void frame_move(Mirror& m, int col, int row, OutBuf& out);

// Clears the terminal of cols x rows and writes the notice's lines from its top left: in the terminal's own colours
// when the PC's go as its 16, else light grey on black the given way, every cell painted.
void notice_encode(int cols, int rows, OutBuf& out, ColourWay way = ColourWay::kTheme16);

}  // namespace con

#include "console/vt/frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/pc/cp437.h"

namespace con {
namespace {

constexpr int kWrapPending = kCols + 1;  // Mirror::cur_x on a glyph in the last column, a wrap pending

// PC colour numbers list blue in bit 0 and red in bit 2; ANSI the reverse.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// One half of a cell's colours: the foreground (0-15) or the background.
void put_colour(int pc, bool fg, ColourWay way, OutBuf& out) {
  switch (way) {
    case ColourWay::kTheme16:
      out.put_number((fg ? (pc < 8 ? 30 : 90) : 40) + ansi_colour(pc & 7));
      return;
    case ColourWay::kCube256:
      out.put(fg ? "38;5;" : "48;5;");
      out.put_number(colour_cube_index(pc));
      return;
    case ColourWay::kDirect24: {
      const Rgb& c = kVgaPalette[pc & 15];
      out.put(fg ? "38;2" : "48;2");
      for (const int v : {c.r, c.g, c.b}) {
        out.put(';');
        out.put_number(v);
      }
      return;
    }
  }
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Bytes of CSI [n] F, the count left out when it is 1.
int rel_cost(int n) { return n == 0 ? 0 : n == 1 ? 3 : 3 + digits(n); }

void put_rel(int n, char final, OutBuf& out) {
  if (n == 0) return;
  out.put("\x1b[");
  if (n > 1) out.put_number(n);
  out.put(final);
}

// The last column the glyph at `col` can be repeated over: of cells alike in code and colours, the last changed one
// (col itself when none). Never past the row's end, so a repeat wraps no line.
int repeat_run_end(const Mirror& m, const uint8_t* cells, int base, int col) {
  const int at = base + (col - 1) * kCellBytes;
  int last = col;
  for (int c = col + 1; c <= kCols; ++c) {
    const int a = base + (c - 1) * kCellBytes;
    if (cells[a] != cells[at] || cells[a + 1] != cells[at + 1]) break;
    if (m.cells[a] != cells[a] || m.cells[a + 1] != cells[a + 1]) last = c;
  }
  return last;
}

}  // namespace

void frame_put_glyph(const Mirror& m, uint8_t c, OutBuf& out) {
  if (!m.utf8) {
    out.put(cp437_ascii_standin(c));
    return;
  }
  char u[4];
  const int n = m.glyphs ? utf8_encode(m.glyphs[c], u) : cp437_utf8(c, u);
  out.put(u, static_cast<std::size_t>(n));
}

void frame_sgr(int from, uint8_t to, OutBuf& out, ColourWay way) {
  if (from == to) return;
  const int fg = to & 15, bg = (to >> 4) & 7;
  const bool blink = (to & 0x80) != 0;
  const bool fresh = from < 0;  // unknown colours: a reset, then every half
  out.put(fresh ? "\x1b[0" : "\x1b[");
  bool first = !fresh;
  auto sep = [&] {
    if (!first) out.put(';');
    first = false;
  };
  if (fresh ? blink : ((from & 0x80) != 0) != blink) {
    sep();
    out.put(blink ? "5" : "25");
  }
  if (fresh || (from & 15) != fg) {
    // The Linux console keeps the intensity of 90-97 through 30-37: only 22 (or 0) turns it off.
    if (!fresh && way == ColourWay::kTheme16 && (from & 15) >= 8 && fg < 8) {
      sep();
      out.put("22");
    }
    sep();
    put_colour(fg, true, way, out);
  }
  if (fresh || ((from >> 4) & 7) != bg) {
    sep();
    put_colour(bg, false, way, out);
  }
  out.put('m');
}

void frame_move(Mirror& m, int col, int row, OutBuf& out) {
  if (m.cur_x == col && m.cur_y == row) return;
  // Absolute: CSI row ; col H, with the defaults of 1 left out.
  const int abs_cost = row == 1 && col == 1 ? 3 : 3 + digits(row) + (col != 1 ? 1 + digits(col) : 0);
  if (m.cur_x > 0 && m.cur_y > 0) {
    // Relative: up or down, then CR, BS or left or right. A CR first leaves a pending wrap for column 1 of the same row
    // on every terminal; CR LF goes to the next row's start (the target row is on the screen: LF never scrolls).
    const bool wrap = m.cur_x == kWrapPending;
    const int from_x = wrap ? 1 : m.cur_x;
    const int dy = row - m.cur_y, dx = col - from_x;
    const bool cr = !wrap && col == 1 && dx != 0;
    const bool bs = !wrap && !cr && dx == -1;
    const bool nl = col == 1 && dy == 1;
    const int vert = nl ? 1 : rel_cost(std::abs(dy));
    const int horiz = cr || bs ? 1 : rel_cost(std::abs(dx));
    const int cost = (wrap ? 1 : 0) + vert + (nl && !wrap ? 1 : nl ? 0 : horiz);
    if (cost < abs_cost) {
      if (wrap) out.put('\r');
      if (nl) {
        out.put(wrap ? "\n" : "\r\n");
      } else {
        put_rel(std::abs(dy), dy < 0 ? 'A' : 'B', out);
        if (cr || bs) {
          out.put(cr ? '\r' : '\b');
        } else {
          put_rel(std::abs(dx), dx < 0 ? 'D' : 'C', out);
        }
      }
      m.cur_x = col;
      m.cur_y = row;
      return;
    }
  }
  out.put("\x1b[");
  if (row != 1 || col != 1) {
    out.put_number(row);
    if (col != 1) {
      out.put(';');
      out.put_number(col);
    }
  }
  out.put('H');
  m.cur_x = col;
  m.cur_y = row;
}

void frame_encode(Mirror& m, const uint8_t* cells, int cursor_col, int cursor_row, OutBuf& out) {
  if (!m.valid) {
    // The erase clears what lies beyond the picture on a larger terminal; every cell is marked changed and drawn, as a
    // terminal without background colour erase (screen) would paint the picture's blanks its default background.
    frame_sgr(-1, 7, out, m.colours);
    m.attr = 7;
    out.put("\x1b[H\x1b[2J");
    for (int i = 0; i < kScreenBytes; i += 2) {
      m.cells[i] = cells[i];
      m.cells[i + 1] = static_cast<uint8_t>(~cells[i + 1]);
    }
    m.cur_x = m.cur_y = 1;
    m.valid = true;
  }
  // Screen rows top .. top + rows - 1 are terminal rows 1 .. rows.
  const int shown = std::min(m.rows, kRows);
  const int top = std::clamp(m.top, 1, kRows - shown + 1);
  for (int row = top; row < top + shown; ++row) {
    const int base = cell_offset(1, row);
    const int trow = row - top + 1;
    if (std::memcmp(m.cells + base, cells + base, kRowBytes) == 0) continue;
    for (int col = 1; col <= kCols; ++col) {
      const int at = base + (col - 1) * kCellBytes;
      if (std::memcmp(m.cells + at, cells + at, kCellBytes) == 0) continue;
      // A short run of unchanged cells in the same colours is cheaper to draw again than to jump over.
      if (m.cur_y == trow && m.cur_x > 0 && m.cur_x < col && col - m.cur_x <= 3) {
        const int from = base + (m.cur_x - 1) * kCellBytes;
        bool same = true;
        for (int a = from; a < at; a += kCellBytes)
          if (cells[a + 1] != m.attr || cells[a] >= 0x7F || cells[a] < 0x20) same = false;
        if (same) {
          for (int a = from; a < at; a += kCellBytes) out.put(static_cast<char>(cells[a]));
          m.cur_x = col;
        }
      }
      frame_move(m, col, trow, out);
      frame_sgr(m.attr, cells[at + 1], out, m.colours);
      m.attr = cells[at + 1];
      // Blanks go as text too: an erase (ECH) takes the current background only with background colour erase, which
      // screen leaves off by default.
      const std::size_t before = out.len;
      frame_put_glyph(m, cells[at], out);
      const int glyph_bytes = static_cast<int>(out.len - before);
      std::memcpy(m.cells + at, cells + at, kCellBytes);
      if (m.rep) {
        const int last = repeat_run_end(m, cells, base, col);
        const int n = last - col;
        // tmux repeats only an ASCII glyph: after another it draws nothing.
        if (n > 0 && 3 + digits(n) < n * glyph_bytes && (glyph_bytes == 1 || m.rep_wide)) {
          put_rel(n, 'b', out);  // n > 1: one repeat never pays
          const int from = base + col * kCellBytes;
          std::memcpy(m.cells + from, cells + from, static_cast<std::size_t>(n) * kCellBytes);
          col = last;  // the cursor stands after the run, as after its text
        }
      }
      // After the last column the terminal holds a pending wrap: the next glyph would go to the next row.
      m.cur_x = col == kCols ? kWrapPending : col + 1;
    }
  }
  frame_move(m, cursor_col, std::clamp(cursor_row - top + 1, 1, shown), out);
}

void notice_encode(int cols, int rows, OutBuf& out, ColourWay way) {
  NoticeLines lines;
  notice_lines(cols, rows, lines);
  // The terminal's own colours match the shell's text around it; in the PC's every cell is written, as an erase may
  // not take the background.
  const bool paint = way != ColourWay::kTheme16;
  out.put(paint ? "\x1b[H\x1b[2J" : "\x1b[0m\x1b[H\x1b[2J");
  if (paint) frame_sgr(-1, kPlainAttr, out, way);
  for (int row = 1; row <= (paint ? rows : lines.count); ++row) {
    if (row > 1) out.put("\r\n");
    const int len = row <= lines.count ? lines.len[row - 1] : 0;
    if (len > 0) out.put(lines.text + lines.at[row - 1], static_cast<std::size_t>(len));
    for (int col = len; paint && col < cols; ++col) out.put(' ');
  }
  if (!paint) return;
  const int last = lines.count > 0 ? lines.count : 1;
  out.put("\x1b[");
  out.put_number(last);
  out.put(';');
  out.put_number(lines.count > 0 ? lines.len[last - 1] + 1 : 1);
  out.put('H');
}

}  // namespace con

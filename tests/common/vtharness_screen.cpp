// The harness's screen read back: cells, rows, the cursor and the screen
// as a picture in PC attributes.
#include "tests/common/vtharness.h"

#include <cstdio>
#include <stdexcept>

namespace harness {
namespace {

constexpr uint32_t kWideRightHalf = 0xFFFFFFFFu;  // libvterm's mark for it

// Gives the palette index, -1 for a default colour and -2 for a direct RGB one. Defaults are
// tested first because libvterm flags them on top of an indexed or RGB type.
int colour_index(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

uint32_t rgb_of(const VTermColor& c) {
  return static_cast<uint32_t>(c.rgb.red) << 16 | static_cast<uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
}

// The sum of the squared channel differences; comparing distances needs no root.
int channel_distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) {
    const int x = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    d += x * x;
  }
  return d;
}

}  // namespace

// PC order, with blue in bit 0 and red in bit 2. The mask wraps n, so 16 gives black again.
uint32_t vga_rgb(int n) {
  static const uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kVga[n & 15];
}

// n must be at least 16, or a table index goes negative. 208 gives c = 192 and levels 5, 2 and 0,
// hence 0xFF8700; the greys start at 232 with 0x080808.
uint32_t palette256_rgb(int n) {
  if (n >= 232) return 0x010101u * static_cast<uint32_t>(8 + 10 * (n - 232));
  static const uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
  const int c = n - 16;
  return kLevel[c / 36] << 16 | kLevel[c / 6 % 6] << 8 | kLevel[c % 6];
}

int pc_colour_shown(int index, uint32_t rgb) {
  // The terminal's 16 have red in bit 0 and blue in bit 2, so those bits swap: 1 becomes 4, 3
  // becomes 6, 9 becomes 12.
  if (index >= 0 && index <= 15) return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
  for (int p = 0; p < 16; ++p) {
    if (index == -2 && rgb == vga_rgb(p)) return p;
    if (index >= 16 && index <= 255) {
      // An entry counts as p when it is the nearest to p's VGA value, the lowest on a tie. For p =
      // 7 (170 a channel) grey 248 (168) is 12 away and 145 (175) is 75 away, so 248 gives 7 and
      // 145 gives -1.
      int best = 16;
      for (int n = 17; n < 256; ++n)
        if (channel_distance(palette256_rgb(n), vga_rgb(p)) < channel_distance(palette256_rgb(best), vga_rgb(p)))
          best = n;
      if (best == index) return p;
    }
  }
  return -1;
}

void Term::check_pos(int col, int row) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) {
    throw std::out_of_range("Term: position (" + std::to_string(col) + "," +
                            std::to_string(row) + ") outside the screen");
  }
}

Cell Term::cell(int col, int row) const {
  check_pos(col, row);
  VTermScreenCell c{};
  // VTermPos takes the row first and counts from 0.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  Cell out{};
  if (c.chars[0] == kWideRightHalf) {
    out.ch = 0;
    out.width = 0;
  } else {
    // An empty cell reads as a space. Combining marks are left out here, while row_text keeps
    // them.
    out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.width = c.width;
  }
  out.fg = colour_index(c.fg);
  out.bg = colour_index(c.bg);
  out.fg_rgb = out.fg == -2 ? rgb_of(c.fg) : 0;
  out.bg_rgb = out.bg == -2 ? rgb_of(c.bg) : 0;
  out.blink = c.attrs.blink != 0;
  out.bold = c.attrs.bold != 0;
  return out;
}

std::string Term::row_text(int row) const {
  check_pos(1, row);
  std::string s;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &c);
    if (c.chars[0] == kWideRightHalf) continue;
    if (c.chars[0] == 0) {
      s.push_back(' ');
      continue;
    }
    // A cell with every slot in use has no closing zero, hence the bound as well.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
      s += utf8(static_cast<char32_t>(c.chars[i]));
    }
  }
  return s;
}

std::string Term::screen_dump() const {
  std::string s;
  for (int row = 1; row <= rows_; ++row) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", row);
    s += num;
    s += row_text(row);
    s += "|\n";
  }
  const auto [col, row] = cursor();
  s += "cursor at col " + std::to_string(col) + ", row " + std::to_string(row) + "\n";
  return s;
}

// Column first and counted from 1, the reverse of VTermPos.
std::pair<int, int> Term::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.col + 1, pos.row + 1};
}

namespace {

}  // namespace

Picture picture_of(const Term& t, const AttrKey& key) {
  Picture p;
  for (int r = 1; r <= t.rows(); ++r) {
    std::u32string glyphs;
    std::string attrs;
    for (int c = 1; c <= t.cols(); ++c) {
      const Cell cell = t.cell(c, r);
      // One entry per cell, the 0 of a wide glyph's right half included, so glyphs and attrs line
      // up by column.
      glyphs.push_back(cell.ch);
      const int fg = pc_colour_shown(cell.fg, cell.fg_rgb), bg = pc_colour_shown(cell.bg, cell.bg_rgb);
      // Blink takes bit 7, which leaves the background three bits, and bold has no bit at all.
      // White on blue is 15 | 1 << 4 = 0x1F, blinking 0x9F; what does not fit goes to letter_of as
      // -1.
      const bool pc = fg >= 0 && bg >= 0 && bg <= 7 && !cell.bold;
      const int attr = pc ? fg | bg << 4 | (cell.blink ? 0x80 : 0) : -1;
      attrs.push_back(letter_of(key, attr));
    }
    p.glyphs.push_back(glyphs);
    p.attrs.push_back(attrs);
  }
  p.cursor_col = t.cursor().first;
  p.cursor_row = t.cursor().second;
  return p;
}

}  // namespace harness

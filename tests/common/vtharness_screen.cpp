// The harness's screen read back: cells, rows, the cursor and the screen
// as a picture in PC attributes.
#include "tests/common/vtharness.h"

#include <cstdio>
#include <stdexcept>

namespace harness {
namespace {

constexpr uint32_t kWideRightHalf = 0xFFFFFFFFu;  // libvterm's mark for it

int colour_index(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

}  // namespace

void Term::check_pos(int col, int row) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) {
    throw std::out_of_range("Term: position (" + std::to_string(col) + "," +
                            std::to_string(row) + ") outside the screen");
  }
}

Cell Term::cell(int col, int row) const {
  check_pos(col, row);
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  Cell out{};
  if (c.chars[0] == kWideRightHalf) {
    out.ch = 0;
    out.width = 0;
  } else {
    out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.width = c.width;
  }
  out.fg = colour_index(c.fg);
  out.bg = colour_index(c.bg);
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

std::pair<int, int> Term::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.col + 1, pos.row + 1};
}

namespace {

// A palette index as a PC colour number: blue and red trade places.
int pc_colour(int index) { return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2); }

}  // namespace

Picture picture_of(const Term& t, const AttrKey& key) {
  Picture p;
  for (int r = 1; r <= t.rows(); ++r) {
    std::u32string glyphs;
    std::string attrs;
    for (int c = 1; c <= t.cols(); ++c) {
      const Cell cell = t.cell(c, r);
      glyphs.push_back(cell.ch);
      const bool pc = cell.fg >= 0 && cell.fg <= 15 && cell.bg >= 0 && cell.bg <= 7 && !cell.bold;
      const int attr = pc ? pc_colour(cell.fg) | pc_colour(cell.bg) << 4 | (cell.blink ? 0x80 : 0) : -1;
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

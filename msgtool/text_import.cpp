#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/pc/cp437.h"
#include "msgtool/msgtool.h"
#include "textutil/textutil.h"

namespace msgtool {

void set_error(InputError& err, int line, int column, const char* fmt, ...) {
  err.line = line;
  err.column = column;
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(err.reason, sizeof err.reason, fmt, args);
  va_end(args);
}

void canvas_start(Canvas& c, int left, int top, bool crop) {
  c.left = left;
  c.top = top;
  c.crop = crop;
  canvas_clear(c);
}

void canvas_clear(Canvas& c) {
  for (auto& row : c.cells)
    for (auto& cell : row) cell = textutil::kBlank;
  c.width = c.height = 0;
  c.out_row = c.out_col = 0;
}

void canvas_put(Canvas& c, int row, int col, uint8_t code) {
  const int y = row - c.top, x = col - c.left;
  const bool inside = y >= 0 && y < kCanvasRows && x >= 0 && x < kCanvasCols;
  if (inside) c.cells[y][x] = code;
  // Blanks hold nothing the message could keep: they widen nothing.
  if (code == textutil::kBlank) return;
  if (col > c.width) c.width = col;
  if (row > c.height) c.height = row;
  if (!inside && c.out_row == 0) c.out_row = row, c.out_col = col;
}

bool canvas_fits(const Canvas& c, InputError& err) {
  if (c.crop || c.out_row == 0) return true;
  const char* what = c.out_row >= c.top + kCanvasRows ? "more than 20 rows" : "the row is longer than 40 characters";
  set_error(err, c.out_row, c.out_col, "%s (the picture is %d wide and %d tall: --crop takes its top left 40x20, --at COL,ROW another part)",
            what, c.width, c.height);
  return false;
}

int glyph_code(const uint8_t* p, std::size_t n, int line, int col, bool cp437_hint, uint8_t& code, InputError& err) {
  char32_t u = 0;
  const int len = con::utf8_decode(p, n, u);
  if (len == 0) {
    set_error(err, line, col, "not UTF-8 (byte 0x%02X)%s", p[0], cp437_hint ? "; --cp437 reads PC bytes" : "");
    return 0;
  }
  const int c = u == kNulStandIn ? 0 : u == kFFStandIn ? 255 : con::unicode_to_cp437(u);
  if (c < 0) {
    set_error(err, line, col, "U+%04X is none of the 256 PC glyphs", static_cast<unsigned>(u));
    return 0;
  }
  code = static_cast<uint8_t>(c);
  return len;
}

char32_t export_char(uint8_t c) {
  if (c == 0) return kNulStandIn;
  if (c == 255) return kFFStandIn;
  return con::cp437_to_unicode(c);
}

bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err, ArtEncoding art) {
  if (kind == InputKind::kAnsi) {
    Sauce sauce;
    return read_ansi_art(data, n, art, c, err, sauce);
  }
  canvas_clear(c);
  std::size_t i = 0;
  // A byte order mark, as some editors write at the start of UTF-8 text.
  if (kind == InputKind::kUtf8 && n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  int line = 1, col = 1;
  while (i < n) {
    if (data[i] == '\n' || (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n')) {
      i += data[i] == '\r' ? 2 : 1;
      ++line;
      col = 1;
      continue;
    }
    uint8_t code = data[i];
    int len = 1;
    if (kind == InputKind::kUtf8) {
      len = glyph_code(data + i, n - i, line, col, true, code, err);
      if (len == 0) return false;
    }
    canvas_put(c, line, col, code);
    i += static_cast<std::size_t>(len);
    ++col;
  }
  return canvas_fits(c, err);
}

bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err) {
  out.len = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const std::size_t n = std::strlen(text);
  int col = 1;
  for (std::size_t i = 0; i < n; ++col) {
    uint8_t code = 0;
    const int len = glyph_code(p + i, n - i, 1, col, false, code, err);
    if (len == 0) return false;
    if (static_cast<std::size_t>(col) > max) {
      set_error(err, 1, col, "longer than %d characters", static_cast<int>(max));
      return false;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace msgtool

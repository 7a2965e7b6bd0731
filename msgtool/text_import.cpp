#include <cstdarg>
#include <cstdio>

#include "console/pc/cp437.h"
#include "msgtool/canvas.h"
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

void canvas_clear(Canvas& c) {
  for (auto& row : c.cells)
    for (auto& cell : row) cell = textutil::kBlank;
}

bool canvas_put(Canvas& c, int row, int col, uint8_t code, InputError& err) {
  if (row <= kCanvasRows && col <= kCanvasCols) {
    c.cells[row - 1][col - 1] = code;
    return true;
  }
  // Blanks past the window's edge hold nothing the message could keep.
  if (code == textutil::kBlank) return true;
  if (row > kCanvasRows)
    set_error(err, row, col, "more than %d rows", kCanvasRows);
  else
    set_error(err, row, col, "the row is longer than %d characters", kCanvasCols);
  return false;
}

int canvas_last_row(const Canvas& c) {
  for (int r = kCanvasRows; r >= 1; --r)
    for (uint8_t cell : c.cells[r - 1])
      if (cell != textutil::kBlank) return r;
  return 0;
}

int code_of(char32_t u) {
  if (u == kNulStandIn) return 0;
  if (u == kFFStandIn) return 255;
  return con::unicode_to_cp437(u);
}

char32_t export_char(uint8_t c) {
  if (c == 0) return kNulStandIn;
  if (c == 255) return kFFStandIn;
  return con::cp437_to_unicode(c);
}

int utf8_next(const uint8_t* p, std::size_t n, char32_t& u) {
  const uint8_t b = p[0];
  int len;
  char32_t min;
  if (b < 0x80) {
    u = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2, min = 0x80, u = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, min = 0x800, u = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, u = b & 0x07;
  } else {
    return 0;
  }
  if (n < static_cast<std::size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    u = (u << 6) | (p[i] & 0x3F);
  }
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return len;
}

bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err) {
  if (kind == InputKind::kAnsi) return read_ansi_art(data, n, c, err);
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
    int code = data[i];
    int len = 1;
    if (kind == InputKind::kUtf8) {
      char32_t u = 0;
      len = utf8_next(data + i, n - i, u);
      if (len == 0) {
        set_error(err, line, col, "not UTF-8 (byte 0x%02X); --cp437 reads PC bytes", data[i]);
        return false;
      }
      code = code_of(u);
      if (code < 0) {
        set_error(err, line, col, "U+%04X is none of the 256 PC glyphs", static_cast<unsigned>(u));
        return false;
      }
    }
    if (!canvas_put(c, line, col, static_cast<uint8_t>(code), err)) return false;
    i += static_cast<std::size_t>(len);
    ++col;
  }
  return true;
}

bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err) {
  out.len = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  std::size_t n = 0;
  while (p[n] != 0) ++n;
  int col = 1;
  for (std::size_t i = 0; i < n; ++col) {
    char32_t u = 0;
    const int len = utf8_next(p + i, n - i, u);
    if (len == 0) {
      set_error(err, 1, col, "not UTF-8 (byte 0x%02X)", p[i]);
      return false;
    }
    const int code = code_of(u);
    if (code < 0) {
      set_error(err, 1, col, "U+%04X is none of the 256 PC glyphs", static_cast<unsigned>(u));
      return false;
    }
    if (static_cast<std::size_t>(col) > max) {
      set_error(err, 1, col, "longer than %d characters", static_cast<int>(max));
      return false;
    }
    out.push_back(static_cast<uint8_t>(code));
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace msgtool

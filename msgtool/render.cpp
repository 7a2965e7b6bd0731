#include "msgtool/msgtool.h"

#include <algorithm>
#include <cstdio>

#include "console/pc/cp437.h"
#include "textutil/textutil.h"

namespace msgtool {

namespace {

// The window's colours: light red (12) on blue (1), as the editor draws it.
constexpr int kWindowAttr = 1 << 4 | 12;

void put_char(char32_t u) {
  char b[4];
  out_text({b, static_cast<std::size_t>(con::utf8_encode(u, b))});
}

// Each code as its glyph, or as its ASCII look-alike.
void put_glyphs(std::string_view codes, bool ascii) {
  for (const char ch : codes) {
    const auto code = static_cast<uint8_t>(ch);
    put_char(ascii ? static_cast<char32_t>(con::cp437_ascii_standin(code)) : con::cp437_to_unicode(code));
  }
}

const char* noun(int n, const char* one, const char* many) { return n == 1 || n == -1 ? one : many; }

// Codes ANSI art viewers take as controls (BEL, BS, tab, LF, CR, SUB, ESC), written as ESC [ code s and a blank.
bool control_in_art(uint8_t c) { return (c >= 7 && c <= 10) || c == '\r' || c == 0x1A || c == 0x1B; }

// The rows the save dialogue wrote: a text ending in a full row that ends in a blank had a blank row after it, trimmed.
int saved_rows(const mm::Contents& c) {
  const int n = c.text_length;
  if (n <= 0) return 1;
  if (n >= kCanvasRows * kCanvasCols) return kCanvasRows;
  const int full = n / kCanvasCols;
  if (n % kCanvasCols != 0) return full + 1;
  const textutil::Str255& last = c.lines[full];
  return last.len == kCanvasCols && last.chars[kCanvasCols - 1] == textutil::kBlank ? full + 1 : full;
}

}  // namespace

void render_show(const mm::Contents& c, bool ascii) {
  out_text("Signature: ");
  put_glyphs(c.signature.view(), ascii);
  out_text("\nProgram:   ");
  put_glyphs(c.exec_name.view(), ascii);
  // The text's figures after the name's full width (79 columns at most), then the ruler.
  char figures[160];
  std::snprintf(figures, sizeof figures, "%*s Text: %d %s, %d %s\n  |---------+---------+---------+---------+|\n",
                std::max(0, mm::kExecNameSize - static_cast<int>(c.exec_name.len)), "", c.text_length,
                noun(c.text_length, "character", "characters"), c.rows, noun(c.rows, "row", "rows"));
  out_text(figures);
  for (int y = 1; y <= kCanvasRows; ++y) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", y);
    out_text(number);
    out_colour(kWindowAttr);
    put_glyphs(c.lines[y].view(), ascii);
    out_colour(-1);
    out_text("|\n");
  }
}

void render_export(const mm::Contents& c) {
  for (int y = 1; y <= c.rows; ++y) {
    const textutil::Str255 row = textutil::trim_right(c.lines[y]);
    for (int i = 0; i < row.len; ++i) put_char(export_char(row.chars[i]));
    out_text("\n");
  }
}

void render_export_ansi(const mm::Contents& c) {
  std::size_t size = 0;
  const auto put = [&size](std::string_view s) {
    out_text(s);
    size += s.size();
  };
  // Bold red is light red to ANSI.SYS and the viewers after it.
  put("\x1b[0;1;31;44m");
  for (int y = 1; y <= kCanvasRows; ++y) {
    for (int x = 0; x < kCanvasCols; ++x) {
      const uint8_t code = x < c.lines[y].len ? c.lines[y].chars[x] : textutil::kBlank;
      if (control_in_art(code)) {
        char seq[12];
        put({seq, static_cast<std::size_t>(std::snprintf(seq, sizeof seq, "\x1b[%ds ", code))});
      } else {
        put({reinterpret_cast<const char*>(&code), 1});
      }
    }
    put("\r\n");
  }
  put("\x1b[0m");

  sauce_write(size, {.signature = c.signature, .program = c.exec_name, .lines = saved_rows(c)});
}

}  // namespace msgtool

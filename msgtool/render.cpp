#include "msgtool/render.h"

#include <cstdio>

#include "console/pc/cp437.h"
#include "msgtool/canvas.h"
#include "msgtool/output.h"
#include "textutil/textutil.h"

namespace msgtool {

namespace {

void put_char(char32_t u) {
  char b[4];
  out_text({b, static_cast<std::size_t>(con::utf8_encode(u, b))});
}

template <std::size_t Cap>
void put_glyphs(const textutil::PString<Cap>& s) {
  for (int i = 0; i < s.len; ++i) put_char(con::cp437_to_unicode(s.chars[i]));
}

void put_count(int n, const char* one, const char* many) {
  char b[48];
  std::snprintf(b, sizeof b, "%d %s", n, n == 1 || n == -1 ? one : many);
  out_text(b);
}

}  // namespace

void render_show(const mm::Contents& c) {
  out_text("Signature: ");
  put_glyphs(c.signature);
  out_text("\nProgram:   ");
  put_glyphs(c.exec_name);
  out_text("\nText:      ");
  put_count(c.text_length, "character", "characters");
  out_text(", ");
  put_count(c.rows, "row", "rows");
  out_text("\n  |");
  for (int p = 1; p <= kCols; ++p) out_text(p % 10 == 0 ? "+" : "-");
  out_text("|\n");
  for (int y = 1; y <= kRows; ++y) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", y);
    out_text(number);
    out_colour(kWindowAttr);
    put_glyphs(c.lines[y]);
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

}  // namespace msgtool

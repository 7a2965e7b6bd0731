// The readers of text and ANSI art (.ans) into the message's rows, and of the fields typed on the command line.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/pc/cp437.h"
#include "msgtool/msgtool.h"
#include "textutil/textutil.h"

namespace msgtool {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kMaxParams = 8;
constexpr int kMaxParam = 9999;
constexpr int kDefaultWidth = 80;
constexpr char32_t kNulStandIn = 0x2400;  // SYMBOL FOR NULL, for code 0
constexpr char32_t kFFStandIn = 0x2423;   // OPEN BOX, for code 255

// Sets err; returns false.
[[gnu::format(printf, 4, 5)]] bool set_error(InputError& err, int line, int column, const char* fmt, ...) {
  err.line = line;
  err.column = column;
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(err.reason, sizeof err.reason, fmt, args);
  va_end(args);
  return false;
}

// All blank again (the picture's whole screen cleared).
void canvas_clear(Canvas& c) {
  for (auto& row : c.cells) std::fill(std::begin(row), std::end(row), textutil::kBlank);
  c.width = c.height = c.out_row = c.out_col = 0;
}

void canvas_put(Canvas& c, int row, int col, uint8_t code) {
  const int y = row - c.top, x = col - c.left;
  const bool inside = y >= 0 && y < kCanvasRows && x >= 0 && x < kCanvasCols;
  if (inside) c.cells[y][x] = code;
  // Blanks hold nothing the message could keep: they widen nothing.
  if (code == textutil::kBlank) return;
  c.width = std::max(c.width, col);
  c.height = std::max(c.height, row);
  if (!inside && c.out_row == 0) c.out_row = row, c.out_col = col;
}

// Whether the picture fits the part (with the picture's size in err if not).
bool canvas_fits(const Canvas& c, InputError& err) {
  if (c.crop || c.out_row == 0) return true;
  const char* what = c.out_row >= c.top + kCanvasRows ? "more than 20 rows" : "the row is longer than 40 characters";
  return set_error(err, c.out_row, c.out_col, "%s (the picture is %d wide and %d tall: "
                   "--crop takes its top left 40x20, --at COL,ROW another part)", what, c.width, c.height);
}

// The code of the UTF-8 character at p (a PC glyph or a stand-in) and its length; 0 with err set (`cp437_hint`: the
// message says --cp437 reads PC bytes).
int glyph_code(const uint8_t* p, std::size_t n, int line, int col, bool cp437_hint, uint8_t& code, InputError& err) {
  char32_t u = 0;
  const int len = con::utf8_decode(p, n, u);
  const char* hint = cp437_hint ? "; --cp437 reads PC bytes" : "";
  if (len == 0) return set_error(err, line, col, "not UTF-8 (byte 0x%02X)%s", p[0], hint);
  const int c = u == kNulStandIn ? 0 : u == kFFStandIn ? 255 : con::unicode_to_cp437(u);
  if (c < 0) return set_error(err, line, col, "U+%04X is none of the 256 PC glyphs", static_cast<unsigned>(u));
  code = static_cast<uint8_t>(c);
  return len;
}

struct Sequence {
  char priv = 0;  // '?', '<', '=' or '>' before the parameters, else 0
  int params[kMaxParams] = {};
  int count = 0;
  char final = 0;
  std::size_t length = 0;  // bytes from the ESC on
};

// Parses the ESC [ sequence at p; false when the data ends inside it or it is malformed.
bool parse_csi(const uint8_t* p, std::size_t n, Sequence& s) {
  std::size_t i = 2;
  if (i < n && (p[i] == '?' || p[i] == '<' || p[i] == '=' || p[i] == '>')) s.priv = static_cast<char>(p[i++]);
  bool in_param = false;
  for (; i < n; ++i) {
    const uint8_t b = p[i];
    if ((b >= '0' && b <= '9') || b == ';') {
      if (!in_param && s.count < kMaxParams) s.params[s.count++] = 0;
      in_param = b != ';';
      if (in_param) s.params[s.count - 1] = std::min(s.params[s.count - 1] * 10 + (b - '0'), kMaxParam);
    } else {
      s.final = static_cast<char>(b);
      s.length = i + 1;
      return b >= 0x40 && b <= 0x7E;
    }
  }
  return false;
}

int param(const Sequence& s, int i, int fallback) {
  return i < s.count && s.params[i] != 0 ? s.params[i] : fallback;
}

struct Pen {
  int row = 1, col = 1, saved_row = 1, saved_col = 1;
  int width = 0;  // the columns of the screen drawn on
  int code = -1;  // the code export gave the next cell, for one it cannot write as a byte
};

// Applies one CSI sequence; false with err set for one not followed.
bool apply(const Sequence& s, const uint8_t* p, Pen& pen, Canvas& c, InputError& err) {
  const int n = param(s, 0, 1);
  // Mode switches (line wrap, iCE colours): nothing is drawn.
  if (s.priv != 0 && (s.final == 'h' || s.final == 'l')) return true;
  if (s.priv == 0) {
    switch (s.final) {
      case 'm': return true;  // colours and blink: dropped
      case 'A': pen.row = std::max(1, pen.row - n); return true;
      case 'B': pen.row += n; return true;
      case 'C': pen.col = std::min(pen.width, pen.col + n); return true;
      case 'D': pen.col = std::max(1, pen.col - n); return true;
      case 'H':
      case 'f':
        pen.row = param(s, 0, 1);
        pen.col = std::min(pen.width, param(s, 1, 1));
        return true;
      case 's':
        // With one parameter, export's form for a code viewers take as a control (BEL, BS, tab, LF, CR, SUB,
        // ESC): the blank drawn next stands for it. Viewers take it as the plain save.
        if (s.count == 1 && s.params[0] > 255) break;
        if (s.count == 1) pen.code = s.params[0];
        pen.saved_row = pen.row, pen.saved_col = pen.col;
        return true;
      case 'u':
        pen.row = pen.saved_row, pen.col = pen.saved_col;
        return true;
      case 'J':
        if (s.count != 1 || s.params[0] != 2) break;
        canvas_clear(c);
        pen.row = pen.col = 1;
        return true;
      case 'K':
        if (s.count != 0 && s.params[0] != 0) break;
        for (int x = pen.col; x <= pen.width; ++x) canvas_put(c, pen.row, x, textutil::kBlank);
        return true;
      default: break;
    }
  }
  // The sequence as it stands, ESC shown as "ESC", cut at 47 characters.
  const int shown = static_cast<int>(std::min<std::size_t>(s.length - 1, 44));
  return set_error(err, pen.row, pen.col, "ESC%.*s is not supported in ANSI art", shown,
                   reinterpret_cast<const char*>(p + 1));
}

// Whether the picture's bytes are UTF-8 holding characters beyond ASCII.
bool looks_utf8(const uint8_t* p, std::size_t n) {
  bool beyond = false;
  for (std::size_t i = 0; i < n;) {
    char32_t u = 0;
    const int len = con::utf8_decode(p + i, n - i, u);
    if (len == 0) return false;
    beyond = beyond || len > 1;
    i += static_cast<std::size_t>(len);
  }
  return beyond;
}

// The picture n bytes draw. CR goes to column 1 (in text only before LF: a lone CR is a glyph). In art, ESC starts a
// sequence and every other byte is a glyph, tab, BEL and BS too; past the last column, as terminals wrap, the next row.
bool draw_picture(const uint8_t* data, std::size_t n, bool utf8, bool art, int width, Canvas& c, InputError& err) {
  Pen pen{.width = width};
  for (std::size_t i = 0; i < n;) {
    const uint8_t b = data[i];
    if (b == '\n' || (b == '\r' && (art || (i + 1 < n && data[i + 1] == '\n')))) {
      if (b == '\n') ++pen.row;
      pen.col = 1;
      ++i;
    } else if (art && b == kEsc) {
      if (i + 1 >= n) return set_error(err, pen.row, pen.col, "ESC at the end is not supported in ANSI art");
      const uint8_t next = data[i + 1];
      if (next != '[' && next > 0x20 && next < 0x7F)
        return set_error(err, pen.row, pen.col, "ESC %c is not supported in ANSI art (only ESC [ sequences are)", next);
      if (next != '[')
        return set_error(err, pen.row, pen.col,
                         "ESC and byte 0x%02X is not supported in ANSI art (only ESC [ sequences are)", next);
      Sequence s;
      if (!parse_csi(data + i, n - i, s)) return set_error(err, pen.row, pen.col, "an unfinished ESC [ sequence");
      if (!apply(s, data + i, pen, c, err)) return false;
      i += s.length;
    } else {
      uint8_t code = b;
      const int len = utf8 ? glyph_code(data + i, n - i, pen.row, pen.col, true, code, err) : 1;
      if (len == 0) return false;
      if (pen.col > pen.width) {
        ++pen.row;
        pen.col = 1;
      }
      if (pen.code >= 0) code = static_cast<uint8_t>(pen.code);
      pen.code = -1;
      canvas_put(c, pen.row, pen.col, code);
      ++pen.col;
      i += static_cast<std::size_t>(len);
    }
  }
  return canvas_fits(c, err);
}

}  // namespace

char32_t export_char(uint8_t c) {
  return c == 0 ? kNulStandIn : c == 255 ? kFFStandIn : con::cp437_to_unicode(c);
}

bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err) {
  if (kind == InputKind::kAnsi) {
    Sauce sauce;
    return read_ansi_art(data, n, ArtEncoding::kGuess, c, err, sauce);
  }
  // A byte order mark, as some editors write at the start of UTF-8 text.
  const std::size_t bom = kind == InputKind::kUtf8 && n >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  canvas_clear(c);
  return draw_picture(data + bom, n - bom, kind == InputKind::kUtf8, false, INT_MAX, c, err);
}

bool read_ansi_art(const uint8_t* data, std::size_t size, ArtEncoding enc, Canvas& c, InputError& err, Sauce& sauce) {
  canvas_clear(c);
  sauce_read(data, size, sauce);
  if (const char* why = sauce_not_art(sauce))
    return set_error(err, 1, 1, "%s (data type %d, file type %d)", why, sauce.data_type, sauce.file_type);
  const std::size_t n = sauce.picture_size;
  const bool utf8 = enc == ArtEncoding::kUtf8 || (enc == ArtEncoding::kGuess && looks_utf8(data, n));
  return draw_picture(data, n, utf8, true, sauce.present && sauce.width > 0 ? sauce.width : kDefaultWidth, c, err);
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
    if (static_cast<std::size_t>(col) > max)
      return set_error(err, 1, col, "longer than %d characters", static_cast<int>(max));
    out.push_back(code);
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace msgtool

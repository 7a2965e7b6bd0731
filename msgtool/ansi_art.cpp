// ANSI art (.ans): PC bytes or UTF-8 drawn on a screen of the art's width
// (SAUCE's, else 80), the colours dropped. CR goes to column 1, LF to the
// next row's column 1; every other byte but ESC is a glyph, so tab, BEL
// and BS keep theirs. A character past the last column goes on at the
// next row, as a terminal of that width wraps. The picture ends at the
// first SUB (0x1A); the SAUCE record and its comments are never part of
// it. The sequences these files use to place the cursor are followed;
// those that would need a screen's history are refused by name.
#include <cstring>

#include "msgtool/msgtool.h"
#include "textutil/textutil.h"
#include "console/pc/cp437.h"

namespace msgtool {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kMaxParams = 8;
constexpr int kMaxParam = 9999;
constexpr int kDefaultWidth = 80;

struct Sequence {
  char priv = 0;  // '?', '<', '=' or '>' before the parameters, else 0
  int params[kMaxParams] = {};
  int count = 0;  // parameters given
  char final = 0;
  std::size_t length = 0;  // bytes from the ESC on
};

// Parses the CSI sequence at p (p[0] is ESC, p[1] is '['); false when the
// data ends inside it or it is malformed.
bool parse_csi(const uint8_t* p, std::size_t n, Sequence& s) {
  std::size_t i = 2;
  if (i < n && (p[i] == '?' || p[i] == '<' || p[i] == '=' || p[i] == '>')) s.priv = static_cast<char>(p[i++]);
  bool in_param = false;
  for (; i < n; ++i) {
    const uint8_t b = p[i];
    if (b >= '0' && b <= '9') {
      if (!in_param && s.count < kMaxParams) s.params[s.count++] = 0;
      in_param = true;
      int& v = s.params[s.count - 1];
      v = v * 10 + (b - '0');
      if (v > kMaxParam) v = kMaxParam;
    } else if (b == ';') {
      if (!in_param && s.count < kMaxParams) s.params[s.count++] = 0;
      in_param = false;
    } else if (b >= 0x40 && b <= 0x7E) {
      s.final = static_cast<char>(b);
      s.length = i + 1;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

int param(const Sequence& s, int i, int fallback) {
  return i < s.count && s.params[i] != 0 ? s.params[i] : fallback;
}

struct Pen {
  int row = 1, col = 1;
  int saved_row = 1, saved_col = 1;
  int width = kDefaultWidth;  // the columns of the screen drawn on
  int code = -1;  // the code export gave the next cell, for one it cannot write as a byte
};

// Applies one CSI sequence; false with err set for one not followed.
bool apply(const Sequence& s, const uint8_t* p, Pen& pen, Canvas& c, InputError& err) {
  const int n = param(s, 0, 1);
  if (s.priv != 0) {
    // Mode switches (line wrap, iCE colours): nothing is drawn.
    if (s.final == 'h' || s.final == 'l') return true;
  } else {
    switch (s.final) {
      case 'm': return true;  // colours and blink: dropped
      case 'A': pen.row = pen.row - n < 1 ? 1 : pen.row - n; return true;
      case 'B': pen.row += n; return true;
      case 'C': pen.col = pen.col + n > pen.width ? pen.width : pen.col + n; return true;
      case 'D': pen.col = pen.col - n < 1 ? 1 : pen.col - n; return true;
      case 'H':
      case 'f':
        pen.row = param(s, 0, 1);
        pen.col = param(s, 1, 1) > pen.width ? pen.width : param(s, 1, 1);
        return true;
      case 's':
        // With one parameter, export's form for a code viewers take as a
        // control (BEL, BS, tab, LF, CR, SUB, ESC): the blank drawn next
        // stands for it. Viewers take it as the plain save.
        if (s.count == 1) {
          if (s.params[0] > 255) break;
          pen.code = s.params[0];
        }
        pen.saved_row = pen.row, pen.saved_col = pen.col;
        return true;
      case 'u':
        pen.row = pen.saved_row, pen.col = pen.saved_col;
        return true;
      case 'J':
        if (s.count == 1 && s.params[0] == 2) {
          canvas_clear(c);
          pen.row = pen.col = 1;
          return true;
        }
        break;
      case 'K':
        if (s.count == 0 || s.params[0] == 0) {
          for (int x = pen.col; x <= pen.width; ++x) canvas_put(c, pen.row, x, textutil::kBlank);
          return true;
        }
        break;
      default: break;
    }
  }
  // The sequence as it stands, ESC shown as "ESC", cut at 47 characters.
  const int shown = static_cast<int>(s.length - 1 < 44 ? s.length - 1 : 44);
  set_error(err, pen.row, pen.col, "ESC%.*s is not supported in ANSI art", shown, reinterpret_cast<const char*>(p + 1));
  return false;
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

// A glyph at the pen, wrapping past the screen's last column.
void draw(Pen& pen, Canvas& c, uint8_t code) {
  if (pen.col > pen.width) {
    ++pen.row;
    pen.col = 1;
  }
  if (pen.code >= 0) code = static_cast<uint8_t>(pen.code);
  pen.code = -1;
  canvas_put(c, pen.row, pen.col, code);
  ++pen.col;
}

}  // namespace

bool read_ansi_art(const uint8_t* data, std::size_t size, ArtEncoding enc, Canvas& c, InputError& err, Sauce& sauce) {
  canvas_clear(c);
  sauce_read(data, size, sauce);
  if (const char* why = sauce_not_art(sauce)) {
    set_error(err, 1, 1, "%s (data type %d, file type %d)", why, sauce.data_type, sauce.file_type);
    return false;
  }
  const std::size_t n = sauce.picture_size;
  const bool utf8 = enc == ArtEncoding::kUtf8 || (enc == ArtEncoding::kGuess && looks_utf8(data, n));
  Pen pen;
  if (sauce.present && sauce.width > 0) pen.width = sauce.width;
  for (std::size_t i = 0; i < n;) {
    const uint8_t b = data[i];
    if (b == '\r') {
      pen.col = 1;
      ++i;
    } else if (b == '\n') {
      ++pen.row;
      pen.col = 1;
      ++i;
    } else if (b == kEsc) {
      Sequence s;
      if (i + 1 >= n || data[i + 1] != '[') {
        if (i + 1 >= n) set_error(err, pen.row, pen.col, "ESC at the end is not supported in ANSI art");
        else if (data[i + 1] > 0x20 && data[i + 1] < 0x7F)
          set_error(err, pen.row, pen.col, "ESC %c is not supported in ANSI art (only ESC [ sequences are)", data[i + 1]);
        else
          set_error(err, pen.row, pen.col, "ESC and byte 0x%02X is not supported in ANSI art (only ESC [ sequences are)", data[i + 1]);
        return false;
      }
      if (!parse_csi(data + i, n - i, s)) {
        set_error(err, pen.row, pen.col, "an unfinished ESC [ sequence");
        return false;
      }
      if (!apply(s, data + i, pen, c, err)) return false;
      i += s.length;
    } else if (!utf8) {
      draw(pen, c, b);
      ++i;
    } else {
      uint8_t code = 0;
      const int len = glyph_code(data + i, n - i, pen.row, pen.col, true, code, err);
      if (len == 0) return false;
      draw(pen, c, code);
      i += static_cast<std::size_t>(len);
    }
  }
  return canvas_fits(c, err);
}

}  // namespace msgtool

// ANSI art (.ans): PC bytes drawn as ANSI.SYS draws them, the colours
// dropped. Lines end in CR LF; the picture ends at the first SUB (0x1A),
// after which a SAUCE record (and its comments) may follow. The sequences
// these files use to place the cursor are followed on a canvas; those that
// would need a screen's history are refused by name.
#include <cstring>

#include "msgtool/canvas.h"
#include "textutil/textutil.h"

namespace msgtool {

namespace {

constexpr uint8_t kEsc = 0x1B, kSub = 0x1A;
constexpr int kSauceSize = 128;
constexpr int kMaxParams = 8;
constexpr int kMaxParam = 9999;

// The picture's bytes: up to the SUB, or without a SAUCE record that
// comes with no SUB before it.
std::size_t picture_size(const uint8_t* data, std::size_t n) {
  const void* sub = std::memchr(data, kSub, n);
  if (sub != nullptr) return static_cast<std::size_t>(static_cast<const uint8_t*>(sub) - data);
  if (n >= kSauceSize && std::memcmp(data + n - kSauceSize, "SAUCE00", 7) == 0) return n - kSauceSize;
  return n;
}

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
};

void describe(const Sequence& s, const uint8_t* p, char* out, std::size_t size) {
  // The sequence as it stands, ESC shown as "ESC".
  std::size_t o = 0;
  const char* esc = "ESC";
  for (; *esc && o + 1 < size; ++esc) out[o++] = *esc;
  for (std::size_t i = 1; i < s.length && o + 1 < size; ++i) out[o++] = static_cast<char>(p[i]);
  out[o] = 0;
}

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
      case 'C': pen.col += n; return true;
      case 'D': pen.col = pen.col - n < 1 ? 1 : pen.col - n; return true;
      case 'H':
      case 'f':
        pen.row = param(s, 0, 1);
        pen.col = param(s, 1, 1);
        return true;
      case 's':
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
          for (int x = pen.col; x <= kCanvasCols && pen.row <= kCanvasRows; ++x) c.cells[pen.row - 1][x - 1] = textutil::kBlank;
          return true;
        }
        break;
      default: break;
    }
  }
  char text[48];
  describe(s, p, text, sizeof text);
  set_error(err, pen.row, pen.col, "%s is not supported in ANSI art", text);
  return false;
}

}  // namespace

bool read_ansi_art(const uint8_t* data, std::size_t size, Canvas& c, InputError& err) {
  canvas_clear(c);
  const std::size_t n = picture_size(data, size);
  Pen pen;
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
      if (i + 1 >= n || data[i + 1] != '[' || !parse_csi(data + i, n - i, s)) {
        set_error(err, pen.row, pen.col, "an escape sequence other than ESC [ ... (a CSI sequence)");
        return false;
      }
      if (!apply(s, data + i, pen, c, err)) return false;
      i += s.length;
    } else {
      if (!canvas_put(c, pen.row, pen.col, b, err)) return false;
      ++pen.col;
      ++i;
    }
  }
  return true;
}

}  // namespace msgtool

// The text of a bracketed paste as characters, byte by byte: UTF-8 or Latin-1, up to the closing ESC [ 201 ~.
#include "console/vt/keydecode.h"

#include "console/pc/cp437.h"

namespace con {
namespace {

constexpr uint8_t kClose[] = {0x1B, '[', '2', '0', '1', '~'};

// A UTF-8 character begun and not finished comes out as kBrokenChar.
int cut_char(PasteDecoder& p, char32_t* out) {
  if (p.chr_len == 0) return 0;
  p.chr_len = 0;
  out[0] = kBrokenChar;
  return 1;
}

// One byte of text, outside a closing sequence.
int text_byte(PasteDecoder& p, uint8_t b, char32_t* out) {
  if (p.chr_len > 0 && utf8_follows(p.chr[0], p.chr_len, b)) {
    p.chr[p.chr_len++] = b;
    if (p.chr_len < utf8_length(p.chr[0])) return 0;
    char32_t u = 0;
    utf8_decode(p.chr, static_cast<std::size_t>(p.chr_len), u);
    p.chr_len = 0;
    out[0] = u;
    return 1;
  }
  int n = cut_char(p, out);  // cut short or overlong; the byte starts afresh
  if (b < 0x80 || !p.utf8) {
    out[n++] = b;
  } else if (utf8_length(b) > 1) {
    p.chr[0] = b;
    p.chr_len = 1;
  } else {
    out[n++] = kBrokenChar;  // a stray continuation or an invalid lead
  }
  return n;
}

// The bytes held for a closing sequence that did not come: text after all (the ESC a control character of its own).
int release_held(PasteDecoder& p, char32_t* out) {
  int n = 0;
  const std::size_t held = p.held_len;
  p.held_len = 0;
  for (std::size_t i = 0; i < held; ++i) n += text_byte(p, p.held[i], out + n);
  return n;
}

}  // namespace

int paste_feed(PasteDecoder& p, uint8_t b, char32_t out[kPasteOutMax], bool& ended) {
  ended = false;
  if (p.held_len > 0 && b == kClose[p.held_len]) {
    p.held[p.held_len++] = b;
    ended = p.held_len == sizeof kClose;
    if (ended) p.held_len = 0;
    return 0;
  }
  int n = release_held(p, out);
  if (b == kClose[0]) {
    n += cut_char(p, out + n);
    p.held[0] = b;
    p.held_len = 1;
    return n;
  }
  return n + text_byte(p, b, out + n);
}

int paste_flush(PasteDecoder& p, char32_t out[kPasteOutMax]) {
  const int n = release_held(p, out);
  return n + cut_char(p, out + n);
}

}  // namespace con

#include "console/vt/paste_decode.h"

namespace con {
namespace {

constexpr uint8_t kClose[] = {0x1B, '[', '2', '0', '1', '~'};
constexpr std::size_t kCloseLen = sizeof kClose;

// One byte of text, outside a closing sequence.
int text_byte(PasteDecoder& p, uint8_t b, char32_t* out) {
  int n = 0;
  if (p.need > 0) {
    if ((b & 0xC0) == 0x80) {
      p.cp = (p.cp << 6) | (b & 0x3F);
      if (--p.need == 0) out[n++] = p.cp;
      return n;
    }
    out[n++] = kBrokenChar;  // cut short; the byte starts afresh
    p.need = 0;
  }
  if (b < 0x80 || !p.utf8) {
    out[n++] = b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    p.cp = b & 0x1F;
    p.need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    p.cp = b & 0x0F;
    p.need = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    p.cp = b & 0x07;
    p.need = 3;
  } else {
    out[n++] = kBrokenChar;  // a stray continuation or an invalid lead
  }
  return n;
}

}  // namespace

int paste_feed(PasteDecoder& p, uint8_t b, char32_t out[kPasteOutMax], bool& ended) {
  ended = false;
  int n = 0;
  if (p.held_len > 0 && b == kClose[p.held_len]) {
    p.held[p.held_len++] = b;
    if (p.held_len < kCloseLen) return 0;
    p.held_len = 0;
    ended = true;
    return 0;
  }
  if (p.held_len > 0) {
    // Not the closing after all: the held bytes were text (the ESC a
    // control character of its own).
    const std::size_t held = p.held_len;
    p.held_len = 0;
    for (std::size_t i = 0; i < held; ++i) n += text_byte(p, p.held[i], out + n);
  }
  if (b == kClose[0]) {
    if (p.need > 0) {
      out[n++] = kBrokenChar;
      p.need = 0;
    }
    p.held[0] = b;
    p.held_len = 1;
    return n;
  }
  return n + text_byte(p, b, out + n);
}

int paste_flush(PasteDecoder& p, char32_t out[kPasteOutMax]) {
  int n = 0;
  const std::size_t held = p.held_len;
  p.held_len = 0;
  for (std::size_t i = 0; i < held; ++i) n += text_byte(p, p.held[i], out + n);
  if (p.need > 0) out[n++] = kBrokenChar;
  p.need = 0;
  return n;
}

}  // namespace con

// The text of a bracketed paste, between ESC [ 200 ~ and ESC [ 201 ~, as
// characters. Pure, fed one byte at a time, so a paste may arrive in any
// pieces; table-tested without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

// A character that did not decode (a broken or cut UTF-8 sequence).
inline constexpr char32_t kBrokenChar = 0xFFFD;

// At most this many characters come out of one byte.
inline constexpr int kPasteOutMax = 8;

struct PasteDecoder {
  bool utf8 = true;       // false: each byte is a Latin-1 character
  uint8_t held[6];        // the start of what may be the closing ESC [ 2 0 1 ~
  std::size_t held_len = 0;
  uint8_t chr[4];         // a UTF-8 character being read
  int chr_len = 0;        // its bytes read so far
};

// Feeds one byte. Characters completed go to out (at most kPasteOutMax);
// ended becomes true once the closing sequence is complete, and the
// decoder is then ready for the next paste.
int paste_feed(PasteDecoder& p, uint8_t b, char32_t out[kPasteOutMax], bool& ended);

// The paste ends without its closing sequence: what is held comes out, a
// cut character as kBrokenChar. The decoder is then ready for a new paste.
int paste_flush(PasteDecoder& p, char32_t out[kPasteOutMax]);

inline bool paste_pending(const PasteDecoder& p) { return p.held_len > 0 || p.chr_len > 0; }

}  // namespace con

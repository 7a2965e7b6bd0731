// The classic PC glyphs of the 256 codes, and the way back from Unicode.
#pragma once

#include <cstdint>

namespace con {

// Unicode code point drawn for code c (code 0 is a blank).
char32_t cp437_to_unicode(uint8_t c);

// PC code of a typed character, or -1 when it is none of the 256 glyphs.
int unicode_to_cp437(char32_t u);

// An ASCII character that stands in for code c on terminals without UTF-8.
char cp437_ascii_standin(uint8_t c);

// UTF-8 bytes of a code point below U+10000 into out (at most 3); returns
// the count.
int utf8_encode(char32_t u, char out[4]);

// UTF-8 bytes of code c's glyph into out (at most 3); returns the count.
int cp437_utf8(uint8_t c, char out[4]);

}  // namespace con

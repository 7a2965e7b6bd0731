// The classic PC glyphs of the 256 codes, and the way back from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

// Unicode code point drawn for code c (code 0 is a blank).
char32_t cp437_to_unicode(uint8_t c);

// PC code of a typed character, or -1 when it is none of the 256 glyphs.
int unicode_to_cp437(char32_t u);

// An ASCII character that stands in for code c on terminals without UTF-8.
char cp437_ascii_standin(uint8_t c);

// Strict UTF-8, the one decoder of typed, pasted and imported text: it refuses overlong forms, surrogates and
// values past U+10FFFF. utf8_length: the bytes of the character that `lead` starts (1-4); 0 when no character
// starts with it (a continuation byte, C0, C1, F5-FF).
int utf8_length(uint8_t lead);
// Whether b can be byte `index` (1 for the one after the lead) of the character `lead` starts.
bool utf8_follows(uint8_t lead, int index, uint8_t b);
// One character from p (n bytes there): its length with the character in u, or 0 when not UTF-8 or cut short.
int utf8_decode(const uint8_t* p, std::size_t n, char32_t& u);

// UTF-8 bytes of a code point below U+10000, or of code c's glyph, into out (at most 3); return the count.
int utf8_encode(char32_t u, char out[4]);
int cp437_utf8(uint8_t c, char out[4]);

}  // namespace con

#include "console/pc/cp437.h"

#include <algorithm>

namespace con {
namespace {

// Code page 437: the glyph of each code, 32 codes a line; code 0 draws as a blank, 255 as a no-break space.
constexpr char16_t kGlyph[257] =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    u" !\"#$%&'()*+,-./0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// Plain ASCII look-alikes for terminals that cannot decode UTF-8.
constexpr char kAscii[257] =
    " oov****#o#mfdd*><|!PS_|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####aBGpEsutFOOd8fen=+><()/~o..Vn2# ";

}  // namespace

char32_t cp437_to_unicode(uint8_t c) { return kGlyph[c]; }

int unicode_to_cp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  // Code 0 and code 32 both draw as a blank; a typed blank is 32.
  const char16_t* const end = kGlyph + 256;  // not the literal's closing 0
  const char16_t* const at = std::find(kGlyph + 1, end, u);
  return at == end ? -1 : static_cast<int>(at - kGlyph);
}

char cp437_ascii_standin(uint8_t c) { return kAscii[c]; }

int utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool utf8_follows(uint8_t lead, int index, uint8_t b) {
  if ((b & 0xC0) != 0x80) return false;
  if (index != 1) return true;
  // The second byte alone tells an overlong form, a surrogate or a value
  // past U+10FFFF from the lead bytes that can start one.
  switch (lead) {
    case 0xE0: return b >= 0xA0;
    case 0xED: return b <= 0x9F;
    case 0xF0: return b >= 0x90;
    case 0xF4: return b <= 0x8F;
    default: return true;
  }
}

int utf8_decode(const uint8_t* p, std::size_t n, char32_t& u) {
  if (n == 0) return 0;
  const int len = utf8_length(p[0]);
  if (len == 0 || n < static_cast<std::size_t>(len)) return 0;
  u = len == 1 ? p[0] : p[0] & (0xFF >> (len + 1));
  for (int i = 1; i < len; ++i) {
    if (!utf8_follows(p[0], i, p[i])) return 0;
    u = (u << 6) | (p[i] & 0x3F);
  }
  return len;
}

int utf8_encode(char32_t u, char out[4]) {
  constexpr uint8_t kLead[] = {0, 0, 0xC0, 0xE0};  // by the count of bytes
  const int n = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
  for (int i = n - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (u & 0x3F));
    u >>= 6;
  }
  out[0] = static_cast<char>(kLead[n] | u);
  return n;
}

int cp437_utf8(uint8_t c, char out[4]) { return utf8_encode(kGlyph[c], out); }

}  // namespace con

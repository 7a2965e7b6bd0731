/*
 * Upper-cases ASCII letters, trims blanks and centres text, each into a new string.
 */
#include "textutil/textutil.h"

namespace textutil {

Str255 str_upper(const Str255& s) {
  Str255 r = s;
  std::transform(r.chars.begin(), r.chars.begin() + r.len, r.chars.begin(),
                 [](uint8_t c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  return r;
}

Str255 trim_right(const Str255& s) {
  const std::string_view v = s.view();
  // In all-blank text npos + 1 wraps to 0, so the result is empty.
  return make_str(v.substr(0, v.find_last_not_of(kBlank) + 1));
}

Str255 trim(const Str255& s) {
  const std::string_view v = s.view();
  // Without the min, all-blank text would pass npos and substr would throw.
  return trim_right(make_str(v.substr(std::min(v.find_first_not_of(kBlank), v.size()))));
}

Str255 spaces(uint8_t n) {
  Str255 r;
  r.len = n;
  std::fill_n(r.chars.begin(), n, kBlank);
  return r;
}

Str255 center(const Str255& s, uint8_t width) {
  Str255 r = spaces(width);
  // Length 3 in width 10 starts at index 3; longer text keeps its first `width` characters.
  std::copy_n(s.chars.begin(), std::min(s.len, width), r.chars.begin() + std::max(width - s.len, 0) / 2);
  return r;
}

}  // namespace textutil

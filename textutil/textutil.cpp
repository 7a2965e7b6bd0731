/*
 * Each helper works on its own Str255 and returns it, leaving the argument unchanged.
 */
#include "textutil/textutil.h"

namespace textutil {

Str255 str_upper(const Str255& s) {
  Str255 r = s;
  // A uint8_t index suffices: len is at most 255, so the loop ends before i can wrap.
  for (uint8_t i = 0; i < r.len; ++i) {
    if (r.chars[i] >= 'a' && r.chars[i] <= 'z') r.chars[i] = static_cast<uint8_t>(r.chars[i] - 32);
  }
  return r;
}

Str255 trim_right(const Str255& s) {
  Str255 r = s;
  while (r.len > 0 && r.chars[r.len - 1] == kBlank) --r.len;
  return r;
}

Str255 trim(const Str255& s) {
  uint8_t first = 0;
  while (first < s.len && s.chars[first] == kBlank) ++first;
  Str255 r;
  // For an all-blank text first equals s.len, so nothing is copied and the result is empty.
  r.assign(s.chars.data() + first, s.len - first);
  return trim_right(r);
}

Str255 spaces(uint8_t n) {
  Str255 r;
  r.len = n;
  for (uint8_t i = 0; i < n; ++i) r.chars[i] = kBlank;
  return r;
}

Str255 center(const Str255& s, uint8_t width) {
  const int d = width - s.len;
  if (d <= 0) {
    Str255 r = s;
    r.truncate(width);
    return r;
  }
  Str255 r = spaces(static_cast<uint8_t>(d / 2));
  for (uint8_t i = 0; i < s.len; ++i) r.push_back(s.chars[i]);
  // An odd blank goes right: width 10 and length 5 give 2 before, 3 after.
  for (int i = 0; i < d - d / 2; ++i) r.push_back(kBlank);
  return r;
}

}  // namespace textutil

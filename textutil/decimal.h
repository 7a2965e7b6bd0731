// Numbers in decimal, as the programs print them: a '-' before a negative
// one, right-aligned in a field of a given width, never cut.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textutil {

// Room for a field of 255 characters and any 64-bit number with its sign.
struct DecimalBuf {
  char c[256];
};

// The digits of the magnitude, '-' first when negative, filled on the left
// with `fill` up to `width` characters (at most 255). The view points into
// buf. Inline: the frame encoder prints many small numbers a frame.
inline std::string_view decimal_text(uint64_t magnitude, bool negative, std::size_t width, char fill, DecimalBuf& buf) {
  char* const end = buf.c + sizeof buf.c;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--first = '-';
  const std::size_t room = sizeof buf.c - 1;
  const std::size_t field = width < room ? width : room;
  while (static_cast<std::size_t>(end - first) < field) *--first = fill;
  return {first, static_cast<std::size_t>(end - first)};
}

template <std::integral T>
std::string_view decimal(T value, std::size_t width, DecimalBuf& buf, char fill = ' ') {
  const bool negative = value < 0;
  // Unsigned arithmetic, so the most negative value has its magnitude too.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return decimal_text(magnitude, negative, width, fill, buf);
}

}  // namespace textutil

// The text utilities of both programs: the editor's string helpers (a blank
// is code 32 and nothing else), numbers in decimal as the programs print
// them, and the append buffer output is collected in.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textutil/pstring.h"

namespace textutil {

constexpr uint8_t kBlank = 32;

Str255 str_upper(const Str255& s);
Str255 trim_right(const Str255& s);
Str255 trim(const Str255& s);
Str255 spaces(uint8_t n);
Str255 center(const Str255& s, uint8_t width);

// ---- Numbers in decimal: a '-' before a negative one, right-aligned in a field of a given width, never cut.

// Room for a field of 255 characters and any 64-bit number with its sign.
struct DecimalBuf {
  char c[256];
};

// The digits of the value filled on the left with `fill` up to `width` characters (at most 255); the view
// points into buf.
template <std::integral T>
std::string_view decimal(T value, std::size_t width, DecimalBuf& buf, char fill = ' ') {
  const bool negative = value < 0;
  // Unsigned arithmetic, so the most negative value has its magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* const end = buf.c + sizeof buf.c;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--first = '-';
  const std::size_t field = std::min(width, sizeof buf.c - 1);
  while (static_cast<std::size_t>(end - first) < field) *--first = fill;
  return {first, static_cast<std::size_t>(end - first)};
}

// ---- Bytes collected for one write: an append buffer of a fixed capacity that keeps what fits, drops the rest.

template <std::size_t Cap>
struct OutBuf {
  char data[Cap];
  std::size_t len = 0;

  static constexpr std::size_t capacity() { return Cap; }
  bool full() const { return len == Cap; }
  void clear() { len = 0; }
  std::string_view view() const { return {data, len}; }

  void put(char c) {
    if (len < Cap) data[len++] = c;
  }
  void put(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) put(s[i]);
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  void put(const char* s) { put(std::string_view(s)); }
  void put_number(long n) {
    DecimalBuf b;
    put(decimal(n, 0, b));
  }
};

}  // namespace textutil

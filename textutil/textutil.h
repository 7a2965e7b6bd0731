// The text utilities of both programs: fixed-capacity strings and the editor's helpers for them (a blank is
// code 32 and nothing else), numbers in decimal as the programs print them, and the append buffer for output.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textutil {

// A length-prefixed string of a fixed capacity: any code 0-255 may occur, and storing a longer text keeps its
// first Cap characters, so a field's width is kept by its type.
template <std::size_t Cap>
struct PString {
  static_assert(Cap <= 255, "a length fits one byte");
  uint8_t len = 0;
  std::array<uint8_t, Cap> chars{};

  static constexpr std::size_t capacity() { return Cap; }

  PString() = default;
  template <std::size_t M>
  PString(const PString<M>& other) { assign(other); }

  // The one place where a store is cut to the capacity.
  void assign(const uint8_t* data, std::size_t n) {
    len = static_cast<uint8_t>(std::min(n, Cap));
    for (std::size_t i = 0; i < len; ++i) chars[i] = data[i];
  }
  template <std::size_t M>
  void assign(const PString<M>& other) { assign(other.chars.data(), other.len); }
  void assign(std::string_view s) { assign(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  bool push_back(uint8_t c) {
    if (len >= Cap) return false;
    chars[len++] = c;
    return true;
  }
  void truncate(std::size_t n) {
    if (n < len) len = static_cast<uint8_t>(n);
  }
  uint8_t operator[](std::size_t i) const { return chars[i]; }
  std::string_view view() const { return {reinterpret_cast<const char*>(chars.data()), len}; }
  template <std::size_t M>
  bool operator==(const PString<M>& o) const { return view() == o.view(); }
  bool operator==(std::string_view s) const { return view() == s; }
};

using Str255 = PString<255>;
using Str40 = PString<40>;

template <std::size_t Cap = 255>
PString<Cap> make_str(std::string_view s) {
  PString<Cap> p;
  p.assign(s);
  return p;
}

constexpr uint8_t kBlank = 32;

Str255 str_upper(const Str255& s);
Str255 trim_right(const Str255& s);
Str255 trim(const Str255& s);
Str255 spaces(uint8_t n);
Str255 center(const Str255& s, uint8_t width);

// Room for a field of 255 characters and any 64-bit number with its sign.
struct DecimalBuf {
  char c[256];
};

// The value in decimal ('-' before a negative one), filled on the left with `fill` up to `width` characters (at
// most 255), never cut; the view points into buf.
template <std::integral T>
std::string_view decimal(T value, std::size_t width, DecimalBuf& buf, char fill = ' ') {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  const std::size_t field = std::max(n, std::min(width, sizeof buf.c - 1));
  std::fill_n(buf.c, field - n, fill);
  std::copy(digits, end, buf.c + field - n);
  return {buf.c, field};
}

// Bytes collected for one write: an append buffer of a fixed capacity that keeps what fits, drops the rest.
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
  void put_number(long n) {
    DecimalBuf b;
    put(decimal(n, 0, b));
  }
};

}  // namespace textutil

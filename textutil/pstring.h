// Length-prefixed strings of a fixed capacity: any code 0-255 may occur,
// and storing a longer text keeps its first characters up to the capacity.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textutil {

template <std::size_t Cap>
struct PString {
  static_assert(Cap <= 255, "a length fits one byte");
  uint8_t len = 0;
  std::array<uint8_t, Cap> chars{};

  static constexpr std::size_t capacity() { return Cap; }

  PString() = default;
  // A longer string keeps its first Cap characters, so a field's width is kept by its type.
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

}  // namespace textutil

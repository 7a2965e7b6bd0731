// Bytes collected for one write: an append buffer of a fixed capacity that
// keeps what fits and drops the rest.
#pragma once

#include <cstddef>
#include <string_view>

#include "textutil/decimal.h"

namespace textutil {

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

/*
 * Builds the report's texts: joins and splits the parameters, and formats the error line in the
 * caller's buffer without allocating a string.
 */
#include "exectest/report.h"

#include "textutil/decimal.h"

namespace exectest {

// Quoting is not restored: an argument "a b" comes back from split_params as two parameters, and
// an empty one vanishes.
std::string join_args(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::vector<std::string_view> split_params(std::string_view text) {
  std::vector<std::string_view> params;
  std::size_t i = 0;
  while (i < text.size()) {
    // char may be signed: bytes 128-255 must count as above 32
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
    // Trailing separators leave i equal to start, so no empty parameter is added.
    if (i > start) params.push_back(text.substr(start, i - start));
  }
  return params;
}

namespace {

char* hex4(char* p, uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Highest digit first: 0x1A2F gives 1, A, 2, F.
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 15];
  return p;
}

char* copy(char* p, std::string_view s) {
  for (char ch : s) *p++ = ch;
  return p;
}

}  // namespace

std::string_view error_line(int code, uint32_t location, TextBuf& buf) {
  textutil::DecimalBuf num;
  // Kept to three digits, so the line is always 33 characters and fits TextBuf: 1005 prints as
  // 005, a negative code as 000.
  const int value = code < 0 ? 0 : code % 1000;
  char* p = copy(buf.c, "Runtime error ");
  p = copy(p, textutil::decimal(value, 3, num, '0'));
  p = copy(p, " at ");
  p = hex4(p, location >> 16);
  *p++ = ':';
  p = hex4(p, location & 0xFFFF);
  p = copy(p, ".\r\n");
  return {buf.c, static_cast<std::size_t>(p - buf.c)};
}

}  // namespace exectest

/*
 * Builds a report's variable text: program arguments joined and split again, right-aligned numbers
 * and the runtime error line. split_params returns views into the text it is given, so that text
 * must outlive them. decimal and error_line likewise return views into the caller's TextBuf, and
 * another call with the same buffer overwrites the earlier result.
 */
#include "exectest/report.h"

namespace exectest {

std::string join_args(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

// Argument boundaries are not kept: "a b" passed as one argument comes back as two parameters, and
// an empty one disappears.
std::vector<std::string_view> split_params(std::string_view text) {
  std::vector<std::string_view> params;
  std::size_t i = 0;
  while (i < text.size()) {
    // char may be signed: bytes 128-255 must count as above 32
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
    if (i > start) params.push_back(text.substr(start, i - start));
  }
  return params;
}

namespace {

// Writes value's digits ending just before end, at least min_digits of them
// (zero-filled). Returns the first digit.
char* digits_before(char* end, uint64_t value, std::size_t min_digits) {
  std::size_t n = 0;
  // The body runs before the test, so zero still yields one digit.
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
    ++n;
  } while (value != 0 || n < min_digits);
  return end;
}

char* hex4(char* p, uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 15];
  return p;
}

char* copy(char* p, std::string_view s) {
  for (char ch : s) *p++ = ch;
  return p;
}

}  // namespace

// Digits are never cut to fit: 1234 at width 2 stays 1234.
std::string_view decimal(uint64_t value, std::size_t width, TextBuf& buf) {
  char* const end = buf.c + sizeof buf.c;
  char* first = digits_before(end, value, 1);
  const std::size_t room = static_cast<std::size_t>(first - buf.c);
  for (std::size_t len = static_cast<std::size_t>(end - first); len < width && len < room; ++len)
    *--first = ' ';
  return {first, static_cast<std::size_t>(end - first)};
}

// Negative codes print as 000 and larger ones keep their last three digits, 1203 giving 203.
// Location 0x0012ABCD prints as 0012:ABCD.
std::string_view error_line(int code, uint32_t location, TextBuf& buf) {
  char num[4];
  const uint64_t value = code < 0 ? 0 : static_cast<uint64_t>(code) % 1000;
  digits_before(num + 3, value, 3);
  char* p = copy(buf.c, "Runtime error ");
  p = copy(p, {num, 3});
  p = copy(p, " at ");
  p = hex4(p, location >> 16);
  *p++ = ':';
  p = hex4(p, location & 0xFFFF);
  p = copy(p, ".\r\n");
  return {buf.c, static_cast<std::size_t>(p - buf.c)};
}

}  // namespace exectest

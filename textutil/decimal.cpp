/*
 * Turns a magnitude and a sign into decimal text, built backwards from the buffer's end so the
 * digit count need not be known first.
 */
#include "textutil/decimal.h"

namespace textutil {

std::string_view decimal_text(uint64_t magnitude, bool negative, std::size_t width, char fill, DecimalBuf& buf) {
  char* const end = buf.c + sizeof buf.c;
  char* first = end;
  // Runs at least once, so 0 gives one digit.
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

}  // namespace textutil

#include "console/notice.h"

#include <cstdio>
#include <cstring>

namespace con {

void notice_encode(int cols, int rows, OutBuf& out) {
  out.put("\x1b[0m\x1b[H\x1b[2J");
  char msg[96];
  const int n = std::snprintf(msg, sizeof msg, "Please make the terminal at least %dx%d (it is %dx%d).", kMinCols,
                              kMinRows, cols, rows);
  const int width = cols < 1 ? 1 : cols;
  int at = 0, row = 1;
  while (at < n && row <= rows) {
    while (at < n && msg[at] == ' ') ++at;
    if (at >= n) break;
    // The longest run of whole words that fits; a word too long is cut.
    int end = at + width < n ? at + width : n;
    if (end < n && msg[end] != ' ') {
      int back = end;
      while (back > at && msg[back - 1] != ' ') --back;
      if (back > at) end = back;
    }
    int len = end - at;
    while (len > 0 && msg[at + len - 1] == ' ') --len;
    if (row > 1) out.put("\r\n");
    out.put(msg + at, static_cast<std::size_t>(len));
    at = end;
    ++row;
  }
}

}  // namespace con

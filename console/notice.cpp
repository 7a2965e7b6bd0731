/*
 * Wraps one message to the terminal's width and writes it after a clear. The lines are offsets
 * into the shared text, not copies.
 */
#include "console/notice.h"

#include <cstdio>
#include <cstring>

namespace con {

void notice_lines(int cols, int rows, NoticeLines& lines) {
  char* msg = lines.text;
  const int n = std::snprintf(msg, sizeof lines.text, "Please make the terminal at least %dx%d (it is %dx%d).",
                              kMinCols, kMinRows, cols, rows);
  const int width = cols < 1 ? 1 : cols;
  const int most = static_cast<int>(sizeof lines.at / sizeof lines.at[0]);
  lines.count = 0;
  int at = 0;
  while (at < n && lines.count < rows && lines.count < most) {
    while (at < n && msg[at] == ' ') ++at;
    if (at >= n) break;
    // The longest run of whole words that fits; a word too long is cut.
    int end = at + width < n ? at + width : n;
    if (end < n && msg[end] != ' ') {
      int back = end;
      while (back > at && msg[back - 1] != ' ') --back;
      // At width 10 the first cut falls inside "make", so end goes back to 7 and the line is
      // "Please". Without an earlier blank the full width stands, so each turn advances.
      if (back > at) end = back;
    }
    int len = end - at;
    while (len > 0 && msg[at + len - 1] == ' ') --len;
    lines.at[lines.count] = at;
    lines.len[lines.count] = len;
    ++lines.count;
    at = end;
  }
}

void notice_encode(int cols, int rows, OutBuf& out) {
  out.put("\x1b[0m\x1b[H\x1b[2J");
  NoticeLines lines;
  notice_lines(cols, rows, lines);
  for (int i = 0; i < lines.count; ++i) {
    // Breaks go only between lines; one after the bottom row would scroll the first away.
    if (i > 0) out.put("\r\n");
    out.put(lines.text + lines.at[i], static_cast<std::size_t>(lines.len[i]));
  }
}

}  // namespace con

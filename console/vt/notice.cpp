#include "console/vt/notice.h"


namespace con {

void notice_encode(int cols, int rows, OutBuf& out) {
  out.put("\x1b[0m\x1b[H\x1b[2J");
  NoticeLines lines;
  notice_lines(cols, rows, lines);
  for (int i = 0; i < lines.count; ++i) {
    if (i > 0) out.put("\r\n");
    out.put(lines.text + lines.at[i], static_cast<std::size_t>(lines.len[i]));
  }
}

}  // namespace con

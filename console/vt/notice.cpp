#include "console/vt/notice.h"


namespace con {

void notice_encode(int cols, int rows, OutBuf& out, ColourWay way) {
  NoticeLines lines;
  notice_lines(cols, rows, lines);
  if (way == ColourWay::kTheme16) {
    // In the terminal's own colours, as the shell's text around it.
    out.put("\x1b[0m\x1b[H\x1b[2J");
    for (int i = 0; i < lines.count; ++i) {
      if (i > 0) out.put("\r\n");
      out.put(lines.text + lines.at[i], static_cast<std::size_t>(lines.len[i]));
    }
    return;
  }
  // Light grey on black in the PC's own values. Every cell is written, as
  // an erase takes the current background only with background colour
  // erase; then the cursor goes back after the text.
  out.put("\x1b[H\x1b[2J");
  frame_sgr(-1, kPlainAttr, out, way);
  for (int row = 1; row <= rows; ++row) {
    if (row > 1) out.put("\r\n");
    const int len = row <= lines.count ? lines.len[row - 1] : 0;
    if (len > 0) out.put(lines.text + lines.at[row - 1], static_cast<std::size_t>(len));
    for (int col = len; col < cols; ++col) out.put(' ');
  }
  const int last = lines.count > 0 ? lines.count : 1;
  out.put("\x1b[");
  out.put_number(last);
  out.put(';');
  out.put_number(lines.count > 0 ? lines.len[last - 1] + 1 : 1);
  out.put('H');
}

}  // namespace con

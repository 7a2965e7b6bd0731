// Frames to the terminal. A terminal may stop reading (a frozen ssh link, a
// stopped terminal window): a write then waits on it and on the ending
// signals together, so those end the program even while output is blocked.
#include <sys/ioctl.h>

#include <cstring>

#include "console/pc/backend.h"
#include "console/unix/tty_state.h"
#include "console/unix/tty_wait.h"
#include "console/vt/notice.h"

namespace con {
namespace {

Tty& t = g_tty;

}  // namespace

void tty_send(OutBuf& out) {
  if (out.len == 0) return;
  std::size_t sent = 0;
  const Written w = tty_write(t.fd, out.data, out.len, -1, ending_signal_caught, sent);
  // What the terminal did not take stays, for the way out to finish.
  std::memmove(out.data, out.data + sent, out.len - sent);
  out.len -= sent;
  if (w == Written::kAll) return;
  if (w == Written::kStopped) end_by_signal();
  terminal_lost();
}

void flush_out() { tty_send(t.out); }

void read_size() {
  int cols = t.view.cols, rows = t.view.rows;
  winsize ws{};
  if (ioctl(t.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  view_resize(t.view, cols, rows);
  // A terminal of 24 rows shows the 24 that hold the cursor.
  t.mirror.rows = t.view.shown_rows;
}

void draw() {
  if (!t.cells) return;
  if (t.view.too_small) {
    const bool first = t.view.notice_rows == 0;
    if (view_notice_due(t.view)) {
      if (first) std::memcpy(t.at_notice, t.cells, kScreenBytes);
      notice_encode(t.view.cols, t.view.rows, t.out, t.mirror.colours);
      t.mirror.valid = false;
    }
    flush_out();  // with the modes asked for meanwhile
    return;
  }
  if (view_follow(t.view, t.cur_row)) {
    t.mirror.top = t.view.top;
    t.mirror.valid = false;
  }
  frame_encode(t.mirror, t.cells, t.cur_col, t.cur_row, t.out);
  flush_out();
}

}  // namespace con

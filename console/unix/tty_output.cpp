// Frames to the terminal. A terminal may stop reading (a frozen ssh link, a
// stopped terminal window): a write then waits on it and on the ending
// signals together, so those end the program even while output is blocked.
#include <poll.h>
#include <sys/ioctl.h>

#include <cstring>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/unix/tty_state.h"
#include "console/vt/frame.h"

namespace con {
namespace {

Tty& t = g_tty;

// How often a blocked write looks at what was typed meanwhile.
constexpr int kStalledKeysMs = 200;

// A break ends the program while output is blocked, as the ending signals
// do, when a break would end it at all.
bool break_ends() { return state().settings.break_check && (signal_caught(SIGINT) || t.break_typed); }

bool stop_writing() { return ending_signal() != 0 || break_ends(); }

}  // namespace

void tty_send(OutBuf& out) {
  Written w = Written::kAll;
  while (out.len > 0) {
    std::size_t sent = 0;
    w = tty_write(t.fd, out.data, out.len, clock_ms() + kStalledKeysMs, stop_writing, sent);
    // What the terminal did not take stays, for the way out to finish.
    std::memmove(out.data, out.data + sent, out.len - sent);
    out.len -= sent;
    if (w != Written::kTimeout) break;
    // Stalled: a Ctrl+C typed meanwhile is looked for among the keys.
    pollfd in{t.fd, POLLIN, 0};
    if (poll(&in, 1, 0) == 1 && (in.revents & POLLIN)) read_ahead();
    if (break_ends()) break;
  }
  if (w == Written::kAll) return;
  if (ending_signal() != 0) end_by_signal();
  if (break_ends()) end_by_break();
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

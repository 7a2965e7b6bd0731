// Every way out of the program on a Unix terminal: the late answers taken, the modes given back, the message kept
// aside first at an ending signal or a lost terminal. None of it blocks on a terminal that stopped reading.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/pc/console.h"
#include "console/unix/tty_state.h"
#include "console/vt/probe.h"

namespace con {
namespace {

Tty& t = g_tty;

// How long after the last start-up question its answers may still come.
constexpr int kLateAnswerWaitMs = 2000;
// How long the restore may wait for a terminal to take its bytes; then the resets alone get a short while more.
constexpr int kRestoreWriteMs = 1000;
constexpr int kResetsWriteMs = 200;

// What a terminal must get back on every way out, behind a CAN that ends whatever sequence the output was cut in.
template <typename Buf>
void put_resets(Buf& out) {
  out.put("\x18\x1b[0m\x1b[?25h");
  out.put(kKeypadOff);
  if (t.kitty_on) out.put(kKittyPop);
  if (t.pointer_on) out.put(kPointerOff);
}

// Below the notice, which leaves the cursor after its text: the last words' rows, a line each, the shell on a new line.
void put_last_words() {
  t.out.put("\r\n");
  const State& s = state();
  const LastWords w = view_last_words(t.cells, t.at_notice, s.win_x1, s.win_y1, s.win_x2, t.cur_row);
  for (int row = w.first; row <= w.last; ++row) {
    int end = w.x2;
    while (end >= w.x1 && (t.cells[cell_offset(end, row)] == ' ' || t.cells[cell_offset(end, row)] == 0)) --end;
    for (int col = w.x1; col <= end; ++col) frame_put_glyph(t.mirror, t.cells[cell_offset(col, row)], t.out);
    t.out.put("\r\n");
  }
}

bool answers_due() { return t.decoder.reports_due > 0 || t.decoder.attributes_due > 0; }

// Answers still due are waited for until the attributes answer or their time is up, and taken, so that they never
// reach the shell as typed input. One byte a read, so that whatever follows the last answer stays put.
void take_late_answers() {
  while (answers_due() && t.in_pos < t.in_len) decode_byte(t.in[t.in_pos++]);
  const long deadline = t.asked_ms + kLateAnswerWaitMs;
  while (answers_due()) {
    const Ready ready = tty_wait(t.fd, POLLIN, deadline);
    if (ready == Ready::kSignal) continue;  // the way out is under way
    if (ready != Ready::kFd) break;
    uint8_t b;
    const ssize_t r = ::read(t.fd, &b, 1);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) break;
    decode_byte(b);
  }
  // Given up: the rest of an answer cut short goes too.
  if (answers_due()) tcflush(t.fd, TCIFLUSH);
}

}  // namespace

// Leaves the picture readable, the cursor below it, the modes as found. The rest of a frame cut short goes out
// first, so no sequence is broken.
void restore_terminal() {
  if (t.fd < 0) return;
  take_late_answers();
  if (!t.view.too_small && t.mirror.valid) {
    const ExitPlace place = view_exit_place(t.view, t.cells, t.cur_row);
    frame_move(t.mirror, 1, place.row, t.out);
    if (place.line_feed) t.out.put("\r\n");
  }
  // The resets go out whatever happens below: a terminal that does not take all of it in time has its output queue
  // dropped, so that at least they reach it and the shell never gets mouse reports or paste brackets.
  textutil::OutBuf<64> resets;
  put_resets(resets);
  t.out.put("\x1b[0m\x1b[?25h");
  if (t.view.too_small && t.view.notice_rows > 0) put_last_words();
  t.out.put(kKeypadOff);
  if (t.kitty_on) t.out.put(kKittyPop);
  if (t.pointer_on) t.out.put(kPointerOff);
  t.kitty_on = false;
  t.decoder.kitty = false;
  t.pointer_on = false;
  backend_tone(0);
  if (const char* note = exit_note()) {
    t.out.put(note);
    t.out.put("\r\n");
  }
  std::size_t sent = 0;
  const bool taken =
      tty_write(t.fd, t.out.data, t.out.len, clock_ms() + kRestoreWriteMs, nullptr, sent) == Written::kAll;
  t.out.len = 0;
  if (!taken) {
    // Not waited for to drain either: the terminal may still not read.
    tcflush(t.fd, TCOFLUSH);
    (void)tty_write(t.fd, resets.data, resets.len, clock_ms() + kResetsWriteMs, nullptr, sent);
  }
  raw_mode_restore(t.raw, taken);
}

// A break while the terminal is not reading: the program ends as at any break, without the caret that cannot show.
void end_by_break() {
  restore_terminal();
  _exit(255);
}

// SIGTERM and SIGHUP keep the message aside first (the hang-up save needs no terminal); SIGQUIT does not. Then the
// signal itself ends the program.
void end_by_signal() {
  int sig = ending_signal();
  if (sig == 0) sig = SIGTERM;
  if (sig == SIGHUP || sig == SIGTERM) run_hangup_save();
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// The terminal went away or failed: the message kept aside, the modes back as far as it takes in one try, status 1.
void terminal_lost() {
  run_hangup_save();
  t.out.len = 0;
  put_resets(t.out);
  (void)!::write(t.fd, t.out.data, t.out.len);
  raw_mode_restore(t.raw, false);
  _exit(1);
}

}  // namespace con

// The console's backend on a Unix terminal: ties raw mode, the signals, the
// start-up questions and the Linux console together. Frames of changed
// cells go out in one write, keys come through the decoder, and the
// terminal is restored on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/pc/backend.h"
#include "console/vt/frame.h"
#include "console/pc/glyphs.h"
#include "console/unix/linux_console.h"
#include "console/vt/notice.h"
#include "console/vt/probe.h"
#include "console/unix/probe_terminal.h"
#include "console/unix/raw_mode.h"
#include "console/unix/signals.h"
#include "console/pc/viewport.h"

namespace con {
namespace {

// Application cursor and keypad mode (terminfo's smkx and rmkx): st sends
// its editing keys as control functions in numeric keypad mode (Del as
// CSI P), as the usual key sequences only in application mode.
constexpr char kKeypadOn[] = "\x1b[?1h\x1b=";
constexpr char kKeypadOff[] = "\x1b[?1l\x1b>";

struct Tty {
  int fd = -1;
  RawMode raw;
  SignalCatch signals;
  bool vt = false;  // the Linux console, with its speaker
  int rows = kRows, cols = kCols;
  bool too_small = false;
  int notice_rows = 0, notice_cols = 0;
  Mirror mirror;
  OutBuf out;
  const uint8_t* cells = nullptr;  // the console's screen, for redraws
  int cur_col = 1, cur_row = 1;
  KeyDecoder decoder;
  uint8_t in[4096];
  std::size_t in_pos = 0, in_len = 0;
  InputEvent queue[2 * kDecoderMaxEvents];  // a timeout's events, and a byte's
  int queued = 0;
  bool pointer = false;     // the editor wants mouse reports and bracketed paste
  bool pointer_on = false;  // ... and they are switched on now
  bool kitty = false;     // the terminal has kitty's keyboard enhancement
  bool kitty_on = false;  // ... and it is switched on now
  char32_t glyphs[256];   // what the codes are drawn as, when not their glyphs
};

Tty t;

// SIGINT is a break, SIGWINCH a resize, SIGTSTP a stop; the rest end the
// program once the terminal is restored.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};
constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGQUIT};

// Mouse button presses and releases (1000) in the SGR encoding (1006), and
// bracketed paste (2004), set and reset in one sequence each.
constexpr char kPointerOn[] = "\x1b[?1000;1006;2004h";
constexpr char kPointerOff[] = "\x1b[?1000;1006;2004l";

bool write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(t.fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

[[noreturn]] void terminal_lost();

void send(OutBuf& out) {
  if (out.len == 0) return;
  const bool ok = write_all(out.data, out.len);
  out.len = 0;
  if (!ok) terminal_lost();
}

void flush_out() { send(t.out); }

void read_size() {
  winsize ws{};
  if (ioctl(t.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    t.rows = ws.ws_row;
    t.cols = ws.ws_col;
  }
  t.too_small = view_too_small(t.cols, t.rows);
  // A terminal of 24 rows shows the 24 that hold the cursor.
  t.mirror.rows = view_rows(t.rows);
}

void show_notice() {
  if (t.notice_rows == t.rows && t.notice_cols == t.cols) return;
  t.notice_rows = t.rows;
  t.notice_cols = t.cols;
  notice_encode(t.cols, t.rows, t.out);
  t.mirror.valid = false;
  flush_out();
}

void draw() {
  if (!t.cells) return;
  if (t.too_small) {
    show_notice();
    flush_out();  // modes asked for meanwhile
    return;
  }
  t.notice_rows = t.notice_cols = 0;
  const int top = view_top(t.mirror.rows, t.cur_row);
  if (top != t.mirror.top) {
    t.mirror.top = top;
    t.mirror.valid = false;
  }
  frame_encode(t.mirror, t.cells, t.cur_col, t.cur_row, t.out);
  flush_out();
}

// The row below the last one the program used: where the shell goes on.
int exit_row() {
  int last = 0;
  if (t.cells) {
    for (int row = 1; row <= kRows; ++row) {
      for (int col = 1; col <= kCols; ++col) {
        const uint8_t* c = t.cells + cell_offset(col, row);
        if (c[0] != ' ' || (c[1] & 0x70) != 0) last = row;
      }
    }
  }
  return (last > t.cur_row - 1 ? last : t.cur_row - 1) + 1;
}

void queue_events(InputEvent* ev, int n);

// How long the way out waits for answers still due.
constexpr int kLateAnswerWaitMs = 250;

// Answers still due when the program lets the terminal go are waited for a
// moment and taken, so that they never reach the shell as typed input. The
// bytes already read come first; then one byte a read, so that whatever
// follows the last answer stays where it is. Keys among them are queued.
void take_late_answers() {
  while (t.decoder.reports_due > 0 && t.in_pos < t.in_len) {
    InputEvent got[kDecoderMaxEvents];
    queue_events(got, decoder_feed(t.decoder, t.in[t.in_pos++], got));
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (t.decoder.reports_due > 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= kLateAnswerWaitMs) break;
    pollfd p{t.fd, POLLIN, 0};
    const int pr = poll(&p, 1, static_cast<int>(kLateAnswerWaitMs - spent));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) break;
    uint8_t b;
    const ssize_t r = ::read(t.fd, &b, 1);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) break;
    InputEvent got[kDecoderMaxEvents];
    queue_events(got, decoder_feed(t.decoder, b, got));
  }
}

// Leaves the picture readable, the cursor below it, the modes as found.
void restore_terminal() {
  if (t.fd < 0) return;
  take_late_answers();
  if (!t.too_small && t.mirror.valid) {
    const int row = exit_row() - t.mirror.top + 1;  // on the terminal
    if (row <= t.rows) {
      frame_move(t.mirror, 1, row, t.out);
    } else {
      frame_move(t.mirror, 1, t.rows, t.out);
      t.out.put("\r\n");
    }
  }
  t.out.put("\x1b[0m\x1b[?25h");
  t.out.put(kKeypadOff);
  if (t.kitty_on) t.out.put(kKittyPop);
  t.kitty_on = false;
  t.decoder.kitty = false;
  if (t.pointer_on) t.out.put(kPointerOff);
  t.pointer_on = false;
  if (t.vt) linux_console_tone(t.fd, 0);
  if (const char* note = exit_note()) {
    t.out.put(note);
    t.out.put("\r\n");
  }
  write_all(t.out.data, t.out.len);
  t.out.len = 0;
  raw_mode_restore(t.raw, true);
}

// The terminal went away or stopped taking output: nothing more can be
// shown, so the program ends without saving.
void terminal_lost() {
  run_hangup_save();
  // One try, never blocking: the terminal may not be reading any more.
  fcntl(t.fd, F_SETFL, fcntl(t.fd, F_GETFL) | O_NONBLOCK);
  (void)!::write(t.fd, kKeypadOff, std::strlen(kKeypadOff));
  if (t.kitty_on) (void)!::write(t.fd, kKittyPop, std::strlen(kKittyPop));
  if (t.pointer_on) (void)!::write(t.fd, kPointerOff, std::strlen(kPointerOff));
  raw_mode_restore(t.raw, false);
  _exit(1);
}

void stop_and_continue() {
  restore_terminal();
  signals_stop_self();
  // Running again: raw mode back (over the modes the shell left) and the
  // whole picture redrawn.
  raw_mode_save(t.raw, t.fd);
  raw_mode_enter(t.raw);
  read_size();
  t.out.put(kKeypadOn);
  if (t.kitty) {
    t.out.put(kKittyPush);
    t.kitty_on = true;
  }
  t.decoder.kitty = t.kitty_on;
  if (t.pointer) {
    t.out.put(kPointerOn);
    t.pointer_on = true;
  }
  t.mirror.valid = false;
  draw();
}

// Acts on signals that arrived; returns true when a break was asked for.
bool handle_signals() {
  for (int sig : kEnding) {
    if (signal_caught(sig)) {
      if (sig == SIGHUP || sig == SIGTERM) run_hangup_save();
      restore_terminal();
      signal(sig, SIG_DFL);
      raise(sig);
      _exit(128 + sig);
    }
  }
  if (signal_take(SIGTSTP)) stop_and_continue();
  if (signal_take(SIGWINCH)) {
    read_size();
    t.mirror.valid = false;
    draw();
  }
  return signal_caught(SIGINT);
}

int shift_state() { return linux_console_shift_state(t.fd); }

// The start-up questions, then what only the Linux console can tell. What
// the questions drew is cleared by the first frame (or the notice), in the
// same write.
void learn_terminal() {
  TypedAhead typed{t.in, sizeof t.in, t.in_len};
  const TerminalTraits traits = probe_terminal(t.fd, t.cols, t.out, send, typed);
  t.in_len = typed.len;
  t.mirror.utf8 = traits.utf8;
  t.mirror.rep = traits.rep;
  t.decoder.utf8 = traits.utf8;
  t.kitty = traits.kitty;
  GlyphLimits limits = traits.limits;
  bool limited = traits.wide;
  if (t.vt && traits.utf8) {
    linux_console_font(t.fd, limits);
    limited = true;
  }
  if (limited) {
    glyphs_choose(limits, t.glyphs);
    t.mirror.glyphs = t.glyphs;
  }
  t.out.put(kKeypadOn);
  if (t.kitty) {
    t.out.put(kKittyPush);
    t.kitty_on = true;
  }
  t.decoder.kitty = t.kitty_on;
  // Answers that did not come in time may still come: they are taken out
  // of the keys whenever they do.
  t.decoder.reports_due = traits.reports_due;
}

// Keys, clicks and the pieces of a paste go on; answers nobody waits for
// any more are dropped.
void queue_events(InputEvent* ev, int n) {
  for (int i = 0; i < n; ++i) {
    InputEvent& e = ev[i];
    if (e.kind == InputEvent::kCursorReport || e.kind == InputEvent::kKeyboardFlags) continue;
    if (t.queued == static_cast<int>(sizeof t.queue / sizeof t.queue[0])) return;
    if (e.kind == InputEvent::kKey && t.vt) e.key = console_refine_key(e.key, shift_state);
    t.queue[t.queued++] = e;
  }
}

}  // namespace

BackendOpened backend_open() {
  t.fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (t.fd < 0 || !isatty(t.fd) || !raw_mode_save(t.raw, t.fd)) {
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    return {0, "needs a terminal, and there is none (cannot use /dev/tty)"};
  }
  t.vt = linux_console_detect(t.fd);
  signals_catch(t.signals, kHandled, sizeof kHandled / sizeof kHandled[0]);
  signals_ignore_write_faults();
  raw_mode_enter(t.raw);
  read_size();
  learn_terminal();
  return {t.rows, nullptr};
}

void backend_report(const char* line) { (void)!::write(2, line, std::strlen(line)); }

void backend_present(const uint8_t* cells, int cursor_col, int cursor_row) {
  t.cells = cells;
  t.cur_col = cursor_col;
  t.cur_row = cursor_row;
  handle_signals();
  draw();
}

InputEvent backend_next_input() {
  for (;;) {
    if (t.queued > 0) {
      const InputEvent e = t.queue[0];
      for (int i = 1; i < t.queued; ++i) t.queue[i - 1] = t.queue[i];
      --t.queued;
      return e;
    }
    if (handle_signals()) {
      signal_take(SIGINT);
      InputEvent e;
      e.key.brk = true;
      return e;
    }
    InputEvent got[kDecoderMaxEvents];
    if (t.in_pos < t.in_len) {
      queue_events(got, decoder_feed(t.decoder, t.in[t.in_pos++], got));
      continue;
    }
    t.in_pos = t.in_len = 0;
    pollfd p{t.fd, POLLIN, 0};
    const int pr = poll(&p, 1, decoder_wait_ms(t.decoder));
    if (pr < 0) {
      if (errno == EINTR) continue;
      terminal_lost();
    }
    if (pr == 0) {
      queue_events(got, decoder_timeout(t.decoder, got));
      continue;
    }
    const ssize_t r = ::read(t.fd, t.in, sizeof t.in);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) terminal_lost();  // end of file or an error: the terminal is gone
    t.in_len = static_cast<std::size_t>(r);
  }
}

// Sent with the next frame, which comes before any wait.
void backend_pointer_input(bool on) {
  t.pointer = on;
  if (on == t.pointer_on) return;
  t.out.put(on ? kPointerOn : kPointerOff);
  t.pointer_on = on;
}

bool backend_break_requested() { return signal_caught(SIGINT); }

void backend_tone(int hz) {
  if (t.vt && linux_console_tone(t.fd, hz)) return;
  if (hz > 0) backend_bell();
}

void backend_bell() {
  t.out.put('\a');
  flush_out();
}

void backend_wait_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    bool act = signal_caught(SIGTSTP) || signal_caught(SIGWINCH);
    for (int sig : kEnding) act = act || signal_caught(sig);
    if (act) handle_signals();
  }
}

void backend_exit(int status) {
  draw();
  restore_terminal();
  std::exit(status);
}

}  // namespace con

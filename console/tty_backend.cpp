// The console's backend on a Unix terminal: raw mode on the controlling tty,
// frames of changed cells in one write, keys through the decoder, the
// speaker ioctl on the Linux console, and the terminal restored on every
// way out. At start queries find out whether the terminal decodes UTF-8,
// reports keys in kitty's unambiguous form and draws any glyph two cells
// wide; on the Linux console the font's glyph list and the shift state fill
// in what the terminal cannot say.
#include <fcntl.h>
#include <poll.h>
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/backend.h"
#include "console/frame.h"
#include "console/glyphs.h"
#include "console/notice.h"
#include "console/probe.h"

namespace con {
namespace {

constexpr int kEscWaitMs = 40;    // a lone ESC, told from a key's sequence
constexpr int kProbeWaitMs = 200; // a terminal that does not answer queries

// Application cursor and keypad mode (terminfo's smkx and rmkx): st sends
// its editing keys as control functions in numeric keypad mode (Del as
// CSI P), as the usual key sequences only in application mode.
constexpr char kKeypadOn[] = "\x1b[?1h\x1b=";
constexpr char kKeypadOff[] = "\x1b[?1l\x1b>";

struct Tty {
  int fd = -1;
  termios saved{};
  bool raw = false;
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
  KeyEvent queue[4];
  int queued = 0;
  bool kitty = false;     // the terminal has kitty's keyboard enhancement
  bool kitty_on = false;  // ... and it is switched on now
  char32_t glyphs[256];   // what the codes are drawn as, when not their glyphs
};

Tty t;

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_term_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop = 0;

void on_signal(int sig) {
  switch (sig) {
    case SIGINT: g_break = 1; break;
    case SIGWINCH: g_resized = 1; break;
    case SIGTSTP: g_stop = 1; break;
    default: g_term_signal = sig; break;
  }
}

constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};
bool g_ignored[NSIG];  // ignored when the program started (nohup): left so

void install_handlers() {
  static bool first = true;
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns so flags are seen
  for (int sig : kHandled) {
    if (first) {
      struct sigaction old{};
      sigaction(sig, nullptr, &old);
      g_ignored[sig] = old.sa_handler == SIG_IGN;
    }
    if (!g_ignored[sig]) sigaction(sig, &sa, nullptr);
  }
  first = false;
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write instead
}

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

void restore_terminal();
[[noreturn]] void terminal_lost();

void flush_out() {
  if (t.out.len == 0) return;
  const bool ok = write_all(t.out.data, t.out.len);
  t.out.len = 0;
  if (!ok) terminal_lost();
}

void enter_raw() {
  termios raw = t.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW keeps keys typed ahead of the program.
  if (tcsetattr(t.fd, TCSANOW, &raw) == 0) t.raw = true;
}

void read_size() {
  winsize ws{};
  if (ioctl(t.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    t.rows = ws.ws_row;
    t.cols = ws.ws_col;
  }
  t.too_small = t.rows < kMinRows || t.cols < kMinCols;
  // A terminal of 24 rows shows the 24 that hold the cursor.
  t.mirror.rows = t.rows < kRows ? t.rows : kRows;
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
        const uint8_t* c = t.cells + (row - 1) * kRowBytes + (col - 1) * 2;
        if (c[0] != ' ' || (c[1] & 0x70) != 0) last = row;
      }
    }
  }
  return (last > t.cur_row - 1 ? last : t.cur_row - 1) + 1;
}

// Leaves the picture readable, the cursor below it, the modes as found.
void restore_terminal() {
  if (t.fd < 0) return;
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
  if (t.vt) ioctl(t.fd, KIOCSOUND, 0);
  write_all(t.out.data, t.out.len);
  t.out.len = 0;
  if (t.raw) tcsetattr(t.fd, TCSADRAIN, &t.saved);
  t.raw = false;
}

// The terminal went away or stopped taking output: nothing more can be
// shown, so the program ends without saving.
void terminal_lost() {
  run_hangup_save();
  // One try, never blocking: the terminal may not be reading any more.
  fcntl(t.fd, F_SETFL, fcntl(t.fd, F_GETFL) | O_NONBLOCK);
  (void)!::write(t.fd, kKeypadOff, std::strlen(kKeypadOff));
  if (t.kitty_on) (void)!::write(t.fd, kKittyPop, std::strlen(kKittyPop));
  if (t.raw) tcsetattr(t.fd, TCSANOW, &t.saved);
  _exit(1);
}

void stop_and_continue() {
  g_stop = 0;
  restore_terminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Running again: raw mode back and the whole picture redrawn.
  install_handlers();
  tcgetattr(t.fd, &t.saved);
  enter_raw();
  read_size();
  t.out.put(kKeypadOn);
  if (t.kitty) {
    t.out.put(kKittyPush);
    t.kitty_on = true;
  }
  t.mirror.valid = false;
  draw();
}

// Acts on signals that arrived; returns true when a break was asked for.
bool handle_signals() {
  if (g_term_signal) {
    const int sig = g_term_signal;
    if (sig == SIGHUP || sig == SIGTERM) run_hangup_save();
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
  }
  if (g_stop) stop_and_continue();
  if (g_resized) {
    g_resized = 0;
    read_size();
    t.mirror.valid = false;
    draw();
  }
  return g_break != 0;
}

// Reads the terminal's answers to queries until `want` cursor reports have
// come (their columns into cols) or wait_ms pass; returns how many came. A
// kitty keyboard report sets t.kitty. Anything else that arrives meanwhile
// is kept as typed keys.
int read_answers(int want, int* cols, long wait_ms) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  uint8_t rep[32];
  std::size_t rl = 0;
  int got = 0;
  auto keep = [&] {
    for (std::size_t i = 0; i < rl && t.in_len < sizeof t.in; ++i) t.in[t.in_len++] = rep[i];
    rl = 0;
  };
  while (got < want) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= wait_ms) break;
    pollfd p{t.fd, POLLIN, 0};
    const int pr = poll(&p, 1, static_cast<int>(wait_ms - spent));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) break;
    uint8_t chunk[512];
    const ssize_t r = ::read(t.fd, chunk, sizeof chunk);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) break;
    for (ssize_t at = 0; at < r; ++at) {
      const uint8_t b = chunk[at];
      if (got == want || (rl == 0 && b != 0x1B)) {
        if (t.in_len < sizeof t.in) t.in[t.in_len++] = b;
        continue;
      }
      rep[rl++] = b;
      if (rl >= 4 && rep[1] == '[' && (b == 'R' || b == 'u')) {
        // ESC [ row ; col R, or ESC [ ? flags u
        const bool query_mark = rep[2] == '?';
        int n[2] = {0, 0}, k = 0;
        bool ok = true;
        for (std::size_t i = query_mark ? 3 : 2; i + 1 < rl; ++i) {
          if (rep[i] == ';' && k == 0) {
            k = 1;
          } else if (rep[i] >= '0' && rep[i] <= '9' && n[k] < 10000) {
            n[k] = n[k] * 10 + (rep[i] - '0');
          } else {
            ok = false;
          }
        }
        if (ok && b == 'u' && query_mark && k == 0) {
          t.kitty = true;
          rl = 0;
          continue;
        }
        if (ok && b == 'R' && !query_mark && k == 1) {
          cols[got++] = n[1];
          rl = 0;
          continue;
        }
      }
      const bool seq = (rl == 1) || (rl == 2 && b == '[') || (rl == 3 && b == '?') ||
                       (rl > 2 && ((b >= '0' && b <= '9') || b == ';'));
      if (!seq || rl == sizeof rep) {
        // Not an answer: a key typed ahead. An ESC in it may start one.
        const bool restart = rl > 1 && b == 0x1B;
        if (restart) --rl;
        keep();
        if (restart) rep[rl++] = b;
      }
    }
  }
  keep();
  return got;
}

// Marks the glyphs the Linux console's font lacks. A font whose map does not
// fit counts as having every glyph.
void console_font(GlyphLimits& limits) {
  static unipair pairs[8192];
  static char32_t font[8192];
  unimapdesc d{};
  d.entry_ct = static_cast<unsigned short>(sizeof pairs / sizeof pairs[0]);
  d.entries = pairs;
  if (ioctl(t.fd, GIO_UNIMAP, &d) != 0 || d.entry_ct > sizeof pairs / sizeof pairs[0]) return;
  for (unsigned i = 0; i < d.entry_ct; ++i) font[i] = pairs[i].unicode;
  glyphs_font_has(limits, font, d.entry_ct);
}

int console_shift_state() {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(t.fd, TIOCLINUX, &arg) != 0) return -1;
  return static_cast<unsigned char>(arg);
}

// The start-up queries. The first round trip asks for kitty's keyboard
// enhancement, whether the terminal decodes UTF-8 and repeats; a terminal that
// answers nothing costs its one wait. Only one that decoded UTF-8 is then
// shown the glyphs that may be wide. The probe's line is erased afterwards,
// in the same write as the first frame.
void probe_terminal() {
  int cols[kMaxWidthCandidates];
  const int asked = probe_first(t.out);
  flush_out();
  const int reports = read_answers(asked, cols, kProbeWaitMs);
  const bool answered = reports >= 2;
  if (answered && !probe_utf8(cols)) t.mirror.utf8 = false;
  t.mirror.rep = probe_rep(cols, reports);
  t.decoder.utf8 = t.mirror.utf8;

  GlyphLimits limits;
  bool limited = false;
  if (answered && t.mirror.utf8) {
    // One round trip, and a second only for runs with a wide glyph in them.
    WidthProbe widths;
    probe_widths_start(widths, t.cols);
    bool more = true;
    while (more) {
      const int runs = probe_widths_put(widths, t.out);
      flush_out();
      const int got = read_answers(runs, cols, kProbeWaitMs);
      more = probe_widths_answered(widths, cols, got, limits);
    }
    for (bool w : limits.wide) limited = limited || w;
  }
  if (t.vt && t.mirror.utf8) {
    console_font(limits);
    limited = true;
  }
  t.out.put("\r\x1b[K");
  if (limited) {
    glyphs_choose(limits, t.glyphs);
    t.mirror.glyphs = t.glyphs;
  }
  t.out.put(kKeypadOn);
  if (t.kitty) {
    t.out.put(kKittyPush);
    t.kitty_on = true;
  }
}

void queue_key(const KeyEvent& k) {
  t.queue[t.queued++] = t.vt ? console_refine_key(k, console_shift_state) : k;
}

}  // namespace

int backend_open() {
  t.fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (t.fd < 0 || !isatty(t.fd) || tcgetattr(t.fd, &t.saved) != 0) {
    const char* msg = "msgmaker: needs a terminal, and there is none (cannot use /dev/tty)\n";
    (void)!::write(2, msg, std::strlen(msg));
    std::exit(1);
  }
  int mode = 0;
  t.vt = ioctl(t.fd, KDGETMODE, &mode) == 0;
  install_handlers();
  enter_raw();
  read_size();
  probe_terminal();
  return t.rows;
}

void backend_present(const uint8_t* cells, int cursor_col, int cursor_row) {
  t.cells = cells;
  t.cur_col = cursor_col;
  t.cur_row = cursor_row;
  handle_signals();
  draw();
}

KeyEvent backend_next_key() {
  for (;;) {
    if (t.queued > 0) {
      const KeyEvent k = t.queue[0];
      for (int i = 1; i < t.queued; ++i) t.queue[i - 1] = t.queue[i];
      --t.queued;
      return k;
    }
    if (handle_signals()) {
      g_break = 0;
      KeyEvent k;
      k.brk = true;
      return k;
    }
    if (t.in_pos < t.in_len) {
      KeyEvent got[2];
      const int n = decoder_feed(t.decoder, t.in[t.in_pos++], got);
      for (int i = 0; i < n; ++i) queue_key(got[i]);
      continue;
    }
    t.in_pos = t.in_len = 0;
    pollfd p{t.fd, POLLIN, 0};
    const int pr = poll(&p, 1, decoder_pending(t.decoder) ? kEscWaitMs : -1);
    if (pr < 0) {
      if (errno == EINTR) continue;
      terminal_lost();
    }
    if (pr == 0) {
      KeyEvent got[2];
      const int n = decoder_timeout(t.decoder, got);
      for (int i = 0; i < n; ++i) queue_key(got[i]);
      continue;
    }
    const ssize_t r = ::read(t.fd, t.in, sizeof t.in);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) terminal_lost();  // end of file or an error: the terminal is gone
    t.in_len = static_cast<std::size_t>(r);
  }
}

bool backend_break_requested() { return g_break != 0; }

void backend_tone(int hz) {
  if (t.vt && ioctl(t.fd, KIOCSOUND, hz > 0 ? 1193180 / hz : 0) == 0) return;
  if (hz > 0) backend_bell();
}

void backend_bell() {
  t.out.put('\a');
  flush_out();
}

void backend_wait_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    if (g_term_signal || g_stop || g_resized) handle_signals();
  }
}

void backend_exit(int status) {
  draw();
  restore_terminal();
  std::exit(status);
}

}  // namespace con

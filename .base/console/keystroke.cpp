#include "console/keystroke.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "console/keydecode.h"

namespace con {
namespace {

// How long the rest of an escape sequence or a UTF-8 character may lag
// behind its first byte.
constexpr long kKeyRestNs = 50L * 1000 * 1000;

constexpr uint8_t kCtrlC = 3;

// Signals that must not leave the terminal raw. With ISIG off these only
// come from outside: a break, a kill, a hang-up, a stop.
constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kWatchedCount = sizeof kWatched / sizeof kWatched[0];

volatile sig_atomic_t caught = 0;

void note_signal(int sig) { caught = sig; }

struct Wait {
  int fd = -1;
  termios saved{};
  termios raw{};
  uint8_t intr = kCtrlC;  // the terminal's own interrupt character
  sigset_t blocked{};
  sigset_t old_mask{};  // also the mask while poll sleeps
  struct sigaction old_actions[kWatchedCount]{};
  bool taken[kWatchedCount]{};
};

void take_signals(Wait& w) {
  sigemptyset(&w.blocked);
  for (int sig : kWatched) sigaddset(&w.blocked, sig);
  sigprocmask(SIG_BLOCK, &w.blocked, &w.old_mask);
  caught = 0;
  for (int i = 0; i < kWatchedCount; ++i) {
    struct sigaction sa{};
    sigaction(kWatched[i], nullptr, &w.old_actions[i]);
    if (w.old_actions[i].sa_handler == SIG_IGN) continue;  // ignored stays ignored
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(kWatched[i], &sa, nullptr);
    w.taken[i] = true;
  }
}

void give_back_signals(Wait& w) {
  for (int i = 0; i < kWatchedCount; ++i)
    if (w.taken[i]) sigaction(kWatched[i], &w.old_actions[i], nullptr);
  sigprocmask(SIG_SETMASK, &w.old_mask, nullptr);
}

// TCSANOW everywhere: a drain or flush would lose keys typed ahead.
void set_modes(const Wait& w, const termios& t) { tcsetattr(w.fd, TCSANOW, &t); }

// Stopped from outside: the shell gets the terminal back as it was, and
// the wait goes on raw when the process is continued.
void stop_politely(Wait& w) {
  set_modes(w, w.saved);
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine{};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);  // pending until unblocked just below
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  set_modes(w, w.raw);
}

enum class Outcome { key, brk, signal, gone };

bool is_break(const KeyEvent* keys, int n, uint8_t intr) {
  for (int i = 0; i < n; ++i)
    if (keys[i].scan == 0 && (keys[i].code == kCtrlC || keys[i].code == intr)) return true;
  return false;
}

// Reads until one key is complete: its first byte, then for an escape
// sequence or a UTF-8 character whatever follows closely enough.
Outcome read_key(Wait& w, int& sig) {
  KeyDecoder d;
  KeyEvent keys[2];
  for (;;) {
    if (caught != 0) {
      sig = caught;
      caught = 0;
      if (sig == SIGTSTP) {
        stop_politely(w);
        continue;
      }
      return sig == SIGINT ? Outcome::brk : Outcome::signal;
    }
    pollfd p{w.fd, POLLIN, 0};
    const timespec rest{0, kKeyRestNs};
    const bool pending = decoder_pending(d);
    const int r = ppoll(&p, 1, pending ? &rest : nullptr, &w.old_mask);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Outcome::gone;
    }
    if (r == 0) {
      const int n = decoder_timeout(d, keys);
      return is_break(keys, n, w.intr) ? Outcome::brk : Outcome::key;
    }
    uint8_t b;
    const ssize_t got = read(w.fd, &b, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return Outcome::gone;  // hung up
    const int n = decoder_feed(d, b, keys);
    if (is_break(keys, n, w.intr)) return Outcome::brk;
    if (!decoder_pending(d)) return Outcome::key;
  }
}

}  // namespace

void wait_keystroke() {
  Wait w;
  w.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (w.fd < 0) return;  // no controlling terminal: nothing to wait for
  if (tcgetattr(w.fd, &w.saved) != 0) {
    close(w.fd);
    return;
  }
  if ((w.saved.c_lflag & ISIG) && w.saved.c_cc[VINTR] != _POSIX_VDISABLE)
    w.intr = w.saved.c_cc[VINTR];

  w.raw = w.saved;
  w.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                          IGNCR | ICRNL | IXON);
  w.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  w.raw.c_cc[VMIN] = 1;
  w.raw.c_cc[VTIME] = 0;

  take_signals(w);
  Outcome outcome = Outcome::gone;
  int sig = 0;
  if (tcsetattr(w.fd, TCSANOW, &w.raw) == 0) {
    outcome = read_key(w, sig);
    set_modes(w, w.saved);
  }
  close(w.fd);
  if (outcome == Outcome::brk) _exit(255);
  give_back_signals(w);
  if (outcome == Outcome::signal) raise(sig);  // now met by its own disposition
}

}  // namespace con

#include "console/pc/backend.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>

#include "console/pc/keycodes.h"
#include "console/vt/keydecode.h"
#include "console/unix/signals.h"

namespace con {
namespace {

// Signals that must not leave the terminal raw: a break, a kill, a hang-up, a stop.
constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

enum class Outcome { key, brk, signal, gone };

bool is_break(const KeyEvent* keys, int n, uint8_t intr) {
  for (int i = 0; i < n; ++i)
    if (keys[i].scan == 0 && (keys[i].code == kCodeCtrlC || keys[i].code == intr)) return true;
  return false;
}

// Reads until one key is complete: its first byte, then what follows closely enough for an escape sequence, the rest
// of a UTF-8 character. A string the terminal sends (OSC, DCS) is no keystroke: dropped, the wait goes on. intr is the
// terminal's own interrupt character.
Outcome read_key(RawMode& raw, uint8_t intr) {
  KeyDecoder d;
  KeyEvent keys[kDecoderHold];
  for (;;) {
    if (signal_take(SIGTSTP)) {
      // Stopped from outside: the shell gets the terminal as it was; the wait goes on raw once continued.
      raw_mode_restore(raw, false);
      signals_stop_self();
      raw_mode_enter(raw);
      continue;
    }
    if (signal_take(SIGINT)) return Outcome::brk;
    if (ending_signal() != 0) return Outcome::signal;
    // The decoder waits as long as it takes for the rest of a UTF-8 character; here a lone lead byte is a key once its
    // rest has not come within the escape wait, as a terminal sending Latin-1 sends é as 0xE9.
    int wait = decoder_wait_ms(d);
    if (wait < 0 && decoder_pending(d)) wait = kEscWaitMs;
    const Ready ready = tty_wait(raw.fd, POLLIN, wait < 0 ? -1 : clock_ms() + wait);
    if (ready == Ready::kSignal) continue;
    if (ready == Ready::kGone) return Outcome::gone;
    const bool in_string = d.string_kind != 0;
    if (ready == Ready::kTimeout) {
      // Nothing more came: what is held is a key, or a string dropped; a lone lead byte still held is the key.
      const int n = decoder_timeout_keys(d, keys);
      if (is_break(keys, n, intr)) return Outcome::brk;
      if (n == 0 && in_string) continue;
      return Outcome::key;
    }
    uint8_t b;
    const ssize_t got = read(raw.fd, &b, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return Outcome::gone;  // hung up
    const int n = decoder_feed_keys(d, b, keys);
    if (is_break(keys, n, intr)) return Outcome::brk;
    if (decoder_pending(d) || (n == 0 && in_string)) continue;
    return Outcome::key;
  }
}

}  // namespace

void wait_keystroke() {
  RawMode raw;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // no controlling terminal: nothing to wait for
  if (!raw_mode_save(raw, fd)) {
    close(fd);
    return;
  }
  uint8_t intr = kCodeCtrlC;
  if ((raw.saved.c_lflag & ISIG) && raw.saved.c_cc[VINTR] != _POSIX_VDISABLE) intr = raw.saved.c_cc[VINTR];

  SignalCatch signals;
  signals_catch(signals, kWatched, std::size(kWatched));
  const Outcome outcome = raw_mode_enter(raw) ? read_key(raw, intr) : Outcome::gone;
  raw_mode_restore(raw, false);  // nothing to do when raw mode was refused
  close(fd);
  if (outcome == Outcome::brk) _exit(255);
  signals_release(signals);
  // Now met by their own dispositions: the signal that ended the wait, then any that came after the key, as they
  // would have had nobody caught them.
  if (outcome == Outcome::signal) {
    const int sig = ending_signal();
    signal_take(sig);
    raise(sig);
  }
  for (int s : kWatched)
    if (signal_take(s)) raise(s);
}

// A terminal's window does not close with the program.
void closing_wait() {}

}  // namespace con

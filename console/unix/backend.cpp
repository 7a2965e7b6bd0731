// The console's backend on a Unix terminal: ties raw mode, the signals, the
// start-up questions and the Linux console together. Frames of changed
// cells go out in one write, keys come through the decoder, and the
// terminal is restored on every way out.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/pc/backend.h"
#include "console/pc/keycodes.h"
#include "console/unix/probe_terminal.h"
#include "console/unix/tty_state.h"
#include "console/vt/frame.h"
#include "console/vt/probe.h"

namespace con {

Tty g_tty;

namespace {

Tty& t = g_tty;

// SIGINT is a break, SIGWINCH a resize, SIGTSTP a stop; the rest end the
// program once the terminal is restored.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};

// The keypad, kitty's keyboard and the pointer modes as the program wants
// them, with the next frame.
void modes_on() {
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
}

void stop_and_continue() {
  restore_terminal();
  signals_stop_self();
  // Running again: raw mode back (over the modes the shell left) and the
  // whole picture redrawn.
  raw_mode_save(t.raw, t.fd);
  raw_mode_enter(t.raw);
  read_size();
  modes_on();
  t.mirror.valid = false;
  draw();
}

// Acts on signals that arrived; returns true when a break was asked for.
// A resize that comes while a frame is written is drawn right after it.
bool handle_signals() {
  if (ending_signal() != 0) end_by_signal();
  if (signal_take(SIGTSTP)) stop_and_continue();
  while (signal_take(SIGWINCH)) {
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
  const TerminalTraits traits = probe_terminal(t.fd, t.view.cols, t.out, tty_send, typed);
  t.in_len = typed.len;
  t.mirror.utf8 = traits.utf8;
  t.mirror.rep = traits.rep;
  t.mirror.rep_wide = traits.rep_wide;
  t.mirror.colours = colour_way_from_environment(t.vt);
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
  modes_on();
  // Answers that did not come in time may still come: they are taken out
  // of the keys whenever they do.
  t.decoder.reports_due = traits.reports_due;
  t.decoder.attributes_due = traits.attributes_due;
  t.asked_ms = traits.asked_ms;
}

bool is_break_key(const InputEvent& e) {
  return e.kind == InputEvent::kKey && e.key.code == kCodeCtrlC && e.key.scan == 0;
}

}  // namespace

// Reads what the terminal has sent during a pause behind what is still to
// be decoded, and looks through all of it, in a copy of the decoder, for a
// Ctrl+C. The keys themselves are decoded in turn later, in their order.
void read_ahead() {
  if (t.in_pos > 0) {
    std::memmove(t.in, t.in + t.in_pos, t.in_len - t.in_pos);
    t.in_len -= t.in_pos;
    t.in_pos = 0;
  }
  if (t.in_len < sizeof t.in) {
    const ssize_t r = ::read(t.fd, t.in + t.in_len, sizeof t.in - t.in_len);
    if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) terminal_lost();
    if (r > 0) t.in_len += static_cast<std::size_t>(r);
  }
  for (int i = 0; i < t.queued; ++i) t.break_typed = t.break_typed || is_break_key(t.queue[i]);
  KeyDecoder ahead = t.decoder;
  for (std::size_t at = t.in_pos; at < t.in_len && !t.break_typed; ++at) {
    VtEvent got[kDecoderMaxEvents];
    const int n = decoder_feed(ahead, t.in[at], got);
    for (int i = 0; i < n; ++i) t.break_typed = t.break_typed || (got[i].kind == VtEvent::kInput && is_break_key(got[i].input));
  }
}

// Keys, clicks and the pieces of a paste go on; answers nobody waits for
// any more are dropped. An attributes answer is the last of those due.
void queue_events(const VtEvent* ev, int n) {
  for (int i = 0; i < n; ++i) {
    if (ev[i].kind == VtEvent::kDeviceAttributes) {
      if (t.decoder.attributes_due == 0) t.decoder.reports_due = 0;  // counted down by the decoder
      continue;
    }
    if (ev[i].kind != VtEvent::kInput) continue;
    InputEvent e = ev[i].input;
    if (t.queued == static_cast<int>(sizeof t.queue / sizeof t.queue[0])) return;
    if (e.kind == InputEvent::kKey && t.vt) e.key = console_refine_key(e.key, shift_state);
    t.queue[t.queued++] = e;
  }
}

BackendOpened backend_open() {
  t.fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
  return {t.view.rows, nullptr};
}

void backend_report(const char* line) { (void)!::write(2, line, std::strlen(line)); }

void backend_present(const uint8_t* cells, int cursor_col, int cursor_row) {
  t.cells = cells;
  t.cur_col = cursor_col;
  t.cur_row = cursor_row;
  handle_signals();
  draw();
}

InputEvent backend_next_input(bool) {
  for (;;) {
    // A break, from outside or typed ahead, comes before the keys queued.
    if (handle_signals() || t.break_typed) {
      signal_take(SIGINT);
      t.break_typed = false;
      InputEvent e;
      e.key.brk = true;
      return e;
    }
    if (t.queued > 0) {
      const InputEvent e = t.queue[0];
      for (int i = 1; i < t.queued; ++i) t.queue[i - 1] = t.queue[i];
      --t.queued;
      return e;
    }
    VtEvent got[kDecoderMaxEvents];
    if (t.in_pos < t.in_len) {
      queue_events(got, decoder_feed(t.decoder, t.in[t.in_pos++], got));
      continue;
    }
    t.in_pos = t.in_len = 0;
    const int wait = decoder_wait_ms(t.decoder);
    const Ready ready = tty_wait(t.fd, POLLIN, wait < 0 ? -1 : clock_ms() + wait);
    if (ready == Ready::kSignal) continue;
    if (ready == Ready::kGone) terminal_lost();
    if (ready == Ready::kTimeout) {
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

bool backend_break_requested() { return signal_caught(SIGINT) || t.break_typed; }

void backend_tone(int hz) {
  if (t.vt && linux_console_tone(t.fd, hz)) return;
  if (hz > 0) backend_bell();
}

void backend_bell() {
  t.out.put('\a');
  flush_out();
}

// The terminal is watched all through the pause: signals act at once, and
// a Ctrl+C among the keys typed meanwhile ends the pause (the keys before
// it keep their place).
void backend_wait_ms(int ms) {
  const long deadline = clock_ms() + (ms > 0 ? ms : 0);
  while (!handle_signals() && !t.break_typed) {
    // With the buffer full the rest waits in the terminal.
    const Ready ready = tty_wait(t.in_len - t.in_pos < sizeof t.in ? t.fd : -1, POLLIN, deadline);
    if (ready == Ready::kTimeout) return;
    if (ready == Ready::kGone) terminal_lost();
    if (ready == Ready::kFd) read_ahead();
  }
}

void backend_exit(int status) {
  draw();
  restore_terminal();
  std::exit(status);
}

}  // namespace con

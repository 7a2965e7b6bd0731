// The console's backend on a Unix terminal: raw mode, the signals, the start-up questions and the Linux console tied
// together; frames of changed cells go out in one write, keys come through the decoder.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/keycodes.h"
#include "console/unix/probe_terminal.h"
#include "console/unix/tty_state.h"
#include "console/vt/frame.h"
#include "console/vt/probe.h"

#ifdef __linux__
#include <linux/kd.h>
#include <linux/tiocl.h>
#endif

namespace con {

Tty g_tty;

namespace {

Tty& t = g_tty;

// What only the Linux console has: a speaker, a font with a known glyph list and a readable
// shift state. Elsewhere every call finds no console (the bell rings instead of the speaker).
#ifdef __linux__
// The PC speaker's timer runs at this rate; a tone of hz divides it by hz.
constexpr int kSpeakerClockHz = 1193180;

bool linux_console_detect() {
  int mode = 0;
  return ioctl(t.fd, KDGETMODE, &mode) == 0;
}

// A font whose map does not fit counts as having every glyph.
void linux_console_font(GlyphLimits& limits) {
  static unipair pairs[8192];
  static char32_t font[8192];
  unimapdesc d{static_cast<unsigned short>(std::size(pairs)), pairs};
  if (ioctl(t.fd, GIO_UNIMAP, &d) != 0 || d.entry_ct > std::size(pairs)) return;
  for (unsigned i = 0; i < d.entry_ct; ++i) font[i] = pairs[i].unicode;
  glyphs_font_has(limits, font, d.entry_ct);
}

int linux_console_shift_state() {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(t.fd, TIOCLINUX, &arg) != 0) return -1;
  return static_cast<unsigned char>(arg);
}

bool linux_console_tone(int hz) {
  return ioctl(t.fd, KIOCSOUND, hz > 0 ? kSpeakerClockHz / hz : 0) == 0;
}

#else

bool linux_console_detect() { return false; }
void linux_console_font(GlyphLimits&) {}
int linux_console_shift_state() { return -1; }
bool linux_console_tone(int) { return false; }

#endif

// SIGINT is a break, SIGWINCH a resize, SIGTSTP a stop; the rest end the program once the terminal is restored.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};

bool is_break_key(const InputEvent& e) {
  return e.kind == InputEvent::kKey && e.key.code == kCodeCtrlC && e.key.scan == 0;
}

bool is_break_event(const VtEvent& e) { return e.kind == VtEvent::kInput && is_break_key(e.input); }

// Reads what came during a pause behind the bytes still to decode, and looks
// for a Ctrl+C with a copy of the decoder: the keys are decoded later, in order.
void read_ahead() {
  std::memmove(t.in, t.in + t.in_pos, t.in_len - t.in_pos);
  t.in_len -= t.in_pos;
  t.in_pos = 0;
  if (t.in_len < sizeof t.in) {
    const ssize_t r = ::read(t.fd, t.in + t.in_len, sizeof t.in - t.in_len);
    if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) terminal_lost();
    if (r > 0) t.in_len += static_cast<std::size_t>(r);
  }
  t.break_typed = t.break_typed || std::any_of(t.queue, t.queue + t.queued, is_break_key);
  KeyDecoder ahead = t.decoder;
  for (std::size_t at = t.in_pos; at < t.in_len && !t.break_typed; ++at) {
    VtEvent got[kDecoderMaxEvents];
    t.break_typed = std::any_of(got, got + decoder_feed(ahead, t.in[at], got), is_break_event);
  }
}

// How often a blocked write looks at what was typed meanwhile.
constexpr int kStalledKeysMs = 200;

// While output is blocked a break ends the program, as the ending signals do, when a break would end it at all.
bool break_ends() { return state().settings.break_check && (signal_caught(SIGINT) || t.break_typed); }

bool stop_writing() { return ending_signal() != 0 || break_ends(); }

// Sends all of out, or the program ends. A terminal may stop reading (a frozen ssh link, a stopped window): a write
// then waits on it and on the ending signals together, so those end the program even while output is blocked.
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

void read_size() {
  winsize ws{};
  const bool known = ioctl(t.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  view_resize(t.view, known ? ws.ws_col : t.view.cols, known ? ws.ws_row : t.view.rows);
  // A terminal of 24 rows shows the 24 that hold the cursor.
  t.mirror.rows = t.view.shown_rows;
  t.mirror.valid = false;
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
    tty_send(t.out);  // with the modes asked for meanwhile
    return;
  }
  if (view_follow(t.view, t.cur_row)) {
    t.mirror.top = t.view.top;
    t.mirror.valid = false;
  }
  frame_encode(t.mirror, t.cells, t.cur_col, t.cur_row, t.out);
  tty_send(t.out);
}

// The keypad, kitty's keyboard and the pointer modes as the program wants them, with the next frame.
void modes_on() {
  t.out.put(kKeypadOn);
  if (t.kitty) t.out.put(kKittyPush);
  if (t.pointer) t.out.put(kPointerOn);
  t.kitty_on = t.kitty;
  t.decoder.kitty = t.kitty;
  t.pointer_on = t.pointer;
}

// Stopped: the shell gets the terminal as found; continued: raw mode back over the modes the shell left, all redrawn.
void stop_and_continue() {
  restore_terminal();
  signals_stop_self();
  raw_mode_save(t.raw, t.fd);
  raw_mode_enter(t.raw);
  read_size();
  modes_on();
  draw();
}

// Acts on signals that arrived; true when a break was asked for. A resize during a frame is drawn right after it.
bool handle_signals() {
  if (ending_signal() != 0) end_by_signal();
  if (signal_take(SIGTSTP)) stop_and_continue();
  while (signal_take(SIGWINCH)) {
    read_size();
    draw();
  }
  return signal_caught(SIGINT);
}

// The start-up questions, then what only the Linux console tells; the first
// frame (or the notice) clears what the questions drew, in the same write.
void learn_terminal() {
  TypedAhead typed{t.in, sizeof t.in, t.in_len};
  TerminalTraits traits = probe_terminal(t.fd, t.view.cols, t.out, tty_send, typed);
  t.in_len = typed.len;
  t.mirror.utf8 = traits.utf8;
  t.mirror.rep = traits.rep;
  t.mirror.rep_wide = traits.rep_wide;
  t.mirror.colours = colour_way_from_environment(t.vt);
  t.decoder.utf8 = traits.utf8;
  t.kitty = traits.kitty;
  if (t.vt && traits.utf8) linux_console_font(traits.limits);
  if (traits.wide || (t.vt && traits.utf8)) {
    glyphs_choose(traits.limits, t.glyphs);
    t.mirror.glyphs = t.glyphs;
  }
  modes_on();
  // Answers that did not come in time may still come: they are taken out of the keys whenever they do.
  t.decoder.reports_due = traits.reports_due;
  t.decoder.attributes_due = traits.attributes_due;
  t.asked_ms = traits.asked_ms;
}

// Keys, clicks and the pieces of a paste go on; answers nobody waits for any more are dropped. An attributes answer
// (counted down by the decoder) is the last of those due.
void queue_events(const VtEvent* ev, int n) {
  for (int i = 0; i < n; ++i) {
    if (ev[i].kind == VtEvent::kDeviceAttributes && t.decoder.attributes_due == 0) t.decoder.reports_due = 0;
    if (ev[i].kind != VtEvent::kInput) continue;
    InputEvent e = ev[i].input;
    if (t.queued == static_cast<int>(std::size(t.queue))) return;
    if (e.kind == InputEvent::kKey && t.vt) e.key = console_refine_key(e.key, linux_console_shift_state);
    t.queue[t.queued++] = e;
  }
}

}  // namespace

void decode_byte(uint8_t b) {
  VtEvent got[kDecoderMaxEvents];
  queue_events(got, decoder_feed(t.decoder, b, got));
}

BackendOpened backend_open() {
  t.fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (t.fd < 0 || !isatty(t.fd) || !raw_mode_save(t.raw, t.fd)) {
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    return {0, "needs a terminal, and there is none (cannot use /dev/tty)"};
  }
  t.vt = linux_console_detect();
  SignalCatch caught;
  signals_catch(caught, kHandled, std::size(kHandled));
  // A closed pipe or a file-size limit fails the write instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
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
      return {.key = {.brk = true}};
    }
    if (t.queued > 0) {
      const InputEvent e = t.queue[0];
      std::copy(t.queue + 1, t.queue + t.queued, t.queue);
      --t.queued;
      return e;
    }
    if (t.in_pos < t.in_len) {
      decode_byte(t.in[t.in_pos++]);
      continue;
    }
    t.in_pos = t.in_len = 0;
    const int wait = decoder_wait_ms(t.decoder);
    const Ready ready = tty_wait(t.fd, POLLIN, wait < 0 ? -1 : clock_ms() + wait);
    if (ready == Ready::kSignal) continue;
    if (ready == Ready::kGone) terminal_lost();
    if (ready == Ready::kTimeout) {
      VtEvent got[kDecoderMaxEvents];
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
  if (t.vt && linux_console_tone(hz)) return;
  if (hz > 0) backend_bell();
}

void backend_bell() {
  t.out.put('\a');
  tty_send(t.out);
}

// Signals act at once all through the pause; a Ctrl+C typed meanwhile ends it (the keys before it keep their place).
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

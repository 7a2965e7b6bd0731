/*
 * Moves bytes between a pseudo-terminal and a libvterm screen, and waits on that traffic. Output
 * read by pump() goes through feed(), which scans it for sequences the harness handles itself
 * before libvterm draws it. libvterm's replies and encoded keys come back through on_output() into
 * pending_input_, which flush_input() writes to the program. No thread runs here: the program's
 * output is taken in while a caller waits in settle(), wait_for() or wait_exit(). hung_up_ and
 * reaped_ are separate states, as the terminal can close before the process can be collected.
 */
#include "tests/common/vtharness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

int ms_since(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// Whether the process is running or waiting for a processor (state R in
// /proc): it has not finished with what it was given.
bool runnable(pid_t pid) {
  if (pid <= 0) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  char buf[512];
  std::size_t n = 0;
  if (FILE* f = std::fopen(path, "r")) {
    n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
  }
  const std::string_view stat(buf, n);
  // The state follows the command name, which stands in parentheses and may itself hold spaces or
  // a ')', so the last ')' is the one to find. In "12 (a) b) R 1" it is the one after b, and R
  // stands two characters further on.
  const std::size_t paren = stat.rfind(')');
  return paren != std::string_view::npos && paren + 2 < stat.size() && stat[paren + 2] == 'R';
}

// How often settle looks whether the program is still at work.
constexpr int kBusyLookMs = 5;

}  // namespace

Term::Term(int rows, int cols) : rows_(rows), cols_(cols) {
  if (rows < 1 || cols < 1) throw std::invalid_argument("Term: bad size");
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Term::on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, so the table must outlive the screen.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &Term::on_termprop, &Term::on_bell, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The kills come before the reap: once the child is reaped its id may belong to another process.
// The blocking reap then leaves no zombie behind.
Term::~Term() {
  if (pid_ > 0 && !reaped_) {
    // forkpty made the child a session and group leader; until it is reaped
    // the group id is ours, so this also takes whatever it started.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    // A job below the parent can have a process group of its own, which the kill of pid_'s group
    // does not reach.
    if (job_ != pid_ && job_ > 0) kill(-job_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

int Term::on_termprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Term*>(user)->cursor_visible_ = val->boolean != 0;
  if (prop == VTERM_PROP_MOUSE) static_cast<Term*>(user)->mouse_ = val->number != VTERM_PROP_MOUSE_NONE;
  return 1;
}

// The bytes libvterm encodes for a key depend on the mode: Up is ESC O A with application cursor
// keys and ESC [ A without. While capturing_ is set on_output() diverts them to captured_, so the
// program does not see these keys.
Term::InputModes Term::input_modes() {
  InputModes m{};
  m.mouse = mouse_;
  capturing_ = true;
  captured_.clear();
  // libvterm 0.1.4 keeps no bracketed paste mode: its last set or reset
  // in the output tells.
  for (std::size_t at = output_.find("\x1b[?"); at != std::string::npos; at = output_.find("\x1b[?", at + 3)) {
    std::size_t end = at + 3;
    while (end < output_.size() && ((output_[end] >= '0' && output_[end] <= '9') || output_[end] == ';')) ++end;
    // A sequence cut off at the end of the output, or one that neither sets nor resets modes, says
    // nothing about paste.
    if (end == output_.size() || (output_[end] != 'h' && output_[end] != 'l')) continue;
    // The added semicolons make the search match whole parameters: "1000;2004" becomes
    // ";1000;2004;" and matches, "12004" does not.
    const std::string params = ";" + output_.substr(at + 3, end - at - 3) + ";";
    if (params.find(";2004;") != std::string::npos) m.paste = output_[end] == 'h';
  }
  vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
  m.app_cursor = captured_ == "\x1bOA";
  captured_.clear();
  vterm_keyboard_key(vt_, VTERM_KEY_KP_0, VTERM_MOD_NONE);
  m.app_keypad = captured_ == "\x1bOp";
  captured_.clear();
  capturing_ = false;
  return m;
}

bool Term::pen_is_default() const {
  const VTermState* st = vterm_obtain_state(vt_);
  VTermValue v{};
  for (VTermAttr a : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
    vterm_state_get_penattr(st, a, &v);
    if (v.boolean) return false;
  }
  vterm_state_get_penattr(st, VTERM_ATTR_FOREGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
  vterm_state_get_penattr(st, VTERM_ATTR_BACKGROUND, &v);
  return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
}

bool Term::slave_modes(termios& out) const {
  if (slave_ >= 0) return tcgetattr(slave_, &out) == 0;
  if (slave_name_.empty() || master_ < 0) return false;
  // O_NOCTTY keeps this open from making the pty the controlling terminal of the test process.
  const int fd = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = tcgetattr(fd, &out) == 0;
  close(fd);
  return ok;
}

std::string Term::leftover() {
  std::string text;
  if (slave_ < 0) return text;
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return text;
  const termios saved = t;
  // Without ICANON an unfinished line can be read too, and with VMIN and VTIME at 0 the read
  // returns 0 once the queue is empty instead of blocking.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // TCSANOW leaves the queued input in place; TCSAFLUSH would discard the very bytes wanted here.
  tcsetattr(slave_, TCSANOW, &t);
  char buf[256];
  ssize_t n;
  while ((n = read(slave_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  tcsetattr(slave_, TCSANOW, &saved);
  return text;
}

void Term::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  hung_up_ = true;
  pending_input_.clear();
}

// Takes everything libvterm wants to send. Captured bytes stay in the harness, typed keys pass
// whatever the answer settings are, and replies to queries are dropped or adjusted by those
// settings. What remains is queued here and written by a later flush_input().
void Term::on_output(const char* s, std::size_t len, void* user) {
  auto* t = static_cast<Term*>(user);
  if (t->capturing_) {
    t->captured_.append(s, len);
    return;
  }
  if (!t->answer_ && !t->typing_) return;
  if (!t->answer_attributes_ && !t->typing_ && len > 3 && std::string_view(s, 3) == "\x1b[?" && s[len - 1] == 'c')
    return;
  int row = 0, col = 0;
  char final = 0;
  // Typed keys are left out because a modified F3 is encoded like a cursor report, as in ESC [ 1 ;
  // 5 R. For a real report with wide_extra_ at 2, ESC [ 5 ; 10 R becomes ESC [ 5 ; 12 R.
  if (!t->typing_ && t->wide_extra_ > 0 &&
      std::sscanf(std::string(s, len).c_str(), "\x1b[%d;%d%c", &row, &col, &final) == 3 && final == 'R') {
    const std::string moved = "\x1b[" + std::to_string(row) + ";" + std::to_string(col + t->wide_extra_) + "R";
    t->pending_input_ += moved;
    return;
  }
  t->pending_input_.append(s, len);
}

int Term::on_bell(void* user) {
  ++static_cast<Term*>(user)->bells_;
  return 1;
}

// Writes as much as the pty takes and keeps the rest, in order, for the next call. After a hang-up
// the queue is emptied, since settle() counts waiting input as work still to be done.
void Term::flush_input() {
  if (master_ < 0 || hung_up_) {
    pending_input_.clear();
    return;
  }
  while (!pending_input_.empty()) {
    const ssize_t n = write(master_, pending_input_.data(), pending_input_.size());
    if (n > 0) {
      pending_input_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // the program is not reading; pump() retries
    } else {
      pending_input_.clear();
      return;
    }
  }
}

void Term::send(std::string_view bytes) {
  pending_input_.append(bytes);
  flush_input();
}

void Term::key(VTermKey k, VTermModifier m) {
  // typing_ tells on_output() that these bytes are a keystroke and not a reply, so they go through
  // even with answers switched off.
  typing_ = true;
  vterm_keyboard_key(vt_, k, m);
  typing_ = false;
  flush_input();
}

void Term::unichar(uint32_t c, VTermModifier m) {
  typing_ = true;
  vterm_keyboard_unichar(vt_, c, m);
  typing_ = false;
  flush_input();
}

void Term::key(int k, int mods) {
  key(static_cast<VTermKey>(k), static_cast<VTermModifier>(mods));
}

void Term::unichar(uint32_t c, int mods) { unichar(c, static_cast<VTermModifier>(mods)); }

void Term::answer_queries(bool on) { answer_ = on; }

void Term::kitty_keyboard(bool on) { kitty_ = on; }

void Term::wide_in_reports(std::vector<char32_t> code_points) { wide_ = std::move(code_points); }

// Follows the output one byte at a time, keeping its state in members, so a sequence or a UTF-8
// character split between two reads is still recognised. It draws nothing itself: it sets
// split_here_ or drop_here_, and feed() acts on them right after the byte.
void Term::scan(unsigned char b) {
  switch (scan_state_) {
    case Scan::kText:
      if (b == 0x1B) {
        scan_state_ = Scan::kEsc;
        utf8_need_ = 0;
      } else if (b == '\r') {
        wide_extra_ = 0;
      } else if (b >= 0x20 && b < 0x7F) {
        last_ascii_ = true;
        utf8_need_ = 0;
      } else if (b >= 0x80 && b < 0xC0 && utf8_need_ > 0) {
        last_ascii_ = false;
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
        if (--utf8_need_ == 0 && std::find(wide_.begin(), wide_.end(), utf8_cp_) != wide_.end()) ++wide_extra_;
      } else if (b >= 0xC0) {
        last_ascii_ = false;
        // The lead byte gives the number of continuation bytes and the first bits. For E2 99 A0,
        // two are needed and the value starts at 2; 99 makes it 0x99 and A0 makes it 0x2660, which
        // is then looked up in wide_.
        utf8_need_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        utf8_cp_ = b & (0x3F >> utf8_need_);
      } else {
        utf8_need_ = 0;
      }
      break;
    case Scan::kEsc:
      scan_state_ = b == '[' ? Scan::kCsi : Scan::kText;
      csi_.clear();
      break;
    case Scan::kCsi:
      // Parameter and intermediate bytes are collected in csi_; a byte outside this range ends the
      // sequence and is taken as its final one.
      if (b >= 0x20 && b <= 0x3F) {
        csi_.push_back(static_cast<char>(b));
        break;
      }
      scan_state_ = Scan::kText;
      if (b == 'H') wide_extra_ = 0;
      if (b == 'b') {
        ++repeats_;
        // last_ascii_ still describes the glyph before the sequence, because bytes inside a
        // sequence do not touch it.
        if (!repeat_ || (repeat_ascii_ && !last_ascii_)) drop_here_ = true;
      }
      if (b == 'n' && csi_ == "6") {
        ++cursor_reports_;
        split_here_ = true;  // libvterm answers it, with wide_extra_ as now
      }
      // Empty parameters are passed over, as plain ESC [ u is a different sequence, the cursor
      // restore.
      if (b == 'u' && !csi_.empty()) {
        const char lead = csi_[0];
        const int n = csi_.size() > 1 ? std::atoi(csi_.c_str() + 1) : 0;
        if (lead == '?' && csi_.size() == 1) {
          kitty_log_.push_back("query");
          if (kitty_ && answer_) {
            split_here_ = true;
            after_split_ = "\x1b[?" + std::to_string(kitty_stack_.empty() ? 0 : kitty_stack_.back()) + "u";
          }
        } else if (lead == '>') {
          kitty_log_.push_back("push " + std::to_string(n));
          if (kitty_) kitty_stack_.push_back(n);
        } else if (lead == '<') {
          // A pop without a number removes one entry: "<" gives 1, "<2" gives 2. The log records
          // the count asked for, even when the stack holds fewer.
          const int count = n > 0 ? n : 1;
          kitty_log_.push_back("pop " + std::to_string(count));
          for (int i = 0; i < count && kitty_ && !kitty_stack_.empty(); ++i) kitty_stack_.pop_back();
        }
      }
      break;
  }
}

void Term::decode_utf8(bool on) {
  vterm_set_utf8(vt_, on ? 1 : 0);
  // A hard reset also blanks the screen and homes the cursor, so a switch in mid-run loses what
  // was drawn.
  vterm_screen_reset(screen_, 1);  // the state takes the mode at a reset
}

void Term::feed(const char* data, std::size_t len) {
  output_.append(data, len);
  // libvterm gets the output in pieces cut after each query, so that every
  // answer, its own or the harness's, goes back in the order asked.
  // Without REP each sequence is held back until it is known not to be one,
  // then dropped or handed on.
  std::size_t from = 0;
  for (std::size_t i = 0; i < len; ++i) {
    // Taken before the scan, so that the byte which opens a sequence can be told from those inside
    // it.
    const bool in_text = scan_state_ == Scan::kText;
    scan(static_cast<unsigned char>(data[i]));
    if (holding() && in_text && scan_state_ == Scan::kEsc) {
      // The text before the ESC is handed on now, so that dropping the sequence cannot take it
      // along. For "ab", ESC [ 3 b, "cd", libvterm gets "ab" and later "cd".
      write_vt(data + from, i - from);
      from = i;
    }
    if (drop_here_) {
      drop_here_ = false;
      // The sequence may have begun in an earlier read, with its first part waiting in held_.
      held_.clear();
      from = i + 1;
      continue;
    }
    if (!split_here_) continue;
    split_here_ = false;
    // The piece includes the query's last byte, so libvterm replies during this call, while
    // wide_extra_ still has its value at the query. The harness's own answer is queued after it.
    write_vt(data + from, i + 1 - from);
    from = i + 1;
    pending_input_ += after_split_;
    after_split_.clear();
  }
  if (holding() && scan_state_ != Scan::kText) {
    held_.append(data + from, len - from);
  } else {
    write_vt(data + from, len - from);
  }
  flush_input();  // replies libvterm produced for queries in the data
}

void Term::write_vt(const char* data, std::size_t len) {
  // Held bytes came earlier in the output, so they go in first.
  if (!held_.empty()) {
    vterm_input_write(vt_, held_.data(), held_.size());
    held_.clear();
  }
  if (len > 0) vterm_input_write(vt_, data, len);
}

bool Term::pump(int timeout_ms) {
  if (master_ < 0 || hung_up_) return false;
  flush_input();
  pollfd p{};
  p.fd = master_;
  // POLLOUT is asked for only with input waiting; a writable pty would otherwise end each poll at
  // once and turn the wait into a busy loop.
  p.events = static_cast<short>(POLLIN | (pending_input_.empty() ? 0 : POLLOUT));
  const int r = poll(&p, 1, std::max(timeout_ms, 0));
  if (r <= 0) return false;
  if (p.revents & POLLOUT) flush_input();
  // A hang-up or an error still goes on to the read, as output may be left in the pty; the read
  // itself then reports the end.
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
  // A bounded number of reads, so a program that never stops writing
  // cannot keep the caller from looking at its clock.
  bool got = false;
  char buf[4096];
  for (int reads = 0; reads < 16;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      feed(buf, static_cast<std::size_t>(n));
      got = true;
      ++reads;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // EOF or EIO: every holder of the pty's slave side has closed it.
      hung_up_ = true;
      pending_input_.clear();
      break;
    }
  }
  return got;
}

// Output, unwritten input and a runnable program each restart the quiet period. The waits are cut
// to at most kBusyLookMs so that the program's state is looked at again between them.
bool Term::settle(int quiet_ms, int max_ms) {
  const auto start = Clock::now();
  auto last = start;
  for (;;) {
    if (hung_up_) return true;
    // The quiet counts only while the program waits: on a loaded machine
    // it may wait for a processor longer than the quiet lasts.
    const bool busy = !pending_input_.empty() || runnable(job_);
    if (busy) last = Clock::now();
    const int quiet = ms_since(last);
    const int elapsed = ms_since(start);
    if (quiet >= quiet_ms) return true;
    if (elapsed >= max_ms) return false;
    if (pump(std::min({quiet_ms - quiet, max_ms - elapsed, kBusyLookMs}))) last = Clock::now();
  }
}

// The predicate is tested before the clock, so it is tried at least once even with max_ms at 0.
bool Term::wait_for(std::function<bool()> pred, int max_ms) {
  const auto start = Clock::now();
  for (;;) {
    if (pred()) return true;
    const int left = max_ms - ms_since(start);
    if (left <= 0) return false;
    if (hung_up_) {
      if (reap(false)) return pred();  // nothing on screen can change now
      // After a hang-up pump() returns without waiting, so the nap keeps this loop from spinning
      // until the process can be reaped.
      nap();
    } else {
      pump(std::min(left, 20));
    }
  }
}

bool Term::wait_text(int row, std::string_view text, int max_ms) {
  check_pos(1, row);
  return wait_for([&] { return row_text(row).find(text) != std::string::npos; }, max_ms);
}

bool Term::reap(bool block) const {
  // The status can be collected once; later calls rely on the stored result, since the process id
  // may have been reused by then.
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  int st = 0;
  rusage ru{};
  pid_t r;
  do {
    r = wait4(pid_, &st, block ? 0 : WNOHANG, &ru);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  reaped_ = true;
  // Seconds and microseconds are summed separately: 1.25 s user and 0.9 s system give 1000 + 1150
  // = 2150 ms.
  cpu_ms_ = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000L +
            (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
  if (WIFEXITED(st)) {
    status_ = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    // The shell's convention: a program killed by SIGKILL, signal 9, gives 137.
    status_ = 128 + WTERMSIG(st);
  }
  return true;
}

bool Term::exited() const { return reap(false); }

int Term::wait_exit(int max_ms) {
  if (pid_ <= 0) return -1;
  const auto start = Clock::now();
  while (!reap(false)) {
    const int left = max_ms - ms_since(start);
    if (left <= 0) return -1;
    if (hung_up_) {
      nap();
    } else {
      // Output has to be drained during the wait, or a program that fills the pty's buffer would
      // block in its write and not reach its end.
      pump(std::min(left, 20));
    }
  }
  // The program's own output is all in the pty by now. Read it up to the
  // hang-up; if something it started still holds the terminal, stop once
  // that goes quiet.
  while (!hung_up_ && ms_since(start) < max_ms) {
    if (!pump(200)) break;
  }
  return status_;
}

void Term::resize(int rows, int cols) {
  // Checked before anything changes, so a refused size leaves the pty and the model in agreement.
  if (rows < 1 || cols < 1) throw std::invalid_argument("Term: bad size");
  if (master_ >= 0) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  vterm_set_size(vt_, rows, cols);
  rows_ = rows;
  cols_ = cols;
}

// With the master closed or not yet opened the result is all zeros, which is_raw() would take for
// raw mode.
termios Term::tty_modes() const {
  termios t{};
  if (master_ >= 0) tcgetattr(master_, &t);
  return t;
}

}  // namespace harness

#include "console/unix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace con {
namespace {

volatile sig_atomic_t g_caught[NSIG];
int g_wake[2] = {-1, -1};  // the self-pipe: read end, write end

void on_signal(int sig) {
  g_caught[sig] = 1;
  if (g_wake[1] >= 0) {
    const int saved = errno;
    const char b = 0;
    (void)!::write(g_wake[1], &b, 1);  // a full pipe wakes the reader all the same
    errno = saved;
  }
}

// Opens the pipe through which caught signals wake tty_wait, once: a signal that comes between a look at the flags
// and the wait is not slept through.
void open_wake() {
  if (g_wake[0] >= 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  std::copy(fds, fds + 2, g_wake);
}

}  // namespace

bool raw_mode_save(RawMode& m, int fd) {
  // On failure the modes saved before stay: a terminal is never given modes built from nothing.
  m.fd = fd;
  m.on = false;
  return tcgetattr(fd, &m.saved) == 0;
}

bool raw_mode_enter(RawMode& m) {
  termios raw = m.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(m.fd, TCSANOW, &raw) == 0) m.on = true;
  return m.on;
}

void raw_mode_restore(RawMode& m, bool drain) {
  if (m.on) tcsetattr(m.fd, drain ? TCSADRAIN : TCSANOW, &m.saved);
  m.on = false;
}

void signals_catch(SignalCatch& c, const int* sigs, int n) {
  open_wake();
  c.count = std::min(n, kMaxCaught);
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < c.count; ++i) {
    const int sig = sigs[i];
    c.sigs[i] = sig;
    g_caught[sig] = 0;
    sigaction(sig, nullptr, &c.old[i]);
    if (c.old[i].sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
}

// A signal left ignored gets its own disposition back, which changes nothing.
void signals_release(const SignalCatch& c) {
  for (int i = 0; i < c.count; ++i) sigaction(c.sigs[i], &c.old[i], nullptr);
}

bool signal_caught(int sig) { return g_caught[sig] != 0; }

bool signal_take(int sig) {
  if (!g_caught[sig]) return false;
  g_caught[sig] = 0;
  return true;
}

int ending_signal() {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT})
    if (g_caught[sig]) return sig;
  return 0;
}

void signals_stop_self() {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine{};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);  // stops here, or just below where SIGTSTP is blocked
  sigprocmask(SIG_UNBLOCK, &tstp, &before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
}

long clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Ready tty_wait(int fd, short events, long deadline) {
  for (;;) {
    const long left = deadline < 0 ? -1 : deadline - clock_ms();
    if (deadline >= 0 && left <= 0) return Ready::kTimeout;
    pollfd p[2] = {{fd, events, 0}, {g_wake[0], POLLIN, 0}};
    const int pr = poll(p, p[1].fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (pr < 0) return errno == EINTR ? Ready::kSignal : Ready::kGone;
    if (pr == 0) continue;  // the deadline, seen at the top
    if (p[1].revents != 0) {
      // Emptied before the flags are looked at, so that it is readable again only once another signal came.
      char junk[64];
      while (::read(g_wake[0], junk, sizeof junk) > 0) {
      }
      return Ready::kSignal;
    }
    if (p[0].revents & events) return Ready::kFd;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Ready::kGone;
  }
}

Written tty_write(int fd, const char* p, std::size_t n, long deadline, bool (*stop_on_signal)(), std::size_t& sent) {
  sent = 0;
  bool hung_up = false;
  while (sent < n) {
    const ssize_t w = ::write(fd, p + sent, n - sent);
    if (w > 0) {
      sent += static_cast<std::size_t>(w);
      continue;
    }
    const bool interrupted = w < 0 && errno == EINTR;
    const bool blocked = w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (!interrupted && (!blocked || hung_up)) return Written::kGone;
    const Ready ready = interrupted ? Ready::kSignal : tty_wait(fd, POLLOUT, deadline);
    if (ready == Ready::kSignal && stop_on_signal && stop_on_signal()) return Written::kStopped;
    if (ready == Ready::kTimeout) return Written::kTimeout;
    if (ready == Ready::kGone) hung_up = true;  // the next write says how
  }
  return Written::kAll;
}

}  // namespace con

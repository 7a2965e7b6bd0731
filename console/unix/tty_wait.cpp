/*
 * Waits and writes against an absolute clock_ms() deadline, so the same value can be passed again
 * after a signal without lengthening the wait. tty_write tries the write first and turns to
 * tty_wait only when fd takes no more.
 */
#include "console/unix/tty_wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/unix/signals.h"

namespace con {

long clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Ready tty_wait(int fd, short events, long deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline >= 0) {
      const long left = deadline - clock_ms();
      // Checked before polling, so a deadline already past gives kTimeout even when fd is ready.
      if (left <= 0) return Ready::kTimeout;
      timeout = static_cast<int>(left);
    }
    pollfd p[2] = {{fd, events, 0}, {signals_wake_fd(), POLLIN, 0}};
    const int pr = poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
    if (pr < 0) {
      if (errno == EINTR) return Ready::kSignal;
      return Ready::kGone;
    }
    if (pr == 0) continue;  // the deadline, seen at the top
    // The signal wins when both are ready; the next call finds fd ready again.
    if (p[1].revents != 0) {
      signals_drain_wake();
      return Ready::kSignal;
    }
    // Tested ahead of the hang-up bits, so input still queued at a hang-up can be read.
    if (p[0].revents & events) return Ready::kFd;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Ready::kGone;
  }
}

Written tty_write(int fd, const char* p, std::size_t n, long deadline, bool (*stop_on_signal)(),
                  std::size_t& sent) {
  sent = 0;
  bool hung_up = false;
  while (sent < n) {
    const ssize_t w = ::write(fd, p + sent, n - sent);
    if (w > 0) {
      sent += static_cast<std::size_t>(w);
      continue;
    }
    const bool blocked = w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (w < 0 && errno == EINTR) {
      if (stop_on_signal && stop_on_signal()) return Written::kStopped;
      continue;
    }
    // After a hang-up poll returns at once, so a second blocked write must end the loop or it
    // would spin.
    if (!blocked || hung_up) return Written::kGone;
    switch (tty_wait(fd, POLLOUT, deadline)) {
      case Ready::kFd: break;
      case Ready::kSignal:
        if (stop_on_signal && stop_on_signal()) return Written::kStopped;
        break;
      case Ready::kTimeout: return Written::kTimeout;
      case Ready::kGone: hung_up = true; break;  // the next write says how
    }
  }
  return Written::kAll;
}

}  // namespace con

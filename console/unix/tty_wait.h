// Waiting on the terminal with a deadline, woken by the caught signals
// too: the one wait behind the start-up questions, the key reads, the
// tones' pauses and the writes of a terminal that stopped reading.
#pragma once

#include <cstddef>

namespace con {

// Milliseconds on the monotonic clock.
long clock_ms();

enum class Ready {
  kFd,       // fd is ready for what was asked
  kSignal,   // a caught signal came: its flag is up
  kTimeout,  // the deadline passed
  kGone,     // fd hung up or failed
};

// Waits until fd is ready for events (POLLIN or POLLOUT), a signal comes
// or the clock_ms() value deadline passes (-1: no deadline).
Ready tty_wait(int fd, short events, long deadline);

enum class Written {
  kAll,
  kGone,     // the terminal hung up or failed
  kStopped,  // stop_on_signal said so
  kTimeout,  // the deadline passed first
};

// Writes the n bytes to fd, which is non-blocking, waiting for the
// terminal to take them until deadline (-1: none). At every signal that
// comes meanwhile stop_on_signal (when given) says whether to stop. *sent
// tells how far it got.
Written tty_write(int fd, const char* p, std::size_t n, long deadline, bool (*stop_on_signal)(),
                  std::size_t& sent);

}  // namespace con

// Raw mode on a terminal, the signals while it is raw (with ISIG off they come only from outside) and the one wait
// they wake: each caught signal raises its flag and wakes the wait through a pipe.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>

namespace con {

struct RawMode {
  int fd = -1;
  termios saved{};
  bool on = false;
};

// Remembers fd's modes as they are now; false when fd is no terminal.
bool raw_mode_save(RawMode& m, int fd);

// Keys byte by byte, unechoed, with no signal characters, flow control or line-end translation, at once (a drain
// or a flush would lose keys typed ahead). False when the terminal refused.
bool raw_mode_enter(RawMode& m);

// Back to the saved modes; with drain after the output written has gone out, else at once (it may not be reading).
void raw_mode_restore(RawMode& m, bool drain);

constexpr int kMaxCaught = 8;

// The signals taken and what was there before.
struct SignalCatch {
  int sigs[kMaxCaught];
  int count = 0;
  struct sigaction old[kMaxCaught];
};

// Catches the n signals sigs and lowers their flags, each one caught to wake tty_wait. A signal ignored now (nohup)
// stays ignored. No SA_RESTART: a blocked read or poll returns, so the flag is seen.
void signals_catch(SignalCatch& c, const int* sigs, int n);

// Gives the signals back to what was there before signals_catch.
void signals_release(const SignalCatch& c);

// True while sig has been caught and its flag not lowered; signal_take lowers it.
bool signal_caught(int sig);
bool signal_take(int sig);

// The first of SIGTERM, SIGHUP and SIGQUIT caught, 0 for none: these end the program once the terminal is
// restored, wherever they find it.
int ending_signal();

// Stops the process as SIGTSTP's default would; returns once continued, with the handler and mask as they were.
void signals_stop_self();

// Milliseconds on the monotonic clock.
long clock_ms();

enum class Ready { kFd, kSignal, kTimeout, kGone };

// Waits until fd is ready for events (POLLIN or POLLOUT), a caught signal comes (its flag is up) or the clock_ms()
// value deadline passes (-1: none); kGone when fd hung up or failed.
Ready tty_wait(int fd, short events, long deadline);

enum class Written { kAll, kGone, kStopped, kTimeout };

// Writes the n bytes to non-blocking fd, waiting for the terminal to take them until deadline (-1: none); at each
// signal meanwhile stop_on_signal (when given) says whether to stop (kStopped). sent tells how far it got.
Written tty_write(int fd, const char* p, std::size_t n, long deadline, bool (*stop_on_signal)(), std::size_t& sent);

}  // namespace con

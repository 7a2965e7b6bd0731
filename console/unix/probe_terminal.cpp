#include "console/unix/probe_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace con {
namespace {

constexpr int kProbeWaitMs = 200;  // a terminal that does not answer questions

long ms_since(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Reads until every report asked for has come or the wait has passed.
void wait_answers(int fd, AnswerReader& r, TypedAhead& typed) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!answers_complete(r)) {
    const long spent = ms_since(start);
    if (spent >= kProbeWaitMs) break;
    pollfd p{fd, POLLIN, 0};
    const int pr = poll(&p, 1, static_cast<int>(kProbeWaitMs - spent));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) break;
    uint8_t chunk[512];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n; ++at) answers_feed(r, chunk[at], typed);
  }
  answers_end(r, typed);
}

}  // namespace

TerminalTraits probe_terminal(int fd, int term_cols, OutBuf& out, void (*send)(OutBuf&), TypedAhead& typed) {
  TerminalTraits traits;
  AnswerReader r;
  answers_expect(r, probe_first(out));
  send(out);
  wait_answers(fd, r, typed);
  const bool answered = r.got >= 2;
  if (answered && !probe_utf8(r.cols)) traits.utf8 = false;
  traits.rep = probe_rep(r.cols, r.got);
  if (answered && traits.utf8) {
    // One round trip, and a second only for runs with a wide glyph in them.
    WidthProbe widths;
    probe_widths_start(widths, term_cols);
    bool more = true;
    while (more) {
      answers_expect(r, probe_widths_put(widths, out));
      send(out);
      wait_answers(fd, r, typed);
      more = probe_widths_answered(widths, r.cols, r.got, traits.limits);
    }
    for (bool w : traits.limits.wide) traits.wide = traits.wide || w;
  }
  traits.kitty = r.kitty;  // its flags may come in any round trip
  traits.reports_due = r.decoder.reports_due;  // they may still come, late
  return traits;
}

}  // namespace con
